// The main window: construction with and without settings, its own layout, the
// knob factory, the menu callback and a teardown while things wait.
#include <gtest/gtest.h>

#include "BinaryData.h"
#include "engine/PluginProcessor.h"
#include "support/DesktopHelpers.h"
#include "tests/ui/editor/OpenEditor.h"
#include "tests/ui/editor/WindowOnProcessor.h"
#include "support/TestHelpers.h"
#include "ui/editor/MainWindow.h"
#include "ui/editor/PluginEditor.h"

using kelvarine::SliderKnob;

namespace
{
    // The rect helper lets expected bounds read as x, y, width, height. The base supplies the
    // processor, the settings record and the window, and build() returns a reference into that
    // window, so it is dead after window.reset().
    struct MainWindowBuild : velloro::test::WindowOnProcessor
    {
        static juce::Rectangle<int> rect (int x, int y, int w, int h) { return { x, y, w, h }; }
    };
}

TEST (StructSetting, DefaultsAndFile)
{
    StructSetting s;
    // Entries stand in the order of the value indices. The loop bound comes from kNumSettings and
    // not from this array's length, so a new setting needs a new entry here too.
    const int expected[] = { 1, 1238, 1, 1, 0, 1, 2, 0 };
    for (int i = 0; i < kNumSettings; ++i)
        EXPECT_EQ (s.value[i], expected[i]) << SettingDefaultsList[i].id;
    EXPECT_STREQ (SettingDefaultsList[StructSetting::windowWidth].id, "glb_wsz");
    EXPECT_STREQ (SettingDefaultsList[StructSetting::randomizers].name, "Randomizers");
    // The folder text is a plain prefix: "Settings.xml" is joined on with no separator, so
    // Velloro_Synth becomes the start of the file name rather than a directory.
    s.folder = "/tmp/Kelvarine Data/Velloro_Synth";
    EXPECT_EQ (s.getFile().getFullPathName(), "/tmp/Kelvarine Data/Velloro_SynthSettings.xml");
}

TEST_F (MainWindowBuild, WithoutSettingsItBuildsButPlacesAndStartsNothing)
{
    // Passing nullptr stands for a window with no settings record. The checks below pin what still
    // exists then: the members can be read, but the help button and the pop-up have no parent, and
    // the width falls back to 1024.
    auto& w = build (nullptr);
    EXPECT_FALSE (w.isTimerRunning());
    EXPECT_EQ (w.masterMixBar, nullptr);
    EXPECT_EQ (w.currentWidth, 1024);
    EXPECT_EQ (w.ownTempoLabel.getText(), "No sync BPM");
    EXPECT_FALSE (w.isOpaque());
    EXPECT_EQ (w.helpOptionsButton.getParentComponent(), nullptr);
    EXPECT_EQ (w.valuePopup.getParentComponent(), nullptr);
    EXPECT_EQ (w.getIndexOfChildComponent (&w.topBackdrop), 0);
    // The default look and feel is shared by the whole process, so the window installs its own
    // even when it has no settings.
    EXPECT_EQ (&juce::Desktop::getInstance().getDefaultLookAndFeel(), w.mainLookAndFeel.get());
    // Destruction is the moment when settings would be written, so the window has to go before the
    // file check means anything.
    window.reset();
    EXPECT_FALSE (setting.getFile().exists());
}

