// The save panel on the processor's own library: opening, the enablement of its
// buttons, both save flows, failed writes and the Type row's menu.
#include "ui/presets/PresetsUiFixture.h"

#include "ui/theme/GraphicsProbe.h"

#include <stdexcept>

using kelvarine::ProgramPanel;
using velloro::test::runMessageLoopUntil;

namespace
{
    // The tests compare this text in full, so a change to the panel's wording must be made here
    // too. It is what the panel shows from opening until an edit of Name or Type replaces it.
    // Edits of Author or Notes leave the text as it is.
    const juce::String helpText ("To save a new preset copy, edit the name.\n\n"
                                 "To enter a Type name you can either create a new one or Right-Click on the field\n"
                                 "to choose an existing Type from the PopUp menu.\n\n"
                                 "Tip: You can still modify Name, Author, Type and Note later, in the preset table.");
    // Expected when the trimmed Name equals a library name in exact case: "Glass Horizon" clashes,
    // "glass horizon" does not.
    const juce::String clashText ("Another preset already has this name");

    // Finds a row by the start of its component ID, so "Type" is enough for "Type [new or
    // existing]". The first match wins. It returns a reference and so has no null to give back: an
    // unknown label throws, which gtest reports as a failure of the running test.
    kelvarine::customTextPropCmpnt& row (const ProgramPanel& panel, const juce::String& label)
    {
        for (auto* r : panel.getRows())
            if (r->getComponentID().startsWith (label))
                return *r;
        throw std::runtime_error ("no row " + label.toStdString());
    }

    // Types into a row as its editor does when the user leaves it.
    void typeInto (ProgramPanel& panel, const juce::String& label, const juce::String& text)
    {
        auto& r = row (panel, label);
        if (r.getText() == text)
            return;   // an unchanged text reports no edit
        // The text has to be in the row first, because textWasEdited takes no argument and can
        // only report what the row already holds.
        r.setText (text);
        r.textWasEdited();
    }

    // Builds a single press at (5, 5) without a drag, with c as both the event's component and its
    // origin. The modifiers alone say which button is down. The tests hand the event straight to a
    // row's listener, so no real pointer is needed.
    juce::MouseEvent pressWith (juce::Component& c, juce::ModifierKeys mods)
    {
        return { juce::Desktop::getInstance().getMainMouseSource(), { 5.0f, 5.0f }, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                 &c, &c, juce::Time::getCurrentTime(), { 5.0f, 5.0f }, juce::Time::getCurrentTime(), 1, false };
    }

    // Returns the stored text of the first PARAM with this id. Failures come back as strings
    // instead of stopping the test, so an expectation that fails prints whether the file did not
    // parse or the parameter was not in it.
    juce::String paramValueInFile (const juce::File& f, const juce::String& id)
    {
        const auto xml = juce::parseXML (f);
        if (xml == nullptr)
            return "(unreadable)";
        for (auto* p : xml->getChildWithTagNameIterator ("PARAM"))
            if (p->getStringAttribute ("id") == id)
                return p->getStringAttribute ("value");
        return "(missing)";
    }

    // Reads the name from inside the file, which can differ from the one in the file name: "Pad -
    // Wide Pad_2.xml" holds "Wide Pad". A file that does not parse and one without a PROGRAM
    // element give the same "(unreadable)".
    juce::String programNameInFile (const juce::File& f)
    {
        const auto xml = juce::parseXML (f);
        auto* program = xml != nullptr ? xml->getChildByName ("PROGRAM") : nullptr;
        return program != nullptr ? program->getStringAttribute ("NAME") : "(unreadable)";
    }

