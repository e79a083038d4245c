#pragma once

#include "engine/SemitoneTable.h"

#include <cmath>
#include <cstdint>
#include <limits>

// The four-voice sample loops (VoiceQuad) keep the pad's caches as it does.
namespace narrowLanes { struct QuadLoop; }
namespace wideLanes { struct QuadLoop; }

namespace qpOscillators
{
    // The rational sine behind sineApproximation, for x within -pi..pi, on a float or on
    // a vector of floats lane by lane.
    template <typename V>
    inline V sineRational (V x) noexcept
    {
        const V x2 = x * x;
        return -x * (((479249.0f * x2 - 52785432.0f) * x2 + 1.6406359e9f) * x2 - 1.151134e10f)
             / (((18361.0f * x2 + 3177720.0f) * x2 + 2.779207e8f) * x2 + 1.151134e10f);
    }

    // Sine of x for x in -pi..pi by a fixed rational approximation; arguments outside
    // that range are first brought back into it, where the approximation holds.
    float sineApproximation (float x) noexcept;

    // Warp: folds h through a sine, blending from h (e = 0) to sin(pi h) (e = 1) and on to
    // 2 sin(pi h^2) - 1 (e = 2). Shared with the voice, which warps the other oscillator alike.
    float warpFold (float h, float e) noexcept;

    // The rotation per sample and the renormalisation interval of a magic circle at a
    // frequency (limited to a quarter of the rate), on a double or on a vector of doubles.
    // Faster rotation loses amplitude accuracy sooner, so it is renormalised more often;
    // the interval is clamped before any conversion, so no input makes it undefined.
    template <typename D>
    __attribute__ ((always_inline)) inline void circleRotation (const D& hz, const D& rate, const D& radiansPerSample, D& rotation, D& interval) noexcept
    {
        const D quarter = 0.25 * rate;
        const D limited = hz < quarter ? hz : quarter;       // std::min (0.25 * rate, hz)
        rotation = limited * radiansPerSample;
        const D span = 8192.0 / (limited / 1000.0 + 1.0);
        const D shortest = D {} + 512.0, longest = D {} + 16384.0;
        interval = span > shortest ? (span < longest ? span : longest) : shortest;
    }

    // Magic-circle sine oscillator: two multiply-adds per sample, renormalised to the
    // unit circle every renormInterval steps so its amplitude cannot drift.
    struct MagicCircleOscillator
    {
        float x = 1.0f, y = 0.0f;
        float resetRequest = 0.0f;  // below 0: restart at x = 1, y = 0 on the next step
        float k = 0.0f;             // rotation coefficient
        int32_t counter = 0;
        int32_t renormInterval = 8192;
        double radiansPerSample = 6.283185307179586 / 48000.0;
        double rate = 48000.0;

        // |y| above this renormalises at once; with a fixed k, y stays below 2.2.
        static constexpr float maximumAmplitude = 3.0f;

        // Sets the frequency, limited to a quarter of the rate, and the renormalisation interval.
        // The voice retunes every sample; an unchanged frequency keeps k and the interval.
        void setFrequency (float hz) noexcept
        {
            if (hz == lastHz && rate == lastRate && radiansPerSample == lastRadiansPerSample)
                return;
            computeFrequency (hz);
        }

        float step() noexcept;

        // Back onto the unit circle; a point too near the centre restarts at x = 1, y = 0.
        static void renormalise (float& x, float& y) noexcept
        {
            const float r = std::sqrt (x * x + y * y);
            if (r > 1.0e-4f)
            {
                x /= r;
                y /= r;
            }
            else
            {
                x = 1.0f;
                y = 0.0f;
            }
        }

        // The fields one step reads and writes, for loops that keep them in registers.
        struct State
        {
            float x, y, k, resetRequest;
            int32_t counter, renormInterval;

            float step() noexcept
            {
                if (resetRequest < 0.0f)
                {
                    x = 1.0f;
                    y = 0.0f;
                    counter = 0;
                    resetRequest = 0.0f;
                    return 0.0f;
                }

                resetRequest = 0.0f;
                return rotate();
            }

            // step() without a pending restart.
            float rotate() noexcept
            {
                x -= k * y;
                y += k * x;

                // A fixed k keeps |y| below 2.2 between renormalisations; a k that jumps every
                // sample can pump the amplitude without limit, so an early renormalisation caps it.
                if (++counter >= renormInterval || std::abs (y) > maximumAmplitude)
                {
                    renormalise (x, y);
                    counter = 0;
                }

                return y;
            }
        };

        State state() const noexcept { return { x, y, k, resetRequest, counter, renormInterval }; }
        void setState (const State& s) noexcept
        {
            x = s.x;
            y = s.y;
            resetRequest = s.resetRequest;
            counter = s.counter;
        }

    private:
        void computeFrequency (float hz) noexcept;

        // NaN keys never match, so the first call computes.
        float lastHz = std::numeric_limits<float>::quiet_NaN();
        double lastRate = 0.0, lastRadiansPerSample = 0.0;
    };

    // The pad oscillator: a carrier sine gated by a modulator (or by a pulse train),
    // cross-faded with the gate signal itself and folded through a sine (warp).
    // The voice writes the public control fields, then calls updateModes, setHz and
    // processSample once per output sample.
    class Quarn_Pad
    {
    public:
        Quarn_Pad() noexcept;

