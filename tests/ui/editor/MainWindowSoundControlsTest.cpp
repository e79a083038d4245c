// The sound controls of the main window: where each one stands, how it is bound,
// and the rules that tie them together (filter mode, attack shortcut, velocity
// pattern, selector rows as undo steps).
#include <gtest/gtest.h>

#include "engine/PluginProcessor.h"
#include "tests/ui/controls/ControlTestSupport.h"
#include "tests/ui/editor/OpenEditor.h"
#include "tests/ui/editor/WindowOnProcessor.h"

using velloro::test::runMessageLoopUntil;
using R = juce::Rectangle<int>;

namespace
{
    // Made with fromUTF8() because String's plain char constructor is meant for ASCII only.
    const juce::String upArrow = juce::String::fromUTF8 ("\xe2\x86\x91");

    // Fixture with a window at its full size, where the layout has run before a test begins. Most
    // tests set a parameter and check the window straight afterwards, with no message loop
    // between, so they also require the window to react at once.
    struct SoundControls : velloro::test::WindowOnProcessor
    {
        void SetUp() override
        {
            WindowOnProcessor::SetUp();
            // Returning from the base SetUp() does not end this one, so a skipped test must be
            // stopped here before it builds a window.
            if (IsSkipped())
                return;
            build().setBounds (0, 0, 804, 440);
        }

        MainWindow& w() { return *window; }
        // Dereferences the slot without a check, so the row must have a slider. Tests that cannot
        // be sure of it look at the knobs array first.
        juce::Slider& knob (int row) { return *w().knobs[(size_t) row]; }
        juce::Label& label (int row) { return *w().labels[(size_t) row]; }
        juce::RangedAudioParameter& param (const char* id) { return *processor->apvts.getParameter (id); }

        void setPlain (const char* id, float v) { param (id).setValueNotifyingHost (param (id).convertTo0to1 (v)); }

        // Lets the parameter state copy every value into its tree, and so into the undo history.
        bool flushToState()
        {
            // The parameter state copies its values from a timer on the message thread, so the
            // loop has to run until the tree agrees with the parameters. Undo works on that tree:
            // a change that has not arrived there yet cannot be undone. Gives false if some value
            // still differs after three seconds.
            return runMessageLoopUntil ([this]
            {
                // The tree stores plain values, so each parameter's 0 to 1 value is converted
                // before the two are compared. One difference is enough to keep waiting.
                for (auto* p : processor->getParameters())
                    if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
                        if ((float) processor->apvts.state.getChildWithProperty ("id", ranged->paramID).getProperty ("value")
                            != ranged->convertFrom0to1 (ranged->getValue()))
                            return false;
                return true;
            }, 3000);
        }
    };
}

