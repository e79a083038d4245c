// The oscillator strip and the rules that keep the window in step with the sound:
// the strip's places and bindings, the noise controls, the model switch, the send-2
// caption, the pitch grid, the arpeggiator section, the LFO enabling and the
// window's own painting.
#include <gtest/gtest.h>

#include "engine/PluginProcessor.h"
#include "tests/ui/controls/ControlTestSupport.h"
#include "tests/ui/editor/OpenEditor.h"
#include "ui/editor/MainWindow.h"
#include "ui/editor/PluginEditor.h"

using Rect = juce::Rectangle<int>;

namespace
{
    // Counts the change gestures of one parameter.
    struct GestureCounter : juce::AudioProcessorParameter::Listener
    {
        // The counter hooks itself in here and unhooks in the destructor, so the parameter must
        // outlive it. The tests keep it as a local, which goes before TearDown destroys the
        // processor that owns the parameter.
        explicit GestureCounter (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
        ~GestureCounter() override { parameter.removeListener (this); }
        void parameterValueChanged (int, float) override {}
        // The conditional yields the member itself, not a copy, so the increment lands on begun
        // for a start and on ended for an end.
        void parameterGestureChanged (int, bool starting) override { (starting ? begun : ended)++; }

        juce::AudioProcessorParameter& parameter;
        int begun = 0, ended = 0;
    };

    // The editor on the desktop, so the window is showing as when it is open.
    struct OpenWindow : ::testing::Test
    {
        // The order matters: the editor is opened on the processor, and the desktop window then
        // takes the editor. A fatal assertion here makes GoogleTest skip the test body, but
        // TearDown still runs.
        void SetUp() override
        {
            VELLORO_REQUIRE_DISPLAY();
            processor = std::make_unique<DrovaneAudioProcessor>();
            editor = velloro::test::openEditor (*processor);
            ASSERT_NE (editor, nullptr);
            desktop = std::make_unique<velloro::test::DesktopWindow> (*editor);
            ASSERT_TRUE (window().isShowing());
        }

        // Takes things down in the reverse of SetUp, so that nothing refers to an editor or a
        // processor that is already gone. Resetting a member that SetUp never filled does nothing.
        void TearDown() override
        {
            desktop.reset();
            editor.reset();
            processor.reset();
        }

        MainWindow& window() { return *editor->mainWindow; }
        // The result of getParameter is dereferenced unchecked, so id must name an existing
        // parameter.
        juce::RangedAudioParameter& param (const char* id) { return *processor->apvts.getParameter (id); }
        // Takes the value in the parameter's own units and converts it, because
        // setValueNotifyingHost expects 0 to 1. It opens no change gesture, so a GestureCounter
        // sees only the gestures of the code under test.
        void setPlain (const char* id, float v) { param (id).setValueNotifyingHost (param (id).convertTo0to1 (v)); }
        // Reads the value in plain units, the counterpart of setPlain, and needs no message loop
        // to be up to date.
        float plain (const char* id) { return processor->apvts.getRawParameterValue (id)->load(); }
        // One row number per parameter id indexes knobs, labels and the window's atts alike. The
        // first test checks its knobs for null before it uses them.
        kelvarine::SliderKnob* knob (const char* id) { return window().knobs[(size_t) findParamRow (id)].get(); }
        kelvarine::NameDisplay* label (const char* id) { return window().labels[(size_t) findParamRow (id)].get(); }

        // Lets posted parameter updates (the toggles' and rows' attachments) arrive.
        static void settle() { juce::MessageManager::getInstance()->runDispatchLoopUntil (30); }

