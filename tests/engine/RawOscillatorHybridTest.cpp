/*
 * Compares RawOscillatorHybrid and the HQ filter behind it with their formulas. A cycle rises in a
 * straight line from -1 to 1 up to the break point, then follows cosines that end at -1, and a new
 * half-period count is crossfaded in. prepare() sets the rate, resetToNote() starts the phase and
 * clears any fade, and setControls() goes before each process(). renderSample() does that pair
 * once per oversampled step and, in HQ, passes each result through the filter.
 */
#include <gtest/gtest.h>

#include "engine/RawOscillatorHybrid.h"
#include "support/TestHelpers.h"

#include <cmath>
#include <vector>

namespace
{
    constexpr double pi = 3.141592653589793;

    // An oscillator at a fixed break point: the smoothing has nothing left to do.
    RawOscillatorHybrid fixedShapeOscillator (float rate, float hz, float shape)
    {
        RawOscillatorHybrid osc;
        osc.prepare (rate);
        osc.resetToNote (hz);
        // This has to follow resetToNote(), which sets the smoothed break point to 0; otherwise it
        // would glide up from there.
        osc.smoothedShape = osc.shapeTarget = shape;
        return osc;
    }

    float step (RawOscillatorHybrid& osc, float hz, float shape, uint32_t n, float w)
    {
        osc.setControls (hz, shape, n, w);
        return osc.process();
    }
}

TEST (RawOscillatorHybrid, ContinuousAtBreakPointAndCycleEnd)
{
    struct Case { uint32_t n; float w; float shape; };
    const Case cases[] = {
        { 0, 0.0f, 0.338f }, { 8, 7.0f, 0.338f }, { 3, 1.0f, 0.2f }, { 8, 1.0f, 0.89f }, { 5, 0.5f, 0.6f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "n " << c.n << " w " << c.w << " shape " << c.shape);
        constexpr float rate = 48000.0f, hz = 20.0f;
        auto osc = fixedShapeOscillator (rate, hz, c.shape);

        // Steepest slope per unit of phase: the rise, or the two cosines together.
        const double m1 = (2.0 * c.n + 1.0) / (1.0 - c.shape);
        // With n 5, w 0.5 and shape 0.6 the second count is trunc(2.5) = 2. Then m1 = 11 / 0.4 =
        // 27.5, m2 = 5 / 0.4 = 12.5 and the steepest slope is pi / 2 * 40, about 62.8, against 3.3
        // for the rise.
        const double m2 = (2.0 * std::trunc (c.n * c.w) + 1.0) / (1.0 - c.shape);
        const double slope = std::max (2.0 / c.shape, 0.5 * pi * (m1 + m2));
        const double increment = hz / rate;

        float previous = step (osc, hz, c.shape, c.n, c.w);
        int wraps = 0;
        for (int i = 0; i < 3 * (int) (rate / hz); ++i)
        {
            const float phaseBefore = osc.phase;
            const float v = step (osc, hz, c.shape, c.n, c.w);
            // A jump at the break point or the cycle end would exceed the steepest slope times one
            // phase step. The 1 % and the 1.0e-4 leave room for rounding.
            ASSERT_LE (std::abs (v - previous), slope * increment * 1.01 + 1.0e-4) << "sample " << i;
            ASSERT_LE (std::abs (v), 1.0f);
            // process() gives the value at the phase it finds and advances afterwards. A phase
            // that has dropped therefore means v is the last sample of the old cycle, where the
            // cosines arrive at -1.
            if (osc.phase < phaseBefore)
            {
                ++wraps;
                EXPECT_NEAR (v, -1.0f, slope * increment * 1.01) << "cycle end";
            }
            previous = v;
        }
        // Makes sure the run really passed cycle ends, since the check inside the loop would
        // otherwise never be reached.
        EXPECT_GE (wraps, 2);
    }
}

