// The preset browser: layout on the design grid, filtering and clearing, the tree
// following the library, bulk saves (renames, the sound being played, failed
// writes), revealing the folder, the help sheet and closing, and its pictures.
#include "ui/presets/BrowserFixture.h"

#include "ui/presets/PresetsFont.h"
#include "ui/theme/GraphicsProbe.h"
#include "ui/theme/PresetsColourScheme.h"

using kelvarine::PresetsPanel;
using velloro::test::runMessageLoopUntil;

namespace
{
    using BrowserTest = velloro::test::BrowserTest;
    using Strings = std::vector<juce::String>;
    enum Column
    {
        name = 1,
        type,
        author,
        notes
    };

    const Strings everyPreset { "Amber Drift", "Cold Tines", "Deep Root", "Echo Field",
                                "Factory Bottom", "Glass Wire", "Hum", "Slow Tide" };

    void typeIntoSavePanel (kelvarine::ProgramPanel& panel, const juce::String& label, const juce::String& text)
    {
        for (auto* row : panel.getRows())
            if (row->getComponentID().startsWith (label) && row->getText() != text)
            {
                row->setText (text);
                row->textWasEdited();
            }
    }

    juce::String paramValue (const juce::ValueTree& state, const juce::String& id)
    {
        return state.getChildWithProperty ("id", id).getProperty ("value").toString();
    }
}

TEST_F (BrowserTest, LaysOutOnTheDesignGrid)
{
    auto& b = openBrowser();
    ASSERT_EQ (b.getBounds(), juce::Rectangle<int> (0, 0, 804, 382));

    EXPECT_EQ (b.headerHeight, 15);
    EXPECT_EQ (b.title.getBounds(), juce::Rectangle<int> (268, -1, 268, 17));
    EXPECT_FLOAT_EQ (b.title.getFont().getHeight(), 14.4f);

    const int t = b.presetTable.getX();
    const int clearFits = b.getLookAndFeel().getTextButtonWidthToFitText (b.clearButton, 14);
    EXPECT_GE (t, clearFits + 4);
    EXPECT_LE (t, 804 / 5);
    EXPECT_EQ (b.filterTree.getBounds(), juce::Rectangle<int> (2, 15, t - 4, 353));
    EXPECT_EQ (b.clearButton.getBounds(), juce::Rectangle<int> (2, 368, t - 4, 14));
    EXPECT_EQ (b.presetTable.getBounds(), juce::Rectangle<int> (t, 15, 804 - t, 367));

    // The header row: save and its warning from the left, close, help, the toggle and
    // the folder button from the right.
    EXPECT_EQ (b.saveButton.getPosition(), juce::Point<int> (2, 0));
    EXPECT_EQ (b.unsavedWarning.getX(), b.saveButton.getRight() + 4);
    EXPECT_EQ (b.closeButton.getRight(), 802);
    EXPECT_EQ (b.helpButton.getRight(), b.closeButton.getX() - 4);
    EXPECT_EQ (b.autoloadToggle.getRight(), b.helpButton.getX() - 4);
    EXPECT_EQ (b.revealButton.getRight(), b.autoloadToggle.getX() - 2 - 4);
    EXPECT_GT (b.revealButton.getX(), b.unsavedWarning.getRight());
    for (auto* c : std::initializer_list<juce::Component*> { &b.saveButton, &b.closeButton, &b.helpButton, &b.autoloadToggle, &b.revealButton })
        EXPECT_EQ (c->getHeight(), 15);

    // The help sheet covers the browser; its strip text ends left of the toggle.
    EXPECT_EQ (b.helpOverlay.getBounds(), b.getLocalBounds());
    EXPECT_EQ (b.helpOverlay.filterHelp.getBounds(), juce::Rectangle<int> (2, 0, 804 / 5 - 4, 382));
    EXPECT_EQ (b.helpOverlay.tableHelp.getBounds(), juce::Rectangle<int> (804 / 5, 18, 804 - 804 / 5, 382 - 18));
    EXPECT_LE (b.helpOverlay.autoloadHelp.getRight(), b.autoloadToggle.getX());

    // Every text of the tree fits beside its icon: the widest item sets the width.
    auto& view = b.filterTree.treeView;
    const auto font = kelvarine::makePresetsFont (view, 0.95f * 13.0f, 0.05f);
    for (const auto& [heading, value] : std::vector<std::pair<juce::String, juce::String>> {
             { "Types", "Bass" }, { "Types", "Keys" }, { "Types", "Lead" }, { "Types", "Pad" }, { "Authors", "Ines" }, { "Authors", "Oskar" } })
    {
        auto& i = item (heading, value);
        EXPECT_LE ((float) (i.getItemPosition (false).getX() + 13 + 2) + font.getStringWidthFloat (i.displayText), (float) (t - 4)) << value;
    }

    // A tiny panel gives nothing a negative size.
    b.setSize (30, 10);
    for (auto* c : b.getChildren())
    {
        EXPECT_GE (c->getWidth(), 0);
        EXPECT_GE (c->getHeight(), 0);
    }
}

