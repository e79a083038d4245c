// Loading a sound through the open window is not an edit, and what the user made is
// not lost behind their back: the start-up sound and every factory preset as the
// toolbar loads it, "update" right after a load, a preset and a state from elsewhere
// whose pitch lies off the window's grid, undo and redo, the compare after Generate,
// a click on the loaded preset's row, two "Clear ALL" in a row, and the toolbar's
// mark of the browser's filter.
#include <gtest/gtest.h>

#include "engine/PitchGrid.h"
#include "engine/PluginProcessor.h"
#include "presets/Kelvarine_Platform.h"
#include "support/DesktopHelpers.h"
#include "support/TestHelpers.h"
#include "tests/ui/editor/OpenEditor.h"
#include "tests/ui/theme/GraphicsProbe.h"
#include "ui/editor/HelpOptionsMenu.h"
#include "ui/editor/MainWindow.h"

#include <map>
#include <memory>
#include <set>

namespace
{
    using velloro::test::runMessageLoopUntil;

    // PARAM id -> value text of a preset file.
    std::map<juce::String, juce::String> paramsOf (const juce::File& file)
    {
        std::map<juce::String, juce::String> params;
        if (auto xml = juce::XmlDocument::parse (file))
            for (auto* p : xml->getChildWithTagNameIterator ("PARAM"))
                params[p->getStringAttribute ("id")] = p->getStringAttribute ("value");
        return params;
    }

    // The editor of a fresh processor on the desktop, as the standalone shows it, with
    // these files in the user presets folder first.
    class LoadsWindow : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            VELLORO_REQUIRE_DISPLAY();
            userDir = kelvarine::Platform::userPresetsDirectory();
            userDir.deleteRecursively();
            ASSERT_TRUE (userDir.createDirectory());
            for (const auto& [name, text] : userFiles())
                ASSERT_TRUE (userDir.getChildFile (name).replaceWithText (text));
            open();
        }

        void TearDown() override
        {
            close();
            userDir.deleteRecursively();
        }

        virtual std::map<juce::String, juce::String> userFiles() const { return {}; }

        void open()
        {
            processor = std::make_unique<DrovaneAudioProcessor>();
            editor = velloro::test::openEditor (*processor);
            ASSERT_NE (editor, nullptr);
            desktop = std::make_unique<velloro::test::DesktopWindow> (*editor);
            settle();
        }

        void close()
        {
            juce::PopupMenu::dismissAllActiveMenus();
            desktop.reset();
            editor.reset();
            processor.reset();
        }

        // What the window and the parameter state do after a change: the posted
        // updates of the controls, the state taking the values (as its timer does) and
        // the toolbar hearing of the undo history.
        void settle()
        {
            for (int i = 0; i < 3; ++i)
            {
                juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
                processor->apvts.copyState();
            }
            juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
        }

        MainWindow& window() { return *editor->mainWindow; }
        kelvarine::PresetsToolbar& toolbar() { return window().presetsToolbar; }
        kelvarine::PresetManager& library() { return processor->presetManager; }
        juce::UndoManager& history() { return processor->undoManager; }
        juce::RangedAudioParameter& param (const juce::String& id) { return *processor->apvts.getParameter (id); }
        float normalised (const juce::String& id) { return param (id).getValue(); }

        // Every parameter's value in its own units.
        std::map<juce::String, float> sound()
        {
            std::map<juce::String, float> values;
            for (auto* p : processor->getParameters())
                if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
                    values[ranged->getParameterID()] = ranged->convertFrom0to1 (ranged->getValue());
            return values;
        }

        // The file's values, each after the round trip through its parameter.
        std::map<juce::String, float> soundOf (const juce::File& file)
        {
            std::map<juce::String, float> values;
            for (const auto& [id, text] : paramsOf (file))
                if (auto* p = processor->apvts.getParameter (id))
                    values[id] = p->convertFrom0to1 (p->convertTo0to1 ((float) text.getDoubleValue()));
            return values;
        }

        juce::File factoryFileOf (const kelvarine::Preset& p)
        {
            return library().factoryDirectory.getChildFile (kelvarine::PresetFileName::makeStem (p.name, p.type) + ".xml");
        }

        // A load left the sound as the file holds it, no step to undo or redo, the
        // program unchanged and "undo all" and "update" off.
        void expectLoadedUnchanged (const juce::File& file)
        {
            SCOPED_TRACE (file.getFileName().toStdString());
            ASSERT_TRUE (file.existsAsFile());
            const auto expected = soundOf (file);
            ASSERT_EQ (expected.size(), (size_t) kNumParams);
            const auto now = sound();
            for (const auto& [id, value] : expected)
                EXPECT_EQ (now.at (id), value) << id;

            EXPECT_TRUE (history().getUndoDescriptions().isEmpty());
            EXPECT_TRUE (history().getRedoDescriptions().isEmpty());
            EXPECT_FALSE (library().program->modified);
            EXPECT_EQ (toolbar().originalButton.getButtonText(), "original");
            EXPECT_FALSE (toolbar().originalButton.isEnabled());

            auto& savePanel = toolbar().savePanel;
            savePanel.toggleVisibility();
            ASSERT_TRUE (savePanel.isVisible());
            EXPECT_FALSE (savePanel.updateButton.isEnabled());
            savePanel.toggleVisibility();
        }

        // The compare button and the two undo tooltips.
        void expectCompare (const juce::String& text, int undoSteps, int redoSteps)
        {
            EXPECT_EQ (toolbar().originalButton.getButtonText(), text);
            EXPECT_EQ (toolbar().undoButton.getTooltip(), juce::String (undoSteps));
            EXPECT_EQ (toolbar().redoButton.getTooltip(), juce::String (redoSteps));
            EXPECT_EQ (history().getUndoDescriptions().size(), undoSteps);
            EXPECT_EQ (history().getRedoDescriptions().size(), redoSteps);
        }

        void pressCompare()
        {
            ASSERT_TRUE (toolbar().originalButton.isEnabled());
            toolbar().originalButton.triggerClick();
            settle();
        }

        // A click on one button of a selector row, as the user makes it.
        void choose (kelvarine::ButtonsSetN& row, int index)
        {
            auto& button = row.buttons[(size_t) index];
            desktop->click (button, button.getLocalBounds().getCentre(), juce::ModifierKeys::leftButtonModifier);
            settle();
        }

        juce::File userDir;
        std::unique_ptr<DrovaneAudioProcessor> processor;
        velloro::test::OpenEditor editor;
        std::unique_ptr<velloro::test::DesktopWindow> desktop;
    };
}

