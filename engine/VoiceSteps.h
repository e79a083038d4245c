#pragma once

#include "engine/Log2Exp2.h"
#include "engine/VoiceLanes.h"
#include "engine/juce_TPTFilter_Modified.h"

#include <cmath>
#include <cstdint>
#include <limits>

// The voice's own arithmetic steps of its sample loop, each written once for a pack of
// lanes (one voice, or several side by side): the same float and double operations in
// the same order whatever the pack.
namespace voiceSteps
{
    namespace lanes = kelvarine::lanes;

    // The LFO's depth factor: swings between 1 - depth and 1 as the LFO value runs from
    // -1 to 1 (u = 0.5 lfo + 0.5), 1 while the LFO is off (onFactor 0).
    template <typename F>
    VELLORO_LANE_INLINE F lfoDepthFactor (const F& onFactor, const F& depth, const F& u) noexcept
    {
        return 1.0f - onFactor * depth * (1.0f - u);
    }

    // The pad's width before smoothing, from the Width value and the harmonics envelope
    // (E, -1..1) at the envelope level; none below 0.001 in magnitude.
    template <typename F>
    VELLORO_LANE_INLINE F padWidth (const F& width, const F& E, const F& envelope) noexcept
    {
        return ((E > 0.001f) | (E < -0.001f)) ? width + envelope * E : width;
    }

    // The pad's pitch (0..1) and the square of its width, with the LFO's depth 2 (m1) on
    // the pitch or on the width.
    template <typename F>
    VELLORO_LANE_INLINE F padPitch (bool lfoToPitch, const F& pitch, const F& m1) noexcept
    {
        const F zero {}, one = lanes::splat<F> (1.0f);
        return lanes::limit (zero, one, lfoToPitch ? pitch * m1 : pitch);
    }

    template <typename F>
    VELLORO_LANE_INLINE F padWidthSquared (bool lfoToPitch, const F& width, const F& m1) noexcept
    {
        return lfoToPitch ? width * width : (width * m1) * (width * m1);
    }

    // The pitch envelope's end points in semitones (-36..36): the start from Start, the
    // sustain from Sus moved by the LFO's pitch depth factor, both raised by the velocity
    // shift (vs / 720).
    template <typename F>
    VELLORO_LANE_INLINE void pitchEnvelope (const F& vs, const F& start, const F& sustain, const F& pitchDepthFactor,
                                            F& startSemitones, F& sustainSemitones) noexcept
    {
        const F a = vs / 720.0f;
        const F zero {}, one = lanes::splat<F> (1.0f);
        startSemitones = ((start + a) * 2.0f - 1.0f) * 36.0f;
        sustainSemitones = (lanes::limit (zero, one, pitchDepthFactor * sustain + a) * 2.0f - 1.0f) * 36.0f;
    }

    // Key tilt: falls from 1 at 12 Hz to KB Gain at KB Hz along a cubic, then by KB Slope
    // per octave; none at 12 Hz and below. The terms of the settings are taken once; the
    // power of ten runs only where a lane is above its knee, the cubic only where one is
    // below it.
    template <typename P>
    struct KeyTilt
    {
        using F = typename P::F;
        using D = typename P::D;
        F gain, K, kneeSpan, halfSlope, cubicA, cubicB;

        KeyTilt (const F& kbHz, const F& kbGain, const F& kbSlope) noexcept
            : gain (kbGain), K (lanes::maxOf (lanes::splat<F> (32.0f), kbHz))
        {
            const F J = 1.0f - kbGain;
            const F slope = lanes::minOf (6.0f * kbSlope * J, 3.0f * J);
            kneeSpan = K - 12.0f;
            halfSlope = -0.5f * slope;
            cubicA = 2.0f * J - slope;
            cubicB = slope - 3.0f * J;
        }

        VELLORO_LANE_INLINE F operator() (const F& carrier) const noexcept
        {
            const bool anyAbove = lanes::anyOf (aboveKnee (carrier));
            return finish (carrier, anyAbove ? power (exponent (carrier)) : F {}, anyAbove);
        }

