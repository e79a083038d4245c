/*
 * Drives Quarn_Pad sample by sample and compares its fields and output with values worked out
 * separately. For one sample updateModes() turns mode, pitch and width into a modulator value and
 * a gate threshold, setHz() then moves the pitch envelope on and sets the oscillator steps and
 * pulse period, and processSample() or the single-tick tickoscs() makes the output. The tests
 * write the pad's public fields directly, after prepare() and setHqOn() have fixed the rate. The
 * magic circle oscillator and the sine approximation are also tested on their own.
 */
#include <gtest/gtest.h>

#include "engine/Quarn_Pad.h"
#include "support/TestHelpers.h"

#include <cmath>
#include <memory>
#include <vector>

using qpOscillators::MagicCircleOscillator;
using qpOscillators::Quarn_Pad;

namespace
{
    constexpr double pi = 3.141592653589793;

    // Frequency of a signal from its rising zero crossings, located by linear interpolation.
    double measuredFrequency (const std::vector<float>& s, double rate)
    {
        double first = -1.0, last = -1.0;
        int crossings = 0;
        for (size_t i = 1; i < s.size(); ++i)
        {
            // A sample of exactly 0 counts as risen. The next pair then starts at 0, not below it,
            // so the same crossing is not counted twice.
            if (s[i - 1] < 0.0f && s[i] >= 0.0f)
            {
                // With -1 at i - 1 and 3 at i the fraction is -1 / (-1 - 3) = 0.25, a quarter of a
                // sample after i - 1.
                const double t = (double) (i - 1) + (double) s[i - 1] / ((double) s[i - 1] - (double) s[i]);
                if (first < 0.0)
                    first = t;
                last = t;
                ++crossings;
            }
        }
        return crossings < 2 ? 0.0 : (crossings - 1) * rate / (last - first);
    }

    // A pad that plays its carrier alone: ST mode at unison with the gate always open,
    // no pulse and no warp; the pitch envelope sits at `semitones`.
    std::unique_ptr<Quarn_Pad> plainCarrierPad (double rate, bool hq, float semitones)
    {
        auto pad = std::make_unique<Quarn_Pad>();
        pad->prepare (rate);
        pad->setHqOn (hq);
        pad->mode = 1;
        pad->pitch = 0.5f;
        // Width 0 puts the mode 1 gate threshold at -1, as in the table test below. The pulse mix
        // and the warp are not set here and keep their defaults.
        pad->width = 0.0f;
        pad->beatingHz = 0.0f;
        // Equal start and sustain points leave the sweep nowhere to go. The ratio used after the
        // sweep is a separate field and must be set to match: 12 semitones give 2, -7 give about
        // 0.667.
        pad->startSemitones = pad->sustainSemitones = semitones;
        pad->sustainRatio = (float) std::pow (2.0, semitones / 12.0);
        pad->reset();
        return pad;
    }

    std::vector<float> render (Quarn_Pad& pad, float hz, int samples)
    {
        std::vector<float> out ((size_t) samples);
        for (auto& v : out)
        {
            // The modes come first because setHz() derives the modulator step and the pulse period
            // from the modulator value set here.
            pad.updateModes();
            pad.setHz (hz);
            v = pad.processSample();
        }
        return out;
    }
}

