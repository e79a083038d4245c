// The main window's live views: its 60 ms timer (the host-tempo label, the LFO-send
// lamps, the rate text after a sync change, the harmonic readout, the blinking
// MIDI-learn hint) and how it wires the wave view, the panels and the mix bar.
#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <thread>

#include "engine/PluginProcessor.h"
#include "support/DesktopHelpers.h"
#include "support/TestHelpers.h"
#include "tests/ui/editor/WindowOnProcessor.h"
#include "ui/editor/MainWindow.h"

namespace
{
    // Fixture for a window whose own timer is stopped, so a call to timerCallback() is exactly one
    // tick and a test can look at the state just before and just after it. Timers of the views
    // inside the window are left running, which matters to the LiveViews tests.
    struct MainWindowTimer : velloro::test::WindowOnProcessor
    {
        void SetUp() override
        {
            WindowOnProcessor::SetUp();
            // A skip in the base SetUp() only returns from that function, so it has to be asked
            // for here; otherwise build() would go on in a test that is already skipped.
            if (IsSkipped())
                return;
            build().stopTimer();   // the test ticks it
        }

        // Takes the value in the parameter's own units and converts it, since
        // setValueNotifyingHost() expects 0 to 1. The id must exist, as the pointer is used
        // unchecked.
        void setPlain (const char* id, float value)
        {
            auto* p = processor->apvts.getParameter (id);
            p->setValueNotifyingHost (p->convertTo0to1 (value));
        }
    };

    using LiveViews = MainWindowTimer;

    // Same order as lfoSendLamps, so one index serves both: index 2 is the mix depth and its lamp.
    // The volume comes before the shift here, although its knob stands further right.
    const char* const sendIds[] = { "lfoend", "lfoquantize", "lfomix", "lfovolume", "lfoshift" };
}

TEST_F (MainWindowTimer, TempoLabelSaysWhetherTheHostSyncs)
{
    auto& w = *window;
    w.timerCallback();
    EXPECT_EQ (w.hostTempoLabel.getText(), "[No host sync ]");

    processor->publishedHostBpm.store (120.0f);
    processor->publishedHostPlaying.store (true);
    w.timerCallback();
    EXPECT_EQ (w.hostTempoLabel.getText(), "[BPM host 120.00]");

    // Two decimals, rounded rather than cut: 97.126 shows as 97.13.
    processor->publishedHostBpm.store (97.126f);
    w.timerCallback();
    EXPECT_EQ (w.hostTempoLabel.getText(), "[BPM host 97.13]");

    // The tempo of 97.126 stays published, so the playing flag alone takes the label back to its
    // unsynced text.
    processor->publishedHostPlaying.store (false);
    w.timerCallback();
    EXPECT_EQ (w.hostTempoLabel.getText(), "[No host sync ]");
}

TEST_F (MainWindowTimer, LampsFollowTheLfoOnlyWithAShapeAndADepth)
{
    auto& w = *window;
    const juce::Colour dark (0xff000004);

    // no shape: dark whatever the depths
    setPlain ("lfowave", 0.0f);
    for (auto* id : sendIds)
        setPlain (id, processor->apvts.getParameterRange (id).end);
    processor->displayLfoValue.store (1.0f);
    w.timerCallback();
    for (auto& lamp : w.lfoSendLamps)
    {
        EXPECT_EQ (lamp.level, 0.0f);
        EXPECT_EQ (lamp.colour, dark);
    }

    // a shape, the LFO at its top, only the mix depth set: lamp 3 alone, full
    setPlain ("lfowave", 1.0f);
    // The first part left the depths at their maximum; they go back to zero so that only the mix
    // can light a lamp.
    for (auto* id : sendIds)
        setPlain (id, 0.0f);
    setPlain ("lfomix", processor->apvts.getParameterRange ("lfomix").end);
    w.timerCallback();
    for (size_t i = 0; i < w.lfoSendLamps.size(); ++i)
    {
        SCOPED_TRACE (sendIds[i]);
        EXPECT_EQ (w.lfoSendLamps[i].level, i == 2 ? 1.0f : 0.0f);
        EXPECT_EQ (w.lfoSendLamps[i].colour, i == 2 ? juce::Colour (0xffff8004) : dark);
    }

    // halfway: half of red 255 and green 128, truncated
    processor->displayLfoValue.store (0.0f);
    w.timerCallback();
    EXPECT_FLOAT_EQ (w.lfoSendLamps[2].level, 0.5f);
    EXPECT_EQ (w.lfoSendLamps[2].colour, juce::Colour (0xff7f4004));

    // nonsense from the engine lights nothing
    for (float nonsense : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        // The mix depth is still full here. Clamping infinity to the top would light the lamp
        // completely, so a value that is not finite has to count as no light at all.
        processor->displayLfoValue.store (nonsense);
        w.timerCallback();
        EXPECT_EQ (w.lfoSendLamps[2].level, 0.0f);
        EXPECT_EQ (w.lfoSendLamps[2].colour, dark);
    }
}