TEST_F (BrowserTest, TypeAndAuthorTogetherListTheirIntersectionAndClearListsAll)
{
    auto& b = openBrowser();
    EXPECT_EQ (rowNames(), everyPreset);

    item ("Types", "Pad").setSelected (true, false);
    EXPECT_EQ (rowNames(), (Strings { "Amber Drift", "Echo Field", "Slow Tide" }));
    item ("Authors", "Ines").setSelected (true, false);
    EXPECT_EQ (rowNames(), (Strings { "Amber Drift", "Slow Tide" }));
    item ("Types", "").setSelected (true, false);   // None or Pad, by Ines
    EXPECT_EQ (rowNames(), (Strings { "Amber Drift", "Slow Tide" }));
    item ("Authors", "Oskar").setSelected (true, false);
    EXPECT_EQ (rowNames(), (Strings { "Amber Drift", "Echo Field", "Hum", "Slow Tide" }));
    item ("Authors", "Ines").setSelected (false, false);
    EXPECT_EQ (rowNames(), (Strings { "Echo Field", "Hum" }));

    click (b.clearButton);
    EXPECT_EQ (rowNames(), everyPreset);
    EXPECT_EQ (b.filterTree.treeView.getNumSelectedItems(), 0);
    EXPECT_TRUE (b.filter.types.empty() && b.filter.authors.empty());
    EXPECT_FALSE (manager().filter.has_value());
}

// The save panel changes the library while the browser is closed: a new type shows
// at the next opening, a type no preset has any more goes, and a filter on it goes too.
TEST_F (BrowserTest, TheTreeFollowsWhatTheSavePanelChanged)
{
    openBrowser();
    item ("Types", "Lead").setSelected (true, false);
    EXPECT_EQ (rowNames(), (Strings { "Glass Wire" }));
    closeBrowser();

    // The only Lead preset becomes Keys.
    ASSERT_TRUE (loadByName ("Glass Wire"));
    editParameter ("hr1", 0.7f);
    click (ownedToolbar->saveButton);
    typeIntoSavePanel (ownedToolbar->savePanel, "Type", "Keys");
    click (ownedToolbar->savePanel.updateButton);
    ASSERT_FALSE (manager().types.count ("Lead"));

    // A new preset of a new type.
    editParameter ("hr1", 0.3f);
    click (ownedToolbar->saveButton);
    typeIntoSavePanel (ownedToolbar->savePanel, "Name", "Low Drone");
    typeIntoSavePanel (ownedToolbar->savePanel, "Type", "Drone");
    click (ownedToolbar->savePanel.saveNewButton);
    ASSERT_TRUE (manager().types.count ("Drone"));

    auto& b = openBrowser();
    EXPECT_NE (tree().findItem ("Types", "Drone"), nullptr);
    EXPECT_EQ (tree().findItem ("Types", "Lead"), nullptr);
    EXPECT_EQ (b.filterTree.treeView.getNumSelectedItems(), 0);
    EXPECT_TRUE (b.filter.types.empty());
    EXPECT_EQ (rowNames().size(), 9u);   // not the empty list of a filter on "Lead"

    // The clear button clears whatever is left.
    item ("Authors", "Ines").setSelected (true, false);
    click (b.clearButton);
    EXPECT_EQ (rowNames().size(), 9u);

    // Unchanged types and authors: opening again rebuilds nothing.
    item ("Types", "Drone").setSelected (true, false);
    closeBrowser();
    openBrowser();
    EXPECT_TRUE (item ("Types", "Drone").isSelected());
    EXPECT_EQ (rowNames(), (Strings { "Low Drone" }));
}

