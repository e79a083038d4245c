/*
 * Checks the LFO by setting and reading its fields directly and comparing tick and slew with
 * values worked out by hand. A control number selects the shape and, for table shapes, fills the
 * table that tick reads at the current phase; the random walk and the fractal shape produce their
 * values without it. The slew limiter is a separate step that the caller applies to the result of
 * tick. Its speed depends on the rate, so the tests call setRate before setSlope. Random draws
 * come from one stream shared by all LFOs, which is why tests that compare walks seed it first.
 */
#include <gtest/gtest.h>

#include "engine/LFO.h"
#include "support/TestHelpers.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

namespace
{
    // The top 8 bits of the phase select a table entry and the lower 24 are the fraction towards
    // the next, so entry 64 is 64 << 24. The call leaves the LFO's phase changed.
    float valueAt (LFO& lfo, uint32_t phase)
    {
        lfo.phase = phase;
        return lfo.tick();
    }
}

// What one control number must give: the returned on state, the wave index and a few table
// entries. An empty list leaves the table unchecked.
struct ShapeCase
{
    int control;
    bool on;
    int waveIndex;
    std::vector<std::pair<int, float>> entries; // table index, value
};

TEST (LFO, NineShapes)
{
    // Entry 256 is a guard that continues the wave after entry 255, so interpolation needs no
    // wrap. Controls that switch the LFO off (0, 9 and -1) leave a new LFO at its initial wave
    // index of 1.
    const ShapeCase cases[] = {
        { 0, false, 1, {} },
        { 1, true, 1, { { 0, 0.0f }, { 64, 1.0f }, { 192, -1.0f }, { 256, 1.7484555e-07f } } },
        { 2, true, 0, { { 0, 0.0f }, { 32, 0.5f }, { 64, 1.0f }, { 128, 0.0f }, { 192, -1.0f }, { 255, -1.0f / 64.0f }, { 256, 0.0f } } },
        { 3, true, 3, { { 0, 1.0f }, { 127, 1.0f }, { 128, -1.0f }, { 255, -1.0f }, { 256, 1.0f } } },
        { 4, true, 5, {} },
        { 5, true, 6, {} },
        { 6, true, 7, { { 0, -1.0f }, { 26, -1.0f }, { 27, -0.5f }, { 80, 0.5f }, { 127, 1.0f },
                        { 128, 1.0f }, { 155, 0.5f }, { 255, -1.0f }, { 256, -1.0f } } },
        { 7, true, 8, { { 0, 1.0f }, { 53, 1.0f }, { 54, 0.5f }, { 255, -1.0f }, { 256, 1.0f } } },
        { 8, true, 9, { { 0, -1.0f }, { 54, -0.5f }, { 255, 1.0f }, { 256, -1.0f } } },
        { 9, false, 1, {} },
        { -1, false, 1, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "control " << c.control);
        LFO lfo (44100.0f);
        EXPECT_EQ (lfo.setWaveformCtrl (c.control), c.on);
        EXPECT_EQ (lfo.waveIndex, c.waveIndex);
        for (auto [i, v] : c.entries)
            EXPECT_FLOAT_EQ (lfo.table[i], v) << "entry " << i;
    }

    // The fractal shape starts its logistic map from 0.5.
    LFO lfo (44100.0f);
    // Moved away from 0.5 first, so that the reset shows.
    lfo.fractalY = 0.9f;
    lfo.setWaveformCtrl (5);
    EXPECT_EQ (lfo.fractalY, 0.5f);
}

TEST (LFO, TableShapesFollowThePhase)
{
    LFO lfo (44100.0f);
    lfo.setWaveformCtrl (1);
    EXPECT_NEAR (valueAt (lfo, 64u << 24), 1.0f, 1.0e-6f);
    // Halfway between entries 32 and 33. A straight line between two sine entries is off by at
    // most about 7.5e-5 here, so the tolerance admits linear interpolation but not the nearest
    // entry.
    EXPECT_NEAR (valueAt (lfo, (32u << 24) + (1u << 23)), std::sin (2.0 * M_PI * 32.5 / 256.0), 2.0e-4);

    // A whole period at 1 Hz lasts 44100 samples.
    lfo.phase = 0;
    lfo.setRate (1.0f);
    float maxValue = -2.0f;
    int maxAt = 0;
    for (int i = 0; i < 44100; ++i)
        if (const auto v = lfo.tick(); v > maxValue)
        {
            maxValue = v;
            maxAt = i;
        }
    EXPECT_NEAR (maxAt, 11025, 2);
    // The increment is 2^32 / 44100 cut to 97391, so 44100 steps reach 4294943100, which is 24196
    // short of a full turn. The phase has therefore not wrapped, and two increments of tolerance
    // cover the lost fraction.
    EXPECT_NEAR ((double) lfo.phase, 4294967296.0, 97391.0 * 2);
}