    class SavePanelTest : public velloro::test::PresetsUi
    {
    protected:
        // Opens the panel through the toolbar's save button, building the toolbar only if the test
        // has none yet. The same panel object therefore serves repeated openings, and anything
        // left over from the last one would show up. The reference is good until the toolbar is
        // replaced or torn down.
        ProgramPanel& openPanel()
        {
            auto& panel = (ownedToolbar != nullptr ? *ownedToolbar : makeToolbar()).savePanel;
            // A panel still on show is closed first, so that the press below is a new opening that
            // sets up the fields and buttons again.
            if (panel.isVisible())
                click (panel.closeButton);
            click (ownedToolbar->saveButton);
            EXPECT_TRUE (panel.isVisible());
            return panel;
        }

        // The library's view of a sound restored from a saved state: no file of its own.
        void restoreStateNamed (const juce::String& name)
        {
            // copyState gives a separate tree, so the new name does not touch the live state until
            // the library adopts it. The null undo manager keeps the renaming out of the undo
            // history.
            auto state = processor->apvts.copyState();
            state.getChildWithName ("PROGRAM").setProperty ("NAME", name, nullptr);
            manager().adoptRestoredState (state);
        }
    };
}

// Covers a first opening on an unchanged factory preset, then a second one after a knob edit. The
// fields are checked both through the panel's values and through the row on screen.
TEST_F (SavePanelTest, OpeningShowsTheProgramAndTheHelp)
{
    ASSERT_TRUE (loadByName ("Deep Sub"));
    auto& panel = openPanel();
    EXPECT_EQ (panel.nameValue.toString(), "Deep Sub");
    EXPECT_EQ (panel.typeValue.toString(), "Bass");
    EXPECT_EQ (panel.authorValue.toString(), manager().program->metadata.author);
    EXPECT_EQ (panel.notesValue.toString(), manager().program->metadata.text);
    EXPECT_EQ (row (panel, "Name").getText(), "Deep Sub");
    EXPECT_EQ (panel.information.getText(), helpText);
    EXPECT_FALSE (panel.updateButton.isEnabled());   // nothing changed
    EXPECT_FALSE (panel.saveNewButton.isEnabled());  // the sound has a file: edit the name first

    // The library holds its types in a std::set, so this list is in sorted order and without
    // duplicates.
    juce::StringArray types;
    for (const auto& t : manager().types)
        types.add (t);
    // The order counts as well as the content, because the menu reports a choice by its number:
    // entry 1 is the first type.
    EXPECT_EQ (panel.typeRow->menuEntries, types);
    // Compares addresses: typeRow has to be the very row shown in the panel, not a second one with
    // the same label.
    EXPECT_EQ (panel.typeRow, &row (panel, "Type [new or existing]"));

    // After a change of the sound "update" is offered at the next opening.
    editParameter ("hr1", 0.9f);
    // Closes and reopens the panel, so the button state checked next belongs to an opening made
    // after the edit.
    openPanel();
    EXPECT_TRUE (panel.updateButton.isEnabled());

    // Escape is not the panel's: it stays open.
    EXPECT_FALSE (panel.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_TRUE (panel.isVisible());
    EXPECT_TRUE (panel.isAlwaysOnTop());
}

// Walks through tables of edits and checks both buttons and the information text after each one. A
// step builds on the text typed by those before it, and only "open" starts again from the program.
// Moving or inserting a step can therefore change what the later ones should expect.
TEST_F (SavePanelTest, ButtonsFollowTheEditsAndStartAfreshAtEveryOpening)
{
    // One action and the full state expected right after it. For "open" the text is unused;
    // otherwise row is a label prefix as taken by row().
    struct Step
    {
        juce::String row;   // "open" closes and opens the panel again
        juce::String text;
        bool update, saveNew;
        juce::String info;
    };
    // setUp brings the library to the starting sound before the first step. It uses fatal
    // assertions, which end the lambda but not the loop that called it.
    struct Scenario
    {
        juce::String name;
        std::function<void()> setUp;
        std::vector<Step> steps;
    };

    // The first scenario's setUp captures this by reference, so it has to outlive the table.
    const juce::String deepSub ("Deep Sub");
    // "Update" needs a program with a file plus some edit, and a clash blocks it. "Save new" needs
    // a free name. With "Deep Sub" loaded, changing Type to "Lead" previews "Lead - Deep Sub.xml"
    // and allows an update, but "save new" stays off because the name is still the preset's own.
    // For the restored "Fresh Sound" there is no file, so update stays off throughout, while "save
    // new" is on at once.
    const std::vector<Scenario> scenarios = {
        { "a preset with its file", [&] { ASSERT_TRUE (loadByName (deepSub)); },
          {
              { "open", {}, false, false, helpText },
              { "Name", "Wide Pad", true, true, "Preset file name will be: Bass - Wide Pad.xml" },
              { "Type", "Pad", true, true, "Preset file name will be: Pad - Wide Pad.xml" },
              { "Name", "Glass Horizon", false, false, clashText },          // exact case: taken
              { "Type", "Keys", false, false, clashText },                   // the clash stays shown
              { "Name", "glass horizon", true, true, "Preset file name will be: Keys - glass horizon.xml" },
              { "Author", "Me", true, true, "Preset file name will be: Keys - glass horizon.xml" },
              { "Notes", "dark", true, true, "Preset file name will be: Keys - glass horizon.xml" },
              { "Name", "  Glass Horizon  ", false, false, clashText },      // trimmed before the check
              // A clash in one opening does not block the next one.
              { "open", {}, false, false, helpText },
              { "Author", "Me", true, false, helpText },
              { "Name", "Free Name", true, true, "Preset file name will be: Bass - Free Name.xml" },
              // Nor does a free name: the program's own name is taken.
              { "open", {}, false, false, helpText },
              { "Notes", "bright", true, false, helpText },
              { "Type", "Lead", true, false, "Preset file name will be: Lead - Deep Sub.xml" },
          } },
        { "a restored sound with a free name", [&] { restoreStateNamed ("Fresh Sound"); },
          {
              { "open", {}, false, true, helpText },
              { "Author", "Me", false, false, helpText },   // only a Name edit allows "save new"
              { "Name", "Fresh Sound 2", false, true, "Preset file name will be: Bass - Fresh Sound 2.xml" },
              { "Name", "Deep Sub", false, false, clashText },
          } },
        { "a restored sound named like a preset", [&] { restoreStateNamed ("Velloro Space"); },
          {
              { "open", {}, false, false, helpText },
              { "Name", "Velloro Space Two", false, true, "Preset file name will be: Bass - Velloro Space Two.xml" },
          } },
    };

    // The scenarios share one toolbar and panel, so each also shows that nothing carries over from
    // the one before.
    for (const auto& scenario : scenarios)
    {
        SCOPED_TRACE (scenario.name);
        scenario.setUp();
        // Null until an "open" step sets it, so every scenario has to begin with "open".
        ProgramPanel* panel = nullptr;
        for (const auto& step : scenario.steps)
        {
            SCOPED_TRACE (step.row + " " + step.text.quoted());
            if (step.row == "open")
                panel = &openPanel();
            else
                typeInto (*panel, step.row, step.text);

            EXPECT_EQ (panel->updateButton.isEnabled(), step.update);
            EXPECT_EQ (panel->saveNewButton.isEnabled(), step.saveNew);
            EXPECT_EQ (panel->information.getText(), step.info);
        }
        // Leaves the panel closed, so the next scenario changes the sound without a panel on show.
        click (panel->closeButton);
        EXPECT_FALSE (panel->isVisible());
    }
}

// Saves twice in a row: first under a file name that is taken, then under a free one. The second
// round starts from the preset the first one saved, so it also covers saving a copy of a copy.
TEST_F (SavePanelTest, SaveNewWritesANewFileAndLoadsItOnce)
{
    // A file already holds the stem "Pad - Wide Pad" (with another preset in it).
    const auto taken = write (userDir.getChildFile ("Pad - Wide Pad.xml"), presetXml ("Someone Else", "Pad"));
    // The file was written behind the library's back; the reload makes its preset known before the
    // sound is loaded and edited.
    manager().reloadAllPresets();
    ASSERT_TRUE (loadByName ("Deep Sub"));
    editParameter ("hr1", 0.9f);
    // Read back from the parameter instead of reusing 0.9, so any rounding to its range is already
    // in the value compared later.
    const auto edited = parameter ("hr1");

    for (const auto& [name, expectedFile] : { std::pair<juce::String, juce::String> { "Wide Pad", "Pad - Wide Pad_2.xml" },
                                              { "Pad Two", "Pad - Pad Two.xml" } })
    {
        SCOPED_TRACE (name);
        auto& panel = openPanel();
        typeInto (panel, "Name", name);
        typeInto (panel, "Type", "Pad");
        // Cleared just before the press, so that what is recorded afterwards comes from the save
        // alone.
        loads.clear();
        click (panel.saveNewButton);

        const auto file = userDir.getChildFile (expectedFile);
        ASSERT_TRUE (file.existsAsFile());
        EXPECT_EQ (programNameInFile (file), name);
        EXPECT_EQ (loads, std::vector<juce::String> { name });   // one rescan, which loads it
        EXPECT_FALSE (panel.isVisible());
        EXPECT_EQ (manager().program->path, file.getFullPathName());
        EXPECT_EQ (ownedToolbar->nameButton.getButtonText(), name);
        EXPECT_EQ (ownedToolbar->typeDisplay.getText(), "Pad");
        EXPECT_NEAR (parameter ("hr1"), edited, 1.0e-6f);
        // A finished save leaves an empty text and both buttons off; the next opening fills them
        // in again.
        EXPECT_EQ (panel.information.getText(), "");
        EXPECT_FALSE (panel.updateButton.isEnabled());
        EXPECT_FALSE (panel.saveNewButton.isEnabled());
    }
    // The file that held the stem keeps its own preset: the save moved to "_2" and did not
    // overwrite it.
    EXPECT_EQ (programNameInFile (taken), "Someone Else");
    EXPECT_EQ (manager().nameCounts.count ("Deep Sub"), 1u);   // the factory preset is still there
}

// An update that changes the name has to leave one file under the new name and none under the old.
// The second case puts another preset at the target, so the renamed file gets "_2" and the other
// one stays.
TEST_F (SavePanelTest, UpdateRewritesTheFileRenamesItAndLoadsItOnce)
{
    struct Case
    {
        bool targetTaken;
        juce::String expectedFile;
    };
    for (const auto& c : { Case { false, "Keys - Mine Two.xml" }, Case { true, "Keys - Mine Two_2.xml" } })
    {
        SCOPED_TRACE (c.expectedFile);
        // Without this the first case's "Keys - Mine Two.xml" would still be there in the second,
        // and the folder would not hold just the files the case describes.
        for (const auto& f : userDir.findChildFiles (juce::File::findFiles, false, "*.xml"))
            f.deleteFile();
        const auto original = write (userDir.getChildFile ("Keys - Mine.xml"), presetXml ("Mine", "Keys", "Me"));
        if (c.targetTaken)
            write (userDir.getChildFile ("Keys - Mine Two.xml"), presetXml ("Other", "Keys"));
        manager().reloadAllPresets();
        ASSERT_TRUE (loadByName ("Mine"));
        editParameter ("hr1", 0.25f);
        const auto edited = parameter ("hr1");

        auto& panel = openPanel();
        ASSERT_TRUE (panel.updateButton.isEnabled());
        // Type is not touched, so the new stem keeps "Keys" and takes only the name from this
        // edit.
        typeInto (panel, "Name", "Mine Two");
        typeInto (panel, "Notes", "warmer");
        loads.clear();
        click (panel.updateButton);

        const auto file = userDir.getChildFile (c.expectedFile);
        ASSERT_TRUE (file.existsAsFile());
        // The old file has to go, or the next scan would list "Mine" beside "Mine Two".
        EXPECT_FALSE (original.exists());
        EXPECT_EQ (programNameInFile (file), "Mine Two");
        // A single entry, under the new name: the old name is not loaded on the way.
        EXPECT_EQ (loads, std::vector<juce::String> { "Mine Two" });
        EXPECT_EQ (manager().program->path, file.getFullPathName());
        EXPECT_EQ (manager().program->metadata.text, "warmer");
        EXPECT_FALSE (manager().program->modified);
        EXPECT_NEAR (parameter ("hr1"), edited, 1.0e-6f);
        EXPECT_FALSE (panel.isVisible());
        if (c.targetTaken)
        {
            EXPECT_EQ (programNameInFile (userDir.getChildFile ("Keys - Mine Two.xml")), "Other");
        }
    }
}

// Updates without editing any field. The result goes to the user folder under Type and Name, "Bass
// - Deep Sub.xml", and the program's path then points to that copy, so it is the user's file that
// counts as loaded.
TEST_F (SavePanelTest, UpdatingAFactoryPresetWritesTheUserCopy)
{
    ASSERT_TRUE (loadByName ("Deep Sub"));
    editParameter ("hr1", 0.8f);
    const auto edited = parameter ("hr1");
    auto& panel = openPanel();
    click (panel.updateButton);

    const auto copy = userDir.getChildFile ("Bass - Deep Sub.xml");
    ASSERT_TRUE (copy.existsAsFile());
    // loadByName emptied the list, so the one entry is the load made by the update.
    EXPECT_EQ (loads, std::vector<juce::String> { "Deep Sub" });
    EXPECT_EQ (manager().program->path, copy.getFullPathName());
    EXPECT_NEAR (parameter ("hr1"), edited, 1.0e-6f);
    // Checks only that the parameter was written. The file's text need not be in the normalised 0
    // to 1 form that getValue returns.
    EXPECT_NE (paramValueInFile (copy, "hr1"), "(missing)");
}

// Runs both save flows into a folder that cannot exist and checks that sound, library and typed
// fields are all as they were, so the user can try again.
TEST_F (SavePanelTest, AFolderThatCannotBeWrittenShowsTheFailureAndLosesNothing)
{
    for (const bool update : { true, false })
    {
        SCOPED_TRACE (update ? "update" : "save new");
        // Each round starts from an empty user folder and a fresh scan.
        userDir.deleteRecursively();
        ASSERT_TRUE (userDir.createDirectory());
        manager().reloadAllPresets();
        ASSERT_TRUE (loadByName ("Deep Sub"));
        editParameter ("hr1", 0.85f);
        const auto edited = parameter ("hr1");

        auto& panel = openPanel();
        // A free name on an edited preset with a file enables both buttons, so the same
        // preparation serves either flow.
        typeInto (panel, "Name", "Brand New");
        typeInto (panel, "Author", "Me");

        // A regular file where the user presets folder belongs (root ignores permissions).
        ASSERT_TRUE (userDir.deleteRecursively());
        // Done after the panel is open and filled in, so the press below is the first thing to
        // meet the blocked path.
        ASSERT_TRUE (userDir.replaceWithText ("not a folder"));
        // The library has not scanned since the folder went, so an equal count afterwards means
        // the failed save did not change its list.
        const auto presetCount = manager().presets.size();
        loads.clear();

        click (update ? panel.updateButton : panel.saveNewButton);

        EXPECT_TRUE (panel.information.getText().startsWith ("The preset could not be saved: ")) << panel.information.getText();
        EXPECT_TRUE (panel.isVisible());
        EXPECT_TRUE (loads.empty());   // no rescan: the sound stays as it is
        EXPECT_NEAR (parameter ("hr1"), edited, 1.0e-6f);
        EXPECT_TRUE (manager().program->modified);
        EXPECT_EQ (manager().getProgramName(), "Deep Sub");
        EXPECT_EQ (manager().presets.size(), presetCount);
        EXPECT_EQ (panel.nameValue.toString(), "Brand New");   // the edits are still there to retry
        EXPECT_EQ (panel.authorValue.toString(), "Me");
        EXPECT_EQ (userDir.loadFileAsString(), "not a folder");
        EXPECT_TRUE (update ? panel.updateButton.isEnabled() : panel.saveNewButton.isEnabled());

        click (panel.closeButton);
        // Takes the blocking file away, so the folder can be made again in the next round.
        userDir.deleteFile();
    }
}

// A restored sound has no file, even when its name matches a preset. An update must then refuse
// with a message, and must not load the preset of that name, which would throw away the edited
// sound.
TEST_F (SavePanelTest, UpdateWithoutAFileKeepsTheSound)
{
    ASSERT_TRUE (loadByName ("Deep Sub"));
    editParameter ("hr1", 0.7f);
    const auto edited = parameter ("hr1");
    // Comes after the edit, so the copied state carries the 0.7 along and the sound stays edited.
    restoreStateNamed ("Deep Sub");   // a restored state: no file, a name the library has
    auto& panel = openPanel();
    EXPECT_FALSE (panel.updateButton.isEnabled());

    // Called directly because the button is disabled, and click() would fail on it before reaching
    // the handler.
    panel.updatePreset();
    EXPECT_TRUE (loads.empty());
    EXPECT_NEAR (parameter ("hr1"), edited, 1.0e-6f);
    EXPECT_TRUE (panel.isVisible());
    EXPECT_EQ (panel.information.getText(), "This sound has no preset file to update: save it as a new preset.");
}

// Uses a library of its own with a single preset, so the menu has exactly one entry and each
// number has a clear meaning: 0 dismissed, 1 "Bass", 2 past the end.
TEST_F (SavePanelTest, TheTypeRowOffersTheLibrarysTypes)
{
    write (userDir.getChildFile ("Bass - Solo.xml"), presetXml ("Solo", "Bass"));
    auto library = makeManager();
    library->loadAllPresets();
    ASSERT_EQ (library->types, (std::set<juce::String> { "Bass" }));

    // Built without the toolbar. The library is declared earlier and so outlives the panel, which
    // keeps using it.
    ProgramPanel panel (*library);
    panel.setBounds (0, 0, 804, 440);
    // Added hidden, so that the setVisible below is a real change to visible, as in a normal
    // opening.
    window.addChildComponent (panel);
    panel.setVisible (true);
    auto& typeRow = *panel.typeRow;
    ASSERT_EQ (typeRow.menu.getNumItems(), 1);

    // 0 is what a JUCE popup menu reports when it closes without a choice, so the type must stay
    // as it was.
    typeRow.menuCallback (0);   // dismissed
    EXPECT_EQ (panel.typeValue.toString(), library->program->metadata.type);
    typeRow.menuCallback (1);
    EXPECT_EQ (panel.typeValue.toString(), "Bass");
    EXPECT_TRUE (panel.information.getText().startsWith ("Preset file name will be: Bass - ")) << panel.information.getText();
    typeRow.menuCallback (2);   // past the entries
    EXPECT_EQ (panel.typeValue.toString(), "");

    // The menu press opens the menu; another button, a row being typed into or a row
    // without entries does not.
    const auto menuWasOpened = []
    {
        // dismissAllActiveMenus returns true only if a menu was up, which answers the question and
        // closes it in one call. The message loop then runs until none is left, so the next press
        // is judged from a clean start.
        const bool any = juce::PopupMenu::dismissAllActiveMenus();
        EXPECT_TRUE (runMessageLoopUntil ([] { return ! juce::PopupMenu::dismissAllActiveMenus(); }));
        return any;
    };
    typeRow.rightClickListener.mouseDown (pressWith (typeRow, juce::ModifierKeys::leftButtonModifier));
    EXPECT_FALSE (menuWasOpened());
    typeRow.rightClickListener.mouseDown (pressWith (typeRow, juce::ModifierKeys::rightButtonModifier));
    EXPECT_TRUE (menuWasOpened());
    EXPECT_EQ (panel.typeValue.toString(), "");   // dismissed: nothing chosen

    auto& nameRow = row (panel, "Name");
    nameRow.rightClickListener.mouseDown (pressWith (nameRow, juce::ModifierKeys::rightButtonModifier));
    EXPECT_FALSE (menuWasOpened());

    // Puts the row into typing mode by opening its label's editor; the menu press after this must
    // leave the typing alone.
    for (auto* child : typeRow.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            label->showEditor();
    typeRow.rightClickListener.mouseDown (pressWith (typeRow, juce::ModifierKeys::rightButtonModifier));
    EXPECT_FALSE (menuWasOpened());
}

// Pins the layout at full size and at a very small one, then checks the background colour in a
// real picture of the window.
TEST_F (SavePanelTest, LaysOutAndPaintsTheWholeWindow)
{
    ASSERT_TRUE (loadByName ("Deep Sub"));
    auto& panel = openPanel();
    ASSERT_EQ (panel.getBounds(), juce::Rectangle<int> (0, 0, 804, 440));
    // The buttons sit on the bottom edge (440 - 20 = 420), and each starts 85 after the last: 70
    // of width and a gap of 15.
    EXPECT_EQ (panel.updateButton.getBounds(), juce::Rectangle<int> (289, 420, 70, 20));
    EXPECT_EQ (panel.saveNewButton.getBounds(), juce::Rectangle<int> (374, 420, 70, 20));
    EXPECT_EQ (panel.closeButton.getBounds(), juce::Rectangle<int> (459, 420, 70, 20));
    EXPECT_EQ (panel.rowsPanel.getBounds(), juce::Rectangle<int> (0, 0, 804, panel.rowsPanel.getTotalContentHeight()));
    EXPECT_EQ (panel.information.getBounds(), panel.rowsPanel.getBounds().translated (0, panel.rowsPanel.getHeight()));
    EXPECT_EQ (row (panel, "Notes").getPreferredHeight(), 32);

    // Narrow: the buttons start at the left and shrink.
    panel.setSize (150, 10);
    // With 150 of width the second button starts at 85 and gets the remaining 65. The third would
    // start at 170, beyond the edge, so its width is 0. The height is cut to the panel's 10.
    EXPECT_EQ (panel.updateButton.getBounds(), juce::Rectangle<int> (0, 0, 70, 10));
    EXPECT_EQ (panel.saveNewButton.getBounds(), juce::Rectangle<int> (85, 0, 65, 10));
    EXPECT_EQ (panel.closeButton.getWidth(), 0);
    panel.setSize (804, 440);

    // The panel reaches full opacity only after some time in the message loop. A picture taken
    // sooner would mix its fill with the backdrop.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return panel.getAlpha() == 1.0f; }));
    typeInto (panel, "Name", "Wide Pad");
    // At scale 1 a pixel in the picture has the same coordinates as in the window, so the points
    // below can be read as layout positions.
    const auto picture = velloro::test::takePicture (window, window.getLocalBounds(), "save-panel", 1.0f);
    const auto fill = toolbarLook.findColour (juce::ResizableWindow::backgroundColourId).darker (0.1f).withRotatedHue (0.9f);
    // Both points lie clear of the buttons, which span 289 to 529 from 420 down. The tolerance of
    // 2 allows for rounding in the blending.
    EXPECT_TRUE (velloro::test::near (picture.getPixelAt (10, 400), fill, 2)) << picture.getPixelAt (10, 400).toString();
    EXPECT_TRUE (velloro::test::near (picture.getPixelAt (800, 430), fill, 2));
}