TEST_F (BrowserTest, SavingChangesRenamesTheFilesAndKeepsTheSelection)
{
    ASSERT_TRUE (loadByName ("Deep Root"));
    auto& b = openBrowser();
    EXPECT_FALSE (b.saveButton.isEnabled());
    EXPECT_FALSE (b.unsavedWarning.isVisible());

    edit ("Deep Root", name, "Deeper Root");
    EXPECT_TRUE (b.saveButton.isEnabled());
    EXPECT_TRUE (b.unsavedWarning.isVisible());
    EXPECT_EQ (b.unsavedWarning.getText(), "<<< Unsaved changes will be lost");
    edit ("Deep Root", type, "Sub");
    edit ("Deep Root", notes, "");                  // emptied: the notes stay
    edit ("Echo Field", author, "Ines");

    // Closing and opening again keeps them.
    closeBrowser();
    openBrowser();
    EXPECT_TRUE (b.unsavedWarning.isVisible());
    EXPECT_EQ (table().getText (name, rowOf ("Deep Root")), "Deeper Root");

    loads.clear();
    click (b.saveButton);

    EXPECT_FALSE (userFile ("Bass - Deep Root.xml").exists());
    const auto renamed = userFile ("Sub - Deeper Root.xml");
    ASSERT_TRUE (renamed.existsAsFile());
    EXPECT_EQ (programAttribute (renamed, "NAME"), "Deeper Root");
    EXPECT_EQ (programAttribute (renamed, "TYPE"), "Sub");
    EXPECT_EQ (juce::parseXML (renamed)->getChildByName ("NOTES")->getStringAttribute ("TEXT"), "notes of Deep Root");
    EXPECT_EQ (programAttribute (userFile ("Pad - Echo Field.xml"), "AUTHOR"), "Ines");

    // Still selected under its new name, loaded once by the rescan.
    EXPECT_EQ (loads, Strings { "Deeper Root" });
    ASSERT_NE (manager().selected, nullptr);
    EXPECT_EQ (manager().selected->name, "Deeper Root");
    EXPECT_EQ (manager().selectedPath, renamed.getFullPathName());
    EXPECT_EQ (ownedToolbar->nameButton.getButtonText(), "Deeper Root");
    EXPECT_EQ (table().table.getSelectedRow(), rowOf ("Deeper Root"));

    EXPECT_TRUE (table().pendingEdits.empty());
    EXPECT_FALSE (b.saveButton.isEnabled());
    EXPECT_FALSE (b.unsavedWarning.isVisible());
    EXPECT_NE (tree().findItem ("Types", "Sub"), nullptr);
    EXPECT_NE (tree().findItem ("Types", "Bass"), nullptr);   // the factory preset is still one
}

// A factory preset writes a user copy of its own; when a file already lies where
// that copy was meant to go, the copy takes another name, and only the copy is
// renamed to match the new metadata.
TEST_F (BrowserTest, AFactoryPresetsEditGoesIntoItsOwnUserCopy)
{
    auto& b = openBrowser();
    const auto meantFor = userFile ("Bass - Factory Bottom.xml");
    ASSERT_EQ (manager().presets[4]->path, meantFor.getFullPathName());
    const auto foreign = presetXml ("Somebody Else", "Bass", "Stranger");
    write (meantFor, foreign);   // appeared after the scan

    edit ("Factory Bottom", name, "Factory Top");
    click (b.saveButton);

    EXPECT_EQ (meantFor.loadFileAsString(), foreign);
    const auto copy = userFile ("Bass - Factory Top.xml");
    ASSERT_TRUE (copy.existsAsFile());
    EXPECT_EQ (programAttribute (copy, "NAME"), "Factory Top");
    EXPECT_EQ (programAttribute (copy, "AUTHOR"), "Oskar");
    EXPECT_FALSE (userFile ("Bass - Factory Bottom_2.xml").exists());
    EXPECT_TRUE (factoryDir.getChildFile ("Bass - Factory Bottom.xml").existsAsFile());   // read-only, untouched
}