TEST (LFO, GuardEntryInterpolation)
{
    const auto atLastHalf = (255u << 24) + (1u << 23);

    LFO sine (44100.0f);
    sine.setWaveformCtrl (1);
    const auto s = valueAt (sine, atLastHalf);
    EXPECT_FLOAT_EQ (s, 0.5f * sine.table[255] + 0.5f * 1.7484555e-07f);
    EXPECT_GT (s, sine.table[255]); // towards 0

    LFO square (44100.0f);
    square.setWaveformCtrl (3);
    EXPECT_FLOAT_EQ (valueAt (square, atLastHalf), 0.0f); // halfway from -1 to +1
    // Three quarters of the way: 0.25 x -1 + 0.75 x 1 = 0.5.
    EXPECT_FLOAT_EQ (valueAt (square, (255u << 24) + (3u << 22)), 0.5f);
}

TEST (LFO, RateFields)
{
    struct Case { float sampleRate, hz; uint32_t increment; };
    // The increment is hz x 2^32 / sampleRate with the fraction dropped: at 48000 Hz, 89478.49
    // becomes 89478. Rates too high for 32 bits stop at the largest value instead of wrapping, and
    // negative ones give 0.
    const Case cases[] = { { 44100.0f, 1.0f, 97391u }, { 48000.0f, 1.0f, 89478u }, { 44100.0f, 10.0f, 973915u },
                           { 44100.0f, 0.0f, 0u }, { 44100.0f, 1.0e9f, 0xFFFFFFFFu }, { 44100.0f, -3.0f, 0u } };
    for (const auto& c : cases)
    {
        LFO lfo (c.sampleRate);
        lfo.setRate (c.hz);
        EXPECT_EQ (lfo.phaseIncrement, c.increment) << c.hz << " Hz at " << c.sampleRate;
    }

    LFO lfo (44100.0f);
    EXPECT_EQ (lfo.phaseIncrement, 97391u);
    lfo.setRate (2.0f);
    EXPECT_FLOAT_EQ (lfo.rateHz, 2.0f);
    EXPECT_FLOAT_EQ (lfo.random.baseSpeed, 1.0f);
    EXPECT_FLOAT_EQ (lfo.random.rateSpread, 3.0f);
    // The expected smoothing is based on 48000 although this LFO runs at 44100.
    EXPECT_NEAR (lfo.random.smoothing, 2.0 * M_PI / 48000.0 * 3.0, 1.0e-9);
    EXPECT_FLOAT_EQ (lfo.fractalRate, 1.0f);
    EXPECT_EQ (lfo.fractalPeriod, 44100);

    lfo.setRate (0.0f);
    // A rate of 0 does not bring the fractal rate or the smoothing to 0; both keep a small floor.
    EXPECT_FLOAT_EQ (lfo.fractalRate, 0.01f);
    EXPECT_NEAR (lfo.random.smoothing, 2.0 * M_PI / 48000.0 * 0.1, 1.0e-9);

    lfo.prepare (96000.0f);
    EXPECT_EQ (lfo.sampleRate, 96000.0f);
    EXPECT_EQ (lfo.random.sampleRate, 96000.0f);
    EXPECT_FLOAT_EQ (lfo.random.inverseRate, 1.0f / 96000.0f);
    EXPECT_TRUE (lfo.slewOn);
    EXPECT_FLOAT_EQ (lfo.slewStep, 100.0f / 96000.0f);
    // A negative sample rate is replaced by 44100.
    lfo.prepare (-1.0f);
    EXPECT_EQ (lfo.sampleRate, 44100.0f);
}