        // Members are destroyed from the last to the first, so this order gives desktop, editor,
        // processor even without TearDown. Keep it when adding members.
        std::unique_ptr<DrovaneAudioProcessor> processor;
        velloro::test::OpenEditor editor;
        std::unique_ptr<velloro::test::DesktopWindow> desktop;
    };
}

// Checks the strip in three passes: places and parents, then ids, texts and popup settings, then
// that a parameter change reaches the control bound to it.
TEST_F (OpenWindow, OscillatorStripPlacesAndBindsItsControls)
{
    auto& w = window();
    struct Place { const char* what; juce::Component* c; Rect r; };
    // These controls are held by pointer and dereferenced in the table below, so a missing one has
    // to end the test here.
    ASSERT_NE (w.warpTimeSlider, nullptr);
    ASSERT_NE (w.beatingSlider, nullptr);
    ASSERT_NE (w.envToHarmonicsSlider, nullptr);
    ASSERT_NE (w.envToFilterSlider, nullptr);
    ASSERT_NE (knob ("sv1"), nullptr);
    ASSERT_NE (knob ("submix"), nullptr);
    ASSERT_NE (knob ("drymix"), nullptr);
    // The knob labels follow one pattern: 6 pixels wider than the knob on both sides and 12 high,
    // ending at its top. For the sub knob, 528 - 6 = 522, 33 + 12 = 45 and 88 - 12 = 76. The noise
    // label and the noise toggle overlap, which is why only one of them may be visible.
    for (const auto& p : { Place { "help 2", &w.helpWidget2, { 6, 88, 12, 12 } },
                           Place { "warp begin", &w.warpBeginBlend, { 18, 88, 60, 32 } },
                           Place { "warp time", w.warpTimeSlider.get(), { 80, 88, 60, 32 } },
                           Place { "warp mix", &w.warpMixBlend, { 226, 88, 105, 32 } },
                           Place { "beating", w.beatingSlider.get(), { 334, 88, 60, 32 } },
                           Place { "noise volume", knob ("sv1"), { 410, 89, 25, 25 } },
                           Place { "noise label", label ("sv1"), { 404, 77, 37, 12 } },
                           Place { "noise toggle", &w.noiseToggle, { 406, 77, 33, 12 } },
                           Place { "noise envelope", &w.noiseEnvelope, { 441, 77, 62, 48 } },
                           Place { "noise high-pass", &w.noiseHighPassEntry, { 406, 114, 33, 10 } },
                           Place { "sub", knob ("submix"), { 528, 88, 33, 33 } },
                           Place { "sub label", label ("submix"), { 522, 76, 45, 12 } },
                           Place { "dry", knob ("drymix"), { 565, 88, 33, 33 } },
                           Place { "dry label", label ("drymix"), { 559, 76, 45, 12 } },
                           Place { "sub strain", &w.subStrainToggle, { 514, 89, 12, 12 } },
                           Place { "sub octave", &w.subOctaveToggle, { 514, 103, 12, 12 } },
                           Place { "env to harmonics", w.envToHarmonicsSlider.get(), { 624, 76, 82, 42 } },
                           Place { "env to filter", w.envToFilterSlider.get(), { 710, 76, 82, 42 } } })
    {
        EXPECT_EQ (p.c->getBounds(), p.r) << p.what;
        // Bounds are relative to the parent, so the numbers above hold only if each control is a
        // direct child of the window.
        EXPECT_EQ (p.c->getParentComponent(), &w) << p.what;
    }

    // The component ids are the parameter ids, the same strings that setPlain takes.
    EXPECT_EQ (w.warpBeginBlend.slider.getComponentID(), "wr2");
    EXPECT_EQ (w.warpMixBlend.slider.getComponentID(), "wr1");
    EXPECT_EQ (w.noiseToggle.getComponentID(), "ss1");
    EXPECT_EQ (w.noiseEnvelope.getComponentID(), "se1");
    EXPECT_EQ (w.subStrainToggle.getComponentID(), "substrain");
    EXPECT_EQ (w.subOctaveToggle.getComponentID(), "sub8a");
    EXPECT_TRUE (w.warpTimeSlider->showsValue);
    EXPECT_EQ (w.beatingSlider->text, "Beating");
    EXPECT_EQ (w.envToHarmonicsSlider->text, kelvarine::Arrow + "Width\n" + kelvarine::envModLabel);
    EXPECT_EQ (w.envToFilterSlider->text, kelvarine::Arrow + "Filter \n" + kelvarine::envModLabel);
    EXPECT_EQ (label ("sv1")->getText(), "Noise");
    EXPECT_FALSE (label ("sv1")->isVisible()) << "the toggle stands in its place";
    EXPECT_EQ (label ("submix")->getText(), "Sub");
    EXPECT_EQ (label ("drymix")->getText(), "Dry");
    for (const char* id : { "sv1", "submix", "drymix" })
    {
        EXPECT_EQ (knob (id)->getTextBoxPosition(), juce::Slider::NoTextBox) << id;
        EXPECT_FLOAT_EQ (label (id)->getFont().getHeight(), 12.0f) << id;
    }
    EXPECT_EQ (w.noiseHighPassEntry.getTextValueSuffix(), "   hz");
    EXPECT_EQ ((int) w.noiseHighPassEntry.getProperties()[kelvarine::valuePopupIDs::timeout], 2000);
    EXPECT_EQ (&w.noiseHighPassEntry.getLookAndFeel(), w.mainLookAndFeel.get());
    for (auto* s : { &w.beatingSlider->slider, &w.envToHarmonicsSlider->slider, &w.envToFilterSlider->slider })
        EXPECT_EQ ((int) s->getProperties()[kelvarine::valuePopupIDs::timeout], 1400);

    // each inner slider moves with its parameter
    struct Bound { const char* id; juce::Slider* s; float value; };
    // The values are in plain units, for example 250 for wr3, so a slider left on a 0 to 1 range
    // would fail. One entry is negative, to cover a range on both sides of zero.
    for (const auto& b : { Bound { "wr2", &w.warpBeginBlend.slider, 0.25f }, Bound { "wr3", &w.warpTimeSlider->slider, 250.0f },
                           Bound { "wr1", &w.warpMixBlend.slider, 0.75f }, Bound { "oscfix", &w.beatingSlider->slider, 0.002f },
                           Bound { "se1", &w.noiseEnvelope.slider, 0.25f }, Bound { "sf1", &w.noiseHighPassEntry, 0.3f },
                           Bound { "env2harmonics", &w.envToHarmonicsSlider->slider, -0.5f },
                           Bound { "envfilter1", &w.envToFilterSlider->slider, 0.5f } })
    {
        setPlain (b.id, b.value);
        // Read straight after the write with no settle, so the slider attachments have to deliver
        // at once when the change comes from the message thread.
        EXPECT_NEAR (b.s->getValue(), b.value, 1.0e-6) << b.id;
        // The slider attachments sit in atts under the parameter's row. The three toggles checked
        // next keep theirs in members of their own.
        EXPECT_NE (w.atts[(size_t) findParamRow (b.id)], nullptr) << b.id;
    }
    for (auto* a : { &w.noiseAttachment, &w.subStrainAttachment, &w.subOctaveAttachment })
        EXPECT_NE (*a, nullptr);
    setPlain ("sub8a", 0.0f);
    EXPECT_FALSE (w.subOctaveToggle.getToggleState());
}

TEST_F (OpenWindow, NoiseControlsFollowTheNoiseSwitch)
{
    auto& w = window();
    // Reads the three visibilities afresh on each call and returns them together, so that one
    // comparison catches a control that lags behind the others.
    const auto shown = [&] { return std::array { knob ("sv1")->isVisible(), w.noiseHighPassEntry.isVisible(), w.noiseEnvelope.isVisible() }; };
    // Switching off and then on makes the test independent of the default, and leaves the switch
    // on for the click below.
    setPlain ("ss1", 0.0f);
    settle();
    EXPECT_EQ (shown(), (std::array { false, false, false }));
    setPlain ("ss1", 1.0f);
    settle();
    EXPECT_EQ (shown(), (std::array { true, true, true }));
    // triggerClick only posts the click, so the parameter and the visibility can be read only
    // after the loop has run.
    w.noiseToggle.triggerClick();   // the toggle itself
    settle();
    EXPECT_EQ (plain ("ss1"), 0.0f);
    EXPECT_EQ (shown(), (std::array { false, false, false }));
}

TEST_F (OpenWindow, NoiseStageCaptionAndMenu)
{
    auto& w = window();
    EXPECT_EQ (w.noiseToggle.getButtonText(), "+Noise") << "after the filters by default";
    EXPECT_TRUE (w.noiseAfterFilters);

    // Builds the menu anew on each call, so the ticks show the state at that moment and not that
    // of an earlier menu.
    const auto ticks = [&]
    {
        std::vector<std::pair<juce::String, bool>> items;
        const auto menu = w.makeNoiseStageMenu();
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            items.push_back ({ it.getItem().text, it.getItem().isTicked });
        return items;
    };
    using Items = std::vector<std::pair<juce::String, bool>>;
    EXPECT_EQ (ticks(), (Items { { "Noise+   before the filters", false }, { "+Noise   after the filters (default)", true } }));

    setPlain ("s21", 0.0f);
    // The caption changes through the message loop, so the test waits for it, for at most 2000 ms,
    // before it reads the flag and the ticks that go with it.
    ASSERT_TRUE (velloro::test::runMessageLoopUntil ([&] { return w.noiseToggle.getButtonText() == "Noise+"; }, 2000));
    EXPECT_FALSE (w.noiseAfterFilters);
    EXPECT_EQ (ticks(), (Items { { "Noise+   before the filters", true }, { "+Noise   after the filters (default)", false } }));

    // the menu's result: 1 before, 2 after the filters, each one undoable step; anything else nothing
    auto& undo = processor->undoManager;
    undo.clearUndoHistory();
    // Created after the parameter was set to 0, so that choosing 2 is a real change from 0 to 1
    // and the counts start from zero.
    GestureCounter gestures (param ("s21"));
    w.noiseStageMenuHandler (2);
    EXPECT_EQ (plain ("s21"), 1.0f);
    EXPECT_EQ (gestures.begun, 1);
    EXPECT_EQ (gestures.ended, 1);
    ASSERT_TRUE (velloro::test::runMessageLoopUntil ([&] { return w.noiseToggle.getButtonText() == "+Noise"; }, 2000));
    // Zero is what a JUCE popup menu returns when it is dismissed, and 3 lies past the last item.
    // Neither may open even an empty gesture, so begun stays at 1.
    w.noiseStageMenuHandler (0);
    w.noiseStageMenuHandler (3);
    EXPECT_EQ (plain ("s21"), 1.0f);
    EXPECT_EQ (gestures.begun, 1);
    w.noiseStageMenuHandler (1);
    EXPECT_EQ (plain ("s21"), 0.0f);
}

TEST_F (OpenWindow, HighPassEntryGivesTheCrosshairOnlyWhileDragged)
{
    auto& w = window();
    auto& entry = w.noiseHighPassEntry;
    // The entry is visible only while the noise is on, and a hidden component would get no mouse
    // events.
    setPlain ("ss1", 1.0f);
    settle();
    ASSERT_TRUE (entry.isShowing());

    // a change from elsewhere leaves the window's cursor
    setPlain ("sf1", 0.8f);
    // The parameter change moves the entry's slider too, so the crosshair must hang on the drag
    // and not on a change of value.
    EXPECT_EQ (w.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));