        VELLORO_LANE_INLINE auto aboveKnee (const F& carrier) const noexcept { return lanes::notOf (carrier <= K); }

        // The power of ten's exponent, the power and the tilt from it (the power counts
        // only where a lane is above its knee): one after another, or a stretch of samples
        // at a time through each.
        VELLORO_LANE_INLINE F exponent (const F& carrier) const noexcept { return halfSlope * octavesOf (carrier / K); }

        // (float) log2 of each lane (a lane out of the double form's range takes the
        // library's), and 10^x as (float) 2^(x log2 10) in double precision.
        static VELLORO_LANE_INLINE F octavesOf (const F& ratio) noexcept
        {
            const auto regular = (ratio > 0.0f) & (ratio <= std::numeric_limits<float>::max());
            if (lanes::allOf (regular)) [[likely]]
                return kelvarine::log2exp2::log2ToFloat<F, D, typename P::DBits> (lanes::toDouble<D> (ratio));
            F octaves {};
            for (int l = 0; l < P::size; ++l)
                lanes::setLane (octaves, l, kelvarine::log2exp2::log2Rounded (lanes::lane (ratio, l)));
            return octaves;
        }

        static VELLORO_LANE_INLINE F power (const F& x) noexcept
        {
            return kelvarine::log2exp2::exp2ToFloat<F, D, typename P::DBits> (lanes::toDouble<D> (x) * 3.32192809488736234787);
        }

        VELLORO_LANE_INLINE F finish (const F& carrier, const F& power, bool anyAbove) const noexcept
        {
            const auto above = aboveKnee (carrier);
            F g {};   // a lane that neither step sets is never read
            if (! lanes::allOf (above))
            {
                const F t = (carrier - 12.0f) / kneeSpan;
                g = (cubicA * t + cubicB) * t * t + 1.0f;
            }
            if (anyAbove)
                g = above ? gain * power : g;
            return carrier > 12.0f ? 0.75f * g + 0.25f : lanes::splat<F> (1.0f);
        }
    };

    // First-order DC blocker: y = x - previous input + coefficient x previous output.
    template <typename F>
    struct DcBlockerLanes
    {
        F previousInput, previousOutput, coefficient;

        template <typename Self, typename Unit, typename Visit>
        static VELLORO_LANE_INLINE void fields (Self& s, Unit& dc, Visit&& visit) noexcept
        {
            visit (lanes::inOut, s.previousInput, dc.previousInput);
            visit (lanes::inOut, s.previousOutput, dc.previousOutput);
            visit (lanes::in, s.coefficient, dc.coefficient);
        }

        VELLORO_LANE_INLINE F process (const F& x) noexcept
        {
            const F y = x - previousInput + coefficient * previousOutput;
            previousInput = x;
            previousOutput = y;
            return y;
        }
    };

    // The two cutoffs of a filter mode from J = (scale Env env^power + 1) F: the rows of
    // the filter-mode table (mode 6, the blender, takes 2 J and J). Multiplying by 1 is
    // exact, so one formula gives every mode's bits.
    struct FilterModeCutoffs
    {
        float envelopeScale;
        bool squared;
        float ratio1, ratio2;
    };

    inline constexpr FilterModeCutoffs filterModeCutoffs[7] = {
        { 0.0f, false, 0.0f, 0.0f },                   // off
        { 1.0f, false, 0.749153554f, 2.0f },           // BP 4th-
        { 2.0f, false, 0.66741991f, 1.33483982f },     // BP 4th+
        { 4.0f, true, 0.749153554f, 1.49830711f },     // BP 5th
        { 2.0f, false, 0.5f, 2.0f },                   // BP 8va
        { 2.0f, false, 1.0f, 2.0f },                   // LP 8va
        { 2.0f, true, 2.0f, 1.0f },                    // CZ PD Blender
    };