TEST_F (SoundControls, EveryKnobAndItsLabelStandsInItsPlace)
{
    // A null text means that the label's text is not checked in the loop; the one for pl1 is
    // checked after it. The word "up" stands for the arrow.
    struct Row { const char* id; R knob, label; const char* text; };
    const Row rows[] = {
        { "ps1", { 26, 146, 48, 62 }, { 14, 132, 72, 14 }, "Start" },
        { "pt1", { 83, 146, 48, 62 }, { 83, 132, 48, 14 }, "Time" },
        { "pe1", { 140, 146, 48, 62 }, { 128, 132, 72, 14 }, "Sus" },
        { "qt1", { 226, 146, 48, 62 }, { 226, 132, 48, 14 }, "Pitch" },
        { "hr1", { 283, 146, 48, 48 }, { 271, 132, 72, 14 }, "Width" },
        { "pl1", { 340, 146, 48, 48 }, { 328, 132, 72, 14 }, nullptr },
        { "bpfilter1", { 432, 146, 62, 16 }, { 420, 132, 86, 14 }, "Select" },
        { "qafilter1", { 432, 164, 62, 16 }, { 420, 164, 86, 0 }, nullptr },
        { "fffilter1", { 414, 193, 98, 23 }, { 414, 185, 98, 12 }, "Peak Freq Shift" },
        { "crap", { 502, 146, 38, 44 }, { 502, 132, 38, 14 }, "Sat" },
        { "volume1", { 544, 144, 38, 44 }, { 544, 132, 38, 12 }, "Gain" },
        { "keyxtrack", { 539, 196, 20, 20 }, { 539, 196, 20, 0 }, nullptr },
        { "gainatkey", { 567, 196, 20, 20 }, { 567, 196, 20, 0 }, nullptr },
        { "attack1", { 629, 143, 24, 52 }, { 629, 133, 24, 12 }, "A" },
        { "decay1", { 663, 143, 24, 52 }, { 663, 133, 24, 12 }, "D" },
        { "sustain1", { 697, 143, 24, 52 }, { 697, 133, 24, 12 }, "S" },
        { "release1", { 731, 143, 24, 52 }, { 731, 133, 24, 12 }, "R" },
        { "velocity1", { 765, 143, 24, 52 }, { 753, 133, 48, 12 }, "Velo" },
        { "squaredenv", { 632, 196, 20, 20 }, { 646, 196, 56, 20 }, "Fast Env" },
        { "plv", { 716, 196, 20, 20 }, { 724, 196, 82, 20 }, "Velo to Tone" },
        { "lfoend", { 143, 236, 38, 38 }, { 143, 222, 38, 14 }, "up" },
        { "lfoquantize", { 251, 236, 38, 38 }, { 251, 222, 38, 14 }, "up" },
        { "lfomix", { 345, 236, 38, 38 }, { 345, 222, 38, 14 }, "up" },
        { "lfoshift", { 429, 236, 38, 38 }, { 429, 222, 38, 14 }, "up" },
        { "lfovolume", { 544, 236, 38, 38 }, { 544, 222, 38, 14 }, "up" },
        { "lfoslewrate", { 629, 236, 44, 38 }, { 605, 224, 92, 12 }, "Slope" },
        { "lforate", { 681, 236, 48, 56 }, { 669, 222, 72, 14 }, "Rate" },
        { "lfowave", { 747, 236, 48, 56 }, { 747, 222, 48, 14 }, "LFO" },
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.id);
        const int row = findParamRow (r.id);
        // Asserted before knob() and label() are used, since both dereference the slot.
        ASSERT_NE (w().knobs[(size_t) row], nullptr);
        ASSERT_NE (w().labels[(size_t) row], nullptr);
        EXPECT_EQ (knob (row).getBounds(), r.knob);
        EXPECT_EQ (label (row).getBounds(), r.label);
        EXPECT_EQ (knob (row).getComponentID(), r.id);
        EXPECT_EQ (knob (row).getParentComponent(), &w());
        EXPECT_TRUE (knob (row).isVisible());
        // A slider without its attachment would look right and stand in the right place but move
        // nothing.
        EXPECT_NE (w().atts[(size_t) row], nullptr) << "bound";
        if (r.text != nullptr)
        {
            EXPECT_EQ (label (row).getText(), juce::String (r.text) == "up" ? upArrow : juce::String (r.text));
        }
    }
    EXPECT_EQ (label (paramRow ("pl1")).getText(), kelvarine::pulseMixLabel);
    // The window keeps this place in a member of its own, which has to agree with the row in the
    // table above.
    EXPECT_EQ (w().savedPulseMixBounds, R (340, 146, 48, 48));

    // the arpeggiator rate is placed by the window's own layout
    EXPECT_EQ (knob (paramRow ("arprate")).getBounds(), R (254, 295, 111, 24));
    EXPECT_EQ (knob (paramRow ("arprate")).getSliderStyle(), juce::Slider::LinearHorizontal);
}

