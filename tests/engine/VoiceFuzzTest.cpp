// 200 seeded parameter sets over the whole table, each played for a second through
// one voice with a note, a retrigger, a bend and a release: every sample must stay
// finite and bounded.
#include <gtest/gtest.h>

#include "engine/VoiceTestRig.h"
#include "support/TestHelpers.h"

using velloro::test::makeNote;
using velloro::test::VoiceRig;

namespace
{
    float snapToStep (const FxParam& p, float v)
    {
        if (p.step > 0.0f)
            v = p.minValue + std::round ((v - p.minValue) / p.step) * p.step;
        return juce::jlimit (p.minValue, p.maxValue, v);
    }

    // Set 0: every minimum; set 1: every maximum; then each value is its minimum or
    // maximum one time in five each, else anywhere in its range.
    VoiceParameterValues parameterSet (int index, juce::Random& random)
    {
        VoiceParameterValues values;
        for (int row = 0; row < kNumParams; ++row)
        {
            const auto& p = FxParams[row];
            float v;
            const float pick = random.nextFloat();
            if (index == 0 || (index > 1 && pick < 0.2f))
                v = p.minValue;
            else if (index == 1 || pick < 0.4f)
                v = p.maxValue;
            else
                v = p.minValue + random.nextFloat() * (p.maxValue - p.minValue);
            values[row] = snapToStep (p, v);
        }
        return values;
    }
}

TEST (VoiceFuzz, TwoHundredParameterSetsStayFiniteAndBounded)
{
    constexpr double rate = 44100.0;
    constexpr int block = 256;
    constexpr float bound = 8.0f;

    for (int set = 0; set < 200; ++set)
    {
        juce::Random random (0x5EED0000 + set);
        VoiceRig rig (rate, block);
        rig.params = parameterSet (set, random);
        rig.context.beatSeconds = 60.0 / (1.0 + random.nextFloat() * 998.0);
        rig.context.scaleRoot = random.nextInt (256) - 128;
        rig.voice.mono = random.nextBool();
        rig.push();

        const int key = random.nextInt (128);
        rig.voice.setCurrentNote (makeNote (key, 1 + random.nextInt (127)));
        rig.voice.noteStarted();

        juce::AudioBuffer<float> out (2, block);
        for (int pos = 0, blockIndex = 0; pos < (int) rate; pos += block, ++blockIndex)
        {
            if (blockIndex == 40)
            {
                rig.voice.setCurrentNote (makeNote (random.nextInt (128), 1 + random.nextInt (127)));
                rig.voice.noteRetriggered();
            }
            if (blockIndex == 60)
            {
                rig.voice.setPitchWheel (random.nextBool() ? 0 : 16383);
                rig.voice.hold = random.nextBool();
            }
            if (blockIndex == 120)
                rig.voice.noteStopped (true);
            if (blockIndex == 140)
            {
                rig.voice.hold = false;
                rig.voice.noteStopped (true);
            }

            out.clear();
            rig.push();
            if (rig.voice.isActive())
                rig.voice.renderNextBlock (out, 0, block);
            ASSERT_TRUE (velloro::test::allFiniteAndBounded (out, bound)) << "set " << set << " block " << blockIndex;
        }
    }
}

// What a host or a damaged file can leave in a parameter (not a number, infinite, out
// of range) is brought into the row's range when the block reads it; and a voice that
// is pushed a value that is no number anyway never indexes a table with it.
TEST (VoiceFuzz, ValuesThatAreNoNumbersNeverReachATable)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    VoiceParameterValues values;
    values.readFrom ([&] (int row) { return row % 3 == 0 ? nan : (row % 3 == 1 ? inf : -inf); });
    for (int row = 0; row < kNumParams; ++row)
    {
        const auto& p = FxParams[row];
        const float expected = row % 3 == 0 ? effectiveDefault (row) : (row % 3 == 1 ? p.maxValue : p.minValue);
        EXPECT_EQ (values[row], expected) << p.id;
    }

    VoiceRig rig;
    rig.set ("vibrate", nan);
    rig.set ("vibdepth", 1.0f);
    rig.push();
    rig.start (60);
    const auto out = rig.render (44100);
    EXPECT_TRUE (velloro::test::allFiniteAndBounded (out, 8.0f));
}