TEST_F (LoadsWindow, StartUpAndEveryFactoryPresetLoadAsTheFileHoldsThem)
{
    ASSERT_NE (library().selected, nullptr);
    EXPECT_EQ (library().selected->name, "Velloro Space");
    expectLoadedUnchanged (factoryFileOf (*library().selected));

    // Every preset once, as "»" steps through them.
    std::set<juce::String> loaded;
    const auto count = library().visibleCount;
    ASSERT_GE (count, 12u);
    for (size_t i = 0; i < count; ++i)
    {
        toolbar().nextButton.triggerClick();
        settle();
        ASSERT_NE (library().selected, nullptr);
        EXPECT_EQ (toolbar().nameButton.getButtonText(), library().selected->name);
        loaded.insert (library().selected->name);
        expectLoadedUnchanged (factoryFileOf (*library().selected));
    }
    EXPECT_EQ (loaded.size(), count);
}

TEST_F (LoadsWindow, UpdateRightAfterALoadWritesTheLoadedValues)
{
    for (const char* name : { "Velloro Space", "Bell Keys", "Kalimba Drop" })
    {
        SCOPED_TRACE (name);
        ASSERT_TRUE (library().loadPresetByName (name));
        settle();
        const auto factoryFile = factoryFileOf (*library().selected);
        const juce::File userCopy (library().program->path);
        ASSERT_FALSE (userCopy.exists());

        // The save panel allows "update" once a row is edited, here the author as it stands.
        auto& panel = toolbar().savePanel;
        panel.toggleVisibility();
        panel.textPropertyComponentChanged (panel.getRows()[2]);
        ASSERT_TRUE (panel.updateButton.isEnabled());
        panel.updateButton.triggerClick();
        ASSERT_TRUE (runMessageLoopUntil ([&] { return userCopy.existsAsFile(); }));
        settle();

        EXPECT_EQ (paramsOf (userCopy), paramsOf (factoryFile));
        EXPECT_EQ (paramsOf (userCopy).size(), (size_t) kNumParams);
    }
}

