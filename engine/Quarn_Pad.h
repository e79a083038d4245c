#pragma once

#include "engine/SemitoneTable.h"
#include "engine/VoiceLanes.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace qpOscillators
{
    namespace lanes = kelvarine::lanes;

    // The rational sine behind sineApproximation, for x within -pi..pi, on a float or on
    // a vector of floats lane by lane.
    template <typename V>
    VELLORO_LANE_INLINE V sineRational (V x) noexcept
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
    VELLORO_LANE_INLINE void circleRotation (const D& hz, const D& rate, const D& radiansPerSample, D& rotation, D& interval) noexcept
    {
        const D quarter = 0.25 * rate;
        const D limited = lanes::select (hz < quarter, hz, quarter);       // std::min (0.25 * rate, hz)
        rotation = limited * radiansPerSample;
        const D span = 8192.0 / (limited / 1000.0 + 1.0);
        const D shortest = D {} + 512.0, longest = D {} + 16384.0;
        interval = lanes::select (span > shortest, lanes::select (span < longest, span, longest), shortest);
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

        // One step: the new y (0 on the step that restarts).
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

    private:
        void computeFrequency (float hz) noexcept;

        // NaN keys never match, so the first call computes.
        float lastHz = std::numeric_limits<float>::quiet_NaN();
        double lastRate = 0.0, lastRadiansPerSample = 0.0;
    };

    // A magic circle in each lane of a pack (one lane: the oscillator's own step).
    template <typename P>
    struct CircleLanes
    {
        using F = typename P::F;
        using I = typename P::I;
        F x, y, k, resetRequest;
        I counter, renormInterval;

        // The oscillator's fields in lanes: k and the interval come from the voice's tuning.
        template <typename Self, typename Unit, typename Visit>
        static VELLORO_LANE_INLINE void fields (Self& s, Unit& o, Visit&& visit) noexcept
        {
            visit (lanes::inOut, s.x, o.x);
            visit (lanes::inOut, s.y, o.y);
            visit (lanes::in, s.k, o.k);
            visit (lanes::inOut, s.resetRequest, o.resetRequest);
            visit (lanes::inOut, s.counter, o.counter);
            visit (lanes::in, s.renormInterval, o.renormInterval);
        }

        // k and the renormalisation interval for `hz` (the oscillator keeps them while the
        // frequency holds, which gives the same values).
        template <typename D>
        VELLORO_LANE_INLINE void tune (const F& hz, const D& rate, const D& radiansPerSample) noexcept
        {
            D rotation, interval;
            circleRotation (lanes::toDouble<D> (hz), rate, radiansPerSample, rotation, interval);
            k = lanes::toFloat (rotation);
            renormInterval = lanes::truncToInt (interval);
        }

        // One step; a pending restart (restartPossible) puts the lane back at x = 1, y = 0
        // and gives 0. A fixed k keeps |y| below 2.2 between renormalisations; a k that
        // jumps every sample can pump the amplitude without limit, so an early
        // renormalisation caps it.
        template <bool restartPossible>
        VELLORO_LANE_INLINE F step() noexcept
        {
            using FMask = typename P::FMask;
            FMask restart {};
            if constexpr (restartPossible)
                restart = resetRequest < 0.0f;

            x = x - k * y;
            y = y + k * x;
            counter = counter + 1;

            const FMask renorm = (counter >= renormInterval) | (lanes::absOf (y) > MagicCircleOscillator::maximumAmplitude);
            if (lanes::anyOf (renorm))
            {
                for (int l = 0; l < P::size; ++l)
                {
                    if (! lanes::laneSet (renorm, l))
                        continue;
                    float xl = lanes::lane (x, l), yl = lanes::lane (y, l);
                    MagicCircleOscillator::renormalise (xl, yl);
                    lanes::setLane (x, l, xl);
                    lanes::setLane (y, l, yl);
                    lanes::setLane (counter, l, 0);
                }
            }

            if constexpr (restartPossible)
            {
                resetRequest = F {};
                if (lanes::anyOf (restart))
                {
                    x = restart ? lanes::splat<F> (1.0f) : x;
                    y = restart ? F {} : y;
                    counter = restart ? I {} : counter;
                }
            }
            return y;
        }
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
        static VELLORO_LANE_INLINE V gateThresholdFor (int32_t m, V w) noexcept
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
        bool widthStarted = false;   // false: the smoother's next step takes its target whole

        // Lowest pulse frequency: keeps pulsePeriod finite, positive and countable in float.
        static constexpr float minimumPulseHz = 0.1f;

        // The warp of one value at a warp amount e (none at 0.0005 or below).
        static float warped (float h, float e) noexcept;

    private:
        template <typename P>
        friend struct PadLanes;
        void updateRates() noexcept;
        void refreshLevels() noexcept;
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

    //==============================================================================
    // The pad's sample steps for the lanes of a pack: one pad alone (Pack<1>, the pad's
    // own processSample) or the pads of several voices side by side, with the same float
    // operations lane by lane.
    template <typename P>
    struct PadLanes
    {
        using F = typename P::F;
        using D = typename P::D;
        using FMask = typename P::FMask;
        static constexpr float pi = 3.14159265358979f, halfPi = 1.57079632679490f;

        // Sine for |x| < 3 pi, as sineApproximation: one period off, then the rational form.
        static VELLORO_LANE_INLINE F foldedSine (const F& x) noexcept
        {
            constexpr float twoPi = 2.0f * pi;
            return sineRational (x > pi ? x - twoPi : (x < -pi ? x + twoPi : x));
        }

        // warpFold (h, e) lane by lane; lanes with an argument of 3 pi or more take the
        // scalar form, which reduces it further.
        static VELLORO_LANE_INLINE F warpFold (const F& h, const F& e) noexcept
        {
            constexpr float threePi = 3.0f * pi;
            const F a = pi * h;
            const FMask beyondOne = lanes::notOf (e <= 1.0f);
            const bool folds = lanes::anyOf (beyondOne);
            const F b = a * h;
            FMask inRange = (a < threePi) & (a > -threePi);
            if (folds)
                inRange = inRange & (b < threePi) & (b > -threePi);
            if (! lanes::allOf (inRange))
            {
                F out {};
                for (int l = 0; l < P::size; ++l)
                    lanes::setLane (out, l, ::qpOscillators::warpFold (lanes::lane (h, l), lanes::lane (e, l)));
                return out;
            }
            const F sa = foldedSine (a);
            const F gentle = (1.0f - e) * h + e * sa;
            if (! folds)
                return gentle;
            return beyondOne ? (2.0f - e) * sa + (e - 1.0f) * (2.0f * foldedSine (b) - 1.0f) : gentle;
        }

        // The pad's warp: none at 0.0005 or below.
        static VELLORO_LANE_INLINE F warp (const F& h, const F& e) noexcept
        {
            const FMask warping = lanes::notOf (e <= 0.0005f);
            if (! lanes::anyOf (warping))
                return h;
            return warping ? warpFold (h, e) : h;
        }

        // Equal-power cross-fades: from the gate width (pulse and modulator levels, not used
        // in mode 1) and from the pulse mix (carrier and gate levels), sin and cos as
        // sin (pi/2 - x). Arguments beyond +-pi (never from the voice) take the scalar path.
        struct Levels
        {
            F pulse, modulator, carrier, gate;
        };

        // `shapeWithinOne`: the width shape is known to lie within 0..1 (the voice's always
        // does), so every argument is within +-pi.
        template <bool shapeWithinOne = false>
        static VELLORO_LANE_INLINE void levels (int32_t mode, const F& widthShape, const F& pulseMix, Levels& out) noexcept
        {
            const F d = pulseMix > 0.0f ? (pulseMix < 1.0f ? pulseMix : lanes::splat<F> (1.0f)) : F {};
            const F w = widthShape * halfPi, m = d * halfPi;
            const F args[4] = { w, halfPi - w, halfPi - m, m };
            bool inRange = true;
            if constexpr (! shapeWithinOne)
                for (const auto& x : args)
                    inRange = inRange && lanes::allOf ((x <= pi) & (x >= -pi));
            F sines[4];
            for (int k = (mode == 1 ? 2 : 0); k < 4; ++k)
            {
                if (inRange)
                    sines[k] = sineRational (args[k]);
                else
                    for (int l = 0; l < P::size; ++l)
                        lanes::setLane (sines[k], l, sineApproximation (lanes::lane (args[k], l)));
            }
            if (mode != 1)
            {
                out.pulse = sines[0];
                out.modulator = sines[1];
            }
            out.carrier = sines[2];
            out.gate = sines[3];
        }

        // The modulator's and the pulse's frequency by mode from the modulator value, the
        // carrier frequency and the beating; other modes leave the modulator and pulse at 1 Hz.
        static VELLORO_LANE_INLINE F pulseFrequency (int32_t mode, const F& modulatorValue, const F& carrier, const F& beating,
                                                     const FMask& track, F& modulatorHz) noexcept
        {
            switch (mode)
            {
                case 0:
                    modulatorHz = track ? (modulatorValue + beating) * carrier : modulatorValue + beating;
                    return modulatorValue + beating;
                case 1:
                    modulatorHz = beating + modulatorValue * carrier;
                    return modulatorValue * carrier;
                case 2:
                    modulatorHz = modulatorValue * carrier + beating;
                    return modulatorHz;
                default:
                    return lanes::splat<F> (1.0f);
            }
        }

        // A pulse at 0 Hz or below would make the period infinite or negative, and one
        // above the counter rate a period under one sample; either way the pulse sticks.
        // Limited to 0.1 Hz .. half the counter rate, the period is 2 samples or more.
        static VELLORO_LANE_INLINE F limitedPulseFrequency (const F& pulseHz, const F& counterRate) noexcept
        {
            const F highest = 0.5f * counterRate;
            return pulseHz > Quarn_Pad::minimumPulseHz ? (pulseHz < highest ? pulseHz : highest)
                                                       : lanes::splat<F> (Quarn_Pad::minimumPulseHz);
        }

        // What one tick reads and writes.
        struct State
        {
            CircleLanes<P> carrier, modulator;
            F lastOutput, pulseCounter;
        };

        struct Controls
        {
            F gateThreshold, pulsePeriod, holdFactor;
            Levels levels;
        };

        // One sample at the oscillator rate, before warp and output filters.
        template <bool restartPossible>
        static VELLORO_LANE_INLINE F tick (State& s, int32_t mode, const Controls& c) noexcept
        {
            F carrier = s.carrier.template step<restartPossible>();
            F gate;
            if (mode == 1)
            {
                const F m = s.modulator.template step<restartPossible>();
                const FMask open = m >= c.gateThreshold;
                gate = open ? lanes::splat<F> (1.0f) : lanes::splat<F> (-1.0f);
                carrier = open ? carrier : c.holdFactor * s.lastOutput;
            }
            else
            {
                s.pulseCounter = s.pulseCounter >= c.pulsePeriod ? s.pulseCounter - c.pulsePeriod : s.pulseCounter;
                const F count = s.pulseCounter;
                s.pulseCounter = s.pulseCounter + 1.0f;
                const F pulse = count < c.pulsePeriod * c.gateThreshold * 0.5f ? c.levels.pulse : -c.levels.pulse;
                const F m = s.modulator.template step<restartPossible>();
                gate = pulse + c.levels.modulator * m;
                carrier = gate <= 0.0f ? c.holdFactor * s.lastOutput : carrier;
            }
            carrier = lanes::absOf (carrier) <= 1.0e-8f ? F {} : carrier;
            s.lastOutput = carrier;
            return c.levels.carrier * carrier + c.levels.gate * gate;
        }

        // The output filters' gains and states.
        struct OutputFilters
        {
            F inputGain1, feedback1, inputGain2, feedback2;
            F state1, state2;
        };

        // One sample at the device rate: one tick, or four at four times the rate whose
        // running mean the filters take; warped at `warpAmount`, clamped to +-1 in mode 0.
        static VELLORO_LANE_INLINE F output (State& s, int32_t mode, bool hq, const Controls& c, const F& warpAmount, OutputFilters& f) noexcept
        {
            if (! hq)
            {
                const F v = warp (tick<true> (s, mode, c), warpAmount);
                f.state1 = v * f.inputGain1 + f.state1 * f.feedback1;
                f.state2 = f.state1 * f.inputGain2 + f.state2 * f.feedback2;
            }
            else
            {
                F v[4];
                v[0] = tick<true> (s, mode, c);
                for (int i = 1; i < 4; ++i)
                    v[i] = tick<false> (s, mode, c);
                if (lanes::anyOf (lanes::notOf (warpAmount <= 0.0005f)))
                    for (auto& x : v)
                        x = warp (x, warpAmount);

                F sum {};
                for (const auto& x : v)
                {
                    sum += x;
                    f.state1 = (sum * 0.25f) * f.inputGain1 + f.state1 * f.feedback1;
                    f.state2 = f.state1 * f.inputGain2 + f.state2 * f.feedback2;
                }
            }
            if (mode == 0)
                return f.state2 < -1.0f ? lanes::splat<F> (-1.0f) : (1.0f < f.state2 ? lanes::splat<F> (1.0f) : f.state2);
            return f.state2;
        }

        // One lane's pad in lanes: the oscillators, the hold and the output filters.
        template <typename StateLanes, typename FilterLanes, typename Unit, typename Visit>
        static VELLORO_LANE_INLINE void fields (StateLanes& s, FilterLanes& f, Unit& pad, Visit&& visit) noexcept
        {
            CircleLanes<P>::fields (s.carrier, pad.carrier, visit);
            CircleLanes<P>::fields (s.modulator, pad.modulator, visit);
            visit (lanes::inOut, s.lastOutput, pad.lastOutput);
            visit (lanes::inOut, s.pulseCounter, pad.pulseCounter);
            visit (lanes::in, f.inputGain1, pad.filterInputGain1);
            visit (lanes::in, f.feedback1, pad.filterFeedback1);
            visit (lanes::in, f.inputGain2, pad.filterInputGain2);
            visit (lanes::in, f.feedback2, pad.filterFeedback2);
            visit (lanes::inOut, f.state1, pad.filterState1);
            visit (lanes::inOut, f.state2, pad.filterState2);
        }

        static VELLORO_LANE_INLINE void load (int l, const Quarn_Pad& pad, State& s, OutputFilters& f) noexcept
        {
            fields (s, f, pad, lanes::LoadLane { l });
        }

        static VELLORO_LANE_INLINE void store (int l, Quarn_Pad& pad, const State& s, const OutputFilters& f) noexcept
        {
            fields (s, f, pad, lanes::StoreLane { l });
        }
    };

    // The voice's state machines call these every sample.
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