TEST (QuarnPad, UpdateModesTable)
{
    // The expected values fit one rule per mode. Mode 1 reads pitch as 24 * (pitch - 0.5)
    // semitones, snapped to an interval, with threshold 1.5 * width - 1. Mode 2 takes row 11 *
    // pitch, cut to a whole number, with threshold 1 - 0.91 * width. Mode 0 gives 10 * 1600^pitch
    // with threshold 1 - 0.95 * width, so pitch 0.5 and width 1 give 10 * 40 = 400 and 0.05.
    struct Case { int mode; float pitch; float width; float modulator; float threshold; };
    const Case cases[] = {
        { 1, 0.625f, 0.5f, 1.0f, -0.25f },             // three semitones: unison, not a minor third
        { 1, 0.375f, 0.5f, 1.0f, -0.25f },             // minus three semitones: unison as well
        { 1, 0.5f, 1.0f, 1.0f, 0.5f },
        { 1, 1.0f, 0.0f, 2.0f, -1.0f },
        { 1, 0.0f, 0.0f, 0.5f, -1.0f },
        { 1, 19.0f / 24.0f, 0.0f, 1.5f, -1.0f },       // +7 semitones: a fifth
        { 1, 4.0f, 0.0f, 2.0f, -1.0f },                // beyond the range: the top entry
        { 2, 1.0f, 0.0f, 7.0f, 1.0f },
        { 2, 0.0f, 1.0f, 1.0f / 6.0f, 0.09f },
        { 2, 0.5f, 0.5f, 1.0f, 0.545f },               // row 5
        { 2, 1.2f, 0.0f, 1.0f, 1.0f },                 // row 13 does not exist
        { 0, 0.0f, 0.0f, 10.0f, 1.0f },
        { 0, 0.5f, 1.0f, 400.0f, 0.05f },
        { 0, 1.0f, 0.5f, 16000.0f, 0.525f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "mode " << c.mode << " pitch " << c.pitch);
        Quarn_Pad pad;
        pad.mode = c.mode;
        pad.pitch = c.pitch;
        pad.width = c.width;
        pad.updateModes();
        // The modulator values run from 1/6 to 16000, so their tolerance scales with the value;
        // the thresholds stay within -1 to 1 and take a fixed one.
        EXPECT_NEAR (pad.modulatorValue, c.modulator, c.modulator * 1.0e-6f);
        EXPECT_NEAR (pad.gateThreshold, c.threshold, 1.0e-6f);
    }
}

TEST (QuarnPad, ModeOffModulatorIgnoresTheNoteUnlessTracked)
{
    for (bool track : { false, true })
    {
        Quarn_Pad pad;
        pad.prepare (48000.0);
        pad.mode = 0;
        pad.pitch = 0.0f;
        pad.beatingHz = 2.0f;
        pad.trackModulator = track;
        pad.sweepPosition = 2.0f; // envelope finished: ratio = sustainRatio = 1
        pad.updateModes();
        pad.setHz (300.0f);
        // Pitch 0 gives 10 and the beating adds 2, so the untracked modulator runs at 12 Hz.
        // Tracking multiplies that by the note: 12 * 300 = 3600 Hz, still below the limit of a
        // quarter of the rate.
        const double fm = track ? 12.0 * 300.0 : 12.0;
        // k is the angle per step, 2 pi f / rate, about 0.00157 for 12 Hz.
        EXPECT_FLOAT_EQ (pad.modulator.k, (float) (fm * 2.0 * pi / 48000.0)) << "track " << track;
        // The pulse does not follow tracking: its period is 4000 samples in both rounds.
        EXPECT_FLOAT_EQ (pad.pulsePeriod, 48000.0f / 12.0f);
    }
}

TEST (QuarnPad, MeasuredCarrierFrequency)
{
    struct Case { double rate; bool hq; float hz; float semitones; };
    const Case cases[] = {
        { 48000.0, false, 55.0f, 0.0f },
        { 48000.0, false, 440.0f, 0.0f },
        { 44100.0, false, 880.0f, 0.0f },
        { 48000.0, false, 440.0f, 12.0f },   // pitch envelope settled an octave up
        { 44100.0, true, 440.0f, -7.0f },
        { 48000.0, true, 3520.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.hz << " Hz, " << c.semitones << " st, HQ " << c.hq);
        auto pad = plainCarrierPad (c.rate, c.hq, c.semitones);
        auto out = render (*pad, c.hz, (int) c.rate * 2);
        out.erase (out.begin(), out.begin() + 2048); // past the pitch envelope
        // 440 Hz becomes 880 Hz at 12 semitones and about 293.7 Hz at -7.
        const double expected = c.hz * std::pow (2.0, c.semitones / 12.0);
        EXPECT_NEAR (measuredFrequency (out, c.rate), expected, expected * 0.001);
        // The base frequency already includes the envelope ratio, so it is compared with the
        // shifted pitch and not with the note.
        EXPECT_NEAR (pad->baseFrequency, expected, expected * 1.0e-4);
    }
}