    // Turns a point inside the entry into editor coordinates, so the drag below is written from
    // the entry's own corner.
    const auto send = [&] (juce::Point<int> inEntry, juce::ModifierKeys mods)
    { desktop->send (editor->getLocalPoint (&entry, inEntry).toFloat(), mods); };
    const auto left = juce::ModifierKeys::leftButtonModifier;
    // A move without a button comes first, so the pointer is over the entry when the next event
    // presses it.
    send ({ 10, 5 }, {});
    send ({ 10, 5 }, left);
    // Ten diagonal steps lead from (10, 5) to (50, -35), far outside the 33 by 10 entry. JUCE
    // keeps sending a drag to the component where it began, so the entry still gets them.
    for (int dx = 4; dx <= 40; dx += 4)
        send ({ 10 + dx, 5 - dx }, left);
    EXPECT_EQ (w.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::CrosshairCursor)) << "while it is dragged";
    // Same point as the last step but without the button: this is the release alone, with no
    // further movement.
    send ({ 50, -35 }, {});
    EXPECT_EQ (w.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor)) << "the drag ended";
}

TEST_F (OpenWindow, ModelSwitchRelabelsResizesAndShows)
{
    auto& w = window();
    struct Look
    {
        // The fields are filled by position in look() and in both constants, so a new field must
        // go in at the same place in all three.
        bool pitchTrack, readout, beating;
        juce::String pitch, width, pulseMix, lfo, envToHarmonics, send2;
        Rect pulseMixKnob, pulseMixLabel;
        // Compares every field, so each check below covers the whole appearance of a model at
        // once.
        bool operator== (const Look&) const = default;
    };
    const auto look = [&]
    {
        return Look { w.pitchTrackRow.isVisible(), w.numberReadout.isVisible(), w.beatingSlider->isVisible(),
                      label ("qt1")->getText(), label ("hr1")->getText(), label ("pl1")->getText(), w.lfoCaption.getText(),
                      w.envToHarmonicsSlider->text, w.send2TargetToggle.getButtonText(),
                      knob ("pl1")->getBounds(), label ("pl1")->getBounds() };
    };
    // Both models keep the pulse mix knob and its label centred on x = 364: 340 + 24 here, 346 +
    // 18 in the other. The label ends where the knob begins, 132 + 14 = 146 here and 134 + 24 =
    // 158 there, where the text needs two lines.
    const Look amfm { true, false, true, "Pitch", "Width", kelvarine::pulseMixLabel, kelvarine::pulseMixLabel,
                      kelvarine::Arrow + "Width\n" + kelvarine::envModLabel, "Width", { 340, 146, 48, 48 }, { 328, 132, 72, 14 } };
    const Look dwpm { false, true, false, "Multi1", "Multi2", "Timbre\noffset", "Timbre",
                      kelvarine::Arrow + "Timbre\n" + kelvarine::envModLabel, "Multi2", { 346, 158, 36, 36 }, { 334, 134, 60, 24 } };

    // Everything below counts on starting in AMFM. If the window opened in the other model, the
    // first call would change nothing.
    ASSERT_FALSE (w.oscModelIsDwpm);
    EXPECT_EQ (look(), amfm);
    // Called directly, so the look changes while the oscchoice parameter stays as it was.
    w.setOscControlsVisibility (true);
    EXPECT_TRUE (w.oscModelIsDwpm);
    EXPECT_EQ (look(), dwpm);
    EXPECT_FLOAT_EQ (w.numberReadout.getAlpha(), 0.6f);
    EXPECT_FLOAT_EQ (w.numberReadout.getFont().getHeight(), 14.0f);

    // a second call with the same model changes nothing, even what was moved meanwhile
    knob ("pl1")->setBounds (0, 0, 10, 10);
    // The knob's odd bounds act as a marker: if the layout ran again, they would go back to 346,
    // 158, 36, 36.
    w.setOscControlsVisibility (true);
    EXPECT_EQ (knob ("pl1")->getBounds(), Rect (0, 0, 10, 10));
    // Put back by hand, as the repeated call left the knob where it was moved.
    knob ("pl1")->setBounds (346, 158, 36, 36);

    w.setOscControlsVisibility (false);
    EXPECT_EQ (look(), amfm);

    // the model row's handler switches while the window shows
    setPlain ("oscchoice", 1.0f);
    // This time the change starts at the parameter and reaches the window through the message
    // loop, hence the wait.
    ASSERT_TRUE (velloro::test::runMessageLoopUntil ([&] { return w.oscModelIsDwpm; }, 2000));
    EXPECT_EQ (look(), dwpm);
}