TEST_F (MainWindowBuild, BuildsInOrderWithSettings)
{
    // Set before build(), because the window takes its stored width during construction;
    // currentWidth must then show 900 instead of the 1024 seen without settings.
    setting.value[StructSetting::windowWidth] = 900;
    auto& w = build();
    EXPECT_TRUE (w.isTimerRunning());
    EXPECT_EQ (w.getTimerInterval(), 60);
    EXPECT_TRUE (w.isOpaque());
    EXPECT_EQ (w.currentWidth, 900);
    EXPECT_TRUE (w.darkTheme);
    EXPECT_TRUE (w.showTooltips);
    EXPECT_FALSE (w.showRandomizers);
    EXPECT_FALSE (w.arpEditView);
    EXPECT_TRUE (w.tooltipWindow.tipsEnabled);
    // The tooltip window is a child of the main window rather than a desktop window of its own, so
    // it lives and is clipped inside these bounds.
    EXPECT_EQ (w.tooltipWindow.getParentComponent(), &w);
    EXPECT_TRUE (w.tooltipWindow.isAlwaysOnTop());

    ASSERT_NE (w.masterMixBar, nullptr);
    EXPECT_EQ (w.masterMixBar->getBounds(), rect (1, 324, 802, 51));
    EXPECT_EQ (w.pad.getBounds(), rect (600, 23, 161, 161));
    EXPECT_FALSE (w.pad.isVisible());
    // Thumb and margin match the pad's side: a tenth of 161 is 16.1, and half of that is 8.05.
    EXPECT_FLOAT_EQ (w.pad.thumbSize, 16.1f);
    EXPECT_FLOAT_EQ (w.pad.margin, 8.05f);
    // The three pad buttons join without gaps: 502 + 80 = 582, 582 + 80 = 662, and the toggle ends
    // at 702, clear of the help button at 713.
    EXPECT_EQ (w.padXButton.getBounds(), rect (502, 2, 80, 14));
    EXPECT_EQ (w.padYButton.getBounds(), rect (582, 2, 80, 14));
    EXPECT_EQ (w.padViewToggle.getBounds(), rect (662, 2, 40, 14));
    EXPECT_EQ (w.padViewToggle.getComponentID(), "[XY]view");
    EXPECT_EQ (w.helpOptionsButton.getBounds(), rect (713, 2, 89, 14));
    EXPECT_EQ (&w.helpOptionsButton.getLookAndFeel(), w.mainLookAndFeel.get());
    // The randomize buttons are 12 high and step down by 16, which leaves 4 pixels between them.
    // They are placed even while hidden, so showing them later needs no new layout.
    EXPECT_EQ (w.randomizeOscillators.getBounds(), rect (708, 25, 92, 12));
    EXPECT_EQ (w.randomizeFilters.getBounds(), rect (708, 41, 92, 12));
    EXPECT_EQ (w.randomizeEnvelopes.getBounds(), rect (708, 57, 92, 12));
    EXPECT_FALSE (w.randomizeOscillators.isVisible());
    EXPECT_EQ (w.brainPanel.getBounds(), rect (0, 0, 345, 378));
    EXPECT_FALSE (w.brainPanel.isVisible());
    EXPECT_EQ (w.ownTempoLabel.getName(), "pluginbpm");
    EXPECT_EQ (w.ownTempoLabel.getText(), "BPM: 120.00");   // the top bar shows the own tempo
    EXPECT_EQ (w.ccWaitingLabel.getName(), "ccState");
    EXPECT_EQ (w.ccWaitingLabel.getText(), "MIDI Waiting CC...");
    EXPECT_EQ (w.topBackdrop.bandHeight, 44);

    // the value pop-up is the topmost child, hidden, in the main look
    EXPECT_EQ (w.getIndexOfChildComponent (&w.valuePopup), w.getNumChildComponents() - 1);
    EXPECT_FALSE (w.valuePopup.isVisible());
    EXPECT_EQ (&w.valuePopup.getLookAndFeel(), w.mainLookAndFeel.get());
    // behind every control: only the arpeggiator band, the wave view and the filter frame go further back
    EXPECT_EQ (w.getIndexOfChildComponent (&w.topBackdrop), 3);
}