TEST (QuarnPad, MeasuredPulseFrequencyFollowsRatioAndBeating)
{
    struct Case { int mode; float pitch; float hz; float beating; double expected; };
    // The half in 4.5 / 11 and 6.5 / 11 lands in the middle of a row, so float rounding cannot
    // pick the neighbouring one. Row 4 halves the note and the beating is added afterwards: 440 /
    // 2 + 5 = 225 Hz.
    const Case cases[] = {
        { 2, 4.5f / 11.0f, 440.0f, 5.0f, 225.0f },   // xP 1/2 plus beating
        { 2, 4.5f / 11.0f, 440.0f, -5.0f, 215.0f },
        { 2, 6.5f / 11.0f, 110.0f, 0.0f, 220.0f },   // xP 2
        { 0, 0.0f, 440.0f, 0.0f, 10.0f },            // off: 10 Hz whatever the note
        { 0, 0.0f, 440.0f, -4.0f, 6.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "mode " << c.mode << " beating " << c.beating);
        Quarn_Pad pad;
        pad.prepare (48000.0);
        pad.mode = c.mode;
        pad.pitch = c.pitch;
        pad.width = 0.0f;          // 50 % duty
        pad.widthShape = 1.0f;     // the pulse alone, no modulator in the gate signal
        pad.pulseMix = 1.0f;       // output = gate signal
        pad.beatingHz = c.beating;
        pad.reset();
        // This has to follow reset(), which restarts the sweep; at 2 the envelope is over from the
        // first sample.
        pad.sweepPosition = 2.0f;
        // Three seconds hold about 18 periods of the slowest case, 6 Hz, so the average rests on
        // many crossings.
        auto out = render (pad, c.hz, 48000 * 3);
        EXPECT_NEAR (measuredFrequency (out, 48000.0), c.expected, c.expected * 0.001);
    }
}

TEST (QuarnPad, MagicCircleAmplitudeHeldOverTenMillionSteps)
{
    for (float hz : { 30.0f, 440.0f, 5000.0f, 12000.0f })
    {
        SCOPED_TRACE (testing::Message() << hz << " Hz");
        MagicCircleOscillator osc;
        osc.setFrequency (hz);

        // Peaks are taken over the first and last 48000 steps only, which leaves 9,904,000 steps
        // in between for a slow drift to build up.
        constexpr int steps = 10'000'000, window = 48000;
        float firstPeak = 0.0f, lastPeak = 0.0f;
        for (int i = 0; i < steps; ++i)
        {
            const float a = std::abs (osc.step());
            ASSERT_TRUE (std::isfinite (a));
            if (i < window)
                firstPeak = std::max (firstPeak, a);
            else if (i >= steps - window)
                lastPeak = std::max (lastPeak, a);
        }
        // The magic circle runs on an ellipse, x^2 + y^2 - k x y = const. Renormalising to
        // x^2 + y^2 = 1 puts that constant between 1 - k/2 and 1 + k/2, so the y peak stays
        // below 1 / sqrt(1 - k/2) and does not drift.
        const float peakLimit = 1.0f / std::sqrt (1.0f - osc.k * 0.5f);
        EXPECT_LE (firstPeak, peakLimit * 1.0001f);
        EXPECT_LE (lastPeak, peakLimit * 1.0001f);
        // Both windows could stay under the limit while the level sinks, so they are also compared
        // with each other.
        EXPECT_NEAR (lastPeak, firstPeak, 0.01f * firstPeak);
        // The ellipse approaches a circle as k goes to 0, so only the low frequencies can be held
        // to a peak near 1.
        if (hz <= 440.0f)
        {
            EXPECT_NEAR (lastPeak, 1.0f, 0.03f);
        }
    }
}