namespace
{
    // A preset from elsewhere: Velloro Space with its pitch between two semitones.
    class OffGridPreset : public LoadsWindow
    {
    protected:
        std::map<juce::String, juce::String> userFiles() const override
        {
            const auto factory = kelvarine::Platform::bundleResourcesDirectory().getChildFile ("Presets/Pad - Velloro Space.xml");
            auto text = factory.loadFileAsString();
            const auto stored = paramsOf (factory);
            EXPECT_EQ (stored.at ("md1"), "1");       // tracking "ST"
            EXPECT_EQ (stored.at ("oscchoice"), "0"); // AMFM
            text = text.replace ("<PARAM id=\"qt1\" value=\"" + stored.at ("qt1") + "\"/>", "<PARAM id=\"qt1\" value=\"0.42\"/>")
                       .replace ("NAME=\"Velloro Space\"", "NAME=\"Off Grid\"");
            EXPECT_TRUE (text.contains ("value=\"0.42\""));
            return { { "Pad - Off Grid.xml", text } };
        }
    };
}

TEST_F (OffGridPreset, SnapsAsPartOfTheLoadAndTheCompareNeverLoops)
{
    // Loaded as the toolbar loads it.
    for (size_t i = 0; i <= library().visibleCount && (library().selected == nullptr || library().selected->name != "Off Grid"); ++i)
        toolbar().stepForward();
    ASSERT_EQ (library().selected->name, "Off Grid");
    settle();
    EXPECT_FLOAT_EQ (normalised ("qt1"), 10.0f / 24.0f);
    EXPECT_TRUE (history().getUndoDescriptions().isEmpty());
    EXPECT_FALSE (library().program->modified);
    EXPECT_FALSE (toolbar().originalButton.isEnabled());
    const auto loaded = sound();

    // Two edits, each snapping the pitch to its new grid within the same step.
    auto& w = window();
    choose (w.pitchTrackRow, 2);   // "xP"
    EXPECT_FLOAT_EQ (normalised ("qt1"), 5.0f / 11.0f);
    choose (w.oscModelRow, 1);     // "DWPM"
    EXPECT_FLOAT_EQ (normalised ("qt1"), 0.5f);
    expectCompare ("undo all", 2, 0);
    EXPECT_TRUE (library().program->modified);
    const auto edited = sound();

    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round);
        pressCompare();
        settle();   // the rows hear the values undo brought back: nothing moves
        EXPECT_EQ (sound(), loaded);
        expectCompare ("redo all", 0, 2);

        pressCompare();
        settle();
        EXPECT_EQ (sound(), edited);
        expectCompare ("undo all", 2, 0);
    }

    // One step back, and the step forward is still there.
    toolbar().undoButton.triggerClick();
    settle();
    EXPECT_FLOAT_EQ (normalised ("qt1"), 5.0f / 11.0f);
    expectCompare ("undo all", 1, 1);
}

