#include <gtest/gtest.h>

#include "engine/PluginProcessor.h"
#include "support/TestHelpers.h"

#include <limits>

namespace
{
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
            processor.setPlayConfigDetails (0, 2, 44100.0, 512);
            processor.prepareToPlay (44100.0, 512);
        }

        void TearDown() override { processor.releaseResources(); }

        void block (int n = 512)
        {
            buffer.setSize (2, n, false, false, true);
            processor.processBlock (buffer, midi);
        }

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
    stopped.setBpm (60.0);
    head.position = stopped;
    for (const auto& c : cases)
    {
        processor.bpmInternal = (float) c.hostBpm;
        block();
        block();
        EXPECT_EQ (processor.getLastBlockTempo(), c.expected) << "internal " << c.hostBpm;
    }
    processor.setPlayHead (nullptr);
}

TEST_F (BlockRoadTest, PlayHeadWithoutTempoPublishesTheLastOne)
{
    FakePlayHead head;
    juce::AudioPlayHead::PositionInfo info;
    info.setTimeInSamples (1000);
    head.position = info;
    processor.setPlayHead (&head);
    block();
    EXPECT_EQ (processor.publishedHostBpm.load(), 120.0f);
    EXPECT_FALSE (processor.publishedHostPlaying.load());

    processor.setPlayHead (nullptr);
    processor.publishedHostPlaying = true;
    block();
    EXPECT_FALSE (processor.publishedHostPlaying.load());
}

TEST_F (BlockRoadTest, ZeroSampleBlockAndBypassAreSilentAndFinite)
{
    block (0);
    block (512);
    EXPECT_TRUE (velloro::test::allFiniteAndBounded (buffer, 0.99f));

    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    processor.processBlockBypassed (buffer, midi);
    EXPECT_EQ (buffer.getMagnitude (0, 512), 0.0f);
}
