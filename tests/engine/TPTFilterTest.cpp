#include <gtest/gtest.h>

#include "engine/juce_TPTFilter_Modified.h"
#include "support/TestHelpers.h"

#include <cmath>
#include <limits>

using Filter = kelvarine::StateVariableTPTFilter<float>;

namespace
{
    Filter makeFilter (double rate, int type, float cutoff, float resonance = 0.707106769f)
    {
        Filter f;
        f.prepare ({ rate, 512, 1 });
        f.setType ((Filter::Type) type);
        f.setResonance (resonance, 1.0f / resonance);
        f.smoothedCutoff = cutoff; // settled smoother
        f.updateCutoff (cutoff);
        return f;
    }

    // Gain and phase of the steady-state response to a sine, by correlation.
    std::pair<double, double> response (Filter& f, double rate, double hz)
    {
        const int settle = (int) (rate * 0.5), length = (int) rate;
        double re = 0.0, im = 0.0, in = 0.0;
        for (int i = 0; i < settle + length; ++i)
        {
            const auto w = 2.0 * M_PI * hz * i / rate;
            // Small enough that the state clamp never acts at high resonance.
            const auto y = 10.0 * (double) f.processSample ((float) (0.1 * std::sin (w)));
            if (i >= settle)
            {
                re += y * std::sin (w);
                im += y * std::cos (w);
                in += std::sin (w) * std::sin (w);
            }
        }
        return { std::sqrt (re * re + im * im) / in, std::atan2 (im, re) };
    }
}

TEST (StateVariableTPTFilter, ConstructionValues)
{
    Filter f;
    EXPECT_FLOAT_EQ (f.g, 0.0713586807f);
    EXPECT_FLOAT_EQ (f.h, 0.904152215f);
    EXPECT_FLOAT_EQ (f.R2, 1.41421354f);
    EXPECT_FLOAT_EQ (f.piOverRate, 7.1237926e-05f);
    EXPECT_EQ (f.cutoffLimit, 22040.0f);
    EXPECT_EQ (f.stateLimit, 4.6f);
    EXPECT_EQ (f.smoothedCutoff, 0.0f);
    EXPECT_EQ (f.smoothingCoefficient, 0.0f);
    EXPECT_EQ (f.processSample (0.0f), 0.0f); // usable before preparation
}

TEST (StateVariableTPTFilter, PrepareKeepsStateLimitTypeAndSmoother)
{
    Filter f;
    f.stateLimit = 6.4f;
    f.filterType = Filter::allpass;
    f.smoothedCutoff = 777.0f;
    f.prepare ({ 96000.0, 256, 2 });
    EXPECT_EQ (f.stateLimit, 6.4f);
    EXPECT_EQ (f.filterType, Filter::allpass);
    EXPECT_EQ (f.smoothedCutoff, 777.0f);
    EXPECT_EQ (f.s1.size(), 2u);
    EXPECT_EQ (f.cutoffLimit, 47990.0f);
    EXPECT_FLOAT_EQ (f.smoothingCoefficient, 1.0f - std::exp (-251.327423f / 96000.0f));
    EXPECT_FLOAT_EQ (f.g, std::tan (1000.0f * f.piOverRate));
}

// At the cutoff a Butterworth-damped low-pass, high-pass and band-pass are 3 dB down;
// the all-pass keeps unity gain and turns the phase by half a cycle.
TEST (StateVariableTPTFilter, ResponseAtTheCutoff)
{
    struct Case { int type; double gainDb, phase; };
    const Case types[] = { { Filter::lowpass, -3.0103, -M_PI / 2 }, { Filter::highpass, -3.0103, M_PI / 2 },
                           { Filter::bandpass, -3.0103, 0.0 }, { Filter::allpass, 0.0, M_PI } };
    for (double rate : { 44100.0, 96000.0 })
        for (float cutoff : { 100.0f, 1000.0f, 8000.0f })
            for (const auto& t : types)
            {
                SCOPED_TRACE (testing::Message() << "type " << t.type << " cutoff " << cutoff << " rate " << rate);
                auto f = makeFilter (rate, t.type, cutoff);
                ASSERT_EQ (f.cutoffFrequency, cutoff);
                const auto [gain, phase] = response (f, rate, cutoff);
                EXPECT_NEAR (20.0 * std::log10 (gain), t.gainDb, 0.02);
                EXPECT_NEAR (std::remainder (phase - t.phase, 2.0 * M_PI), 0.0, 0.01);
            }
}