// A step recorded while the window did not show (a host's automation, say) leaves the
// pitch off the grid of the tracking it chose: undo and redo bring back exactly that.
TEST_F (LoadsWindow, UndoAndRedoBringBackWhatTheyRecorded)
{
    const auto pitch = normalised ("qt1");
    ASSERT_FLOAT_EQ (normalised ("md1"), 0.5f);   // "ST"
    ASSERT_TRUE (PitchGrid::moveOntoGrid (PitchGrid::forModel (0.0f, 1.0f), pitch).has_value()) << "on the partials' grid already";

    editor->setVisible (false);
    auto& tracking = param ("md1");
    history().beginNewTransaction();
    tracking.beginChangeGesture();
    tracking.setValueNotifyingHost (1.0f);   // "xP"
    tracking.endChangeGesture();
    settle();
    editor->setVisible (true);
    settle();
    ASSERT_TRUE (window().isShowing());
    const auto recorded = sound();
    EXPECT_EQ (normalised ("qt1"), pitch);
    expectCompare ("undo all", 1, 0);

    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round);
        pressCompare();
        EXPECT_FLOAT_EQ (normalised ("md1"), 0.5f);
        expectCompare ("redo all", 0, 1);
        pressCompare();
        EXPECT_EQ (sound(), recorded);
        expectCompare ("undo all", 1, 0);
    }
}

TEST_F (OffGridPreset, ARestoredStateSnapsAsPartOfTheRestore)
{
    // A state saved elsewhere: the DWPM model with a multiplier between two eighths.
    auto state = processor->apvts.copyState().createCopy();
    state.getChildWithProperty ("id", "oscchoice").setProperty ("value", 1.0, nullptr);
    state.getChildWithProperty ("id", "qt1").setProperty ("value", 0.3, nullptr);
    juce::MemoryBlock block;
    if (auto xml = state.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, block);

    processor->setStateInformation (block.getData(), (int) block.getSize());
    settle();
    EXPECT_FLOAT_EQ (normalised ("oscchoice"), 1.0f);
    EXPECT_FLOAT_EQ (normalised ("qt1"), 0.25f);
    EXPECT_TRUE (history().getUndoDescriptions().isEmpty());
    EXPECT_FALSE (library().program->modified);
    EXPECT_FALSE (toolbar().originalButton.isEnabled());
    EXPECT_EQ ((float) (double) processor->apvts.state.getChildWithProperty ("id", "qt1").getProperty ("value"), 0.25f);
}

TEST_F (LoadsWindow, GenerateThenUndoAllAndRedoAllComeBackToTheGeneratedSound)
{
    // Two rated sounds like the current one, but with the partials tracking and a
    // pitch whose mean lies between two partials.
    auto& brain = processor->brain;
    auto vector = brain.extractParamVector (processor->apvts.copyState());
    const auto at = [&brain] (const char* id)
    {
        return (size_t) std::distance (brain.paramIds.begin(), std::find (brain.paramIds.begin(), brain.paramIds.end(), id));
    };
    ASSERT_FLOAT_EQ (vector[at ("md1")], 0.5f);   // "ST" now
    vector[at ("md1")] = 1.0f;                    // "xP"
    auto low = vector, high = vector;
    low[at ("qt1")] = 0.40f;
    high[at ("qt1")] = 0.44f;
    brain.database.entries = { { "u1", "low", "Pad", 1, low }, { "u2", "high", "Pad", 1, high } };
    brain.commitDatabaseChange();

    auto& panel = window().brainPanel;
    panel.toggleVisibility();
    ASSERT_EQ (panel.getTagRows().size(), 1u);
    dynamic_cast<juce::Slider&> (*panel.findChildWithID (kelvarine::BrainComponent::randomnessSliderId)).setValue (0.0);
    panel.getTagRows()[0]->slider.setValue (1.0, juce::sendNotificationSync);
    const auto before = sound();

    dynamic_cast<juce::Button&> (*panel.findChildWithID (kelvarine::BrainComponent::generateButtonId)).triggerClick();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return history().canUndo(); }));
    settle();

    // On the partials' grid (0.42 lies nearest 5/11), applied as the generated set holds it.
    EXPECT_FLOAT_EQ (normalised ("md1"), 1.0f);
    EXPECT_FLOAT_EQ (normalised ("qt1"), 5.0f / 11.0f);
    const auto& generatedState = panel.getLastGeneratedState();
    ASSERT_TRUE (generatedState.isValid());
    EXPECT_FLOAT_EQ ((float) (double) generatedState.getChildWithProperty ("id", "qt1").getProperty ("value"), 5.0f / 11.0f);
    EXPECT_EQ (history().getUndoDescriptions(), juce::StringArray ("Brain Generate"));
    expectCompare ("undo all", 1, 0);
    const auto generated = sound();
    EXPECT_NE (generated, before);

    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round);
        pressCompare();
        EXPECT_EQ (sound(), before);
        expectCompare ("redo all", 0, 1);

        pressCompare();
        EXPECT_EQ (sound(), generated);
        expectCompare ("undo all", 1, 0);
    }
}