// The numbers in lfoSendGeometry follow from the knobs' bounds. The first send depth gives 143 +
// 38 = 181, and the fourth and fifth are the volume, 544 + 38 = 582, and the shift, 429 + 38 =
// 467, in the order of the lamps. The shape knob's centre is 747 + 24 = 771 across and 236 + 28 =
// 264 down. A knob that moves therefore changes these too.
TEST_F (SoundControls, EveryOtherControlStandsInItsPlace)
{
    struct Place { const char* what; juce::Component& c; R bounds; bool visible; };
    // The number readout overlaps both the pitch-track row and the oscillator-model row and starts
    // hidden. The places of lamps 4 and 5 are not in left-to-right order, because the lamps follow
    // the order of the sends.
    const Place places[] = {
        { "attack shortcut", w().attackShortcut, { 622, 134, 10, 10 }, true },
        { "filter frame", w().filterFrame, { 414, 128, 98, 84 }, true },
        { "help widget 1", w().helpWidget1, { 219, 196, 12, 12 }, true },
        { "pitch-track row", w().pitchTrackRow, { 286, 195, 42, 14 }, true },
        { "number readout", w().numberReadout, { 297, 194, 42, 14 }, false },
        { "oscillator-model row", w().oscModelRow, { 335, 195, 58, 14 }, true },
        { "key-tracking panel", w().keyTrackPanel, { 204, 18, 360, 56 }, false },
        { "Hi-Ctrl", w().hiCtrlToggle, { 342, 75, 44, 12 }, true },
        { "wave view", w().waveView, { 24, 24, 756, 44 }, true },
        { "T", w().lfoSyncToggle, { 670, 278, 14, 14 }, true },
        { ":2", w().lfoRateDivToggle, { 726, 278, 14, 14 }, true },
        { "Swap Target", w().send2TargetToggle, { 302, 240, 31, 14 }, true },
        { "LFO caption", w().lfoCaption, { 382, 242, 52, 14 }, true },
        { "lamp 1", w().lfoSendLamps[0], { 192, 260, 8, 8 }, true },
        { "lamp 2", w().lfoSendLamps[1], { 300, 260, 8, 8 }, true },
        { "lamp 3", w().lfoSendLamps[2], { 394, 260, 8, 8 }, true },
        { "lamp 4", w().lfoSendLamps[3], { 593, 260, 8, 8 }, true },
        { "lamp 5", w().lfoSendLamps[4], { 478, 260, 8, 8 }, true },
        { "LFO display", w().lfoDisplay, { 668, 296, 132, 28 }, true },
        { "vibrato panel", w().vibratoPanel, { 0, 219, 134, 56 }, true },
        { "Arp/Retrig", w().arpOnToggle, { 172, 300, 48, 14 }, true },
    };
    for (const auto& p : places)
    {
        SCOPED_TRACE (p.what);
        EXPECT_EQ (p.c.getBounds(), p.bounds);
        EXPECT_EQ (p.c.getParentComponent(), &w());
        EXPECT_EQ (p.c.isVisible(), p.visible);
    }
    // Kept out of the table because its visibility depends on the filter mode, which has tests of
    // its own.
    EXPECT_EQ (w().czView.getBounds(), R (402, 18, 296, 56));
    EXPECT_EQ (w().czView.getParentComponent(), &w());

    // the right edges of the five send depths, then the shape knob's centre
    EXPECT_EQ (w().lfoSendGeometry, (std::array<int, 7> { 181, 289, 383, 582, 467, 771, 264 }));

    // the arpeggiator band, the wave view and the filter frame lie behind everything
    EXPECT_EQ (w().getIndexOfChildComponent (&w().arpBackdrop), 0);
    // Index 0 is the rearmost child, so these three numbers are the drawing order from the back. A
    // backdrop added later in the build has to be sent behind the controls, or it would cover them
    // and take their clicks.
    EXPECT_EQ (w().getIndexOfChildComponent (&w().waveView), 1);
    EXPECT_EQ (w().getIndexOfChildComponent (&w().filterFrame), 2);
}