TEST (RawOscillatorHybrid, CountZeroIsAPlainPhaseDistortedCosine)
{
    constexpr float shape = 0.5f;
    auto osc = fixedShapeOscillator (48000.0f, 100.0f, shape);
    for (int i = 0; i < 1000; ++i)
    {
        // Read before the step, because process() leaves the phase of the next sample behind.
        const double p = osc.phase;
        const float v = step (osc, 100.0f, shape, 0, 0.0f);
        // With shape 0.5 the rise gives 2 * 0.25 / 0.5 - 1 = 0 at phase 0.25, and the cosine gives
        // cos(pi / 2) = 0 at phase 0.75.
        const double expected = p <= shape ? 2.0 * p / shape - 1.0 : std::cos ((p - shape) * pi / (1.0 - shape));
        ASSERT_NEAR (v, expected, 2.0e-5) << "phase " << p;
    }
}

// A change of the half-period count fades from the old to the new shape: 1023 mixed
// samples, then the new shape alone, so the whole change takes 1024 samples.
TEST (RawOscillatorHybrid, HarmonicChangeFadesOver1024Samples)
{
    constexpr float rate = 48000.0f, hz = 330.0f, shape = 0.4f, w = 2.0f;
    // Three oscillators run in step from the same phase: one stays on the old count, one on the
    // new, and the third switches. Only with equal phases can the mix be computed from the first
    // two.
    auto oldShape = fixedShapeOscillator (rate, hz, shape);
    auto newShape = fixedShapeOscillator (rate, hz, shape);
    auto fader = fixedShapeOscillator (rate, hz, shape);

    // A note starts with n = 8; the first step takes whatever count it is given at once.
    for (int i = 0; i < 10; ++i)
    {
        const float a = step (oldShape, hz, shape, 3, w);
        // The value is not needed, but the call keeps this oscillator's phase level with the
        // others.
        step (newShape, hz, shape, 5, w);
        ASSERT_EQ (step (fader, hz, shape, 3, w), a);
        ASSERT_FALSE (fader.fading);
    }

    float largestDifference = 0.0f;
    for (uint32_t j = 0; j < 1100; ++j)
    {
        const float a = step (oldShape, hz, shape, 3, w);
        const float b = step (newShape, hz, shape, 5, w);
        const float v = step (fader, hz, shape, 5, w);
        largestDifference = std::max (largestDifference, std::abs (a - b));

        if (j < 1023)
        {
            // At j = 0 the weight is 0, so the first sample of the fade is still the old shape and
            // the change begins without a jump.
            const float t = fader.fadeStep * (float) j;
            ASSERT_NEAR (v, t * b + (1.0f - t) * a, 1.0e-6f) << "fade sample " << j;
            ASSERT_TRUE (fader.fading) << "fade sample " << j;
        }
        else
        {
            // Exact equality shows that no trace of the old shape is left in the mix.
            ASSERT_EQ (v, b) << "after the fade, sample " << j;
            ASSERT_FALSE (fader.fading);
            ASSERT_EQ (fader.lastHarmonic, 5u);
        }
    }
    EXPECT_GT (largestDifference, 0.5f) << "the two shapes should differ";
}

TEST (RawOscillatorHybrid, ChangeDuringAFadeStartsNoNewFade)
{
    constexpr float rate = 48000.0f, hz = 200.0f, shape = 0.3f, w = 1.0f;
    auto fader = fixedShapeOscillator (rate, hz, shape);
    auto target = fixedShapeOscillator (rate, hz, shape);
    step (fader, hz, shape, 2, w);
    step (target, hz, shape, 7, w);

    int fadingSamples = 0;
    for (int j = 0; j < 3000; ++j)
    {
        // Count 4 begins a fade away from 2, and 7 arrives while that fade is still running.
        const uint32_t n = j < 500 ? 4 : 7; // second change half-way through the first fade
        const float v = step (fader, hz, shape, n, w);
        const float expected = step (target, hz, shape, 7, w);
        if (fader.fading)
        {
            ++fadingSamples;
        }
        else if (j >= 1023)
        {
            // Once the fade ends the output is that of count 7 at once, so the later count was
            // neither dropped nor queued behind a second fade.
            ASSERT_EQ (v, expected) << "sample " << j;
        }
    }
    // A second fade started by the later change would raise this above 1023.
    EXPECT_EQ (fadingSamples, 1023);
    EXPECT_EQ (fader.lastHarmonic, 7u);
}