TEST_F (MainWindowBuild, StoredFlagsAreOnlyOnForOne)
{
    // 2 is neither of the usual flag values. A plain non-zero test would switch tooltips on; the
    // window must accept 1 alone.
    setting.value[StructSetting::showTooltips] = 2;
    setting.value[StructSetting::randomizers] = 1;
    setting.value[StructSetting::colours] = 0;
    setting.value[StructSetting::arpView] = 1;   // but the arpeggiator is off
    auto& w = build();
    EXPECT_FALSE (w.showTooltips);
    EXPECT_FALSE (w.tooltipWindow.tipsEnabled);
    EXPECT_TRUE (w.showRandomizers);
    EXPECT_TRUE (w.randomizeFilters.isVisible());
    EXPECT_FALSE (w.darkTheme);
    EXPECT_FALSE (w.arpEditView);
    EXPECT_FALSE (w.arpEditToggle.getToggleState());

    window.reset();   // the record takes the window's state back
    // The stored 1 is replaced by 0 because the view stayed closed while the arpeggiator was off.
    // In the same way the stored 2 for tooltips comes back as 0.
    EXPECT_EQ (setting.value[StructSetting::arpView], 0);
    EXPECT_EQ (setting.value[StructSetting::showTooltips], 0);
    EXPECT_EQ (setting.value[StructSetting::colours], 0);
    EXPECT_EQ (setting.value[StructSetting::randomizers], 1);
    // This test does not touch snap, so the 1 shows that writing back leaves an unrelated setting
    // intact.
    EXPECT_EQ (setting.value[StructSetting::snap], 1);
}

TEST_F (MainWindowBuild, ArpEditViewOpensWhenStoredAndTheArpeggiatorIsOn)
{
    auto* arpOn = processor->apvts.getParameter ("arpon");
    // The value is normalised, so 1.0 means on. It is set before build() because the stored view
    // is only honoured if the arpeggiator is already running when the window is made.
    arpOn->setValueNotifyingHost (1.0f);
    setting.value[StructSetting::arpView] = 1;
    auto& w = build();
    EXPECT_TRUE (w.arpEditView);
    EXPECT_TRUE (w.arpEditToggle.getToggleState());
    EXPECT_TRUE (w.arpView.isVisible());
}

TEST_F (MainWindowBuild, ArpeggiatorSectionIsPlacedAroundItsRateKnob)
{
    auto& bare = build (nullptr);
    bare.setBounds (0, 0, 804, 440);
    EXPECT_EQ (bare.topBackdrop.getBounds(), rect (0, 72, 804, 142));
    EXPECT_TRUE (bare.arpBackdrop.getBounds().isEmpty());   // no rate knob: left unplaced
    EXPECT_TRUE (bare.arpEditToggle.getBounds().isEmpty());
    EXPECT_EQ (bare.flowButton.getBounds(), rect (2, 60, 20, 12));
    // This ends the first window, so bare must not be used from here on.
    window.reset();

    auto& w = build();
    ASSERT_NE (w.knobs[(size_t) paramRow ("arprate")], nullptr);
    w.setBounds (0, 0, 805, 440);   // any new size lays out again
    const int row = paramRow ("arprate");
    // Pairs a component with its expected bounds, so one loop can check the whole row and name the
    // component that failed.
    struct Place { juce::Component* c; juce::Rectangle<int> r; };
    // The row is a chain around the rate knob at 254. The label ends there (222 + 32), the knob
    // ends at 365 where the summary starts, the summary ends at 447 where the edit toggle starts,
    // and after a gap of 4 the host tempo runs from 491 to 573, where the own tempo begins.
    for (const auto& p : { Place { &w.arpBackdrop, rect (140, 269, 524, 52) },
                           Place { w.labels[(size_t) row].get(), rect (222, 295, 32, 24) },
                           Place { w.knobs[(size_t) row].get(), rect (254, 295, 111, 24) },
                           Place { &w.arpSummaryLabel, rect (365, 300, 82, 14) },
                           Place { &w.arpView, rect (365, 204, 250, 92) },
                           Place { &w.arpEditToggle, rect (447, 302, 40, 12) },
                           Place { &w.hostTempoLabel, rect (491, 300, 82, 14) },
                           Place { &w.ownTempoLabel, rect (573, 300, 60, 14) },
                           Place { &w.arpOnToggle, rect (172, 300, 48, 14) } })
        EXPECT_EQ (p.c->getBounds(), p.r) << p.c->getName();

    EXPECT_EQ (w.labels[(size_t) row]->getText(), "Rate");
    EXPECT_FLOAT_EQ (w.labels[(size_t) row]->getFont().getHeight(), 12.0f);
    auto& rate = *w.knobs[(size_t) row];
    EXPECT_EQ (rate.getTextBoxPosition(), juce::Slider::TextBoxRight);
    EXPECT_FALSE (rate.isTextBoxEditable());
    EXPECT_EQ (rate.getTextBoxWidth(), 32);
    EXPECT_EQ (rate.getTextBoxHeight(), 24);

    // the controller-map button and the learn hint share a place right of the pitch-bend selector
    w.pitchBendSelector.setBounds (354, 2, 32, 14);
    // Going from 805 back to 804 is a change of size, so the layout runs again and picks up the
    // selector moved by hand just above. Its right edge is 354 + 32 = 386, and a gap of 8 gives
    // 394.
    w.setBounds (0, 0, 804, 440);
    EXPECT_EQ (w.ccMapViewButton.getBounds(), rect (394, 2, 56, 14));
    EXPECT_EQ (w.ccWaitingLabel.getBounds(), rect (394, 2, 92, 14));
    EXPECT_FLOAT_EQ (w.ccWaitingLabel.getFont().getHeight(), 14.0f);
}