TEST_F (OpenWindow, SendTwoCaptionFollowsModelAndSwitch)
{
    struct Case { bool dwpm, on; const char* caption; };
    // The model picks the pair of names and the switch picks one of the two: on gives the pitch or
    // Multi1 target, off the width or Multi2 target.
    for (const auto& c : { Case { false, false, "Width" }, Case { false, true, "Pitch" },
                           Case { true, false, "Multi2" }, Case { true, true, "Multi1" } })
        EXPECT_EQ (MainWindow::send2Caption (c.dwpm, c.on), c.caption) << c.dwpm << c.on;

    auto& w = window();
    auto& toggle = w.send2TargetToggle;
    EXPECT_FLOAT_EQ (w.send2TipOffset, 5.0f) << "off at the defaults: the tip leans right";
    // 0.25 is shape 1. At shape 0 the toggle is disabled, and JUCE drops a triggered click on a
    // disabled button.
    setPlain ("lfowave", 0.25f);   // the sends are enabled with a shape
    toggle.triggerClick();
    settle();
    EXPECT_EQ (plain ("lfo2quantize"), 1.0f);
    EXPECT_FLOAT_EQ (w.send2TipOffset, -5.0f);
    EXPECT_EQ (toggle.getButtonText(), "Pitch");

    setPlain ("oscchoice", 1.0f);
    // The switch is still on, so the model alone turns Pitch into Multi1. After that the switch is
    // changed by its parameter and not by a click, and the caption and tip must follow in the same
    // way.
    ASSERT_TRUE (velloro::test::runMessageLoopUntil ([&] { return w.oscModelIsDwpm; }, 2000));
    EXPECT_EQ (toggle.getButtonText(), "Multi1");
    setPlain ("lfo2quantize", 0.0f);
    settle();
    EXPECT_EQ (toggle.getButtonText(), "Multi2");
    EXPECT_FLOAT_EQ (w.send2TipOffset, 5.0f);

    // lit in both states
    const auto& look = *w.mainLookAndFeel;
    // The colours for the off state are compared with the look's colours for the on state, so only
    // the caption and the tip tell the two states apart.
    EXPECT_EQ (toggle.findColour (juce::TextButton::buttonColourId), look.findColour (juce::TextButton::buttonOnColourId));
    EXPECT_EQ (toggle.findColour (juce::TextButton::textColourOffId), look.findColour (juce::TextButton::textColourOnId));
}