TEST (RawOscillatorHybrid, NoteStartAndPreparationState)
{
    RawOscillatorHybrid osc;
    osc.prepare (4.0f * 44100.0f);
    // Until a note sets its own frequency, prepare() assumes 261 Hz.
    EXPECT_FLOAT_EQ (osc.phaseIncrement, 261.0f / (4.0f * 44100.0f));
    // One-pole smoothing with a time constant of 1.4 ms: at 176400 Hz that is about 247 steps, a
    // coefficient near 0.004.
    EXPECT_FLOAT_EQ (osc.smoothing, 1.0f - std::exp (-1.0f / (4.0f * 44100.0f * 0.0014f)));
    EXPECT_EQ (osc.harmonic, 8u);
    EXPECT_EQ (osc.harmonicWidth, 7.0f);

    // Set by hand so that resetToNote() has a fade to cancel.
    osc.fading = true;
    osc.resetToNote (440.0f);
    EXPECT_FALSE (osc.fading);
    EXPECT_FALSE (osc.started);
    EXPECT_EQ (osc.phase, 0.1f);
    EXPECT_EQ (osc.smoothedShape, 0.0f);
    EXPECT_FLOAT_EQ (osc.phaseIncrement, 440.0f / (4.0f * 44100.0f));

    // The first step after a note start takes the count it is given without a fade.
    osc.setControls (440.0f, 0.5f, 3, 1.0f);
    osc.process();
    EXPECT_FALSE (osc.fading);
    EXPECT_EQ (osc.lastHarmonic, 3u);
    // One smoothing step from 0 towards 0.5 covers only the fraction given by the coefficient,
    // about 0.002.
    EXPECT_FLOAT_EQ (osc.shapeTarget, 0.5f * osc.smoothing); // the smoothed break point
}

TEST (RawOscillatorHybrid, ZeroRateHoldsTheCurrentPhase)
{
    RawOscillatorHybrid osc;
    osc.prepare (0.0f);
    osc.resetToNote (440.0f);
    // A rate of 0 has to give a step of 0 and not a division by zero, so the phase stays at its
    // starting value of 0.1.
    EXPECT_EQ (osc.phaseIncrement, 0.0f);
    const float first = step (osc, 440.0f, 0.5f, 8, 7.0f);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ (step (osc, 440.0f, 0.5f, 8, 7.0f), first);
    // Phase 0.1 lies on the rise, so the value is 0.2 / 0.5 - 1 = -0.6. The break point is already
    // 0.5 in the first step, with no glide from 0.
    EXPECT_FLOAT_EQ (first, 2.0f * 0.1f / 0.5f - 1.0f);
}

// Two cascaded Butterworth low-pass stages at 20 kHz, each -3 dB at the cutoff.
TEST (RawOscillatorHybrid, HqFilterResponse)
{
    struct Case { float rate; double hz; double toleranceDb; };
    const Case cases[] = {
        { 176400.0f, 1000.0, 0.02 }, { 176400.0f, 10000.0, 0.02 }, { 176400.0f, 20000.0, 0.02 },
        { 176400.0f, 40000.0, 0.05 }, { 176400.0f, 60000.0, 0.2 }, { 192000.0f, 20000.0, 0.02 },
        { 192000.0f, 80000.0, 0.3 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.hz << " Hz at " << c.rate);
        RawOscillatorHQFilter filter;
        filter.prepare (c.rate);
        filter.reset();

        // One second is run and its first half discarded, so the filter's start-up does not count
        // towards the energies.
        const int samples = (int) c.rate, settle = samples / 2;
        double inEnergy = 0.0, outEnergy = 0.0;
        for (int i = 0; i < samples; ++i)
        {
            const float x = (float) std::sin (2.0 * pi * c.hz * i / c.rate);
            const float y = filter.processSample (x);
            if (i >= settle)
            {
                inEnergy += (double) x * x;
                outEnergy += (double) y * y;
            }
        }
        // The ratio of energies gives the gain whatever the phase shift of the filter, so no peaks
        // have to be aligned.
        const double measuredDb = 10.0 * std::log10 (outEnergy / inEnergy);

        // Bilinear transform with pre-warping: w is the pre-warped frequency over the cutoff.
        const double w = std::tan (pi * c.hz / c.rate) / std::tan (62831.855 / c.rate);
        const double k = RawOscillatorHQFilter::damping;
        const double stageDb = -10.0 * std::log10 ((1.0 - w * w) * (1.0 - w * w) + k * k * w * w);
        EXPECT_NEAR (measuredDb, 2.0 * stageDb, c.toleranceDb);
        if (c.hz == 20000.0)
        {
            EXPECT_NEAR (measuredDb, -6.02, 0.01);
        }
    }
}

