#include <gtest/gtest.h>

#include "engine/PluginProcessor.h"
#include "engine/VoiceGroupRenderer.h"
#include "support/TestHelpers.h"

#include <limits>

namespace
{
    // Stands in for the host. With position empty it reports that no position is known, which
    // differs from having no play head at all.
    struct FakePlayHead : juce::AudioPlayHead
    {
        std::optional<PositionInfo> position;

        juce::Optional<PositionInfo> getPosition() const override
        {
            if (position)
                return *position;
            return {};
        }
    };

    class BlockRoadTest : public ::testing::Test
    {
    protected:
        DrovaneAudioProcessor processor;
        juce::AudioBuffer<float> buffer { 2, 512 };
        juce::MidiBuffer midi;

        void SetUp() override
        {
            // No inputs and two outputs. The layout and rate are set before prepareToPlay.
            processor.setPlayConfigDetails (0, 2, 44100.0, 512);
            processor.prepareToPlay (44100.0, 512);
        }

        void TearDown() override { processor.releaseResources(); }

        void block (int n = 512)
        {
            // The memory is kept when the size shrinks. At an unchanged size the samples of the
            // last block are still in the buffer, so silence in a test has to be written by the
            // processor.
            buffer.setSize (2, n, false, false, true);
            processor.processBlock (buffer, midi);
        }

        // Takes the value in the parameter's own units and converts it, since the host call
        // expects 0 .. 1. The id must exist, because the pointer is used unchecked.
        void set (const char* id, float value)
        {
            auto* p = processor.apvts.getParameter (id);
            p->setValueNotifyingHost (p->convertTo0to1 (value));
        }
    };
}

TEST_F (BlockRoadTest, TempoFromHostOrInternalIsSanitised)
{
    struct Case { double hostBpm; double expected; };
    // Zero, negative and non-finite tempos fall back to 120, while positive finite ones are
    // limited to 1 .. 999: 0.5 becomes 1 and 2000 becomes 999.
    const Case cases[] = {
        { 0.0, 120.0 }, { -5.0, 120.0 }, { std::numeric_limits<double>::infinity(), 120.0 },
        { std::numeric_limits<double>::quiet_NaN(), 120.0 }, { 0.5, 1.0 }, { 2000.0, 999.0 }, { 90.0, 90.0 },
    };
    FakePlayHead head;
    processor.setPlayHead (&head);
    for (const auto& c : cases)
    {
        juce::AudioPlayHead::PositionInfo info;
        info.setIsPlaying (true);
        info.setBpm (c.hostBpm);
        head.position = info;
        block();   // publishes the host tempo
        block();   // runs at it
        EXPECT_EQ (processor.getLastBlockTempo(), c.expected) << c.hostBpm;
    }

    // A stopped host: the internal tempo, limited the same way.
    juce::AudioPlayHead::PositionInfo stopped;
    // No expected result is 60, so a host tempo used by mistake while stopped would show up.
    stopped.setBpm (60.0);
    head.position = stopped;
    for (const auto& c : cases)
    {
        processor.bpmInternal = (float) c.hostBpm;
        block();
        block();
        EXPECT_EQ (processor.getLastBlockTempo(), c.expected) << "internal " << c.hostBpm;
    }
    // The play head is a local that dies before the fixture's processor, so the pointer is taken
    // back first.
    processor.setPlayHead (nullptr);
}

TEST_F (BlockRoadTest, PlayHeadWithoutTempoPublishesTheLastOne)
{
    FakePlayHead head;
    juce::AudioPlayHead::PositionInfo info;
    // Setting only the sample time gives a valid position that has no tempo and is not playing.
    info.setTimeInSamples (1000);
    head.position = info;
    processor.setPlayHead (&head);
    block();
    EXPECT_EQ (processor.publishedHostBpm.load(), 120.0f);
    EXPECT_FALSE (processor.publishedHostPlaying.load());

    processor.setPlayHead (nullptr);
    // Raised by hand so that the block has something to clear; otherwise the flag would be false
    // already.
    processor.publishedHostPlaying = true;
    block();
    EXPECT_FALSE (processor.publishedHostPlaying.load());
}