TEST_F (MainWindowBuild, KnobFactoryPlacesLabelAndKnob)
{
    auto& w = build (nullptr);   // no sound controls built yet
    // One call of the factory and its outcome: row, area and textHeight go in, the other fields
    // are what must come out.
    struct Case
    {
        int row;
        juce::Rectangle<int> area;
        int textHeight;
        juce::Rectangle<int> label, knob;
        juce::Slider::SliderStyle style;
        juce::Slider::TextEntryBoxPosition box;
    };
    // The label normally sits on top of the area, textHeight high: 193 - 12 = 181. Row 34, the
    // vertical slider, also moves its knob up by 2, from 145 to 143. Row 0 has a label 12 wider on
    // both sides, so x is 26 - 12 = 14 and the width 48 + 24 = 72. Row 19 has no text height,
    // which leaves an empty label at the area's top edge.
    for (const auto& c : { Case { 34, rect (629, 145, 24, 52), 12, rect (629, 133, 24, 12), rect (629, 143, 24, 52), juce::Slider::LinearVertical, juce::Slider::NoTextBox },
                           Case { 0, rect (26, 146, 48, 62), 14, rect (14, 132, 72, 14), rect (26, 146, 48, 62), juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow },
                           Case { 25, rect (414, 193, 98, 23), 12, rect (414, 181, 98, 12), rect (414, 193, 98, 23), juce::Slider::LinearHorizontal, juce::Slider::NoTextBox },
                           Case { 52, rect (143, 236, 38, 38), 14, rect (143, 222, 38, 14), rect (143, 236, 38, 38), juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox },
                           Case { 19, rect (539, 196, 20, 20), 0, rect (539, 196, 20, 0), rect (539, 196, 20, 20), juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow } })
    {
        SCOPED_TRACE (FxParams[c.row].id);
        auto* knob = w.createSlider (c.row, c.area, c.textHeight);
        // The returned pointer does not own the knob; the window's array does, and both must name
        // the same object.
        ASSERT_EQ (knob, w.knobs[(size_t) c.row].get());
        auto* label = w.labels[(size_t) c.row].get();
        ASSERT_NE (label, nullptr);
        EXPECT_EQ (label->getBounds(), c.label);
        EXPECT_EQ (label->getParentComponent(), &w);
        EXPECT_EQ (knob->getBounds(), c.knob);
        EXPECT_EQ (knob->getParentComponent(), &w);
        EXPECT_EQ (knob->getSliderStyle(), c.style);
        EXPECT_EQ (knob->getTextBoxPosition(), c.box);
        EXPECT_EQ (knob->getComponentID(), juce::String (FxParams[c.row].id));
        EXPECT_NE (w.atts[(size_t) c.row], nullptr);
        EXPECT_EQ (knob->getNumDecimalPlacesToDisplay(), 1);
        EXPECT_EQ (knob->findColour (juce::Slider::textBoxOutlineColourId), juce::Colours::transparentBlack);
    }

    // row 0: a read-only text box as wide as the knob and the text height high
    auto& start = *w.knobs[0];
    EXPECT_FALSE (start.isTextBoxEditable());
    EXPECT_EQ (start.getTextBoxWidth(), 48);
    EXPECT_EQ (start.getTextBoxHeight(), 14);
    EXPECT_EQ (w.labels[0]->getText(), "Start");
    EXPECT_FLOAT_EQ (w.labels[0]->getFont().getHeight(), 14.0f);

    // the envelope and peak-shift sliders carry the value pop-up mark; the send depths do not
    for (int row : { 34, 25 })
    {
        // Component properties come back as juce::var, hence the cast to int before comparing.
        EXPECT_EQ ((int) w.knobs[(size_t) row]->getProperties()[kelvarine::valuePopupIDs::flags], 3);
        EXPECT_EQ ((int) w.knobs[(size_t) row]->getProperties()[kelvarine::valuePopupIDs::timeout], 1400);
        EXPECT_FALSE (w.knobs[(size_t) row]->isPaintingUnclipped());
    }
    // Asks whether the property is present, because reading a missing one gives an empty var that
    // would also cast to 0.
    EXPECT_FALSE (w.knobs[52]->getProperties().contains (kelvarine::valuePopupIDs::flags));

    // the send depths show an arrow in the window's plain font
    EXPECT_EQ (w.labels[52]->getText(), juce::String::fromUTF8 ("\xe2\x86\x91"));
    EXPECT_EQ (w.labels[52]->getFont(), w.arvin.font8);
    EXPECT_EQ (w.labels[25]->getFont(), w.arvin.font14);

    // the reset value is the parameter's own default
    w.createSlider (paramRow ("vibrate"), rect (0, 0, 30, 30), 12);
    EXPECT_FLOAT_EQ ((float) w.knobs[(size_t) paramRow ("vibrate")]->getDoubleClickReturnValue(),
                     effectiveDefault (paramRow ("vibrate")));

    // Valid rows run from 0 to kNumParams - 1. Both neighbours of that range must give nullptr
    // instead of indexing the arrays.
    EXPECT_EQ (w.createSlider (-1, {}, 0), nullptr);
    EXPECT_EQ (w.createSlider (kNumParams, {}, 0), nullptr);
}