TEST_F (OpenWindow, PitchSnapsToTheGridOfModelAndTrackingAsOneGesture)
{
    auto& w = window();
    struct Case { float model, tracking, v, expected; double interval; };
    // The pitch goes to the nearest grid step. With a step of 1/8, 0.3 is 2.4 steps and goes to 2,
    // or 0.25; with 1/24 it is 7.2 steps and goes to 7/24; with 1/11 it is 3.3 steps and goes to
    // 3/11. Model 1 uses 1/8 whatever the tracking, and an interval of 0 means no grid.
    for (const auto& c : { Case { 1.0f, 1.0f, 0.3f, 0.25f, 0.125 }, Case { 1.0f, 0.0f, 0.3f, 0.25f, 0.125 },
                           Case { 0.0f, 1.0f, 0.3f, 7.0f / 24.0f, 1.0 / 24.0 },
                           Case { 0.0f, 2.0f, 0.3f, 3.0f / 11.0f, 1.0 / 11.0 },
                           Case { 0.0f, 0.0f, 0.3f, 0.3f, 0.0 } })
    {
        SCOPED_TRACE (juce::String (c.model) + " " + juce::String (c.tracking));
        setPlain ("oscchoice", c.model);
        setPlain ("md1", c.tracking);
        settle();
        // Written after settle, so that whatever the model and tracking changes set off is done
        // before the value off the grid goes in.
        setPlain ("qt1", c.v);
        GestureCounter gestures (param ("qt1"));
        w.updatePitchMulti1Range();
        EXPECT_NEAR (plain ("qt1"), c.expected, 1.0e-6f);
        EXPECT_DOUBLE_EQ (knob ("qt1")->getInterval(), c.interval);
        // Comparing floats exactly is right here: in the case without a grid both are the same
        // literal 0.3f, and the others differ clearly. A value that need not move must not open a
        // gesture.
        const int expectedGestures = c.expected != c.v ? 1 : 0;
        EXPECT_EQ (gestures.begun, expectedGestures);
        EXPECT_EQ (gestures.ended, expectedGestures);
        // on the grid already: nothing more
        w.updatePitchMulti1Range();
        EXPECT_EQ (gestures.begun, expectedGestures);
    }

    // hidden, the window leaves the pitch alone
    setPlain ("oscchoice", 1.0f);
    setPlain ("qt1", 0.3f);
    // Model 1 would snap 0.3 to 0.25, so a value still at 0.3 proves that the update stopped
    // because the window is not showing.
    editor->setVisible (false);
    w.updatePitchMulti1Range();
    EXPECT_NEAR (plain ("qt1"), 0.3f, 1.0e-6f);
}