TEST (RawOscillatorHybrid, HqStageRunsTheOscillatorFourTimesPerSample)
{
    RawOscillatorHybrid viaRender, byHand;
    RawOscillatorHQFilter renderFilter, handFilter;
    for (auto* o : { &viaRender, &byHand })
    {
        o->prepare (4.0f * 44100.0f);
        o->resetToNote (1000.0f);
    }
    renderFilter.prepare (4.0f * 44100.0f);
    handFilter.prepare (4.0f * 44100.0f);

    for (int i = 0; i < 2000; ++i)
    {
        const float shape = 0.2f + 0.6f * (float) (i % 300) / 300.0f;
        // The count changes each 400 samples, which is 1600 oscillator steps, so each fade of 1024
        // steps runs its full length before the next change.
        const uint32_t n = (uint32_t) ((i / 400) % 5);
        const float out = viaRender.renderSample (renderFilter, 4, 1000.0f, shape, n, 0.7f);
        float expected = 0.0f;
        for (int k = 0; k < 4; ++k)
            expected = handFilter.processSample (step (byHand, 1000.0f, shape, n, 0.7f));
        ASSERT_EQ (out, expected) << "sample " << i;
    }
}

TEST (RawOscillatorHybrid, FuzzParameterExtremes)
{
    struct Config { float deviceRate; int oversampling; };
    // At 8000 Hz times 4 the oscillator runs at 32000 Hz. The highest frequency asked for, 50004
    // Hz, is then about 1.56 cycles per step, so one step can pass more than one cycle end.
    const Config configs[] = { { 44100.0f, 1 }, { 44100.0f, 4 }, { 192000.0f, 4 }, { 8000.0f, 4 } };

    for (const auto& cfg : configs)
    {
        SCOPED_TRACE (testing::Message() << cfg.deviceRate << " Hz x " << cfg.oversampling);
        RawOscillatorHybrid osc;
        RawOscillatorHQFilter filter;
        velloro::test::driveWithExtremes (
            [&]
            {
                osc.prepare (cfg.deviceRate * (float) cfg.oversampling);
                filter.prepare (cfg.deviceRate * (float) cfg.oversampling);
                filter.reset();
                osc.resetToNote (261.0f);
            },
            [&] (const float* in, float* out, int n)
            {
                for (int i = 0; i < n; ++i)
                {
                    // Each control over the range the voice gives it: frequency up to far above
                    // Nyquist, break point 0.2..0.89, count 0..8, width factor 0..7.
                    const float u = std::clamp (0.5f + 0.5f * in[i], 0.0f, 1.0f), v = 1.0f - u;
                    // As the low four bits of i change, each control takes u or its mirror v, so
                    // 16 samples in a row try every pairing of high and low settings.
                    const float hz = 0.5f * (8.0f + 100000.0f * ((i & 1) ? u : v));
                    const float shape = 0.69f * ((i & 2) ? u : v) + 0.2f;
                    const auto count = (uint32_t) std::lrint (8.0f * ((i & 4) ? u : v));
                    const float width = 7.0f * ((i & 8) ? u : v);
                    out[i] = osc.renderSample (filter, cfg.oversampling, hz, shape, count, width);
                }
            },
            2.0f);
    }
}