TEST_F (BrowserTest, SavingChangesKeepsTheSoundBeingPlayed)
{
    ASSERT_TRUE (loadByName ("Echo Field"));
    editParameter ("hr1", 0.8f);
    const auto edited = parameter ("hr1");
    auto& b = openBrowser();

    // Another preset's edit, then the played preset's own new name.
    edit ("Hum", author, "Ines");
    click (b.saveButton);
    EXPECT_NEAR (parameter ("hr1"), edited, 1.0e-6f);
    EXPECT_TRUE (manager().program->modified);
    EXPECT_TRUE (manager().modifiedLatch);
    EXPECT_EQ (manager().getProgramName(), "Echo Field");

    edit ("Echo Field", name, "Echo Plain");
    click (b.saveButton);
    EXPECT_NEAR (parameter ("hr1"), edited, 1.0e-6f);
    EXPECT_TRUE (manager().program->modified);
    EXPECT_EQ (manager().getProgramName(), "Echo Plain");
    EXPECT_EQ (ownedToolbar->nameButton.getButtonText(), "Echo Plain");
    EXPECT_EQ (processor->apvts.copyState().getChildWithName ("PROGRAM").getProperty ("NAME").toString(), "Echo Plain");
    EXPECT_EQ (paramValue (juce::ValueTree::fromXml (*juce::parseXML (userFile ("Pad - Echo Plain.xml"))), "hr1"), "0.25");

    // A sound that is its preset file as it stands stays unmarked.
    ASSERT_TRUE (loadByName ("Cold Tines"));
    edit ("Hum", notes, "quiet");
    click (b.saveButton);
    runMessageLoopUntil ([] { return false; }, 300);   // the parameter state's own timer
    EXPECT_FALSE (manager().program->modified);
    EXPECT_EQ (manager().getProgramName(), "Cold Tines");
}

// Root ignores file permissions: a regular file where the user presets folder must
// be makes every write fail. The factory preset stays in the library; the user
// presets go with their folder.
TEST_F (BrowserTest, AFailedWriteKeepsItsEditAndSaysSo)
{
    auto& b = openBrowser();
    edit ("Factory Bottom", notes, "my notes");
    edit ("Hum", author, "Ines");

    const auto moved = userDir.getSiblingFile ("moved-away");
    ASSERT_TRUE (userDir.moveFileTo (moved));
    ASSERT_TRUE (userDir.replaceWithText ("not a folder"));

    click (b.saveButton);

    EXPECT_EQ (b.unsavedWarning.getText(), "Could not write 2 preset(s)");
    EXPECT_TRUE (b.unsavedWarning.isVisible());
    EXPECT_TRUE (b.saveButton.isEnabled());
    EXPECT_EQ (table().pendingEdits.size(), 2u);
    EXPECT_EQ (rowNames(), Strings { "Factory Bottom" });
    EXPECT_EQ (table().getText (notes, 0), "my notes");
    EXPECT_TRUE (table().isEdited (notes, 0));
    EXPECT_EQ (manager().presets[0]->text, "notes of Factory Bottom");   // memory follows the files
    EXPECT_EQ (userDir.loadFileAsString(), "not a folder");

    // The folder comes back: the next save writes both.
    closeBrowser();
    ASSERT_TRUE (userDir.deleteFile());
    ASSERT_TRUE (moved.moveFileTo (userDir));
    manager().reloadAllPresets();
    openBrowser();
    EXPECT_EQ (table().getText (author, rowOf ("Hum")), "Ines");

    click (b.saveButton);
    EXPECT_FALSE (b.unsavedWarning.isVisible());
    EXPECT_FALSE (b.saveButton.isEnabled());
    EXPECT_TRUE (table().pendingEdits.empty());
    EXPECT_EQ (programAttribute (userFile ("Hum.xml"), "AUTHOR"), "Ines");
    const auto copy = userFile ("Bass - Factory Bottom.xml");
    ASSERT_TRUE (copy.existsAsFile());
    EXPECT_EQ (juce::parseXML (copy)->getChildByName ("NOTES")->getStringAttribute ("TEXT"), "my notes");
}