TEST_F (SoundControls, KnobsLooksAndBindings)
{
    // text boxes
    for (const char* id : { "hr1", "pl1", "volume1", "keyxtrack", "gainatkey", "squaredenv", "plv", "lfoslewrate",
                            "lfoend", "attack1" })
        EXPECT_EQ (knob (findParamRow (id)).getTextBoxPosition(), juce::Slider::NoTextBox) << id;
    auto& sat = knob (paramRow ("crap"));
    EXPECT_EQ (sat.getTextBoxPosition(), juce::Slider::TextBoxBelow);
    EXPECT_FALSE (sat.isTextBoxEditable());
    EXPECT_EQ (sat.getTextBoxWidth(), 38);
    EXPECT_EQ (sat.getTextBoxHeight(), 10);
    EXPECT_EQ (knob (paramRow ("ps1")).getTextBoxPosition(), juce::Slider::TextBoxBelow);

    // Start and Sus move in 72 steps
    for (int row : { paramRow ("ps1"), paramRow ("pe1") })
    {
        EXPECT_DOUBLE_EQ (knob (row).getInterval(), 1.0 / 72.0);
        EXPECT_EQ (knob (row).getRange(), juce::Range<double> (0.0, 1.0));
        // The value snaps to the nearest step: 0.3 * 72 = 21.6, which becomes step 22, or about
        // 0.3056.
        knob (row).setValue (0.3);
        EXPECT_DOUBLE_EQ (knob (row).getValue(), 22.0 / 72.0);
    }

    // the filter block
    EXPECT_EQ (knob (paramRow ("bpfilter1")).getSliderStyle(), juce::Slider::LinearBar);
    EXPECT_EQ (knob (paramRow ("qafilter1")).getSliderStyle(), juce::Slider::LinearBar);
    EXPECT_EQ (knob (paramRow ("fffilter1")).getSliderStyle(), juce::Slider::LinearHorizontal);
    EXPECT_EQ (knob (paramRow ("fffilter1")).getTextValueSuffix(), " ST");
    EXPECT_EQ (label (paramRow ("fffilter1")).getFont(), w().arvin.font14);

    // the key-tracking pair shows its values in the bubble
    for (const auto& [id, suffix] : { std::pair { "keyxtrack", " target key" }, std::pair { "gainatkey", " gain at target, for Kt curve" } })
    {
        // Both are small knobs without a text box, so the suffix is the only place where the
        // bubble can say what the number means.
        auto& k = knob (findParamRow (id));
        EXPECT_EQ (k.getTextValueSuffix(), suffix) << id;
        EXPECT_EQ ((int) k.getProperties()[kelvarine::valuePopupIDs::flags], 3) << id;
        EXPECT_EQ ((int) k.getProperties()[kelvarine::valuePopupIDs::timeout], 2000) << id;
    }
    EXPECT_EQ (label (paramRow ("squaredenv")).getFont(), w().arvin.font12);
    EXPECT_EQ (label (paramRow ("plv")).getFont(), w().arvin.font12);

    // toggles and selector rows carry their parameter IDs
    for (auto [c, id] : { std::pair<juce::Component*, const char*> { &w().lfoSyncToggle, "lfosync" },
                          { &w().lfoRateDivToggle, "lforatediv" }, { &w().send2TargetToggle, "lfo2quantize" },
                          { &w().arpOnToggle, "arpon" }, { &w().pitchTrackRow, "md1" }, { &w().oscModelRow, "oscchoice" } })
        EXPECT_EQ (c->getComponentID(), id);
    // The toggles are members and not part of the knobs array, so their attachments are checked
    // one by one.
    EXPECT_NE (w().lfoSyncAttachment, nullptr);
    EXPECT_NE (w().lfoRateDivAttachment, nullptr);
    EXPECT_NE (w().send2TargetAttachment, nullptr);
    EXPECT_NE (w().arpOnAttachment, nullptr);
    EXPECT_TRUE (w().send2TargetToggle.isConnectedOnBottom());

    // The count and the last button's text together fix both ends of the row; button index 2 is
    // the third choice.
    EXPECT_EQ (w().pitchTrackRow.numItems, 3);
    EXPECT_EQ (w().pitchTrackRow.buttons[2].getButtonText(), "xP");
    EXPECT_EQ (w().oscModelRow.numItems, 2);
    EXPECT_EQ (w().oscModelRow.buttons[1].getButtonText(), "DWPM");
    EXPECT_NE (w().pitchTrackRow.attachment, nullptr);
    EXPECT_NE (w().oscModelRow.attachment, nullptr);

    EXPECT_EQ (w().lfoCaption.getText(), kelvarine::pulseMixLabel) << "the model switch names the AMFM target";
    EXPECT_EQ (w().lfoCaption.getFont(), w().arvin.font14);
    EXPECT_EQ (w().lfoCaption.getJustificationType(), juce::Justification (juce::Justification::centredLeft));
    // The shortcut is a plain push button: it sets the attack and has no state to keep, so it must
    // not toggle itself when clicked.
    EXPECT_FALSE (w().attackShortcut.getClickingTogglesState());
}