        // Device rate: sets baseRate and everything derived from it for the current HQ state.
        void prepare (double deviceSampleRate) noexcept;
        // Switches four-times oversampling and recomputes the rates and filters.
        void setHqOn (bool shouldBeOn) noexcept;
        // Start of a new note: oscillators, gate hold, pulse and pitch envelope restart.
        void reset() noexcept;

        // Derives modulatorValue and gateThreshold from mode, pitch and width.
        void updateModes() noexcept;
        // modulatorValue alone, kept while mode and pitch hold.
        void refreshModulatorValue() noexcept;
        // The gate threshold of a mode (0 off, 1 ST, 2 xP) at a width, for a float or a vector.
        template <typename V>
        static V gateThresholdFor (int32_t m, V w) noexcept
        {
            switch (m)
            {
                case 0:  return 1.0f - 0.95f * w;
                case 1:  return 1.5f * w - 1.0f;
                default: return (1.0f - w) * 0.91f + 0.09f;
            }
        }
        // One sample of the pitch envelope from startSemitones to sustainSemitones; its ratio.
        float advanceSweep() noexcept;
        // Advances the pitch envelope by one sample and tunes both oscillators to hz.
        void setHz (float hz) noexcept;
        // One sample at the oscillator rate, before the output filters.
        float tickoscs() noexcept;
        // One sample at the device rate: one tick (four with HQ) through the output filters.
        float processSample() noexcept;

        MagicCircleOscillator modulator, carrier;
        const kelvarine::SemitoneTable& semitoneTable = kelvarine::SemitoneTable::shared();

        float pulseMix = 0.0f;
        float holdFactor = 0.9995f;
        float warp = 0.0f;            // 0..2
        float baseFrequency = 1.0f;   // carrier frequency after the pitch envelope, Hz

        float pulseCounter = 0.0f;
        float pulsePeriod = 400.0f;   // samples
        float modulatorValue = 2000.0f; // ratio (ST, xP) or Hz (off)
        float counterRate = 48000.0f;

        float lastOutput = 0.0f;

        // Pitch envelope, from startSemitones to sustainSemitones.
        float startSemitones = 0.0f, sustainSemitones = 0.0f;
        float sweepStep = 1.0f / 128.0f;
        float sustainRatio = 1.0f;
        float sweepPosition = 0.0f;   // above 1 when finished
        float sweepLevel = 0.0f;
        float sweepRatio = 1.0f;

        bool trackModulator = false;
        float gateThreshold = 1.0f;
        int32_t mode = 0;             // 0 off, 1 ST, 2 xP
        float beatingHz = 1.0f;
        bool hqOn = false;
        float baseRate = 48000.0f;
        float width = 1.0f;
        float pitch = 1.0f;
        float widthShape = 1.0f;

        // Output filters: two cascaded one-pole low-passes.
        float filterInputGain1 = 1.0f, filterFeedback1 = 0.0f, filterState1 = 0.0f;
        float filterInputGain2 = 1.0f, filterFeedback2 = 0.0f, filterState2 = 0.0f;

        // Key tilt settings, copied in with the voice's own; the pad's sound does not use them.
        float kbhz2 = 200.0f, kbgain = 0.9f, kbEndingSp = 0.25f;

        // Width smoothing, run by the voice.
        float widthSmoothingIn = 1.0f, widthSmoothingFeedback = 0.0f, smoothedWidth = 0.0f;

        // Lowest pulse frequency: keeps pulsePeriod finite, positive and countable in float.
        static constexpr float minimumPulseHz = 0.1f;

        // The warp of one value, and of the four HQ ticks of one sample, at a warp amount e.
        static float warped (float h, float e) noexcept;
        static void warpFour (float* values, float e) noexcept;

    private:
        friend struct ::narrowLanes::QuadLoop;
        friend struct ::wideLanes::QuadLoop;
        struct TickState;
        void updateRates() noexcept;
        void refreshLevels() noexcept;
        template <bool restartPossible>
        float tick (TickState&) const noexcept;
        float warped (float) const noexcept;
        void warpFour (float*) const noexcept;
        static float modulatorFor (int32_t mode, float pitch) noexcept;

        // Values that only change with their inputs, kept between samples.
        // NaN keys never match, so the first use computes.
        static constexpr float noKey = std::numeric_limits<float>::quiet_NaN();
        int32_t cachedMode = -1;
        float cachedPitch = noKey, cachedModulator = 0.0f;
        float cachedWidthShape = noKey, pulseLevel = 0.0f, modulatorLevel = 0.0f;
        float cachedMix = noKey, carrierLevel = 0.0f, gateLevel = 0.0f;
        float periodPulseHz = noKey, periodCounterRate = noKey, periodValue = 400.0f;
    };

    // Both sample loops call these per voice and sample.
    inline void Quarn_Pad::refreshModulatorValue() noexcept
    {
        // The modulator value depends on the mode and the pitch only.
        if (mode != cachedMode || ! (pitch == cachedPitch))
        {
            cachedMode = mode;
            cachedPitch = pitch;
            cachedModulator = modulatorFor (mode, pitch);
        }
        modulatorValue = cachedModulator;
    }

    inline float Quarn_Pad::advanceSweep() noexcept
    {
        if (sweepPosition <= 1.0f)
        {
            sweepPosition += sweepStep;
            sweepLevel = sweepPosition;
            const float p = sweepPosition;
            sweepRatio = semitoneTable.ratioFor ((1.0f - p) * startSemitones + p * sustainSemitones);
        }
        else
        {
            sweepLevel = 1.0f;
            sweepRatio = sustainRatio;
        }
        return sweepRatio;
    }
}