TEST_F (BlockRoadTest, ZeroSampleBlockAndBypassAreSilentAndFinite)
{
    // An empty block must leave the processor able to render the full block that follows.
    block (0);
    block (512);
    EXPECT_TRUE (velloro::test::allFiniteAndBounded (buffer, 0.99f));

    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    // A note arrives in this very block and the buffer still holds earlier output, yet the result
    // has to be exactly zero.
    processor.processBlockBypassed (buffer, midi);
    EXPECT_EQ (buffer.getMagnitude (0, 512), 0.0f);
}

#include "engine/LFO.h"
#include "engine/SynthVoice.h"
#include "support/AllocationCounter.h"

namespace
{
    // The controller number and value come first here, unlike in the JUCE call, so that the
    // channel can default to 1.
    juce::MidiMessage cc (int number, int value, int channel = 1) { return juce::MidiMessage::controllerEvent (channel, number, value); }
}

TEST_F (BlockRoadTest, PitchBendRatiosForEveryVoice)
{
    struct Case { int wheel; float semitones; };
    // The wheel has 14 bits with its centre at 8192, and its ends bend by about 5 semitones: the
    // ratios are near 0.749 and 1.335. The event is sent on channel 3 and must reach all 40
    // voices.
    const Case cases[] = { { 8192, 0.0f }, { 0, -1.0000204f * 5.0f }, { 16383, 1.0000163f * 5.0f } };
    for (const auto& c : cases)
    {
        midi.addEvent (juce::MidiMessage::pitchWheel (3, c.wheel), 0);
        block();
        for (int i = 0; i < 40; ++i)
        {
            const float ratio = processor.getSynthVoice (i).bendRatio;
            // The centre must give exactly 1, so an unbent note is not detuned by rounding.
            if (c.wheel == 8192)
                EXPECT_EQ (ratio, 1.0f);
            else
                EXPECT_NEAR (ratio, std::pow (2.0f, c.semitones / 12.0f), 2.0e-4f) << c.wheel;
        }
    }
}

TEST_F (BlockRoadTest, SustainPedalAndControllerResets)
{
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    // 64 is the lowest value that counts as pedal down, and 63 below is the highest that counts as
    // up.
    midi.addEvent (cc (64, 64), 1);
    block();
    for (int i = 0; i < 40; ++i)
        EXPECT_TRUE (processor.getSynthVoice (i).hold);

    // Pedal up releases every voice, also the one whose key is still held.
    midi.addEvent (cc (64, 63), 0);
    block();
    for (int i = 0; i < 40; ++i)
        EXPECT_FALSE (processor.getSynthVoice (i).hold);
    auto& voice = processor.getSynthVoice (0);
    EXPECT_EQ (voice.ampEnvelope.state, BestADSR::release);

    // Controller 121 on any channel resets the bend and the pedal of every voice.
    midi.addEvent (cc (64, 127), 0);
    midi.addEvent (juce::MidiMessage::pitchWheel (1, 0), 1);
    // Its offset of 2 puts the reset after the pedal and the bend of the same block, so events
    // have to be handled in time order for it to win.
    midi.addEvent (cc (121, 0, 10), 2);
    block();
    for (int i = 0; i < 40; ++i)
    {
        EXPECT_FALSE (processor.getSynthVoice (i).hold);
        EXPECT_EQ (processor.getSynthVoice (i).bendRatio, 1.0f);
    }
}

TEST_F (BlockRoadTest, AllNotesOffAndAllSoundOffStopTheVoices)
{
    for (int controller : { 123, 120 })
    {
        for (int key : { 60, 64, 67 })
            midi.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 100), 0);
        block();
        // Sent on channel 5 although the notes came on channel 1. The 200 blocks that follow last
        // about 2.3 s, which gives the releases time to end.
        midi.addEvent (cc (controller, 0, 5), 10);
        for (int b = 0; b < 200; ++b)
            block();
        EXPECT_EQ (processor.getSynth().countVoicesInUse(), 0) << controller;
    }
}