TEST_F (MainWindowBuild, SecondBuildOfARowReusesKnobAndLabel)
{
    auto& w = build();
    auto* knob = w.createSlider (0, rect (26, 146, 48, 62), 14);
    // A copy taken before the second build, so the later comparison would notice a moved label.
    const auto labelBounds = w.labels[0]->getBounds();
    EXPECT_EQ (w.createPassiveLabel (0), nullptr);

    // The same knob comes back and moves to the new area, while the label keeps its first place
    // even though the area and text height differ.
    EXPECT_EQ (w.createSlider (0, rect (100, 100, 40, 40), 10), knob);
    auto* start = processor->apvts.getParameter ("ps1");
    start->setValueNotifyingHost (0.25f);   // the new attachment drives the same knob
    // The parameter holds a normalised 0.25 and the knob shows real units, so the expected value
    // goes through the parameter's own range. The tolerance covers float to double rounding.
    EXPECT_NEAR (knob->getValue(), start->convertFrom0to1 (0.25f), 1.0e-5);
    EXPECT_EQ (w.labels[0]->getBounds(), labelBounds);
    EXPECT_EQ (knob->getBounds(), rect (100, 100, 40, 40));

    EXPECT_EQ (w.createPassiveLabel (-1), nullptr);
    EXPECT_EQ (w.createPassiveLabel (98), nullptr);
}