// Each new k puts the current point on a differently shaped ellipse. Amplitude can therefore grow
// from step to step even though any one frequency, held still, would keep it level.
TEST (QuarnPad, MagicCircleCapsAmplitudePumpedByAJumpingFrequency)
{
    MagicCircleOscillator osc;
    // The fixed seed gives the same frequency sequence on every run, so a failing step can be
    // reproduced.
    juce::Random random (7);
    for (int i = 0; i < 100000; ++i)
    {
        osc.setFrequency (20.0f + 11980.0f * random.nextFloat()); // uncapped, this pumps y past 1e8
        ASSERT_LE (std::abs (osc.step()), MagicCircleOscillator::maximumAmplitude) << "step " << i;
    }
}

TEST (QuarnPad, FrequenciesLimitedToAQuarterOfTheOscillatorRate)
{
    // The oscillators run at 48000 Hz, or at 192000 Hz in HQ, so the limits are 12000 and 48000
    // Hz. A frequency exactly on the limit already gives the limiting k.
    struct Case { bool hq; float hz; bool limited; };
    const Case cases[] = {
        { false, 11000.0f, false }, { false, 12000.0f, true }, { false, 30000.0f, true },
        { true, 47000.0f, false }, { true, 48000.0f, true }, { true, 90000.0f, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.hz << " Hz, HQ " << c.hq);
        Quarn_Pad pad;
        pad.prepare (48000.0);
        pad.setHqOn (c.hq);
        pad.mode = 2;
        pad.pitch = 1.0f; // modulator at 7 x carrier: always limited here
        pad.beatingHz = 0.0f;
        pad.sweepPosition = 2.0f;
        pad.updateModes();
        pad.setHz (c.hz);

        // A quarter of the rate is a quarter turn per step: 2 pi / 4.
        const float quarter = (float) (pi / 2.0);
        if (c.limited)
            EXPECT_FLOAT_EQ (pad.carrier.k, quarter);
        else
            EXPECT_LT (pad.carrier.k, quarter);
        EXPECT_FLOAT_EQ (pad.modulator.k, quarter);
        // Renormalising comes more often at higher frequencies, but no more often than each 512
        // steps. At 12000 Hz the interval is 8192 / 13, cut to 630; at 48000 Hz 8192 / 49 would be
        // 167, so the floor of 512 applies.
        EXPECT_EQ (pad.modulator.renormInterval, std::max (512, (int) (8192.0 / (pad.modulator.rate * 0.25 / 1000.0 + 1.0))));
    }
}

TEST (QuarnPad, WarpEndpoints)
{
    struct Case { float warp; };
    // These cover the three warp ranges: practically off up to 0.0005, a blend towards the sine up
    // to 1, and a blend from the sine to the squared-phase sine up to 2.
    const Case cases[] = { { 0.0004f }, { 0.25f }, { 1.0f }, { 1.5f }, { 2.0f } };

    auto makePad = [] (float warp)
    {
        auto pad = std::make_unique<Quarn_Pad>();
        pad->prepare (48000.0);
        pad->mode = 2;
        pad->pitch = 0.3f;
        pad->width = 0.4f;
        pad->widthShape = 0.7f;
        pad->pulseMix = 0.5f; // h reaches beyond +-1
        pad->warp = warp;
        pad->beatingHz = 3.0f;
        pad->reset();
        return pad;
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "warp " << c.warp);
        // The pads differ in warp alone and advance together, so the plain one supplies h, the
        // input the other one warped. This holds only while the warp does not feed back into the
        // oscillators.
        auto plain = makePad (0.0f), warped = makePad (c.warp);
        float largestH = 0.0f;
        for (int i = 0; i < 20000; ++i)
        {
            for (auto* p : { plain.get(), warped.get() })
            {
                p->updateModes();
                p->setHz (220.0f);
            }
            const double h = plain->tickoscs();
            const double out = warped->tickoscs();
            largestH = std::max (largestH, (float) std::abs (h));

            const double e = c.warp, sine = std::sin (pi * h), sine2 = 2.0 * std::sin (pi * h * h) - 1.0;
            // For h = 0.5, a warp of 0.25 gives 0.75 * 0.5 + 0.25 * 1 = 0.625, and 1.5 gives 0.5 *
            // 1 + 0.5 * 0.4142 = 0.7071.
            const double expected = e <= 0.0005 ? h
                                  : e <= 1.0 ? (1.0 - e) * h + e * sine
                                             : (2.0 - e) * sine + (e - 1.0) * sine2;
            ASSERT_NEAR (out, expected, 2.0e-4) << "sample " << i << " h " << h;
        }
        // Without this the run could pass while the warp only ever saw inputs within +-1.
        EXPECT_GT (largestH, 1.0f);
    }
}