TEST_F (BlockRoadTest, VoiceCountChangeTakesEffectOneBlockLater)
{
    block();
    EXPECT_FALSE (processor.getSynth().isMonoMode());
    set ("numvoices", 1.0f);
    block();   // reads the change
    EXPECT_FALSE (processor.getSynth().isMonoMode());
    block();   // applies it
    EXPECT_TRUE (processor.getSynth().isMonoMode());
    // Voice 7 lies beyond the new limit of one voice, so this shows that the mono flag is given to
    // unused voices as well.
    EXPECT_TRUE (processor.getSynthVoice (7).mono);
    EXPECT_EQ (processor.getSynth().getVoiceLimit(), 1);
}

TEST_F (BlockRoadTest, DcBlockerCoefficientAndIdenticalChannels)
{
    EXPECT_NEAR (processor.getDcBlockerCoefficient(), 0.99714286f, 1.0e-7f);
    midi.addEvent (juce::MidiMessage::noteOn (1, 48, (juce::uint8) 120), 0);
    // The chorus and the amplifier are stereo; the voices and the equaliser are not.
    set ("fxon", 0.0f);
    set ("ampli", 0.0f);
    for (int b = 0; b < 20; ++b)
    {
        block();
        for (int i = 0; i < 512; ++i)
            ASSERT_EQ (buffer.getSample (0, i), buffer.getSample (1, i));
    }
    // Two silent channels would also be equal, so the note must really be heard.
    EXPECT_GT (buffer.getMagnitude (0, 512), 0.001f);
}

TEST_F (BlockRoadTest, OnScreenKeyboardNotesArriveInTheNextBlock)
{
    set ("attack1", 0.0024f);
    processor.keyboardState.noteOn (1, 69, 1.0f);
    block();
    // The queued event lands inside the block; the voice sounds from there on.
    EXPECT_GT (processor.getSynth().countVoicesInUse(), 0);
    // The key stays down in the keyboard state: a block that takes the queued note must not clear
    // it.
    EXPECT_TRUE (processor.keyboardState.isNoteOn (1, 69));
    processor.keyboardState.noteOff (1, 69, 0.0f);
    block();
    EXPECT_FALSE (processor.keyboardState.isNoteOn (1, 69));
}

TEST_F (BlockRoadTest, NoHeapAllocationInTheBlockAfterWarmUp)
{
    juce::Random random (7);
    auto playSomething = [&] (int b)
    {
        // Keys are 30 .. 99 and velocities 1 .. 126. Velocity 0 is left out because MIDI treats it
        // as a note-off. More notes start than end, which keeps the voices crowded.
        for (int k = 0; k < 6; ++k)
            midi.addEvent (juce::MidiMessage::noteOn (1, 30 + random.nextInt (70), (juce::uint8) (1 + random.nextInt (126))), random.nextInt (512));
        for (int k = 0; k < 4; ++k)
            midi.addEvent (juce::MidiMessage::noteOff (1, 30 + random.nextInt (70)), random.nextInt (512));
        if (b % 17 == 0)
            midi.addEvent (juce::MidiMessage::pitchWheel (1, random.nextInt (16384)), 5);
        if (b % 23 == 0)
            midi.addEvent (cc (64, b % 2 ? 127 : 0), 9);
    };
    auto* voicesParam = processor.apvts.getParameter ("numvoices");

    // These blocks are not counted, so containers may grow to their working size first.
    for (int b = 0; b < 100; ++b)
    {
        playSomething (b);
        block();
    }

    long allocations = 0;
    for (int b = 0; b < 400; ++b)
    {
        playSomething (b);
        // Blocks 0, 100, 200 and 300 switch to one voice, and 50, 150, 250 and 350 to 20. This
        // comes before the counter, so memory used to notify listeners is not charged to the audio
        // block.
        if (b % 50 == 0)   // mono and back, with keys held
            voicesParam->setValueNotifyingHost (voicesParam->convertTo0to1 (b % 100 == 0 ? 1.0f : 20.0f));
        velloro::test::ScopedAllocationCounter counter;
        // Called directly and not through block, so that only the processor's own work is inside
        // the count.
        processor.processBlock (buffer, midi);
        allocations += counter.count();
    }
    EXPECT_EQ (allocations, 0);
}