TEST_F (OpenWindow, LfoShapeEnablesTheSendsAndTheSlope)
{
    auto& w = window();
    for (int shape = 0; shape <= 8; ++shape)
    {
        // Steps of 0.25 cover 0 to 2 and are exact in a float. The states are read at once, so the
        // handler has to run within this call.
        setPlain ("lfowave", 0.25f * (float) shape);   // the shape knob's handler applies the rule
        const bool sends = shape > 0;
        for (const char* id : { "lfoend", "lfoquantize", "lfomix", "lfovolume", "lforate", "lfoshift" })
            EXPECT_EQ (knob (id)->isEnabled(), sends) << id << " at shape " << shape;
        EXPECT_EQ (w.send2TargetToggle.isEnabled(), sends) << shape;
        EXPECT_EQ (w.lfoSyncToggle.isEnabled(), sends) << shape;
        EXPECT_EQ (w.lfoRateDivToggle.isEnabled(), sends) << shape;
        // True for shapes 3, 5, 6, 7 and 8. Shape 4, at 1.0, is the case to watch: the sends are
        // enabled but the slope is not.
        const bool slope = shape == 3 || shape >= 5;
        EXPECT_EQ (knob ("lfoslewrate")->isEnabled(), slope) << shape;
    }
}

TEST_F (OpenWindow, ArpeggiatorSummaryAndVisibility)
{
    auto& w = window();
    setPlain ("arpmult", 2.0f);
    setPlain ("arpmode", 2.0f);
    setPlain ("arpjump", -12.0f);
    // Builds the text from the three values just set. The check after the next change makes no
    // such call, so there the update has to come by itself.
    w.sEditValuesUpdate();
    EXPECT_EQ (w.arpSummaryLabel.getText(), "x2 : up&down, ST:-12");
    // the editor's sliders keep it up to date
    setPlain ("arpmode", 5.0f);
    EXPECT_EQ (w.arpSummaryLabel.getText(), "x2 : chord, ST:-12");

    const auto sectionShown = [&]
    {
        return std::array { knob ("arprate")->isVisible(), label ("arprate")->isVisible(), w.arpEditToggle.isVisible(),
                            w.hostTempoLabel.isVisible(), w.arpSummaryLabel.isVisible() };
    };
    setPlain ("arpon", 0.0f);
    // Set silently, so the toggle's own click handler does not run and applyVisibilityStateArp
    // alone decides what is shown.
    w.arpEditToggle.setToggleState (true, juce::dontSendNotification);
    w.applyVisibilityStateArp();
    // With the arpeggiator off and Edit on, the two switches disagree, and the arpeggiator switch
    // must win.
    EXPECT_EQ (sectionShown(), (std::array { false, false, false, false, false }));
    EXPECT_FALSE (w.arpView.isVisible()) << "whatever the Edit toggle says";

    setPlain ("arpon", 1.0f);
    w.applyVisibilityStateArp();
    EXPECT_EQ (sectionShown(), (std::array { true, true, true, true, true }));
    EXPECT_TRUE (w.arpView.isVisible());
    EXPECT_TRUE (w.arpView.shown);

    // the editor it opens fades in from transparent; a later state change while it is
    // open does not start the fade again
    auto& animator = juce::Desktop::getInstance().getAnimator();
    // Checked before the message loop runs again, as the animator advances on a timer and the
    // alpha would otherwise have risen already.
    EXPECT_TRUE (animator.isAnimating (&w.arpView));
    EXPECT_LT (w.arpView.getAlpha(), 0.5f);
    // The result is not used, because a fade that has not ended within 4000 ms fails the alpha
    // check that follows.
    velloro::test::runMessageLoopUntil ([&] { return ! animator.isAnimating (&w.arpView); }, 4000);
    ASSERT_EQ (w.arpView.getAlpha(), 1.0f);
    w.applyVisibilityStateArp();
    EXPECT_FALSE (animator.isAnimating (&w.arpView));
    EXPECT_EQ (w.arpView.getAlpha(), 1.0f);

    // The arpeggiator is still on, so this covers the other half of the rule: the editor shows
    // only with both switches on.
    w.arpEditToggle.setToggleState (false, juce::dontSendNotification);
    w.applyVisibilityStateArp();
    EXPECT_FALSE (w.arpView.isVisible());

    // the switch's own click
    w.arpEditToggle.setToggleState (true, juce::dontSendNotification);
    // The parameter is 1 here, so the click takes it to 0. The test does not call
    // applyVisibilityStateArp this time, so the click has to bring about the hiding itself.
    w.arpOnToggle.triggerClick();
    settle();
    EXPECT_EQ (plain ("arpon"), 0.0f);
    EXPECT_FALSE (w.arpView.isVisible());
    EXPECT_FALSE (knob ("arprate")->isVisible());
}