TEST_F (MainWindowBuild, KnobPictureKeepsItsAlpha)
{
    auto& w = build();
    const auto original = juce::ImageFileFormat::loadFrom (BinaryData::knob_png, (size_t) BinaryData::knob_pngSize);
    const auto& drawn = w.mainLookAndFeel->knobImage;
    ASSERT_TRUE (drawn.isValid());
    // Equal sizes must be settled first, because the loop reads both pictures at the same
    // coordinates.
    ASSERT_EQ (drawn.getBounds(), original.getBounds());
    int opaque = 0;
    // Sampling every seventh pixel in both directions keeps the loop short. Only alpha is
    // compared, so the colours are free to differ.
    for (int y = 0; y < original.getHeight(); y += 7)
        for (int x = 0; x < original.getWidth(); x += 7)
        {
            ASSERT_EQ (drawn.getPixelAt (x, y).getAlpha(), original.getPixelAt (x, y).getAlpha()) << x << "," << y;
            opaque += original.getPixelAt (x, y).getAlpha() == 0xff ? 1 : 0;
        }
    // Guards against an empty success: two fully transparent pictures would match at every sample
    // too.
    EXPECT_GT (opaque, 100);
}

TEST_F (MainWindowBuild, MenuResultsReachOnlyALivingWindow)
{
    auto& w = build();
    int received = 0;
    w.menuResultHandler = [&] (int r) { received = r; };
    // The callback looks at the handler when it runs, not when it is made. That is why clearing
    // the member below silences a callback that already exists.
    auto callback = w.safeMenuCallback (w.menuResultHandler);
    callback (4);
    EXPECT_EQ (received, 4);

    w.menuResultHandler = nullptr;   // an empty handler is not called
    callback (5);
    EXPECT_EQ (received, 4);

    // The handler is filled again so that the silence after the reset can only come from the
    // missing window, not from an empty handler.
    w.menuResultHandler = [&] (int r) { received = r; };
    window.reset();
    callback (6);   // the window is gone: nothing runs
    EXPECT_EQ (received, 4);
}

TEST_F (MainWindowBuild, GoesCleanlyWhileThingsWait)
{
    // on screen inside its editor, with a bubble on show, a menu result and a fade pending
    velloro::test::DisplayTurn turn;
    // The editor owns the main window here, so the reference w ends with editor.reset().
    auto editor = velloro::test::openEditor (*processor);
    ASSERT_NE (editor, nullptr);
    editor->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    editor->setVisible (true);
    auto& w = *editor->mainWindow;

    auto* knob = w.createSlider (paramRow ("attack1"), rect (629, 145, 24, 52), 12);
    // Attached after the knob is made, so that the marked slider is already among the window's
    // children.
    w.valuePopup.attachToMarkedSliders (w);
    // Calling mouseEnter directly with a made-up event shows the bubble without a real pointer
    // over the knob.
    w.valuePopup.mouseEnter (velloro::test::mouseEventOn (*knob, { 2.0f, 2.0f }, {}));
    ASSERT_TRUE (w.valuePopup.isVisible());

    int received = 0;
    w.menuResultHandler = [&] (int r) { received = r; };
    auto callback = w.safeMenuCallback (w.menuResultHandler);
    // The lambda holds its own copy of the callback, so it outlives the editor. At 30 ms it falls
    // due after the teardown but within the 150 ms message loop below.
    juce::Timer::callAfterDelay (30, [callback] { callback (1); });
    // A fade of 2000 ms is far from finished when the editor goes, so the animator still has this
    // component in hand.
    juce::Desktop::getInstance().getAnimator().fadeIn (&w.arpView, 2000);
    w.arpView.setVisible (true);

    editor->removeFromDesktop();
    editor.reset();
    // The condition stays false, so the loop is left to its 150 ms limit, long enough for the
    // delayed callback to fire.
    velloro::test::runMessageLoopUntil ([] { return false; }, 150);
    // Zero means the late callback found its window gone and did not reach the handler.
    EXPECT_EQ (received, 0);
}