    template <typename F>
    VELLORO_LANE_INLINE F filterModeJ (const FilterModeCutoffs& row, const F& envFilter, const F& envelope, const F& carrier) noexcept
    {
        const F power = row.squared ? envelope : lanes::splat<F> (1.0f);
        return (row.envelopeScale * envFilter * envelope * power + 1.0f) * carrier;
    }

    // Both filters' coefficients for this sample (the voice's setParamsBPLPAP): the
    // resonance from Reso and the velocity shift (the blender's low-pass at half of it),
    // then each filter's cutoff towards its target.
    template <typename P>
    VELLORO_LANE_INLINE void filterCoefficients (kelvarine::FilterLanes<P>& filter1, kelvarine::FilterLanes<P>& filter2, bool blender,
                                                 const typename P::F& filterQ, const typename P::F& velocityShift,
                                                 const typename P::F& target1, const typename P::F& target2) noexcept
    {
        const typename P::F D = 2.0f * filterQ + 3.5f * velocityShift;
        if (blender)
            filter1.update (0.5f * D, 2.0f / D, target1);
        else
            filter1.update (D, 1.0f / D, target1);
        filter2.update (D, 1.0f / D, target2);
    }

    // The phase-distortion oscillator's controls from the LFO's depths (m1, m2), the
    // harmonics envelope and the stored drive: the break point target and the count.
    template <typename P>
    VELLORO_LANE_INLINE void rawControls (bool lfoToPitch, const typename P::F& m1, const typename P::F& m2,
                                          const typename P::F& E, const typename P::F& envelope,
                                          const typename P::F& pulseShape, const typename P::F& harmonicDrive,
                                          const typename P::F& rawWidth,
                                          typename P::F& shape, typename P::I& harmonic, typename P::F& widthFactor) noexcept
    {
        using F = typename P::F;
        const F one = lanes::splat<F> (1.0f), zero {};
        const F nFactor = lfoToPitch ? m1 : one;
        widthFactor = (lfoToPitch ? one : m1) * rawWidth;
        const F X = E > 0.001f ? m2 * E * envelope : (E < -0.001f ? m2 * (E * envelope + 1.0f) : 1.0f - m2);
        const F y = lanes::limit (zero, one, (1.0f - pulseShape) * X + pulseShape);
        shape = 0.69f * y + 0.2f;

        // The count rounds half to even, as std::lrint; 0 below 0 (the drive keeps it within 0..8).
        const F count = lanes::minOf (lanes::splat<F> (1048576.0f), lanes::maxOf (zero, nFactor * harmonicDrive));
        constexpr float shifter = 12582912.0f;   // 1.5 * 2^23: adding it rounds to whole numbers
        harmonic = lanes::truncToInt ((count + shifter) - shifter);
    }

    // The vibrato's shape at a phase in table steps, read between the table's entries (a
    // phase that is not a number reads its start), and the phase one sample on.
    template <typename F, typename I>
    VELLORO_LANE_INLINE F vibratoValue (const float* table, const F& phase) noexcept
    {
        const F vp = lanes::select (phase > 0.0f, lanes::minOf (phase, lanes::splat<F> (2047.999f)), F {});
        const I vk = lanes::truncToInt (vp);
        const F below = lanes::tableAt<F> (table, vk), above = lanes::tableAt<F> (table + 1, vk);
        return below + (vp - lanes::toFloat (vk)) * (above - below);
    }

    template <typename F>
    VELLORO_LANE_INLINE F vibratoPhaseStep (const F& phase, const F& increment) noexcept
    {
        const F next = phase + increment;
        return lanes::select (next >= 2048.0f, next - 2048.0f, next);
    }

    // The vibrato through samples first .. first + count - 1 of a call of `total`: its values
    // (where heard), phase and increment, which takes its refreshed value on alternate
    // samples. Whether a refresh came.
    template <typename F, typename I>
    VELLORO_LANE_INLINE bool vibratoRun (const float* table, bool heard, F& phase, F& increment, const F& refreshedIncrement,
                                         int first, int count, int total, F* values) noexcept
    {
        bool refreshed = false;
        for (int j = 0; j < count; ++j)
        {
            if (heard)
                values[j] = vibratoValue<F, I> (table, phase);
            phase = vibratoPhaseStep (phase, increment);
            if (((total - first - j) & 1) != 0)
            {
                increment = refreshedIncrement;
                refreshed = true;
            }
        }
        return refreshed;
    }

