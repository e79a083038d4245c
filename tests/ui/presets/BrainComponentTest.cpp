// The generator panel: its first state and layout, rating and adding sounds, the
// tag limit, weights, removing and clearing training data with its backup,
// evaluating and generating, preset changes, and its look in both themes.
#include <gtest/gtest.h>

#include <regex>

#include "presets/PresetFixtures.h"
#include "ui/presets/BrainComponent.h"
#include "support/DesktopHelpers.h"
#include "ui/theme/PresetsColourScheme.h"

using kelvarine::BrainComponent;
using Entry = kelvarine::BrainDatabase::LabelledPreset;

namespace
{
    // Holds a generator panel on a plain parent component, working on the processor's own brain
    // and preset manager. Tests put entries straight into the database or go through the panel,
    // then read the result from the panel's children, the database and the data file. Entries
    // written directly do not appear as tag rows until refreshTagRows(), the brain's database
    // callback or showing the panel rebuilds them. The parent is not on the desktop unless a test
    // puts it there.
    class Panel : public velloro::test::PresetFolders
    {
    protected:
        // The order matters: the base class goes first because brain() and presets() reach through
        // the processor it provides, and the program gets its type before the panel is built,
        // since the constructor copies that type into the tag editor.
        void SetUp() override
        {
            PresetFolders::SetUp();
            brain().database.entries.clear();
            // setProgram() writes through this pointer, so there has to be a program.
            if (presets().program == nullptr)
                presets().program = std::make_unique<kelvarine::Program>();
            setProgram ("First Sound", "Pad");

            window.setLookAndFeel (&mainLook);
            window.setSize (804, 440);
            panel = makePanel();
        }

        // The panel goes before the base class takes down the processor, because it refers to the
        // brain and the preset manager and puts the earlier preset handler back when it is
        // destroyed.
        void TearDown() override
        {
            juce::PopupMenu::dismissAllActiveMenus();
            panel.reset();
            window.setLookAndFeel (nullptr);
            PresetFolders::TearDown();
        }

        // The panel is added hidden, as toggleVisibility() expects to find it on first use. The
        // size is the one that the coordinates in the layout test belong to.
        std::unique_ptr<BrainComponent> makePanel()
        {
            auto p = std::make_unique<BrainComponent> (brain(), presets(), processor->apvts, &processor->undoManager);
            window.addChildComponent (*p);
            p->setBounds (0, 0, 345, 378);
            return p;
        }

        kelvarine::Brain& brain() { return processor->brain; }
        kelvarine::PresetManager& presets() { return processor->presetManager; }

        // Only changes the metadata; no preset change is announced, so a panel that already exists
        // keeps the text in its tag editor.
        void setProgram (const juce::String& name, const juce::String& type)
        {
            presets().program->metadata.name = name;
            presets().program->metadata.type = type;
        }

        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns a reference.
        template <typename T>
        T& child (const char* id)
        {
            auto* c = dynamic_cast<T*> (panel->findChildWithID (id));
            EXPECT_NE (c, nullptr) << id;
            return *c;
        }

        juce::String status() { return child<juce::Label> (BrainComponent::statusLineId).getText(); }
        juce::TextEditor& tagEditor() { return child<juce::TextEditor> (BrainComponent::tagEditorId); }
        juce::Button& generateButton() { return child<juce::Button> (BrainComponent::generateButtonId); }

        // triggerClick() only posts a message, so the message loop has to run for a moment before
        // the click's effect can be checked.
        void click (const char* id)
        {
            child<juce::Button> (id).triggerClick();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        }

        // The rating, 0 to 2, is the index into the button IDs. A click on the lit button would
        // turn it off, so the helper clicks only when the rating differs or its button is dark.
        void add (int rating, const juce::String& tag)
        {
            const char* ids[] = { BrainComponent::avoidButtonId, BrainComponent::okButtonId, BrainComponent::bestButtonId };
            if (panel->getRating() != rating || ! child<juce::Button> (ids[rating]).getToggleState())
                click (ids[rating]);
            tagEditor().setText (tag, false);
            panel->addCurrent();
        }

        // Gives every parameter the same normalised value. A blend of such entries can be worked
        // out by hand: with all the weight on an entry of 0.1, each generated parameter is 0.1.
        static Entry entry (const juce::String& name, const juce::String& tag, int quality, float value = 0.5f)
        {
            return { "uuid-" + name, name, tag, quality, std::vector<float> ((size_t) kNumParams, value) };
        }