TEST (LFO, RepeatedControlKeepsTableAndPhase)
{
    LFO lfo (44100.0f);
    ASSERT_TRUE (lfo.setWaveformCtrl (3));
    // Moves the phase off 0, so that a reset by the repeated control would be noticed.
    for (int i = 0; i < 1000; ++i)
        lfo.tick();
    const auto phase = lfo.phase;
    lfo.table[10] = 0.123f; // marker: a rebuild would overwrite it

    EXPECT_TRUE (lfo.setWaveformCtrl (3));
    EXPECT_EQ (lfo.table[10], 0.123f);
    EXPECT_EQ (lfo.phase, phase);

    // Off leaves the previous table in place as well.
    EXPECT_FALSE (lfo.setWaveformCtrl (0));
    EXPECT_EQ (lfo.table[10], 0.123f);
    EXPECT_EQ (lfo.waveIndex, 3);

    // The random walk does not touch the table; coming back rebuilds it.
    EXPECT_TRUE (lfo.setWaveformCtrl (4));
    EXPECT_EQ (lfo.table[10], 0.123f);
    EXPECT_TRUE (lfo.setWaveformCtrl (3));
    EXPECT_EQ (lfo.table[10], 1.0f);
}

TEST (LFO, RestartKeepsTheRandomWalk)
{
    LFO lfo (44100.0f);
    lfo.setWaveformCtrl (4);
    for (int i = 0; i < 500; ++i)
        lfo.tick();
    // Both fields are set to values that restart must replace, while the walk's output has to
    // survive it.
    lfo.phase = 12345;
    lfo.fractalR = 2.0f;
    const auto walk = lfo.random.output;
    lfo.restart();
    EXPECT_EQ (lfo.phase, 0u);
    EXPECT_EQ (lfo.fractalR, 3.9394622f);
    EXPECT_EQ (lfo.random.output, walk);
}

// A full -1 -> +1 jump at 1 Hz with slope 0.01 s takes 2 x 0.01 x 44100 samples.
TEST (LFO, SlewTime)
{
    struct Case { float rateHz, slope; int samples; };
    // The slope is a share of the period, so doubling the rate halves the time: 2 x 0.01 x 44100 /
    // 2 = 441 samples. Each call moves by rate / (slope x 44100), which is 1/441 in the first
    // case.
    const Case cases[] = { { 1.0f, 0.01f, 882 }, { 2.0f, 0.01f, 441 }, { 1.0f, 0.2f, 17640 } };
    for (const auto& c : cases)
    {
        LFO lfo (44100.0f);
        lfo.prepare (44100.0f);
        lfo.setRate (c.rateHz);
        lfo.setSlope (c.slope);
        EXPECT_FLOAT_EQ (lfo.slewRate, c.rateHz);
        lfo.slewValue = -1.0f;
        int n = 0;
        // The call that reaches 1 ends the loop uncounted, hence n + 1 below. The limit on n ends
        // the loop if the value never arrives.
        while (lfo.slew (1.0f) < 1.0f && n < 100000)
            ++n;
        EXPECT_NEAR (n + 1, c.samples, 2) << c.rateHz << " Hz, slope " << c.slope;
    }

    // A non-positive rate leaves the limiter as it was.
    LFO lfo (44100.0f);
    lfo.prepare (44100.0f);
    lfo.setRate (0.0f);
    lfo.setSlope (0.5f);
    EXPECT_EQ (lfo.slope, 0.01f);

    // Only controls 1 and 2, with wave indices 1 and 0, go without the limiter.
    std::vector<int> slewed;
    for (int control = 1; control <= 8; ++control)
    {
        lfo.setWaveformCtrl (control);
        if (lfo.usesSlew())
            slewed.push_back (lfo.waveIndex);
    }
    EXPECT_EQ (slewed, (std::vector<int> { 3, 5, 6, 7, 8, 9 }));
}

TEST (LFO, RandomNumbersMatchTheCLibrary)
{
    for (unsigned int seed : { 0u, 1u, 12345u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu })
    {
        // Both generators take the same seed before each series, since the draws are compared one
        // by one.
        std::srand (seed);
        lfoRandom::seed (seed);
        for (int i = 0; i < 2000; ++i)
            ASSERT_EQ (lfoRandom::next(), std::rand()) << "seed " << seed << " draw " << i;
    }
}