TEST_F (BlockRoadTest, PreparingTwiceRendersBitIdentically)
{
    auto renderScript = [] (bool prepareTwice)
    {
        // The random walks share one process-wide stream: both renders start it alike.
        lfoRandom::seed (1);
        DrovaneAudioProcessor p;
        p.setPlayConfigDetails (0, 2, 48000.0, 256);
        p.prepareToPlay (48000.0, 256);
        if (prepareTwice)
            p.prepareToPlay (48000.0, 256);
        std::vector<float> out;
        juce::AudioBuffer<float> b (2, 256);
        for (int block = 0; block < 200; ++block)
        {
            juce::MidiBuffer m;
            // Chords start at blocks 0, 40, 80 and so on and end 25 blocks later, at odd offsets
            // inside the block, so rendering is also split between events.
            if (block % 40 == 0)
                for (int key : { 48, 55, 64, 71 })
                    m.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 90), 17);
            if (block % 40 == 25)
                for (int key : { 48, 55, 64, 71 })
                    m.addEvent (juce::MidiMessage::noteOff (1, key), 3);
            p.processBlock (b, m);
            out.insert (out.end(), b.getReadPointer (0), b.getReadPointer (0) + 256);
        }
        return out;
    };
    const auto once = renderScript (false);
    const auto twice = renderScript (true);
    // Each render keeps 200 x 256 = 51200 samples of the left channel. The sizes must match before
    // the byte comparison reads both.
    ASSERT_EQ (once.size(), twice.size());
    EXPECT_EQ (0, std::memcmp (once.data(), twice.data(), once.size() * sizeof (float)));
    EXPECT_GT (*std::max_element (once.begin(), once.end()), 0.001f);
}

// Whatever way a value that is no number reaches a parameter's value atomic, the block
// reads every parameter into its range before a voice sees it.
TEST_F (BlockRoadTest, ParametersThatAreNoNumbersStillPlay)
{
    for (int row = 0; row < kNumParams; ++row)
        processor.apvts.getRawParameterValue (FxParams[row].id)->store (std::numeric_limits<float>::quiet_NaN());
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.9f), 0);
    for (int i = 0; i < 20; ++i)
    {
        block();
        midi.clear();
        ASSERT_TRUE (velloro::test::allFiniteAndBounded (buffer, 1.0f)) << "block " << i;
    }
    for (int v = 0; v < processor.getNumSynthVoices(); ++v)
        ASSERT_EQ (processor.getSynthVoice (v).vibrate, effectiveDefault (paramRow ("vibrate"))) << "voice " << v;
    // A voice count that is no number plays the default count, not one voice.
    EXPECT_EQ (processor.getSynth().getVoiceLimit(), (int) effectiveDefault (paramRow ("numvoices")));
    EXPECT_FALSE (processor.getSynthVoice (0).mono);
}

// The block road hands its sounding voices to the lanes (the lanes' own test compares them
// with voices alone on a synthesiser of its own).
TEST_F (BlockRoadTest, SoundingVoicesRenderInLanes)
{
    for (int key : { 48, 52, 55, 60, 64, 67, 72, 76 })
        midi.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 100), 0);
    VoiceGroupRenderer::takeCounts();
    block();
    midi.clear();
    block();
    const auto counts = VoiceGroupRenderer::takeCounts();
    EXPECT_EQ (counts.turnedAway, 0);
    EXPECT_GE (counts.inLanes, 16);   // eight voices in each of the two blocks
}