TEST (QuarnPad, SineApproximationAcrossAndBeyondItsRange)
{
    double worst = 0.0;
    // Both sides get x after rounding to float, so the difference measures the approximation and
    // not the rounding of its argument.
    for (double x = -20.0; x <= 20.0; x += 0.001)
        worst = std::max (worst, std::abs ((double) qpOscillators::sineApproximation ((float) x) - std::sin ((double) (float) x)));
    EXPECT_LT (worst, 2.0e-5);
}

// Regression: the pulse frequency could reach 0 (mode off, pitch 0, beating -10 Hz), go
// negative (xP at the lowest notes with negative beating) or exceed the counter rate; the
// pulse period then became infinite, negative or below one sample and the pulse stuck.
TEST (QuarnPad, PulsePeriodStaysFiniteAndPositive)
{
    // In the first case the beating cancels the 10 Hz exactly. In the second, 8.18 / 6 - 10 is
    // about -8.6 Hz. Both must end at the minimum pulse frequency.
    struct Case { int mode; float pitch; float hz; float beating; float expectedPeriod; };
    const Case cases[] = {
        { 0, 0.0f, 440.0f, -10.0f, 48000.0f / Quarn_Pad::minimumPulseHz },
        { 2, 0.0f, 8.175799f, -10.0f, 48000.0f / Quarn_Pad::minimumPulseHz },
        { 2, 1.0f, 10000.0f, 0.0f, 2.0f },   // 70 kHz: held at half the counter rate
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "mode " << c.mode << " hz " << c.hz);
        Quarn_Pad pad;
        pad.prepare (48000.0);
        pad.mode = c.mode;
        pad.pitch = c.pitch;
        pad.width = 0.0f;
        pad.widthShape = 1.0f;
        pad.pulseMix = 1.0f;
        pad.beatingHz = c.beating;
        pad.reset();
        pad.sweepPosition = 2.0f;

        bool sawHigh = false, sawLow = false;
        for (int i = 0; i < 500000; ++i)
        {
            pad.updateModes();
            pad.setHz (c.hz);
            ASSERT_TRUE (std::isfinite (pad.pulsePeriod));
            ASSERT_GE (pad.pulsePeriod, 1.0f);
            const float g = pad.tickoscs();
            ASSERT_TRUE (std::isfinite (g));
            // The flags gather over the whole run: each level has to turn up at least once, which
            // a stuck pulse cannot manage.
            sawHigh |= g > 0.5f;
            sawLow |= g < -0.5f;
        }
        EXPECT_FLOAT_EQ (pad.pulsePeriod, c.expectedPeriod);
        // The counter may overshoot the period by at most one count before it starts over.
        EXPECT_LE (pad.pulseCounter, pad.pulsePeriod + 1.0f);
        EXPECT_TRUE (sawHigh && sawLow) << "the pulse stuck";
    }
}