TEST_F (LoadsWindow, AClickOnTheLoadedChangedPresetsRowKeepsTheSoundAndItsHistory)
{
    auto& w = window();
    choose (w.pitchTrackRow, 2);   // an edit of the loaded Velloro Space
    ASSERT_TRUE (library().program->modified);
    expectCompare ("undo all", 1, 0);
    const auto edited = sound();
    const auto* loaded = library().selected;

    auto& browser = toolbar().browser;
    toolbar().nameButton.triggerClick();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return browser.isShowing(); }));
    auto& table = browser.presetTable;
    ASSERT_TRUE (table.autoload);
    ASSERT_TRUE (library().selectedIndex.has_value());
    const int row = (int) *library().selectedIndex;
    ASSERT_EQ (table.presetAt (row), loaded);
    runMessageLoopUntil ([] { return false; }, 200);   // the fade-in

    // A double-click on its name: the first click keeps the sound, the second edits the cell.
    const auto cell = table.table.getCellPosition (1, row, true).getCentre();
    desktop->click (table.table, cell, juce::ModifierKeys::leftButtonModifier);
    EXPECT_EQ (library().selected, loaded);   // a load would have come within the click
    EXPECT_EQ (sound(), edited);
    desktop->click (table.table, cell, juce::ModifierKeys::leftButtonModifier);
    settle();
    EXPECT_TRUE (table.editor.isBeingEdited());
    EXPECT_EQ (sound(), edited);
    expectCompare ("undo all", 1, 0);
    EXPECT_TRUE (library().program->modified);
    table.editor.hideEditor (true);

    // Any other row loads as before.
    const int other = row == 0 ? 1 : 0;
    runMessageLoopUntil ([] { return false; }, 600);   // not a double-click with the clicks above
    desktop->click (table.table, table.table.getCellPosition (1, other, true).getCentre(), juce::ModifierKeys::leftButtonModifier);
    settle();
    ASSERT_NE (library().selected, nullptr);
    EXPECT_EQ (library().selected, table.presetAt (other));
    EXPECT_FALSE (library().program->modified);
    EXPECT_TRUE (history().getUndoDescriptions().isEmpty());
}

TEST_F (LoadsWindow, TwoClearAllInARowKeepTheFirstBackupsEntries)
{
    auto& brain = processor->brain;
    auto& panel = window().brainPanel;
    const auto status = [&panel] { return dynamic_cast<juce::Label&> (*panel.findChildWithID (kelvarine::BrainComponent::statusLineId)).getText(); };
    const auto vector = brain.extractParamVector (processor->apvts.copyState());
    brain.database.entries = { { "u1", "one", "Pad", 1, vector }, { "u2", "two", "Keys", 2, vector } };
    brain.commitDatabaseChange();
    const auto backup = brain.getBackupFile();
    ASSERT_FALSE (backup.exists());

    for (int clear = 1; clear <= 2; ++clear)
    {
        SCOPED_TRACE (clear);
        panel.handleClearMenuResult (kelvarine::BrainComponent::clearAllItem);
        EXPECT_TRUE (brain.database.entries.empty());
        EXPECT_EQ (kelvarine::Brain::countEntries (brain.dataFile), 0);
        EXPECT_EQ (kelvarine::Brain::countEntries (backup), 2);
        EXPECT_EQ (status(), kelvarine::BrainComponent::backupText + backup.getFullPathName());
    }

    // A later clear of other sounds keeps both: the older backup moves to a numbered name.
    brain.database.entries = { { "u3", "three", "Pad", 1, vector } };
    brain.commitDatabaseChange();
    panel.handleClearMenuResult (kelvarine::BrainComponent::clearAllItem);
    EXPECT_EQ (kelvarine::Brain::countEntries (backup), 1);
    const auto older = backup.getSiblingFile ("brain_data_backup(2).qbd");
    EXPECT_EQ (kelvarine::Brain::countEntries (older), 2);
    EXPECT_EQ (status(), kelvarine::BrainComponent::backupText + backup.getFullPathName());
}