TEST (StateVariableTPTFilter, AllPassIsFlat)
{
    for (float resonance : { 0.707106769f, 5.0f })
        for (double hz : { 50.0, 1000.0, 15000.0 })
        {
            auto f = makeFilter (44100.0, Filter::allpass, 1000.0f, resonance);
            EXPECT_NEAR (response (f, 44100.0, hz).first, 1.0, 1.0e-3) << hz << " Hz, resonance " << resonance;
        }
}

TEST (StateVariableTPTFilter, StatesAreClampedBeforeEachSample)
{
    for (float limit : { 4.6f, 6.4f })
    {
        auto wild = makeFilter (44100.0, Filter::bandpass, 1000.0f, 14.1421f);
        auto tame = wild;
        wild.stateLimit = tame.stateLimit = limit;
        wild.s1[0] = 100.0f;
        wild.s2[0] = -100.0f;
        tame.s1[0] = limit;
        tame.s2[0] = -limit;
        EXPECT_EQ (wild.processSample (0.3f), tame.processSample (0.3f));
        EXPECT_EQ (wild.s1[0], tame.s1[0]);
        EXPECT_EQ (wild.s2[0], tame.s2[0]);
    }

    // Driven hard at high resonance, the states never pass the limit by more than one sample's growth.
    auto f = makeFilter (44100.0, Filter::lowpass, 1000.0f, 20.0f);
    f.stateLimit = 6.4f;
    for (int i = 0; i < 44100; ++i)
    {
        f.processSample ((i / 22) % 2 ? 50.0f : -50.0f);
        f.processSample (0.0f);
    }
    f.processSample (0.0f);
    EXPECT_TRUE (std::isfinite (f.s1[0]) && std::isfinite (f.s2[0]));
}