TEST (QuarnPad, NoteResetRestartsOscillatorsAndPitchEnvelope)
{
    Quarn_Pad pad;
    pad.prepare (48000.0);
    pad.mode = 1;
    pad.startSemitones = 12.0f;
    pad.sustainSemitones = 0.0f;
    pad.sweepStep = 0.25f;
    // Moves the oscillators, the counter and the sweep away from their starting values, so that
    // reset() has something to undo.
    render (pad, 440.0f, 100);
    pad.reset();
    EXPECT_EQ (pad.lastOutput, 0.0f);
    EXPECT_EQ (pad.pulseCounter, 0.5f);
    EXPECT_EQ (pad.carrier.x, 1.0f);
    EXPECT_EQ (pad.carrier.y, 0.0f);

    // The sweep runs from the start to the sustain point in 1 / sweepStep samples; the
    // step that passes the end still interpolates (one step beyond), then the sustain holds.
    const float expectedRatios[] = { 1.6817929f, 1.4142135f, 1.1892071f, 1.0f, 0.8408964f, 1.0f, 1.0f };
    // A step of 0.25 over 12 semitones takes off 3 at a time: 9, 6, 3, 0 and, one step beyond, -3.
    // The first ratio is 2^(9/12) = 1.6818 and not 2, because setHz() moves the sweep before using
    // it.
    for (float r : expectedRatios)
    {
        pad.setHz (100.0f);
        EXPECT_NEAR (pad.baseFrequency, 100.0f * r, 1.0e-3f);
    }
}

TEST (QuarnPad, FuzzParameterExtremes)
{
    struct Config { int mode; bool hq; bool track; };
    // Mode 7 is none of the modes tabled above; the pad has to stay within bounds for it as well.
    const Config configs[] = {
        { 0, false, false }, { 0, true, true }, { 1, false, false }, { 1, true, false },
        { 2, false, false }, { 2, true, false }, { 7, false, false },
    };

    for (const auto& cfg : configs)
    {
        SCOPED_TRACE (testing::Message() << "mode " << cfg.mode << " HQ " << cfg.hq << " track " << cfg.track);
        auto pad = std::make_unique<Quarn_Pad>();
        velloro::test::driveWithExtremes (
            [&]
            {
                pad->prepare (44100.0);
                pad->setHqOn (cfg.hq);
                pad->mode = cfg.mode;
                pad->trackModulator = cfg.track;
                // The filter states are zeroed here so that a restart does not depend on reset()
                // clearing them.
                pad->filterState1 = pad->filterState2 = 0.0f;
                pad->reset();
            },
            [&] (const float* in, float* out, int n)
            {
                for (int i = 0; i < n; ++i)
                {
                    // Each control swept over the whole range the voice can give it.
                    const float u = std::clamp (0.5f + 0.5f * in[i], 0.0f, 1.0f), v = 1.0f - u;
                    // Four bits of i choose between u and its mirror v for pitch, width, pulse mix
                    // and warp, so 16 samples in a row go through every combination of the four.
                    pad->pitch = (i & 1) ? u : v;
                    // The floor keeps the width above 0 even when u or v is 0.
                    pad->width = std::max (1.0e-11f, (i & 2) ? u : v);
                    pad->widthShape = std::sqrt (pad->width) * 0.4f + 0.6f;
                    pad->pulseMix = (i & 4) ? u : v;
                    pad->warp = 2.0f * ((i & 8) ? u : v);
                    pad->startSemitones = 72.0f * u - 36.0f;
                    pad->sustainSemitones = 36.0f - 72.0f * u;
                    pad->sustainRatio = pad->semitoneTable.ratioFor (pad->sustainSemitones);
                    // The sweep lasts from 128 samples at u = 0 to 277958 samples at u = 1, about
                    // 6.3 seconds.
                    pad->sweepStep = 1.0f / (u * u * u * 44100.0f * 6.3f + 128.0f);
                    pad->beatingHz = 20.0f * v - 10.0f;
                    pad->updateModes();
                    // The frequency goes from 8 to 100008 Hz, far above what the oscillators may
                    // run at, so the limits are exercised too.
                    pad->setHz (8.0f + 100000.0f * u * u);
                    out[i] = pad->processSample();
                }
            },
            4.0f);
    }
}