TEST_F (OpenWindow, PaintDrawsBackgroundSendLineSeparatorsAndFrames)
{
    auto& w = window();
    // Calls paint directly on an image of 804 by 440. JUCE draws child components separately, so
    // the pixels show the window's own drawing even where a control lies on top.
    const auto paintWindow = [&]
    {
        auto p = std::make_unique<velloro::test::Probe> (804, 440);
        w.paint (p->g);
        return p;
    };

    auto p = paintWindow();
    EXPECT_TRUE (w.darkTheme);
    // the gradient: the darkest colour on top, BG_DARK darker at the bottom
    EXPECT_EQ (p->at (700, 0), juce::Colour (0xff1a1a1e));
    EXPECT_TRUE (velloro::test::near (p->at (700, 439), juce::Colour (0xff202025), 2)) << p->at (700, 439).toString();
    EXPECT_TRUE (velloro::test::near (p->at (700, 154), juce::Colour (0xff25252b), 2)) << p->at (700, 154).toString();

    // the LFO-send line (162, 264, 617, 1)
    const auto lineAt = [&] (int x) { return p->at (x, 264).getRed() > p->at (x, 266).getRed() + 4; };
    // A column counts as line when row 264 is clearly redder than row 266, more than the gradient
    // changes in two rows. The line covers x = 162 to 778, since 162 + 617 = 779 is the first
    // column past it.
    EXPECT_TRUE (lineAt (162));
    EXPECT_TRUE (lineAt (600));
    EXPECT_TRUE (lineAt (778));
    EXPECT_FALSE (lineAt (160));
    EXPECT_FALSE (lineAt (781));
    // The arrow's area ends at 218 + 46 = 264, just where the line starts.
    EXPECT_EQ (w.send2ArrowArea, juce::Rectangle<float> (279.0f, 218.0f, 20.0f, 46.0f));

    // white: the separator right of the noise envelope, the line above the brand bar
    const int sx = w.noiseEnvelope.getRight() + 2;
    // The envelope spans 441 to 503, and the separator stands 2 pixels to its right.
    EXPECT_EQ (sx, 505);
    for (int y : { 76, 100, 120 })
        EXPECT_EQ (p->at (sx, y), juce::Colours::white) << y;
    EXPECT_NE (p->at (sx, 123), juce::Colours::white);
    // The bar is placed by hand so that the expected row is known: the line is one pixel high,
    // directly above the bar at 378 - 1 = 377. Each probe is a snapshot, so the window is painted
    // again afterwards.
    w.brandBar.setBounds (2, 378, 800, 20);
    p = paintWindow();
    EXPECT_EQ (p->at (402, 377), juce::Colours::white);
    EXPECT_NE (p->at (402, 376), juce::Colours::white);

    // the frame around the model row in the quantize colour
    const auto row = w.oscModelRow.getBounds();
    // Sampled 2 pixels above the row at its middle, where the frame runs outside the row's bounds.
    const auto frame = p->at (row.getCentreX(), row.getY() - 2);
    // Compares the channels with each other and not with one exact colour, so blending with the
    // background does not matter.
    EXPECT_TRUE (frame.getRed() > frame.getBlue() + 0x30 && frame.getGreen() > frame.getBlue()) << frame.toString();

    // the model arrow points left in AMFM, right in DWPM
    // (the head reaches above the line, the shaft does not)
    const auto headInk = [&] (const velloro::test::Probe& probe, int x)
    { return velloro::test::countPixels (probe.image, { x, 200, 6, 1 }, [] (juce::Colour c) { return c.getRed() > 0x40; }); };
    // Counts lit pixels in two strips of 6 on row 200, one from x = 270 and one from x = 278. The
    // strip with more of them holds the arrow's head.
    EXPECT_GT (headInk (*p, 270), headInk (*p, 278));
    w.setOscControlsVisibility (true);
    p = paintWindow();
    EXPECT_LT (headInk (*p, 270), headInk (*p, 278));

    // the theme flag follows the look
    w.mainLookAndFeel->dark = false;
    // The flag is read after a new paint, since it is painting that has to pick up the changed
    // look.
    p = paintWindow();
    EXPECT_FALSE (w.darkTheme);
    w.mainLookAndFeel->dark = true;
}