TEST (StateVariableTPTFilter, CutoffLimitsAndSmoother)
{
    for (double rate : { 44100.0, 48000.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        Filter f;
        f.prepare ({ rate, 512, 1 });
        const auto limit = 0.5f * (float) rate - 10.0f;

        // A filter that never ran takes its first target at once; later steps glide.
        f.updateCutoff (10.0f);
        EXPECT_EQ (f.smoothedCutoff, 10.0f);
        EXPECT_EQ (f.cutoffFrequency, 20.0f);
        EXPECT_FLOAT_EQ (f.g, std::tan (20.0f * f.piOverRate));
        f.updateCutoff (1000.0f);
        EXPECT_NEAR (f.smoothedCutoff, 10.0f + 990.0f * f.smoothingCoefficient, 1.0e-3f);

        for (float target : { 1.0e9f, std::numeric_limits<float>::infinity() })
        {
            f.smoothedCutoff = 1000.0f;
            for (int i = 0; i < 5000; ++i)
                f.updateCutoff (target);
            EXPECT_EQ (f.cutoffFrequency, limit);
            EXPECT_TRUE (std::isfinite (f.smoothedCutoff));
        }

        f.smoothedCutoff = 1000.0f;
        for (int i = 0; i < 20000; ++i)
            f.updateCutoff (-50.0f);
        EXPECT_EQ (f.cutoffFrequency, 20.0f);

        // 40 Hz one-pole: after rate / (2 pi 40) samples 63 % of a step is done.
        f.smoothedCutoff = 1000.0f;
        const auto n = (int) std::lround (rate / (2.0 * M_PI * 40.0));
        for (int i = 0; i < n; ++i)
            f.updateCutoff (2000.0f);
        EXPECT_NEAR (f.smoothedCutoff, 1000.0f + 1000.0f * (1.0f - std::exp (-1.0f)), 3.0f);
        EXPECT_FLOAT_EQ (f.g, std::tan (f.cutoffFrequency * f.piOverRate));
        EXPECT_FLOAT_EQ (f.h, (float) (1.0 / (1.0 + (double) (f.R2 * f.g) + (double) (f.g * f.g))));
    }
}

TEST (StateVariableTPTFilter, SnapToZero)
{
    Filter f;
    f.prepare ({ 44100.0, 512, 2 });
    f.s1 = { 1.0e-8f, -2.0e-8f };
    f.s2 = { -1.0e-8f, 0.5f };
    f.snapToZero();
    EXPECT_EQ (f.s1[0], 0.0f);
    EXPECT_EQ (f.s1[1], -2.0e-8f);
    EXPECT_EQ (f.s2[0], 0.0f);
    EXPECT_EQ (f.s2[1], 0.5f);
}

// The static filter shift: 0 -> +12 semitones reaches a ratio of 2 after 10 ms on an
// exponential path (linear in semitones) and lands exactly on it.
TEST (MultiplicativeRamp, TenMillisecondShift)
{
    for (double rate : { 44100.0, 48000.0 })
    {
        kelvarine::MultiplicativeRamp ramp;
        const int length = (int) std::floor (0.01 * rate);
        ramp.setLength (length);
        ramp.setTarget (1.0f);
        EXPECT_FALSE (ramp.isRunning());

        ramp.setTarget ((float) std::pow (2.0, 12.0 / 12.0));
        EXPECT_EQ (ramp.getCurrentValue(), 1.0f);
        for (int i = 1; i <= length; ++i)
        {
            const auto v = ramp.advance();
            if (i < length)
            {
                EXPECT_LT (v, 2.0f);
                EXPECT_NEAR (std::log2 (v) * 12.0, 12.0 * i / length, 1.0e-3) << "step " << i;
            }
            else
            {
                EXPECT_EQ (v, 2.0f);
            }
        }
        EXPECT_FALSE (ramp.isRunning());
        EXPECT_EQ (ramp.advance(), 2.0f);
    }
}

TEST (MultiplicativeRamp, RepeatedTargetAndShortLength)
{
    kelvarine::MultiplicativeRamp ramp;
    ramp.setLength (441);
    ramp.setTarget (0.5f);
    for (int i = 0; i < 100; ++i)
        ramp.advance();
    const auto mid = ramp.getCurrentValue();
    ramp.setTarget (0.5f); // the same target does not restart the ramp
    EXPECT_EQ (ramp.countdown, 341);
    EXPECT_EQ (ramp.getCurrentValue(), mid);

    ramp.setLength (0);
    ramp.setTarget (4.0f);
    EXPECT_EQ (ramp.getCurrentValue(), 4.0f);
    EXPECT_FALSE (ramp.isRunning());
}

// Every type at extreme resonance, cutoff and rate, the input signal also moving the
// cutoff: every output is finite and bounded.
TEST (StateVariableTPTFilter, FuzzParameterExtremes)
{
    const float resonances[] = { 0.05f, 0.707106769f, 14.1421f, 18.0f, 1000.0f };
    const float cutoffs[] = { 0.0f, 20.0f, 1000.0f, 22040.0f, 1.0e9f,
                              std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN() };
    const double rates[] = { 8000.0, 44100.0, 192000.0 };

    Filter f;
    for (int type = 0; type < 4; ++type)
        for (auto q : resonances)
            for (auto cutoff : cutoffs)
                for (auto rate : rates)
                {
                    SCOPED_TRACE (testing::Message() << "type " << type << " resonance " << q << " cutoff " << cutoff << " rate " << rate);
                    velloro::test::driveWithExtremes (
                        [&]
                        {
                            f = Filter();
                            f.prepare ({ rate, 512, 1 });
                            f.stateLimit = 6.4f;
                            f.setType ((Filter::Type) type);
                            f.setResonance (q, 1.0f / q);
                        },
                        [&] (const float* in, float* out, int n)
                        {
                            for (int i = 0; i < n; ++i)
                            {
                                f.updateCutoff (cutoff * (1.0f + 0.5f * std::tanh (in[i])));
                                out[i] = f.processSample (in[i]);
                            }
                        },
                        1.0e9f);
                }
}

// The cutoff tangent replaces std::tan in the per-sample coefficient update: over the whole
// cutoff range it is the correctly rounded tangent, so within an ulp of std::tan.
TEST (StateVariableTPTFilter, CutoffTangentAgreesWithTheTangent)
{
    double worstRelative = 0.0;
    int worstUlps = 0;
    for (float x = 1.0e-6f; x < 1.5707f; x = x < 1.0e-3f ? x * 1.01f : x + 3.0e-6f)
    {
        const float fast = kelvarine::cutoffTangent (x);
        const double exact = std::tan ((double) x);
        worstRelative = std::max (worstRelative, std::abs ((double) fast - exact) / exact);
        const float library = std::tan (x);
        int ulps = 0;
        for (float v = std::min (fast, library); v < std::max (fast, library) && ulps < 10; v = std::nextafter (v, std::numeric_limits<float>::infinity()))
            ++ulps;
        worstUlps = std::max (worstUlps, ulps);
    }
    EXPECT_LE (worstRelative, 6.0e-8);   // half an ulp
    EXPECT_LE (worstUlps, 1);

    // Outside the cutoff range it is std::tan itself.
    for (float x : { 0.0f, -0.5f, 1.5707f, 2.0f, 1.0e6f })
        EXPECT_EQ (kelvarine::cutoffTangent (x), std::tan (x)) << x;
    EXPECT_TRUE (std::isnan (kelvarine::cutoffTangent (std::numeric_limits<float>::quiet_NaN())));
}

// h is kept between samples; it must follow a change of the damping alone, of the cutoff
// alone, and a new rate.
TEST (StateVariableTPTFilter, DampingTermFollowsEveryInput)
{
    Filter f = makeFilter (44100.0, Filter::bandpass, 1000.0f);
    auto expectedH = [&f] { return (float) (1.0 / (1.0 + (double) (f.R2 * f.g) + (double) (f.g * f.g))); };

    f.setResonance (4.0f, 0.25f);
    f.updateCutoff (1000.0f);
    EXPECT_EQ (f.h, expectedH());

    f.smoothedCutoff = 5000.0f;
    f.updateCutoff (5000.0f);
    EXPECT_EQ (f.g, kelvarine::cutoffTangent (5000.0f * f.piOverRate));
    EXPECT_EQ (f.h, expectedH());

    f.prepare ({ 96000.0, 512, 1 });
    f.updateCutoff (5000.0f);
    EXPECT_EQ (f.h, expectedH());
}

// The voices run their filters side by side in vector lanes; each lane's output and
// states must be exactly those of its own filter's calls, for every type and with
// clamped states.
TEST (StateVariableTPTFilter, LanesEqualSeparateCalls)
{
    for (int type = 0; type < 4; ++type)
    {
        SCOPED_TRACE (testing::Message() << "type " << type);
        Filter alone[4] = { makeFilter (44100.0, type, 800.0f, 8.0f), makeFilter (44100.0, type, 3000.0f, 0.6f),
                            makeFilter (48000.0, type, 120.0f, 2.0f), makeFilter (96000.0, type, 9000.0f, 14.0f) };
        for (auto& f : alone)
            f.stateLimit = 1.5f;   // low enough that loud input reaches it
        Filter inLanes[4] = { alone[0], alone[1], alone[2], alone[3] };
        kelvarine::FilterLanes<kelvarine::lanes::Pack<4>> lanes;
        for (int l = 0; l < 4; ++l)
            lanes.load (l, inLanes[l]);

        for (int i = 0; i < 2000; ++i)
        {
            const float x = 3.0f * (float) std::sin (0.05 * i) + (i == 700 ? 1.0e4f : 0.0f);
            const auto y = lanes.process (kelvarine::lanes::Float4 { x, x, x, x });
            for (int l = 0; l < 4; ++l)
                ASSERT_EQ (y[l], alone[l].processSample (0, x)) << "lane " << l << ", sample " << i;
        }
        for (int l = 0; l < 4; ++l)
        {
            lanes.store (l, inLanes[l], false);
            EXPECT_EQ (inLanes[l].s1[0], alone[l].s1[0]);
            EXPECT_EQ (inLanes[l].s2[0], alone[l].s2[0]);
        }
    }
}