TEST_F (SoundControls, StateTakenAtBuild)
{
    // the default sound: AMFM, LFO sync off, send 2 on its own target
    EXPECT_FALSE (w().oscModelIsDwpm) << "the model switch applied the model at the end of the build";
    // Read from the parameter during the build, since no tick and no change has happened yet.
    EXPECT_FALSE (w().lfoSyncState);
    EXPECT_EQ (w().send2TipOffset, 5.0f);
    EXPECT_EQ (w().send2TargetToggle.getButtonText(), "Width");
    // The window goes before the parameters change. Otherwise it would follow them as a listener,
    // and the test would not show that a new window reads them while it is built.
    window.reset();

    setPlain ("oscchoice", 1.0f);
    setPlain ("lfosync", 1.0f);
    setPlain ("lfo2quantize", 1.0f);
    build();
    EXPECT_TRUE (w().oscModelIsDwpm);
    EXPECT_TRUE (w().lfoSyncState);
    // The offset's sign follows the send's target: 5 on its own target, -5 when swapped.
    EXPECT_EQ (w().send2TipOffset, -5.0f);
    EXPECT_TRUE (w().send2TargetToggle.getToggleState());
    // The text depends on the model as well as on the toggle: "Width" with AMFM, but "Multi1" or
    // "Multi2" with DWPM, where the toggle picks the number.
    EXPECT_EQ (w().send2TargetToggle.getButtonText(), "Multi1");

    // the toggle follows its parameter and names the other target
    setPlain ("lfo2quantize", 0.0f);
    EXPECT_FALSE (w().send2TargetToggle.getToggleState());
    EXPECT_EQ (w().send2TipOffset, 5.0f);
    EXPECT_EQ (w().send2TargetToggle.getButtonText(), "Multi2");
}

TEST_F (SoundControls, FilterModeRules)
{
    // the env-to-filter slider comes with the top strip; stand one in when it is not there
    if (w().envToFilterSlider == nullptr)
        w().envToFilterSlider = std::make_unique<kelvarine::CustomHorizontalSlider> ("env filter");

    // One mode with what it should switch: filterOn for the three controls that need a filter,
    // panel for the view that only the last mode shows.
    struct Case { float mode; bool filterOn, panel; };
    // The list ends with mode 0 again, after the last mode, so that hiding the panel and disabling
    // the controls are checked as changes and not just as the starting state.
    for (const auto& c : { Case { 0.0f, false, false }, Case { 0.25f, true, false }, Case { 0.5f, true, false },
                           Case { 0.75f, true, false }, Case { 1.0f, true, false }, Case { 1.25f, true, false },
                           Case { 1.5f, true, true }, Case { 0.0f, false, false } })
    {
        SCOPED_TRACE (c.mode);
        setPlain ("bpfilter1", c.mode);
        EXPECT_EQ (knob (paramRow ("qafilter1")).isEnabled(), c.filterOn);
        EXPECT_EQ (knob (paramRow ("fffilter1")).isEnabled(), c.filterOn);
        EXPECT_EQ (w().envToFilterSlider->isEnabled(), c.filterOn);
        // The covered area is in the wave view's own coordinates. The panel starts at 402 and the
        // view at 24, so the area starts at 402 - 24 = 378 and runs over the view's full height of
        // 44; in the other modes it is empty.
        EXPECT_EQ (w().czView.isVisible(), c.panel);
        // the panel covers the wave view from its own left edge on
        EXPECT_EQ (w().waveView.coveredArea, c.panel ? R (378, 0, 380, 44) : R());
        EXPECT_TRUE (w().waveView.pathDirty.load());
        // Cleared by hand so that the next case has to set it again; left alone, one early change
        // would satisfy every later check.
        w().waveView.pathDirty = false;
    }
}