        // The tags in the order of the rows on screen, which is not the order of the entries in
        // the database.
        std::vector<juce::String> rowTags() const
        {
            std::vector<juce::String> tags;
            for (const auto& row : panel->getTagRows())
                tags.push_back (row->tag);
            return tags;
        }

        // A regular file where the data file's folder should be: every save fails.
        void makeSavesFail()
        {
            brain().dataFile = write (userDir.getChildFile ("not-a-folder"), "x").getChildFile ("brain_data.qbd");
        }

        kelvarine::OstrelLookAndFeel_V2 mainLook;
        juce::Component window;
        std::unique_ptr<BrainComponent> panel;
    };
}

TEST_F (Panel, AFreshPanel)
{
    EXPECT_FALSE (panel->isVisible());
    EXPECT_EQ (panel->getRating(), 1);
    EXPECT_TRUE (child<juce::Button> (BrainComponent::okButtonId).getToggleState());
    EXPECT_FALSE (child<juce::Button> (BrainComponent::avoidButtonId).getToggleState());
    EXPECT_FALSE (child<juce::Button> (BrainComponent::bestButtonId).getToggleState());
    // The symbols are written as UTF-8 bytes and decoded explicitly, so the comparison does not
    // depend on the encoding the compiler assumes for the source.
    EXPECT_EQ (child<juce::Button> (BrainComponent::avoidButtonId).getButtonText(), juce::String::fromUTF8 ("\xe2\x9c\x97 Avoid"));
    EXPECT_EQ (child<juce::Button> (BrainComponent::okButtonId).getButtonText(), juce::String::fromUTF8 ("\xe2\x9c\x93 OK"));
    EXPECT_EQ (child<juce::Button> (BrainComponent::bestButtonId).getButtonText(), juce::String::fromUTF8 ("\xe2\x98\x85 Best"));
    EXPECT_DOUBLE_EQ (child<juce::Slider> (BrainComponent::randomnessSliderId).getValue(), 0.15);
    EXPECT_FALSE (generateButton().isEnabled());
    // The trailing space belongs to the text: the tags follow it, each with a space of its own
    // after it.
    EXPECT_EQ (status(), "Training set: 0 presets  |  Tags: ");
    EXPECT_EQ (tagEditor().getText(), "Pad");
    EXPECT_TRUE (panel->getTagRows().empty());

    auto& help = child<juce::Label> (BrainComponent::helpLabelId);
    EXPECT_EQ (help.getTooltip(), BrainComponent::helpText);
    EXPECT_TRUE (help.getTooltip().endsWith ("taste.\t\n"));
#if ! JUCE_MAC
    EXPECT_EQ (help.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
#endif

    // Without a type the editor keeps its first text.
    setProgram ("x", "");
    // The type is read during construction, so the change needs a new panel to show. The fixture's
    // panel stays alive beside it.
    auto second = makePanel();
    EXPECT_EQ (dynamic_cast<juce::TextEditor*> (second->findChildWithID (BrainComponent::tagEditorId))->getText(),
               "type tag here");
}

TEST_F (Panel, LaysOutOnTheDesignGrid)
{
    struct Expected
    {
        const char* id;
        juce::Rectangle<int> bounds;
    };
    const Expected fixed[] = {
        { BrainComponent::closeButtonId, { 323, 2, 20, 14 } },
        { BrainComponent::statusLineId, { 0, 20, 345, 28 } },
        { BrainComponent::avoidButtonId, { 2, 65, 48, 16 } },
        { BrainComponent::okButtonId, { 54, 65, 48, 16 } },
        { BrainComponent::bestButtonId, { 106, 65, 48, 16 } },
        { BrainComponent::tagEditorId, { 158, 65, 94, 16 } },
        { BrainComponent::addButtonId, { 256, 65, 84, 16 } },
        { BrainComponent::helpLabelId, { 6, 85, 48, 16 } },
        { BrainComponent::clearButtonId, { 169, 85, 72, 14 } },
        { BrainComponent::evaluateButtonId, { 256, 83, 84, 16 } },
    };
    for (const auto& e : fixed)
        EXPECT_EQ (panel->findChildWithID (e.id)->getBounds(), e.bounds) << e.id;

    // Everything below the rows moves down by 20 pixels per row. With ten rows the last one starts
    // at 121 + 180 = 301, the randomness slider at 327 and the button at 347, which ends at 363
    // inside the panel's height of 378.
    for (const int n : { 0, 3, 10 })
    {
        brain().database.entries.clear();
        // Each entry gets a tag of its own and a rating above 0, because entries rated 0 do not
        // produce a row.
        for (int i = 0; i < n; ++i)
            brain().database.entries.push_back (entry ("s" + juce::String (i), "t" + juce::String (i), 1));
        panel->refreshTagRows();

        ASSERT_EQ ((int) panel->getTagRows().size(), n);
        for (int i = 0; i < n; ++i)
        {
            auto& row = *panel->getTagRows()[(size_t) i];
            EXPECT_EQ (row.getBounds(), juce::Rectangle<int> (2, 121 + 20 * i, 341, 18));
            EXPECT_EQ (row.label.getBounds(), juce::Rectangle<int> (0, 0, 90, 18));
            EXPECT_FLOAT_EQ (row.label.getFont().getHeight(), 14.4f);
            EXPECT_EQ (row.slider.getBounds(), juce::Rectangle<int> (90, 0, 251, 18));
            EXPECT_EQ (row.label.getTooltip(), "Right-click to remove this tag");
        }
        EXPECT_EQ (panel->findChildWithID (BrainComponent::randomnessSliderId)->getBounds(),
                   juce::Rectangle<int> (92, 127 + 20 * n, 156, 16));
        EXPECT_EQ (generateButton().getBounds(), juce::Rectangle<int> (124, 147 + 20 * n, 96, 16));
    }
    EXPECT_EQ (generateButton().getBottom(), 363);   // ten rows still fit
}

// The rating and the lit button are separate states. Turning the lit button off leaves no button
// lit but keeps the rating, and that rating is what the next added sound gets.
TEST_F (Panel, RatingButtonsChooseOneAndTheLitOneTurnsOff)
{
    click (BrainComponent::bestButtonId);
    EXPECT_EQ (panel->getRating(), 2);
    EXPECT_FALSE (child<juce::Button> (BrainComponent::okButtonId).getToggleState());
    EXPECT_TRUE (child<juce::Button> (BrainComponent::bestButtonId).getToggleState());

    click (BrainComponent::bestButtonId);
    EXPECT_EQ (panel->getRating(), 2);
    for (auto* id : { BrainComponent::avoidButtonId, BrainComponent::okButtonId, BrainComponent::bestButtonId })
        EXPECT_FALSE (child<juce::Button> (id).getToggleState()) << id;

    // The next Add current still uses the rating.
    tagEditor().setText ("lead", false);
    panel->addCurrent();
    ASSERT_EQ (brain().database.entries.size(), 1u);
    EXPECT_EQ (brain().database.entries[0].quality, 2);

    click (BrainComponent::avoidButtonId);
    EXPECT_EQ (panel->getRating(), 0);
}

// Runs the steps in order on one database, so each count builds on the step before. Tags are
// trimmed first: two spaces count as no tag, which is refused for OK but accepted for Avoid.
TEST_F (Panel, AddCurrent)
{
    struct Step
    {
        const char* program;
        int rating;
        const char* tag;
        const char* status;
        size_t entries;
    };
    const Step steps[] = {
        { "Warm", 1, "  ", "Please enter a type tag.", 0 },
        { "Warm", 0, "", "Added: \"Warm\" q=0", 1 },           // Avoid needs no tag
        { "Bright", 1, " pad ", "Added: \"Bright\" q=1 [pad]", 2 },
        { "Warm", 2, "bass", "Added: \"Warm\" q=2 [bass]", 2 },  // same name: updated in place
        { "Dark", 0, "pad", "Added: \"Dark\" q=0 [pad]", 3 },
    };
    juce::String warmUuid;

    for (size_t i = 0; i < std::size (steps); ++i)
    {
        setProgram (steps[i].program, "");
        add (steps[i].rating, steps[i].tag);
        EXPECT_EQ (status(), steps[i].status) << i;
        EXPECT_EQ (brain().database.entries.size(), steps[i].entries) << i;
        // Kept from the step that creates the entry, to show later that the update by name changes
        // rating and tag but not the identifier.
        if (i == 1)
            warmUuid = brain().database.entries.at (0).uuid;
    }

    // Four hexadecimal groups.
    EXPECT_TRUE (std::regex_match (warmUuid.toStdString(), std::regex ("[0-9a-f]{1,8}(-[0-9a-f]{1,8}){3}"))) << warmUuid;
    const auto& warm = brain().database.entries[0];
    EXPECT_EQ (warm.uuid, warmUuid);
    EXPECT_EQ (warm.quality, 2);
    EXPECT_EQ (warm.tag, "bass");
    EXPECT_EQ (warm.params.size(), brain().paramIds.size());
    // The "pad" row comes from "Bright"; "Dark" has the same tag but is rated 0 and would not
    // produce a row by itself.
    EXPECT_EQ (rowTags(), (std::vector<juce::String> { "bass", "pad" }));
    // New rows start with weight 0, and generating needs at least one weight above 0.
    EXPECT_FALSE (generateButton().isEnabled());

    // Saved: a new brain reads the same entries.
    kelvarine::Brain other (processor->apvts);
    other.initialise ({});
    EXPECT_EQ (other.database.entries.size(), 3u);
    EXPECT_EQ (panel->getTagRows().size(), 2u);

    // A failed save is reported in place of the Added text.
    makeSavesFail();
    add (1, "pad");
    EXPECT_EQ (status(), BrainComponent::saveFailedText);
}

TEST_F (Panel, TheEleventhTagIsRefused)
{
    // The ratings alternate between 1 and 2, so all ten tags count towards the limit. The entry
    // added after the loop is rated 0, and its tag takes no place.
    for (int i = 0; i < 10; ++i)
        brain().database.entries.push_back (entry ("s" + juce::String (i), "t" + juce::String (i), 1 + i % 2));
    brain().database.entries.push_back (entry ("avoided", "other", 0));
    panel->refreshTagRows();
    // A weight is set first so that Generate is enabled; otherwise the check that the refusal
    // disables it would prove nothing.
    panel->getTagRows()[0]->slider.setValue (0.5, juce::sendNotificationSync);
    ASSERT_TRUE (generateButton().isEnabled());

    add (1, "new");
    EXPECT_EQ (status(), "Tag limit reached (max 10). Right-click a tag to remove it first.");
    EXPECT_FALSE (generateButton().isEnabled());
    EXPECT_EQ (brain().database.entries.size(), 11u);
    // The entries were written straight into memory, so a data file could only come from the
    // refused add, which must not save.
    EXPECT_FALSE (brain().dataFile.exists());

    add (2, "T0");   // letter case makes another tag
    EXPECT_TRUE (status().startsWith ("Tag limit reached"));

    add (2, "t3");
    EXPECT_EQ (status(), "Added: \"First Sound\" q=2 [t3]");
    setProgram ("Second", "");
    // An Avoid entry may bring a new tag even at the limit, because it adds no row: the count
    // stays at ten.
    add (0, "brand new");
    EXPECT_EQ (status(), "Added: \"Second\" q=0 [brand new]");
    EXPECT_EQ (panel->getTagRows().size(), 10u);
}

TEST_F (Panel, WeightsAddUpToOne)
{
    brain().database.entries = { entry ("a", "pad", 1) };
    panel->refreshTagRows();
    auto& only = panel->getTagRows()[0]->slider;
    // The synchronous notification runs the panel's handler before setValue() returns, so the
    // corrected value can be read at once. A single tag with any weight above 0 has to carry all
    // of it: 0.3 becomes 1.0.
    only.setValue (0.3, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (only.getValue(), 1.0);
    EXPECT_TRUE (generateButton().isEnabled());
    // All weights at zero is a permitted state. It is not scaled up, and it disables Generate.
    only.setValue (0.0, juce::sendNotificationSync);
    EXPECT_FALSE (generateButton().isEnabled());

    brain().database.entries.push_back (entry ("b", "bass", 2));
    panel->refreshTagRows();
    // Rows are sorted by tag, so "bass" is row 0 although "pad" was added first.
    auto& bass = panel->getTagRows()[0]->slider;
    auto& pad = panel->getTagRows()[1]->slider;
    bass.setValue (0.5, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (bass.getValue(), 1.0);
    EXPECT_DOUBLE_EQ (pad.getValue(), 0.0);
    // The weights are now 1.0 and 0.5. Divided by their sum of 1.5 they give 0.667 and 0.333,
    // which the sliders hold as 0.67 and 0.33.
    pad.setValue (0.5, juce::sendNotificationSync);
    EXPECT_NEAR (bass.getValue(), 0.67, 1e-9);
    EXPECT_NEAR (pad.getValue(), 0.33, 1e-9);
    EXPECT_TRUE (generateButton().isEnabled());
}

// Removing a tag deletes its entries rated above 0. "b" stays because it is rated 0, and "c" stays
// because "Pad" differs from "pad" in letter case.
TEST_F (Panel, RemovingATagKeepsItsAvoidEntries)
{
    brain().database.entries = { entry ("a", "pad", 1), entry ("b", "pad", 0), entry ("c", "Pad", 2), entry ("d", "bass", 1) };
    panel->refreshTagRows();
    ASSERT_EQ (rowTags().size(), 3u);

    panel->removeTag ("pad");
    std::vector<juce::String> left;
    for (const auto& e : brain().database.entries)
        left.push_back (e.name);
    EXPECT_EQ (left, (std::vector<juce::String> { "b", "c", "d" }));
    // The sort ignores letter case; by character code, "Pad" would come before "bass".
    EXPECT_EQ (rowTags(), (std::vector<juce::String> { "bass", "Pad" }));
    // Three entries are left but the line counts two, since entries rated 0 are not part of this
    // count.
    EXPECT_EQ (status(), "Training set: 2 presets  |  Tags: bass(1) Pad(1) ");
    EXPECT_TRUE (brain().dataFile.existsAsFile());

    makeSavesFail();
    panel->removeTag ("bass");
    EXPECT_EQ (status(), BrainComponent::saveFailedText);
}

TEST_F (Panel, ClearingAvoidEntries)
{
    brain().database.entries = { entry ("a", "pad", 0), entry ("b", "pad", 1), entry ("c", "", 0) };
    // The menu's result is passed in directly, so no popup has to open. The rating alone decides
    // here: "a" goes although it has a tag, and "c" goes without one.
    panel->handleClearMenuResult (BrainComponent::clearAvoidItem);
    ASSERT_EQ (brain().database.entries.size(), 1u);
    EXPECT_EQ (brain().database.entries[0].name, "b");
    EXPECT_EQ (status(), "Training set: 1 presets  |  Tags: pad(1) ");
    EXPECT_TRUE (brain().dataFile.existsAsFile());

    panel->handleClearMenuResult (0);   // dismissed
    EXPECT_EQ (brain().database.entries.size(), 1u);
}

// Clearing everything first copies the data file to the backup and then saves the empty database.
// Later ordinary saves write the data file only, so the backup keeps the state from before the
// clearing.
TEST_F (Panel, ClearingEverythingKeepsABackupThatOutlivesTheNextSave)
{
    // Without a data file there is nothing to back up.
    brain().database.entries = { entry ("a", "pad", 1) };
    panel->handleClearMenuResult (BrainComponent::clearAllItem);
    EXPECT_TRUE (brain().database.entries.empty());
    EXPECT_FALSE (brain().getBackupFile().exists());
    EXPECT_TRUE (brain().dataFile.existsAsFile());   // the empty database
    EXPECT_EQ (status(), "Training set: 0 presets  |  Tags: ");

    brain().database.entries = { entry ("a", "pad", 1), entry ("b", "bass", 2), entry ("c", "bass", 0) };
    ASSERT_TRUE (brain().save());
    const auto saved = brain().dataFile.loadFileAsString();
    panel->handleClearMenuResult (BrainComponent::clearAllItem);
    EXPECT_TRUE (brain().database.entries.empty());
    EXPECT_TRUE (panel->getTagRows().empty());
    // The whole text is compared: the backup is the file as it was last saved.
    EXPECT_EQ (brain().getBackupFile().loadFileAsString(), saved);

    // The next Add current saves; the backup still holds all three entries.
    add (1, "keys");
    EXPECT_EQ (brain().database.entries.size(), 1u);
    auto backup = juce::XmlDocument::parse (brain().getBackupFile());
    ASSERT_NE (backup, nullptr);
    int entries = 0;
    for (auto* e : backup->getChildWithTagNameIterator ("ENTRY"))
        entries += e != nullptr ? 1 : 0;
    EXPECT_EQ (entries, 3);
}

// The backup comes before any change. When it fails, the entries in memory, the data file and the
// rows all have to stay as they were.
TEST_F (Panel, ClearingEverythingStopsWhenTheBackupCannotBeWritten)
{
    brain().database.entries = { entry ("a", "pad", 1), entry ("b", "bass", 2) };
    ASSERT_TRUE (brain().save());
    const auto saved = brain().dataFile.loadFileAsString();
    // Builds the two rows beforehand, so that the last check can tell kept rows from rows that
    // never existed.
    panel->refreshTagRows();

    // A folder with something in it where the backup goes: it cannot be replaced
    // (tests may run as root, for whom permissions change nothing).
    ASSERT_TRUE (brain().getBackupFile().createDirectory());
    write (brain().getBackupFile().getChildFile ("inside"), "x");

    panel->handleClearMenuResult (BrainComponent::clearAllItem);
    EXPECT_EQ (status(), BrainComponent::backupFailedText);
    EXPECT_EQ (brain().database.entries.size(), 2u);
    EXPECT_EQ (brain().dataFile.loadFileAsString(), saved);
    EXPECT_EQ (panel->getTagRows().size(), 2u);
}

TEST_F (Panel, EvaluatingTheCurrentSound)
{
    panel->evaluateCurrent();
    EXPECT_EQ (status(), "No training data yet.");
    // An entry rated 0 alone does not count as training data.
    brain().database.entries = { entry ("a", "", 0) };
    panel->evaluateCurrent();
    EXPECT_EQ (status(), "No training data yet.");

    brain().database.entries = { entry ("a", "pad", 2, 0.2f), entry ("b", "bass", 1, 0.9f), entry ("c", "", 0, 0.5f) };
    // The entries were assigned directly, so the engine's weights are brought up to date by hand
    // before predict() is asked.
    brain().engine.recomputeWeights (brain().database, (int) brain().paramIds.size());
    // The expected values come from the same engine, so this test covers the panel's inputs and
    // the wording and rounding of its line, not the prediction itself.
    const auto expected = brain().engine.predict (brain().extractParamVector (processor->apvts.copyState()),
                                                  brain().database, 5);
    panel->evaluateCurrent();
    EXPECT_EQ (status(), "Quality (max 2.0): " + juce::String ((double) expected.quality, 2) + "  Closest tag: "
                             + (expected.closestTag.isEmpty() ? juce::String ("n/a") : expected.closestTag)
                             + "  Dist: " + juce::String ((double) expected.distance, 3));
}

// Missing data is reported before missing weights. A refused call leaves no generated state and
// nothing to undo.
TEST_F (Panel, GenerateRefusesWithoutDataOrWeights)
{
    panel->generate();
    EXPECT_EQ (status(), "No training data yet.");
    EXPECT_FALSE (panel->getLastGeneratedState().isValid());

    brain().database.entries = { entry ("a", "pad", 1) };
    // The new row starts with weight 0, which leads to the second refusal.
    panel->refreshTagRows();
    panel->generate();
    EXPECT_EQ (status(), "Set at least one tag weight > 0.");
    EXPECT_FALSE (processor->undoManager.canUndo());
}

TEST_F (Panel, GenerateIsOneUndoableTransaction)
{
    auto& apvts = processor->apvts;
    auto& undo = processor->undoManager;
    std::map<juce::String, float> excluded;
    for (const auto& id : brain().getExcludedIds())
    {
        apvts.getParameter (id)->setValueNotifyingHost (0.37f);
        // The value is read back because a parameter with steps may have moved 0.37 to its nearest
        // legal value.
        excluded[id] = apvts.getParameter (id)->getValue();
    }

    // The value tree state copies parameter values into its tree on a timer, so the tree lags
    // behind. This tells when each parameter in the tree matches its live value, compared in real
    // units with a small tolerance.
    auto valuesWritten = [&apvts]
    {
        for (const auto& p : apvts.state)
            if (auto* param = apvts.getParameter (p.getProperty ("id").toString()))
                if (std::abs ((float) (double) p.getProperty ("value") - param->convertFrom0to1 (param->getValue())) > 1e-4f)
                    return false;
        return true;
    };
    ASSERT_TRUE (velloro::test::runMessageLoopUntil (valuesWritten));
    // Cleared only after the values above have reached the tree; written later, they would end up
    // in the history under test.
    undo.clearUndoHistory();
    undo.beginNewTransaction ("Older");
    apvts.getParameter ("hr1")->setValueNotifyingHost (0.9f);
    ASSERT_TRUE (velloro::test::runMessageLoopUntil (valuesWritten));
    ASSERT_TRUE (undo.canUndo());
    const auto before = apvts.copyState().createCopy();

    brain().database.entries = { entry ("a", "pad", 2, 0.1f), entry ("b", "keys", 1, 0.8f) };
    panel->refreshTagRows();
    // Randomness 0 leaves only the weighted blend, which makes the result exact and repeatable.
    child<juce::Slider> (BrainComponent::randomnessSliderId).setValue (0.0);
    // Sorted by tag, row 0 is "keys" and row 1 is "pad", so all the weight goes to the entry with
    // 0.1.
    panel->getTagRows()[1]->slider.setValue (0.5, juce::sendNotificationSync);
    ASSERT_TRUE (generateButton().isEnabled());

    click (BrainComponent::generateButtonId);
    EXPECT_EQ (status(), "Generated and applied. Use 'original' to revert.");
    ASSERT_TRUE (panel->getLastGeneratedState().isValid());
    EXPECT_NEAR (apvts.getParameter ("hr1")->getValue(), 0.1f, 1e-5f);   // all weight on "pad"

    ASSERT_TRUE (velloro::test::runMessageLoopUntil (valuesWritten));
    // The list names all transactions that can still be undone, newest first. Generate is the only
    // one in it, so "Older" is no longer in the history.
    EXPECT_EQ (undo.getUndoDescriptions(), juce::StringArray ("Brain Generate"));
    for (const auto& [id, value] : excluded)
        EXPECT_FLOAT_EQ (apvts.getParameter (id)->getValue(), value) << id;

    // One undo has to bring back every parameter, including the 0.9 that "hr1" had before
    // generating.
    undo.undo();
    ASSERT_TRUE (velloro::test::runMessageLoopUntil (valuesWritten));
    for (const auto& p : before)
    {
        const auto id = p.getProperty ("id").toString();
        if (auto* param = apvts.getParameter (id))
        {
            EXPECT_NEAR (param->convertFrom0to1 (param->getValue()), (float) (double) p.getProperty ("value"), 1e-4f) << id;
        }
    }

    // Randomness 0: the same set again.
    const auto first = panel->getLastGeneratedState().createCopy();
    // The earlier result was copied first, because a ValueTree is a reference to shared data.
    // isEquivalentTo() compares the contents, where == would ask whether both are the same tree.
    panel->generate();
    EXPECT_TRUE (panel->getLastGeneratedState().isEquivalentTo (first));
}

TEST_F (Panel, PresetChangesChainAndReachThePanelOnlyWhileItShows)
{
    std::vector<const kelvarine::Preset*> seen;
    // The fixture's panel has to go first, so that the recording handler is in place when the new
    // panel wraps it.
    panel.reset();
    presets().onPresetChange = [&seen] (const kelvarine::Preset* p) { seen.push_back (p); };
    panel = makePanel();

    kelvarine::Preset preset (juce::XmlElement ("Velloro_Synth"));
    preset.type = "Keys";
    brain().database.entries = { entry ("a", "pad", 1) };
    tagEditor().setText ("mine", false);

    // The panel is hidden: the call still reaches the recorder, but neither the tag editor nor the
    // rows change, although the database already has an entry.
    presets().onPresetChange (&preset);
    EXPECT_EQ (seen.size(), 1u);
    EXPECT_EQ (tagEditor().getText(), "mine");
    EXPECT_TRUE (panel->getTagRows().empty());

    // A sibling added later lies in front of the panel, so showing has to move the panel to the
    // end of the child list, which is the top.
    juce::Component addedLater;
    window.addAndMakeVisible (addedLater);
    panel->toggleVisibility();
    EXPECT_TRUE (panel->isVisible());
    EXPECT_EQ (window.getIndexOfChildComponent (panel.get()), window.getNumChildComponents() - 1);
    EXPECT_EQ (tagEditor().getText(), "Pad");   // the current program's type on show
    EXPECT_EQ (rowTags(), std::vector<juce::String> { "pad" });
    // Sets a weight so that its return to zero after the preset change can be seen.
    panel->getTagRows()[0]->slider.setValue (1.0, juce::sendNotificationSync);

    presets().onPresetChange (&preset);
    // A null preset is passed on to the recorder as well and leaves "Keys" in the tag editor.
    presets().onPresetChange (nullptr);
    EXPECT_EQ (seen.size(), 3u);
    EXPECT_EQ (seen[2], nullptr);
    EXPECT_EQ (tagEditor().getText(), "Keys");
    EXPECT_DOUBLE_EQ (panel->getTagRows()[0]->slider.getValue(), 0.0);
    EXPECT_FALSE (generateButton().isEnabled());

    panel->toggleVisibility();
    EXPECT_FALSE (panel->isVisible());

    // Gone: the handler it found is back, the data's callbacks do nothing.
    panel.reset();
    presets().onPresetChange (&preset);
    EXPECT_EQ (seen.size(), 4u);
    // The callbacks must remain callable, since an empty std::function throws when called, and
    // they must no longer touch the destroyed panel.
    brain().onDatabaseChanged();
    brain().onSaveFailed();
    brain().onTagLimitReached();
}

// Destroying the old panel makes its callbacks do nothing, and the next panel installs its own.
// The brain's callbacks are called directly to show that they reach the new one.
TEST_F (Panel, ANewPanelOwnsTheCallbacks)
{
    panel.reset();
    panel = makePanel();
    brain().database.entries = { entry ("a", "pad", 1) };
    brain().onDatabaseChanged();
    EXPECT_EQ (rowTags(), std::vector<juce::String> { "pad" });
    brain().onSaveFailed();
    EXPECT_EQ (status(), BrainComponent::saveFailedText);
}

// Needs a real window, since a component that is not on the desktop cannot take keyboard focus.
TEST_F (Panel, ShowingFadesInAndTakesTheFocus)
{
    VELLORO_REQUIRE_DISPLAY();

    velloro::test::DesktopWindow desktop (window);
    ASSERT_TRUE (desktop.takeFocus());
    panel->toggleVisibility();
    EXPECT_TRUE (panel->isVisible());
    // Asked before the fade's two seconds, in which another process's window may take
    // the display's focus.
    EXPECT_TRUE (panel->hasKeyboardFocus (true));
    EXPECT_TRUE (velloro::test::runMessageLoopUntil ([this] { return panel->getAlpha() == 1.0f; }, 2000));

    click (BrainComponent::closeButtonId);
    EXPECT_FALSE (panel->isVisible());
}

TEST_F (Panel, KeepsItsDarkLookInBothThemesAndLeavesTheWindowsAlone)
{
    brain().database.entries = { entry ("a", "bass", 2), entry ("b", "pad", 1), entry ("c", "pad", 1),
                                 entry ("d", "lead", 1), entry ("e", "pad", 0) };
    panel->refreshTagRows();
    // Rows are sorted, so row 1 is "lead" and row 2 "pad". The first call gives "lead" 1.0; the
    // second makes the sum 1.4, which leaves about 0.71 and 0.29 in the picture.
    panel->getTagRows()[1]->slider.setValue (0.6, juce::sendNotificationSync);
    panel->getTagRows()[2]->slider.setValue (0.4, juce::sendNotificationSync);
    // Shown directly and not through toggleVisibility(), so that no fade is running when the
    // picture is taken.
    panel->setVisible (true);

    for (const bool dark : { true, false })
    {
        velloro::test::applyTheme (mainLook, dark);
        window.sendLookAndFeelChange();
        panel->evaluateCurrent();

        const auto windowColour = mainLook.findColour (juce::ResizableWindow::backgroundColourId);
        window.setSize (400, 420);
        // Moved away from the corner so that the picture shows the parent's background around the
        // panel; it covers x 28 to 373 and y 20 to 398.
        panel->setTopLeftPosition (28, 20);
        const auto image = velloro::test::snapshot (window, 2, windowColour);
        velloro::test::savePicture (image, juce::String ("generator-panel-") + (dark ? "dark" : "light"));
        panel->setTopLeftPosition (0, 0);

        // The panel draws dark; the window's look keeps its theme.
        EXPECT_EQ (mainLook.findColour (juce::ResizableWindow::backgroundColourId), windowColour);
        EXPECT_EQ (mainLook.dark, dark);
        // The snapshot has twice the size, hence the factor 2. The point (40, 250) lies inside the
        // panel and has to be dark in both themes; (390, 410) lies outside it and follows the
        // theme.
        EXPECT_LT (image.getPixelAt (2 * 40, 2 * 250).getBrightness(), 0.3f);
        EXPECT_EQ (image.getPixelAt (2 * 390, 2 * 410).getBrightness() > 0.5f, ! dark);
        EXPECT_EQ (panel->getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                   juce::Colour (0xff1a1a1e));
        EXPECT_TRUE (panel->getLookAndFeel().isColourSpecified (kelvarine::PresetsColourScheme::panelBackgroundColourId));
    }
    velloro::test::applyTheme (mainLook, true);
}