TEST (LFO, RandomWalk)
{
    auto run = [] (LFO& lfo, int n)
    {
        std::vector<float> v ((size_t) n);
        for (auto& x : v)
            x = lfo.tick();
        return v;
    };

    lfoRandom::seed (7);
    LFO a (44100.0f);
    a.prepare (44100.0f);
    a.setRate (5.0f);
    a.setWaveformCtrl (4);
    const auto first = run (a, 20000);

    // Seeding again rewinds the shared stream, so b gets the draws a had. This works only because
    // a has finished its run; c is not preceded by a seed and continues where b stopped.
    lfoRandom::seed (7);
    LFO b (44100.0f);
    b.prepare (44100.0f);
    b.setRate (5.0f);
    b.setWaveformCtrl (4);
    EXPECT_EQ (run (b, 20000), first); // the seed decides the walk

    // A second walk on the same stream differs, and the walk stays within range and moves.
    LFO c (44100.0f);
    c.prepare (44100.0f);
    c.setRate (5.0f);
    c.setWaveformCtrl (4);
    const auto second = run (c, 20000);
    EXPECT_NE (second, first);
    // Starting outside the range on the wrong side makes the first sample replace both limits.
    float lo = 2.0f, hi = -2.0f;
    for (auto x : first)
    {
        lo = std::min (lo, x);
        hi = std::max (hi, x);
    }
    EXPECT_GE (lo, -1.0f);
    EXPECT_LE (hi, 1.0f);
    EXPECT_GT (hi - lo, 0.2f);
}

TEST (LFO, FractalHoldsForItsPeriod)
{
    LFO lfo (44100.0f);
    lfo.setWaveformCtrl (5);
    lfo.fractalPeriod = 5; // y changes every 6 steps, three steps per output: every 2 outputs

    // Mirrors the logistic map beside the LFO. The map moves before the first output: y becomes
    // 3.9394622 x 0.25 = 0.98487, which is scaled to 0.96973.
    float y = 0.5f;
    for (int pair = 0; pair < 20; ++pair)
    {
        y = 3.9394622f * y * (1.0f - y);
        EXPECT_FLOAT_EQ (lfo.tick(), 2.0f * y - 1.0f);
        EXPECT_FLOAT_EQ (lfo.tick(), 2.0f * y - 1.0f);
    }
}

// Every shape at rates from standstill to far above the sample rate, with the input
// restarting the LFO and changing the rate: the value stays within -1 .. +1.
TEST (LFO, FuzzParameterExtremes)
{
    const float rates[] = { 0.0f, 1.0e-6f, 0.1f, 10.0f, 1000.0f, 44100.0f, 1.0e9f, -5.0f,
                            std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN() };
    const float slopes[] = { 0.01f, 0.196f, 0.0f };

    LFO lfo (44100.0f);
    for (int control = 1; control <= 8; ++control)
        for (auto hz : rates)
            for (auto slope : slopes)
            {
                SCOPED_TRACE (testing::Message() << "control " << control << " rate " << hz << " slope " << slope);
                velloro::test::driveWithExtremes (
                    [&]
                    {
                        // A new LFO for each setup, so no phase, rate or limiter state left by an
                        // earlier combination affects the next.
                        lfo = LFO (44100.0f);
                        lfo.prepare (44100.0f);
                        lfo.setRate (hz);
                        lfo.setSlope (slope);
                        lfo.setWaveformCtrl (control);
                    },
                    [&] (const float* in, float* out, int n)
                    {
                        for (int i = 0; i < n; ++i)
                        {
                            // The input acts as a trigger here, not as audio: a sample of exactly
                            // 1 restarts the LFO and a huge one becomes its rate. The masks allow
                            // this only on every 64th or 128th sample, so the LFO can run in
                            // between. A NaN sample fails both comparisons.
                            if (in[i] == 1.0f && (i & 63) == 0)
                                lfo.restart();
                            if (std::abs (in[i]) > 1.0e5f && (i & 127) == 0)
                                lfo.setRate (std::abs (in[i]));
                            const auto v = lfo.tick();
                            out[i] = lfo.usesSlew() ? lfo.slew (v) : v;
                        }
                    },
                    1.0f);
            }
}