TEST_F (LoadsWindow, TheToolbarMarksTheBrowsersFilterUntilItIsCleared)
{
    auto& bar = toolbar();
    auto& browser = bar.browser;
    const auto all = library().presets.size();
    const auto nameBounds = bar.nameButton.getBounds();
    EXPECT_FALSE (bar.filterMark.isVisible());
    EXPECT_TRUE (bar.nameButton.getTooltip().isEmpty());

    bar.nameButton.triggerClick();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return browser.isShowing(); }));
    auto* pad = browser.filterTree.findItem ("Types", "Pad");
    ASSERT_NE (pad, nullptr);
    pad->setSelected (true, true);   // as a click on it does
    browser.toggleVisibility();
    settle();

    const auto pads = library().visibleCount;
    ASSERT_GT (pads, 1u);
    ASSERT_LT (pads, all);
    EXPECT_TRUE (bar.filterMark.isVisible());
    const auto tip = "Filtered in the browser: " + juce::String ((int) pads) + " of " + juce::String ((int) all)
                     + " presets; \"Clear list filters\" there shows them all.";
    EXPECT_EQ (bar.nameButton.getTooltip(), tip);
    EXPECT_EQ (bar.filterMark.getTooltip(), tip);
    // The mark takes the right end of the name's place on the design grid.
    EXPECT_EQ (bar.filterMark.getBounds(), juce::Rectangle<int> (309, 1, 15, 22));
    EXPECT_EQ (bar.nameButton.getBounds(), nameBounds.withWidth (nameBounds.getWidth() - 16));

    // "»" goes round the filtered presets only, as the mark says.
    std::set<juce::String> stepped;
    for (size_t i = 0; i < 2 * pads; ++i)
    {
        bar.nextButton.onClick();
        stepped.insert (library().selected->name);
        EXPECT_EQ (library().selected->type, "Pad");
    }
    EXPECT_EQ (stepped.size(), pads);

    // Readable on the strip in both themes: the funnel against the mark's own body.
    for (const bool dark : { true, false })
    {
        SCOPED_TRACE (dark ? "dark" : "light");
        window().helpOptionsMenuResult (dark ? kelvarine::HelpOptionsMenu::darkTheme : kelvarine::HelpOptionsMenu::lightTheme);
        const auto image = velloro::test::snapshot (window(), 3.0f);
        const auto area = (bar.filterMark.getBounds() + bar.getPosition()) * 3;
        std::map<juce::uint32, int> counts;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                ++counts[image.getPixelAt (x, y).getARGB()];
        const auto body = std::max_element (counts.begin(), counts.end(),
                                            [] (auto& a, auto& b) { return a.second < b.second; })->first;
        double best = 1.0;
        for (const auto& [argb, n] : counts)
            best = std::max (best, velloro::test::contrastRatio (juce::Colour (argb), juce::Colour (body)));
        EXPECT_GE (best, 3.0);
        velloro::test::savePicture (image.getClippedImage (((bar.getBounds()) * 3).expanded (6)),
                                    juce::String ("toolbar-filter-") + (dark ? "dark" : "light"));
    }

    // "Clear list filters" takes the filter away, and with it the mark.
    bar.nameButton.triggerClick();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return browser.isShowing(); }));
    browser.clearButton.triggerClick();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! bar.filterMark.isVisible(); }));
    EXPECT_TRUE (bar.nameButton.getTooltip().isEmpty());
    EXPECT_EQ (bar.nameButton.getBounds(), nameBounds);
    EXPECT_EQ (library().visibleCount, all);
}