TEST_F (MainWindowTimer, SyncChangeRewritesTheRateTextWithoutMovingTheKnob)
{
    auto& w = *window;
    auto* rate = w.knobs[(size_t) paramRow ("lforate")].get();
    if (rate == nullptr)
        rate = w.createSlider (paramRow ("lforate"), { 681, 236, 48, 56 }, 14);
    w.setBounds (0, 0, 804, 440);
    velloro::test::DesktopWindow onScreen (w);

    // Reads what the slider's text box shows at this moment, which may be older than what
    // getTextFromValue() would answer; that difference is what the test is about. Gives an empty
    // string when the slider has no label child.
    auto boxText = [rate]
    {
        for (auto* child : rate->getChildren())
            if (auto* box = dynamic_cast<juce::Label*> (child))
                return box->getText();
        return juce::String();
    };

    setPlain ("lforate", 0.5f);
    w.timerCallback();
    const auto freeText = boxText();
    const double value = rate->getValue();

    // the sync switch changes the parameter's text but not its value, so the knob is not told
    setPlain ("lfosync", 1.0f);
    // Set without notification, so the toggle's listeners are not called by this line and the
    // rewriting is left to the tick. The next check proves the box still holds the old text.
    w.lfoSyncToggle.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (boxText(), freeText);
    w.timerCallback();
    EXPECT_TRUE (w.lfoSyncState);
    EXPECT_NE (boxText(), freeText);
    EXPECT_EQ (boxText(), rate->getTextFromValue (rate->getValue()));
    EXPECT_EQ (rate->getValue(), value);

    setPlain ("lfosync", 0.0f);
    w.lfoSyncToggle.setToggleState (false, juce::dontSendNotification);
    w.timerCallback();
    EXPECT_FALSE (w.lfoSyncState);
    EXPECT_EQ (boxText(), freeText);
}

// Halves go to the even neighbour: 2.5 gives 2 where ordinary rounding gives 3. The 3.5 case
// cannot tell the two apart, as both give 4, so the 2.5 case must stay.
TEST_F (MainWindowTimer, ReadoutRoundsTheHarmonicHalfToEven)
{
    auto& w = *window;
    const std::pair<float, const char*> cases[] = { { 1.0f, "1" }, { 2.5f, "2" }, { 3.5f, "4" }, { 0.6f, "1" },
                                                   { 4.49f, "4" }, { -1.5f, "-2" }, { 0.0f, "0" } };
    for (const auto& [harmonic, text] : cases)
    {
        w.waveView.harmonic = harmonic;
        w.timerCallback();
        EXPECT_EQ (w.numberReadout.getText(), text) << harmonic;
    }
}

TEST_F (MainWindowTimer, LearnHintBlinksWhileAKnobWaits)
{
    auto& w = *window;
    w.timerCallback();
    EXPECT_TRUE (w.ccMapViewButton.isVisible());
    EXPECT_FALSE (w.ccWaitingLabel.isVisible());

    ASSERT_FALSE (w.midiLearnAttachments.empty());
    auto& learning = *w.midiLearnAttachments.front();
    learning.handleMenuResult (kelvarine::MidiCCLearnAttachment::learnItem);
    ASSERT_TRUE (learning.isLearning());

    const auto normal = w.mainLookAndFeel->findColour (juce::Label::textColourId);
    // The counter goes up by one a tick and the hint is red except on each tenth, so at 60 ms the
    // normal colour returns every 600 ms. Twenty ticks take in two such returns, at 10 and at 20.
    for (int tick = 1; tick <= 20; ++tick)
    {
        SCOPED_TRACE (tick);
        w.timerCallback();
        EXPECT_FALSE (w.ccMapViewButton.isVisible());
        EXPECT_TRUE (w.ccWaitingLabel.isVisible());
        EXPECT_EQ (w.waitingBlinkCounter, tick);
        EXPECT_EQ (w.ccWaitingLabel.findColour (juce::Label::textColourId),
                   tick % 10 == 0 ? normal : juce::Colour (0xffff0000));
    }

    // learnt or given up: the button is back within a tick and the count starts again
    learning.stopTimer();
    w.timerCallback();
    EXPECT_TRUE (w.ccMapViewButton.isVisible());
    EXPECT_FALSE (w.ccWaitingLabel.isVisible());
    EXPECT_EQ (w.waitingBlinkCounter, 0);
    // Only the attachment's timer was stopped above, so the manager is told separately to drop the
    // parameter.
    processor->midiCCManager.cancelLearning (learning.getParameter());
}

TEST_F (MainWindowTimer, RunsEverySixtyMillisecondsOnItsOwn)
{
    auto& w = *window;
    // SetUp() stopped the timer, so it is started again here and no tick is made by hand. The wait
    // below ends as soon as the text appears; 2000 ms is just its limit.
    w.startTimer (60);
    processor->publishedHostBpm.store (133.0f);
    processor->publishedHostPlaying.store (true);
    EXPECT_TRUE (velloro::test::runMessageLoopUntil ([&] { return w.hostTempoLabel.getText() == "[BPM host 133.00]"; }, 2000));
}