    // The raw oscillator's warp: none at 0.001 or below, otherwise warpFold at twice the amount.
    template <typename F, typename Fold>
    VELLORO_LANE_INLINE F rawWarp (const F& h, const F& warpAmount, Fold&& fold) noexcept
    {
        const auto warping = warpAmount > 0.001f;
        if (! lanes::anyOf (warping))
            return h;
        return warping ? fold (h, 2.0f * warpAmount) : h;
    }
}

// The sub oscillator's sample step, in double precision, for one voice or for vectors of
// voices side by side, with the same operations in both.
namespace subOscillator
{
    namespace lanes = kelvarine::lanes;

    // Whole numbers off: x minus x rounded half away from zero; 0 beyond 1e15. The values
    // stay near +-1, so a truncating cast does it without a library call.
    inline double wrapUnit (double x) noexcept
    {
        if (! (std::abs (x) < 1.0e15))
            return 0.0;
        return x - (double) (long long) (x + (x >= 0.0 ? 0.5 : -0.5));
    }

    // wrapUnit for vectors of doubles, lane by lane. The values stay near +-1, where the
    // 32-bit truncation equals the 64-bit one; other values take the scalar form.
    template <typename D>
    VELLORO_LANE_INLINE D wrapUnitLanes (const D& x) noexcept
    {
        const D half = D {} + 0.5;
        const D shifted = x + lanes::select (x >= 0.0, half, -half);
        if constexpr (std::is_same_v<D, lanes::Double8Full>)
        {
            // 64-bit truncations at once: wrapUnit itself, with no lane to single out.
            return lanes::whereWithin (x, 1.0e15, x - lanes::truncatedThroughLongs (shifted));
        }
        if (! lanes::allOf ((shifted < 1.0e9) & (shifted > -1.0e9)))
        {
            D wrapped {};
            for (int j = 0; j < (int) (sizeof (D) / sizeof (double)); ++j)
                lanes::setLane (wrapped, j, wrapUnit (lanes::lane (x, j)));
            return wrapped;
        }
        return x - lanes::toDouble<D> (lanes::truncToInt (shifted));
    }

    // wrapUnit for a double, wrapUnitLanes for a vector.
    template <typename D>
    VELLORO_LANE_INLINE D wrap (const D& x) noexcept
    {
        if constexpr (sizeof (D) == sizeof (double))
            return wrapUnit (x);
        else
            return wrapUnitLanes<D> (x);
    }

    // Phase, feedback and output one sample on at `frequency` Hz, for a double or for a
    // vector of doubles.
    template <typename D>
    VELLORO_LANE_INLINE void step (D& phase, D& feedback, D& output, const D& frequency, const D& inverseRate,
                                   const D& strain, const D& smoothing) noexcept
    {
        phase = wrap<D> (phase + frequency * inverseRate);
        const D fall = 1.0 - frequency * (1.0 / 1800.0);
        const D A = lanes::select (0.0 < fall, fall, D {});                                 // std::max (0.0, fall)
        const D target = strain * A * output;
        feedback = target + (feedback - target) * smoothing;
        const D p = wrap<D> (feedback * (1.0 / (2.0 * 3.14159265358979323846)) + phase);
        const D p2 = p * p;
        const D sine = p * ((((42.058690888027691 * p2 - 76.705886522668095) * p2 + 81.605249276075739) * p2
                             - 41.341702463852897) * p2 + 6.2831853071795862);
        const D lowest = D {} + 0.1, highest = D {} + 1.0;
        output = sine * lanes::select (A < lowest, lowest, lanes::select (highest < A, highest, A));   // jlimit (0.1, 1.0, A)
    }
}