TEST_F (SoundControls, BuiltInTheLastFilterModeTheWaveViewIsCovered)
{
    window.reset();
    setPlain ("bpfilter1", 1.5f);
    // No parameter changes after this, so the panel and the covered area must be set up by the
    // build itself and not by a listener.
    build();
    EXPECT_TRUE (w().czView.isVisible());
    EXPECT_EQ (w().waveView.coveredArea, R (378, 0, 380, 44));
    EXPECT_TRUE (knob (paramRow ("qafilter1")).isEnabled());
}

TEST_F (SoundControls, VelocityPatternNeedsAVelocityAmount)
{
    // the arpeggiator editor makes its velocity-pattern slider; stand one in when it has not
    const int patternRow = paramRow ("arpVelo");
    if (w().knobs[(size_t) patternRow] == nullptr)
        w().createSlider (patternRow, { 0, 0, 84, 27 }, 0);
    auto& pattern = knob (patternRow);

    // Moved away from zero first, so that setting it to zero two lines down is a real change that
    // reaches the listeners even if zero is the default.
    setPlain ("plv", 0.5f);
    setPlain ("velocity1", 0.0f);
    setPlain ("plv", 0.0f);
    EXPECT_FALSE (pattern.isEnabled());
    // Either amount alone is enough, so each one is raised while the other is at zero.
    setPlain ("velocity1", 0.3f);
    EXPECT_TRUE (pattern.isEnabled());
    setPlain ("velocity1", 0.0f);
    EXPECT_FALSE (pattern.isEnabled());
    // Even a very small amount counts; the rule is above zero, not some threshold.
    setPlain ("plv", 0.01f);
    EXPECT_TRUE (pattern.isEnabled());
}

TEST_F (SoundControls, KeyTrackingKeyMarksTheKeyboard)
{
    setPlain ("keyxtrack", 60.0f);
    EXPECT_EQ (w().keyboard.keyTrackKey, 60);
    // A second key shows that the mark moves with the parameter and was not just set once.
    setPlain ("keyxtrack", 72.0f);
    EXPECT_EQ (w().keyboard.keyTrackKey, 72);
}

namespace
{
    // The editor on the desktop, so clicks reach the window as the window system sends them.
    struct SoundControlsOnScreen : SoundControls
    {
        void SetUp() override
        {
            SoundControls::SetUp();
            if (IsSkipped())
                return;
            // The base fixture's window is dropped, and the editor opened next brings its own on
            // the same processor. Two windows would both listen to the parameters.
            window.reset();
            editor = velloro::test::openEditor (*processor);
            ASSERT_NE (editor, nullptr);
            host = std::make_unique<velloro::test::DesktopHost> (*editor, R (0, 0, 804, 440));
            ASSERT_TRUE (editor->isShowing());
            // Everything the opening changed is copied into the tree now, so it cannot arrive in
            // the middle of a test and become part of an undo step.
            ASSERT_TRUE (flushToState());
        }

        void TearDown() override
        {
            // The desktop host holds the editor and the editor uses the processor, so they go in
            // that order, before the base fixture clears up.
            host.reset();
            editor.reset();
            SoundControls::TearDown();
        }