//==============================================================================
TEST_F (LiveViews, WaveViewFollowsTheShapeParametersUntilTheWindowGoes)
{
    auto& w = *window;
    EXPECT_EQ (w.waveView.processor, processor.get());
    EXPECT_TRUE (w.waveView.isTimerRunning());

    // a learnt controller moves the pulse mix on the audio thread: only recorded
    w.waveView.pendingDirty = false;
    std::thread controller ([this] { processor->apvts.getParameter ("pl1")->setValueNotifyingHost (0.8f); });
    // Joined before the checks, and no message loop runs in between, so the wave view's timer
    // cannot consume the recorded change first.
    controller.join();
    EXPECT_TRUE (w.waveView.pendingDirty.load());
    EXPECT_FLOAT_EQ (w.waveView.pendingValues[(size_t) paramRow ("pl1")].load(), 0.8f);

    // after the window the parameters reach nothing (a freed listener would be hit here under ASan)
    window.reset();
    std::thread later ([this] { processor->apvts.getParameter ("pl1")->setValueNotifyingHost (0.2f); });
    later.join();
    // The same once more from the test's own thread and with another parameter, since a listener
    // may take a different path there.
    processor->apvts.getParameter ("hr1")->setValueNotifyingHost (0.4f);
}

TEST_F (LiveViews, HiCtrlOpensTheKeyTrackingPanelInTheWindowsFont)
{
    auto& w = *window;
    EXPECT_FALSE (w.keyTrackPanel.isVisible());
    for (int row : { paramRow ("kbhz2"), paramRow ("kbgain"), paramRow ("kbEndingSp") })
    {
        auto& label = *w.labels[(size_t) row];
        EXPECT_EQ (label.getParentComponent(), &w.keyTrackPanel);
        // Typefaces are compared, not whole fonts, because the labels use another height than
        // font12.
        EXPECT_EQ (label.getFont().getTypefacePtr(), w.arvin.font12.getTypefacePtr()) << FxParams[row].id;
        EXPECT_FLOAT_EQ (label.getFont().getHeight(), 9.6f);
    }

    w.hiCtrlToggle.triggerClick();
    // triggerClick() only posts the click, so the message loop has to run before the panel can
    // change.
    ASSERT_TRUE (velloro::test::runMessageLoopUntil ([&] { return w.keyTrackPanel.isVisible(); }, 2000));
    w.hiCtrlToggle.triggerClick();
    EXPECT_TRUE (velloro::test::runMessageLoopUntil ([&] { return ! w.keyTrackPanel.isVisible(); }, 2000));
}

TEST_F (LiveViews, PanelsAndTheMixBarShowTheWindowsKnobs)
{
    auto& w = *window;
    ASSERT_NE (w.masterMixBar, nullptr);
    auto& bar = *w.masterMixBar;
    // The window's knobs array holds these sliders even when a panel or the bar is their parent,
    // so they are looked up by table row and only the parent differs.
    auto parentOf = [&w] (const char* id) { return w.knobs[(size_t) findParamRow (id)]->getParentComponent(); };
    EXPECT_EQ (parentOf ("nfhertz"), &bar.eqPanel);
    EXPECT_EQ (parentOf ("ampliWet"), &bar.ampPanel);
    EXPECT_EQ (parentOf ("delay"), &bar.fxPanel);
    EXPECT_EQ (parentOf ("sweeprate"), &bar);
    EXPECT_EQ (parentOf ("volume2"), &bar);
    EXPECT_EQ (parentOf ("vibdepth"), &w.vibratoPanel);
    EXPECT_EQ (parentOf ("kbhz2"), &w.keyTrackPanel);
    EXPECT_EQ (bar.meter.processor, processor.get());

    for (auto* id : { "vibdepth", "vibrate", "vibatck" })
        EXPECT_EQ (w.labels[(size_t) findParamRow (id)]->getFont().getTypefacePtr(), w.arvin.font12.getTypefacePtr()) << id;

    // the controls of the panels learn controllers like every other knob
    for (auto* id : { "nfhertz", "kbgain", "vibrate", "volume2" })
    {
        auto* knob = w.knobs[(size_t) findParamRow (id)].get();
        EXPECT_TRUE (std::any_of (w.midiLearnAttachments.begin(), w.midiLearnAttachments.end(), [knob] (const auto& a)
        {
            return a != nullptr && a->getParameter() != nullptr && a->getParameter()->paramID == knob->getComponentID();
        })) << id;
    }

    // the meter lights from the processor's level
    processor->outputLevel.store (0.5f);
    // A level of 0.5 is 20 * log10 (0.5) = -6.02 dB, shown as a whole number.
    EXPECT_TRUE (velloro::test::runMessageLoopUntil ([&] { return bar.meter.text == "-6"; }, 2000));
}