TEST_F (OpenWindow, ArpeggiatorLabelsStartHiddenWithTheArpeggiatorOff)
{
    auto& w = window();
    ASSERT_LT (plain ("arpon"), 0.5f);
    const auto labelsShown = [&]
    {
        return std::array { w.arpSummaryLabel.isShowing(), w.arpEditToggle.isShowing(), w.hostTempoLabel.isShowing() };
    };
    // A few timer ticks, which write the host tempo text, change nothing.
    velloro::test::runMessageLoopUntil ([] { return false; }, 200);
    EXPECT_EQ (labelsShown(), (std::array { false, false, false }));
    EXPECT_FALSE (knob ("arprate")->isShowing());

    // A click on "Arp/Retrig" in the window shows them with the rate knob, a second hides them.
    const auto centre = w.arpOnToggle.getLocalBounds().getCentre();
    desktop->click (w.arpOnToggle, centre, juce::ModifierKeys::leftButtonModifier);
    settle();
    EXPECT_GE (plain ("arpon"), 0.5f);
    EXPECT_EQ (labelsShown(), (std::array { true, true, true }));
    EXPECT_TRUE (knob ("arprate")->isShowing());
    EXPECT_EQ (w.hostTempoLabel.getText(), "[No host sync ]");

    desktop->click (w.arpOnToggle, centre, juce::ModifierKeys::leftButtonModifier);
    settle();
    EXPECT_EQ (labelsShown(), (std::array { false, false, false }));
}