TEST_F (BrowserTest, AnEditWhosePresetIsGoneIsDroppedAndCounted)
{
    auto& b = openBrowser();
    edit ("Hum", author, "Ines");
    edit ("Cold Tines", notes, "still here");
    closeBrowser();

    ASSERT_TRUE (userFile ("Hum.xml").deleteFile());
    manager().reloadAllPresets();
    openBrowser();
    click (b.saveButton);

    EXPECT_EQ (b.unsavedWarning.getText(), "Could not write 1 preset(s)");
    EXPECT_TRUE (b.unsavedWarning.isVisible());
    EXPECT_FALSE (b.saveButton.isEnabled());   // nothing left to retry
    EXPECT_TRUE (table().pendingEdits.empty());
    EXPECT_FALSE (userFile ("Hum.xml").exists());
    EXPECT_EQ (juce::parseXML (userFile ("Keys - Cold Tines.xml"))->getChildByName ("NOTES")->getStringAttribute ("TEXT"), "still here");

    // The next edit says "unsaved" again.
    edit ("Cold Tines", author, "Oskar");
    EXPECT_EQ (b.unsavedWarning.getText(), "<<< Unsaved changes will be lost");
}

TEST_F (BrowserTest, RevealShowsTheFolderThroughTheOpener)
{
    auto& opened = stubOpener();
    auto& b = openBrowser();
    ASSERT_EQ (manager().selected, nullptr);

    click (b.revealButton);   // no selection: the user presets folder itself
    ASSERT_TRUE (loadByName ("Hum"));
    click (b.revealButton);   // a user preset: its file
    ASSERT_TRUE (loadByName ("Factory Bottom"));
    click (b.revealButton);   // a factory preset without its user copy: the marker beside it

    EXPECT_EQ (opened, (Strings { userDir.getFullPathName(), userFile ("Hum.xml").getFullPathName(),
                                  userFile (".user-presets").getFullPathName() }));
    EXPECT_FALSE (b.unsavedWarning.isVisible());

    openerOutcome = kelvarine::ExternalOpener::Outcome::noOpener;
    click (b.revealButton);
    EXPECT_TRUE (b.unsavedWarning.isVisible());
    EXPECT_EQ (b.unsavedWarning.getText(), "The folder could not be opened");
}

TEST_F (BrowserTest, EscapeAndClicksCloseTheHelpSheetAndTheBrowser)
{
    auto& b = openBrowser();
    auto& help = b.helpOverlay;
    EXPECT_FALSE (help.isVisible());
    EXPECT_FLOAT_EQ (b.title.getAlpha(), 1.0f);

    click (b.helpButton);
    EXPECT_TRUE (help.isVisible());
    EXPECT_NEAR (b.title.getAlpha(), 0.1f, 0.01f);

    const juce::KeyPress escape (juce::KeyPress::escapeKey);
    const juce::KeyPress shiftEscape (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0);
    EXPECT_FALSE (help.keyPressed (shiftEscape, &help));
    EXPECT_FALSE (b.keyPressed (juce::KeyPress ('a'), &b));
    EXPECT_TRUE (help.isVisible());

    EXPECT_TRUE (help.keyPressed (escape, &help));
    EXPECT_FALSE (help.isVisible());
    EXPECT_FLOAT_EQ (b.title.getAlpha(), 1.0f);
    EXPECT_TRUE (b.isVisible());

    EXPECT_FALSE (b.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::commandModifier, 0), &b));
    EXPECT_TRUE (b.keyPressed (escape, &b));
    EXPECT_FALSE (b.isVisible());

    // Closing the browser takes the help sheet with it.
    openBrowser();
    click (b.helpButton);
    click (ownedToolbar->nameButton);
    EXPECT_FALSE (help.isVisible());
    EXPECT_FALSE (b.isVisible());
}