        // Hides the base's w() and gives the editor's window. The base's knob() and label() still
        // go to the fixture's own window, which is empty here, so these tests reach their sliders
        // through w().knobs.
        MainWindow& w() { return *editor->mainWindow; }

        // A vertical drag on a slider of the window, as a user makes it: its own undo step.
        void drag (juce::Component& c, int dy)
        {
            // Two moves, halfway and then all the way, counted from the press at the slider's
            // centre. A negative dy goes up, so -20 raises the value.
            host->gesture (c, { c.getWidth() / 2, c.getHeight() / 2 }, juce::ModifierKeys::leftButtonModifier, { { 0, dy / 2 }, { 0, dy } });
        }

        void click (juce::Component& c) { host->gesture (c, { c.getWidth() / 2, c.getHeight() / 2 }, juce::ModifierKeys::leftButtonModifier); }

        velloro::test::OpenEditor editor;
        std::unique_ptr<velloro::test::DesktopHost> host;
    };
}

TEST_F (SoundControlsOnScreen, AttackShortcutIsItsOwnUndoStep)
{
    auto& decay = param ("decay1");
    auto& attack = param ("attack1");
    setPlain ("attack1", 1.0f);
    ASSERT_TRUE (flushToState());
    // Setting the attack to 1.0 is itself a change that can be undone. It is flushed and then
    // forgotten, so that the history starts with the drag.
    processor->undoManager.clearUndoHistory();

    const float decayBefore = decay.getValue();
    drag (*w().knobs[(size_t) paramRow ("decay1")], -20);
    ASSERT_GT (decay.getValue(), decayBefore) << "the drag moved the decay";
    const float decayDragged = decay.getValue();
    // The drag has to be in the tree before the click; if both arrived in one flush, a single undo
    // could take them back together.
    ASSERT_TRUE (flushToState());

    click (w().attackShortcut);
    // 0.004 has been through the 0 to 1 range and back, hence the small tolerance.
    EXPECT_NEAR (attack.convertFrom0to1 (attack.getValue()), 0.004f, 1.0e-6f);
    EXPECT_FALSE (w().attackShortcut.getToggleState()) << "the button does not stay lit";
    ASSERT_TRUE (flushToState());

    // one undo restores the attack only
    processor->undoManager.undo();
    EXPECT_NEAR (attack.convertFrom0to1 (attack.getValue()), 1.0f, 1.0e-5f);
    // Compared exactly: undoing the shortcut must not touch the decay at all.
    EXPECT_EQ (decay.getValue(), decayDragged);

    // and a second one the drag
    processor->undoManager.undo();
    EXPECT_EQ (decay.getValue(), decayBefore);
}

TEST_F (SoundControlsOnScreen, SelectorRowClickIsItsOwnUndoStep)
{
    auto& track = param ("md1");
    auto& decay = param ("decay1");
    processor->undoManager.clearUndoHistory();
    // The choice starts at 1, the middle button, so clicking the third is a real change, and undo
    // has a value to go back to that is not zero.
    ASSERT_EQ (track.convertFrom0to1 (track.getValue()), 1.0f);

    drag (*w().knobs[(size_t) paramRow ("decay1")], -20);
    const float decayDragged = decay.getValue();
    // Same order as with the shortcut: the drag is flushed before the click so that the two remain
    // separate steps.
    ASSERT_TRUE (flushToState());

    click (w().pitchTrackRow.buttons[2]);
    EXPECT_EQ (track.convertFrom0to1 (track.getValue()), 2.0f);
    ASSERT_TRUE (flushToState());

    processor->undoManager.undo();
    EXPECT_EQ (track.convertFrom0to1 (track.getValue()), 1.0f);
    EXPECT_EQ (decay.getValue(), decayDragged);
    // The parameter is back at once, but the button may only light when the message loop runs, so
    // this check waits.
    ASSERT_TRUE (runMessageLoopUntil ([this] { return w().pitchTrackRow.buttons[1].getToggleState(); }))
        << "the row lights the restored choice";
}
