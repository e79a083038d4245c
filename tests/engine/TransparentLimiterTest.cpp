/*
 * Drives the look-ahead limiter sample by sample with hand-built signals and compares the output
 * with values worked out from its delay, threshold, makeup gain and release. Tests that look at
 * whole outputs go through runMono, which needs a prepared limiter and leaves its gain and delay
 * line advanced, so runs on one limiter follow on from each other. The delay applies with limiting
 * on or off, so an input at index i is looked for at i plus the delay.
 */
#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include "engine/SampleGuards.h"
#include "engine/TransparentLimiter.h"

#include <cmath>
#include <limits>
#include <vector>

namespace
{
    const float makeup = (float) std::pow (10.0, 0.3);

    std::vector<float> runMono (TransparentLimiter<float>& limiter, const std::vector<float>& in, bool limiting)
    {
        std::vector<float> out (in.size());
        for (size_t i = 0; i < in.size(); ++i)
        {
            float l = in[i], r = in[i];
            limiter.processSample (l, r, limiting, makeup);
            // Both channels get the same input, so a shared gain must leave them equal. EXPECT is
            // used because a fatal ASSERT cannot return from a function that has a result.
            EXPECT_EQ (l, r);
            out[i] = l;
        }
        return out;
    }
}

TEST (TransparentLimiter, LookAheadAndRingFollowTheRate)
{
    // The delays fit 1.4 ms cut down to whole samples, with a minimum of one: 48000 * 0.0014 =
    // 67.2 gives 67, and 500 Hz gives 1 instead of 0. Each ring is the next power of two above the
    // delay, so 67 needs 128.
    const struct { double rate; int delay; int ring; } cases[] = {
        { 22050.0, 30, 32 }, { 44100.0, 61, 64 }, { 48000.0, 67, 128 }, { 96000.0, 134, 256 }, { 500.0, 1, 2 },
    };
    for (const auto& c : cases)
    {
        TransparentLimiter<float> limiter;
        limiter.prepare (c.rate);
        EXPECT_EQ ((int) limiter.getDelaySamples(), c.delay) << c.rate;
        EXPECT_EQ ((int) limiter.getRingSize(), c.ring) << c.rate;
        EXPECT_EQ (TransparentLimiter<float>::latencyFor (c.rate), c.delay);
    }
}

// A single full-scale sample: with the limiter on it comes out 61 samples later
// near 0.711 (the gain has already released a little during the look-ahead);
// with it off it comes out at the same time, unchanged.
TEST (TransparentLimiter, SingleFullScaleSample)
{
    std::vector<float> in (30000, 0.0f);
    in[0] = 1.0f;

    TransparentLimiter<float> on;
    on.prepare (44100.0);
    const auto limited = runMono (on, in, true);
    for (size_t i = 0; i < 200; ++i)
    {
        if (i != 61)
            ASSERT_EQ (limited[i], 0.0f) << i;
    }
    // The hit drops the gain to 10^-0.451 = 0.354. After 61 samples of release it is 1 - 0.646 *
    // exp(-61 / 17640) = 0.3562, and times the makeup of 1.995 that gives 0.7108.
    EXPECT_NEAR (limited[61], 0.7108f, 0.0005f);
    EXPECT_GT (limited[61], 0.7063f);

    // The gain recovers towards 1 with a 400 ms time constant.
    TransparentLimiter<float> recovering;
    recovering.prepare (44100.0);
    runMono (recovering, std::vector<float> (1 + 17640, 0.0f), true);   // warm, at unity
    std::vector<float> hit (1 + 17640, 0.0f);
    hit[0] = 1.0f;
    runMono (recovering, hit, true);
    // 17640 samples are 400 ms, one time constant after the hit, so the remaining gap to unity is
    // 0.646 / e = 0.238 and the gain is about 0.762.
    const double expected = 1.0 - (1.0 - std::pow (10.0, -0.451)) * std::exp (-1.0);
    EXPECT_NEAR (recovering.getGain(), expected, 0.005);

    TransparentLimiter<float> off;
    off.prepare (44100.0);
    const auto delayed = runMono (off, in, false);
    EXPECT_EQ (delayed[61], 1.0f);
    EXPECT_EQ (kelvarine::clampOutputSample (delayed[61]), 0.99f);
    for (size_t i = 0; i < 200; ++i)
    {
        if (i != 61)
            ASSERT_EQ (delayed[i], 0.0f) << i;
    }
}

TEST (TransparentLimiter, SteadyStateFullScaleSettlesAtThresholdTimesMakeup)
{
    TransparentLimiter<float> limiter;
    limiter.prepare (48000.0);
    const auto out = runMono (limiter, std::vector<float> (2000, 1.0f), true);
    const float bound = (float) (std::pow (10.0, -0.451) * std::pow (10.0, 0.3));
    EXPECT_NEAR (bound, 0.7063f, 0.0001f);
    for (size_t i = 67; i < out.size(); ++i)
        ASSERT_NEAR (out[i], bound, 1.0e-4f) << i;   // the release lifts every other sample by 7e-5

    // Full-scale noise never goes beyond the single-sample peak.
    juce::Random r (9);
    std::vector<float> noise (48000);
    for (auto& x : noise)
        x = r.nextFloat() * 2.0f - 1.0f;
    for (float y : runMono (limiter, noise, true))
        ASSERT_LE (std::abs (y), 0.712f);
}

TEST (TransparentLimiter, SwitchingDoesNotShiftTheSignalInTime)
{
    std::vector<float> in (300, 0.0f);
    in[10] = 0.1f;   // below the threshold: only the makeup gain differs
    TransparentLimiter<float> a, b;
    a.prepare (44100.0);
    b.prepare (44100.0);
    const auto limited = runMono (a, in, true), plain = runMono (b, in, false);
    // The sample put in at 10 comes out at 10 + 61 in both runs.
    EXPECT_EQ (plain[71], 0.1f);
    EXPECT_NEAR (limited[71], 0.1f * makeup, 1.0e-6f);
}

TEST (TransparentLimiter, NonFiniteInputNeverLeaves)
{
    TransparentLimiter<float> limiter;
    limiter.prepare (44100.0);
    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity() };
    for (const bool limiting : { true, false })
        for (int i = 0; i < 500; ++i)
        {
            // Left and right carry different bad values, and every fifth right sample is a good
            // one beside a bad left. 500 samples outlast the 61-sample delay, so what was stored
            // also comes out again, and the second pass starts on the state the first one left.
            float l = bad[i % 3], r = i % 5 == 0 ? 0.5f : bad[(i + 1) % 3];
            limiter.processSample (l, r, limiting, makeup);
            ASSERT_TRUE (std::isfinite (l) && std::isfinite (r)) << i;
        }
}

TEST (OutputClamp, HoldsEveryValueInsideTheRange)
{
    EXPECT_EQ (kelvarine::clampOutputSample (0.5f), 0.5f);
    EXPECT_EQ (kelvarine::clampOutputSample (-1.5f), -0.99f);
    EXPECT_EQ (kelvarine::clampOutputSample (std::numeric_limits<float>::infinity()), 0.99f);
    EXPECT_EQ (kelvarine::clampOutputSample (-std::numeric_limits<float>::infinity()), -0.99f);
    // A NaN compares false with both limits, so it needs its own result, which is silence.
    EXPECT_EQ (kelvarine::clampOutputSample (std::numeric_limits<float>::quiet_NaN()), 0.0f);
}