// Real presses through the window: a click on the sheet's label closes the sheet, a
// click on the browser's empty strip closes the browser, Escape reaches the focused one.
TEST_F (BrowserTest, PressesOnTheDesktopReachTheSheetAndTheBrowser)
{
    velloro::test::DesktopWindow desk (window);

    auto& b = openBrowser();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return b.isShowing() && b.getAlpha() == 1.0f; }));

    click (b.helpButton);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return b.helpOverlay.getAlpha() == 1.0f; }));
    desk.click (b.helpOverlay.tableHelp, { 40, 40 }, juce::ModifierKeys::leftButtonModifier);
    EXPECT_FALSE (b.helpOverlay.isVisible());

    click (b.helpButton);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return b.helpOverlay.getAlpha() == 1.0f; }));
    desk.click (b.helpOverlay, { 400, 300 }, juce::ModifierKeys::leftButtonModifier);   // the sheet itself
    EXPECT_FALSE (b.helpOverlay.isVisible());

    // Somewhere in the header strip no child covers belongs to the browser itself.
    juce::Point<int> emptyStrip;
    for (int x = 0; x < b.getWidth() && emptyStrip.x == 0; ++x)
        if (b.getComponentAt (x, 8) == &b)
            emptyStrip = { x, 8 };
    ASSERT_GT (emptyStrip.x, 0);
    desk.click (b, emptyStrip, juce::ModifierKeys::leftButtonModifier);
    EXPECT_FALSE (b.isVisible());

    openBrowser();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return b.hasKeyboardFocus (true); }));
    EXPECT_TRUE (desk.press (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (b.isVisible());
}

// For looking at: the browser with "Pad" selected and one pending edit, over the
// window in each theme (the browser keeps the toolbar's look in both).
TEST_F (BrowserTest, PicturesOfTheBrowserInBothThemes)
{
    for (const bool dark : { true, false })
    {
        SCOPED_TRACE (dark ? "dark" : "light");
        velloro::test::applyTheme (mainLook, dark);
        auto& b = openBrowser();
        if (! item ("Types", "Pad").isSelected())
            item ("Types", "Pad").setSelected (true, false);
        if (table().pendingEdits.empty())
            edit ("Echo Field", author, "Ines");
        manager().selectPreset ((size_t) rowOf ("Slow Tide"));
        ASSERT_TRUE (runMessageLoopUntil ([&] { return b.getAlpha() == 1.0f; }));

        const auto image = velloro::test::takePicture (window, { 0, 0, 804, 440 }, dark ? "browser-dark" : "browser-light");

        // The header strip, the pending edit's colour and the selected row are there.
        kelvarine::PresetsColourScheme::setColours (&toolbarLook);
        const auto strip = toolbarLook.findColour (kelvarine::PresetsColourScheme::headerStripColourId);
        EXPECT_TRUE (velloro::test::near (image.getPixelAt (2 * 300, 2 * 2), strip, 12));
        const auto edited = toolbarLook.findColour (kelvarine::PresetsColourScheme::editedTextColourId);
        const auto cell = table().getBounds().getPosition() * 2;
        const auto rowTop = table().table.getRowPosition (rowOf ("Echo Field"), true).getY() * 2;
        const auto authorX = table().table.getHeader().getColumnPosition (2).getX() * 2;
        EXPECT_GT (velloro::test::countPixels (image, { cell.x + authorX + 32, cell.y + rowTop, 60, 36 },
                                               [&] (juce::Colour c) { return velloro::test::near (c, edited, 50); }), 20);

        if (! dark)
        {
            click (b.helpButton);
            ASSERT_TRUE (runMessageLoopUntil ([&] { return b.helpOverlay.getAlpha() == 1.0f; }));
            velloro::test::takePicture (window, { 0, 0, 804, 440 }, "browser-help");
        }
        closeBrowser();
    }
}