// The four HQ ticks warp side by side; each must equal the one-tick path bit for bit, in
// every mode and warp range, and the pad must keep its state the same way.
TEST (QuarnPad, FourTicksAtOnceEqualFourSingleTicks)
{
    for (int mode : { 0, 1, 2 })
        for (float warp : { 0.0f, 0.4f, 1.0f, 1.7f, 2.0f })
        {
            SCOPED_TRACE (testing::Message() << "mode " << mode << " warp " << warp);
            Quarn_Pad hq, single;
            for (auto* p : { &hq, &single })
            {
                p->prepare (44100.0);
                p->setHqOn (true);
                p->mode = mode;
                p->pitch = 0.6f;
                p->width = 0.4f;
                p->widthShape = 0.8f;
                p->pulseMix = 0.3f;
                p->warp = warp;
                p->reset();
                p->updateModes();
            }

            for (int i = 0; i < 4000; ++i)
            {
                // A frequency that changes each sample keeps the four-tick path from passing on
                // stale oscillator steps.
                const float hz = 220.0f + 30.0f * (float) std::sin (0.01 * i);   // retuned every sample
                hq.setHz (hz);
                single.setHz (hz);

                const float out = hq.processSample();

                float sum = 0.0f;
                for (int k = 0; k < 4; ++k)
                {
                    // The filter gets a quarter of the running sum at each tick, not the average
                    // once at the end: four ticks of 1 feed it 0.25, 0.5, 0.75 and 1. The second
                    // stage takes the first stage's new state, so the two lines must keep their
                    // order.
                    sum += single.tickoscs();
                    single.filterState1 = (sum * 0.25f) * single.filterInputGain1 + single.filterState1 * single.filterFeedback1;
                    single.filterState2 = single.filterState1 * single.filterInputGain2 + single.filterState2 * single.filterFeedback2;
                }
                // The clamp of mode 0 applies to the returned value only; the filter state carries
                // on unclamped.
                const float expected = mode == 0 ? std::clamp (single.filterState2, -1.0f, 1.0f) : single.filterState2;
                ASSERT_EQ (out, expected) << "sample " << i;
            }
            // Equal outputs could still hide states that have begun to part, so those are compared
            // at the end.
            EXPECT_EQ (hq.lastOutput, single.lastOutput);
            EXPECT_EQ (hq.pulseCounter, single.pulseCounter);
            EXPECT_EQ (hq.carrier.y, single.carrier.y);
        }
}

// Values kept between samples follow a new rate, mode or pitch at once.
TEST (QuarnPad, KeptValuesFollowRateModeAndPitch)
{
    Quarn_Pad pad;
    pad.prepare (48000.0);
    pad.mode = 2;
    pad.pitch = 1.0f;
    pad.beatingHz = 0.0f;
    pad.sweepPosition = 2.0f;
    pad.updateModes();
    pad.setHz (440.0f);
    EXPECT_FLOAT_EQ (pad.carrier.k, (float) (440.0 * 2.0 * pi / 48000.0));

    // The note stays at 440 Hz, so a setHz() that looked only at the frequency would keep the step
    // of the old rate.
    pad.setHqOn (true);                  // same frequency, four times the rate
    pad.setHz (440.0f);
    EXPECT_FLOAT_EQ (pad.carrier.k, (float) (440.0 * 2.0 * pi / 192000.0));

    // Pitch is still 1, which mode 1 reads as 24 * 0.5 = 12 semitones, a ratio of 2; pitch 0 then
    // gives -12 semitones and 0.5.
    pad.mode = 1;                        // same pitch, another mode: +12 semitones
    pad.updateModes();
    EXPECT_FLOAT_EQ (pad.modulatorValue, 2.0f);
    pad.pitch = 0.0f;
    pad.updateModes();
    EXPECT_FLOAT_EQ (pad.modulatorValue, 0.5f);

    pad.mode = 0;                        // pulse period follows the modulator value
    pad.updateModes();
    pad.setHz (440.0f);
    // HQ is still on, so the 10 Hz pulse takes 192000 / 10 = 19200 ticks.
    EXPECT_FLOAT_EQ (pad.pulsePeriod, 192000.0f / 10.0f);
}
