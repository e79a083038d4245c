#pragma once

#include <juce_dsp/juce_dsp.h>

#include "engine/VoiceLanes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>
#include <vector>

namespace kelvarine
{
    // The rational tangent behind cutoffTangent, on a double or on a vector of doubles:
    // Cephes' form on [0, pi/4] and the cotangent of the complement above it, where
    // `complement` says x > pi/4.
    template <typename D, typename Mask>
    __attribute__ ((always_inline)) inline D cutoffTangentRational (const D& x, const Mask& complement) noexcept
    {
        constexpr double halfPi = 1.57079632679489661923;
        const D y = lanes::select (complement, halfPi - x, x);
        const D z = y * y;
        const D p = ((-1.30936939181383777646e4 * z + 1.15351664838587416140e6) * z - 1.79565251976484877988e7) * z;
        const D q = (((z + 1.36812963470692954678e4) * z - 1.32089234440210967447e6) * z + 2.50083801823357915839e7) * z
                  - 5.38695755929454629881e7;
        const D numerator = y * (q + p), denominator = q;   // tan y = y + y z P(z) / Q(z)
        return lanes::select (complement, denominator, numerator) / lanes::select (complement, numerator, denominator);
    }

    // tan x for the cutoff argument 0 < x < pi/2, in double precision, rounded to float:
    // within an ulp of std::tan at a fraction of its cost. Other arguments go to std::tan.
    inline float cutoffTangent (float x) noexcept
    {
        if (! (x > 0.0f && x < 1.5707f))
            return std::tan (x);
        return (float) cutoffTangentRational ((double) x, x > (float) 0.78539816339744830962);
    }

    // One step of the filters' 40 Hz cutoff smoother towards `target`, on a float or on a
    // vector of floats: NaN targets hold the value, others are kept finite, and the cutoff
    // it gives stays within 20 Hz .. cutoffLimit.
    template <typename V>
    VELLORO_LANE_INLINE V smoothedCutoffStep (V& smoothed, V target, V coefficient, V cutoffLimit) noexcept
    {
        // No real cutoff comes near these bounds; they keep the smoother off infinity.
        const V low = V {} - 1.0e30f, high = V {} + 1.0e30f, lowest = V {} + 20.0f;
        const V clamped = target < low ? low : (high < target ? high : target);   // std::clamp
        const V t = target != target ? smoothed : clamped;
        smoothed += (t - smoothed) * coefficient;
        return smoothed < lowest ? lowest : (cutoffLimit < smoothed ? cutoffLimit : smoothed);
    }

    // The damping term h of the filter for R2 g and g^2 (in double, or doubles).
    template <typename D>
    __attribute__ ((always_inline)) inline D dampingTerm (const D& products, const D& squares) noexcept
    {
        return 1.0 / (1.0 + products + squares);
    }

    // One trapezoidal step of the state-variable filter, on a float or on a vector of
    // floats: the states are first held within +-limit.
    template <typename V>
    struct StateVariableOutputs
    {
        V highpass, bandpass, lowpass;
    };

    template <typename V>
    VELLORO_LANE_INLINE StateVariableOutputs<V> stateVariableStep (V& s1, V& s2, V x, V g, V h, V R2, V limit) noexcept
    {
        s1 = s1 < limit ? s1 : limit;                  // std::min (limit, s)
        s1 = s1 < -limit ? -limit : s1;
        s2 = s2 < limit ? s2 : limit;
        s2 = s2 < -limit ? -limit : s2;

        const V hp = (x - (R2 + g) * s1 - s2) * h;
        const V bp = g * hp + s1;
        s1 = bp + g * hp;
        const V lp = g * bp + s2;
        s2 = lp + g * bp;
        return { hp, bp, lp };
    }

    // Trapezoidal state-variable filter after the framework's StateVariableTPTFilter,
    // with its states clamped (no run-away at high resonance), a 40 Hz one-pole smoother
    // on the cutoff and the cutoff kept within 20 Hz .. rate / 2 - 10 Hz. The voice
    // updates the coefficients every sample through updateCutoff().
    template <typename SampleType>
    class StateVariableTPTFilter
    {
    public:
        enum Type : int { lowpass = 0, bandpass = 1, highpass = 2, allpass = 3 };

        StateVariableTPTFilter() noexcept
        {
            piOverRate = (SampleType) (juce::MathConstants<double>::pi / (double) sampleRate);
            g = std::tan (cutoffFrequency * piOverRate);
            R2 = (SampleType) 1 / resonance;
            updateH();
        }

        void prepare (const juce::dsp::ProcessSpec& processSpec)
        {
            sampleRate = (SampleType) processSpec.sampleRate;
            s1.assign (processSpec.numChannels, SampleType (0));
            s2.assign (processSpec.numChannels, SampleType (0));
            piOverRate = (SampleType) (juce::MathConstants<double>::pi / (double) sampleRate);
            g = std::tan (cutoffFrequency * piOverRate);
            R2 = (SampleType) 1 / resonance;
            updateH();
            cutoffLimit = (SampleType) 0.5 * sampleRate - (SampleType) 10;
            smoothingCoefficient = (SampleType) 1 - std::exp ((SampleType) -251.327423 / sampleRate);
        }

        void reset() noexcept
        {
            std::fill (s1.begin(), s1.end(), SampleType (0));
            std::fill (s2.begin(), s2.end(), SampleType (0));
        }

        // Flushes states too small to matter, so an idle voice holds no denormals.
        void snapToZero() noexcept
        {
            for (auto* states : { &s1, &s2 })
                for (auto& s : *states)
                    if (s >= (SampleType) -1.0e-8 && s <= (SampleType) 1.0e-8)
                        s = SampleType (0);
        }

        void setType (Type newType) noexcept { filterType = newType; }

        // Sets the resonance and the damping term; `h` follows at the next updateCutoff().
        void setResonance (SampleType newResonance, SampleType newR2) noexcept
        {
            resonance = newResonance;
            R2 = newR2;
        }

        // One step of the cutoff smoother towards `target` Hz, then the coefficients.
        void updateCutoff (SampleType target) noexcept { updateCutoffTo (smoothCutoff (target)); }

        // One step of the smoother; returns the cutoff it gives, within 20 Hz .. the limit.
        // The first step after construction takes the target whole (see cutoffStarted).
        SampleType smoothCutoff (SampleType target) noexcept
        {
            const SampleType coefficient = cutoffStarted ? smoothingCoefficient : SampleType (1);
            cutoffStarted = true;
            return smoothedCutoffStep (smoothedCutoff, target, coefficient, cutoffLimit);
        }

        // One sample of channel 0.
        SampleType processSample (SampleType x) noexcept { return processSample (0, x); }

        SampleType processSample (int channel, SampleType x) noexcept
        {
            const auto o = stateVariableStep (s1[(size_t) channel], s2[(size_t) channel], x, g, h, R2, stateLimit);
            return output (filterType, x, o, R2);
        }

        // The output of a filter type from one step's three outputs.
        template <typename V>
        static VELLORO_LANE_INLINE V output (int type, V x, const StateVariableOutputs<V>& o, V r2) noexcept
        {
            switch (type)
            {
                case bandpass: return o.bandpass;
                case highpass: return o.highpass;
                case allpass:  return x - (SampleType) 2 * r2 * o.bandpass;
                case lowpass:
                default:       return o.lowpass;
            }
        }

        //==============================================================================
        SampleType g {};
        SampleType h {};
        SampleType R2 {};
        std::vector<SampleType> s1 { SampleType (0) }, s2 { SampleType (0) };
        SampleType sampleRate = (SampleType) 44100;
        int filterType = lowpass;
        SampleType cutoffFrequency = (SampleType) 1000;
        SampleType resonance = (SampleType) 0.707106769;
        SampleType piOverRate {};
        SampleType cutoffLimit = (SampleType) 22040;
        SampleType stateLimit = (SampleType) 4.6;
        SampleType smoothedCutoff = SampleType (0);   // never reset: a new note starts where the last ended
        SampleType smoothingCoefficient = SampleType (0);
        // False until the smoother's first step: a voice's first note starts at its cutoff
        // rather than gliding up from nothing (a filter that never sounded has no last note).
        bool cutoffStarted = false;

        // The coefficient half of updateCutoff() for a smoothed cutoff. g always equals
        // tan (cutoffFrequency * piOverRate): the tangent is only recomputed when the
        // cutoff moved, which it does every sample under vibrato.
        void updateCutoffTo (SampleType fc) noexcept
        {
            if (fc != cutoffFrequency)
            {
                cutoffFrequency = fc;
                g = cutoffTangent (fc * piOverRate);
            }
            updateH();
        }

        // h computed elsewhere from the current R2 and g.
        void setDampingTerm (SampleType newH) noexcept
        {
            h = newH;
            hR2 = R2;
            hG = g;
        }

    private:
        // Called every sample; the division only runs when the damping or the cutoff moved.
        void updateH() noexcept
        {
            if (R2 == hR2 && g == hG)
                return;
            hR2 = R2;
            hG = g;
            h = (SampleType) dampingTerm ((double) (R2 * g), (double) (g * g));
        }

        // The R2 and g that h was computed from; NaN never matches, so the first call computes.
        SampleType hR2 = std::numeric_limits<SampleType>::quiet_NaN(), hG = std::numeric_limits<SampleType>::quiet_NaN();
    };

    // cutoffTangent lane by lane: the rational form in double lanes, std::tan for lanes
    // outside its range, as the scalar function does.
    // D: the pack's double lanes.
    template <typename D, typename F>
    VELLORO_LANE_INLINE F cutoffTangents (const F& x) noexcept
    {
        using namespace lanes;
        if constexpr (std::is_same_v<F, float>)
        {
            return cutoffTangent (x);
        }
        else
        {
            using DMask = decltype (D {} < D {});
            const auto inRange = (x > 0.0f) & (x < 1.5707f);
            F t = toFloat (cutoffTangentRational (toDouble<D> (x), toDoubleMask<DMask> (x > (float) 0.78539816339744830962)));
            if (! allOf (inRange))
                for (int l = 0; l < (int) (sizeof (F) / sizeof (float)); ++l)
                    if (inRange[l] == 0)
                        t[l] = std::tan (x[l]);
            return t;
        }
    }

    // One voice filter in each lane of a pack, channel 0: its states and coefficients
    // held in lanes for a sample loop, loaded from and stored back into the filters.
    template <typename P>
    struct FilterLanes
    {
        using F = typename P::F;
        F s1, s2, g, h, R2, resonance, cutoff, smoothed;
        F smoothing, cutoffLimit, piOverRate, stateLimit;
        F startedSmoothing;    // the lanes' own coefficients while `starting` holds
        int type = 0;
        bool hValid = false;   // h was computed here from R2 and g (the loaded one may be stale)
        bool starting = false; // some lane's filter takes its first step: coefficient 1 for it

        // One lane's filter in lanes: its states, its coefficients (kept once an update ran)
        // and its settings. Before its first step a filter's smoother takes its target whole.
        template <typename Self, typename Unit, typename Visit>
        static VELLORO_LANE_INLINE void fields (Self& s, Unit& f, Visit&& visit) noexcept
        {
            using namespace lanes;
            visit (inOut, s.s1, f.s1[0]);
            visit (inOut, s.s2, f.s2[0]);
            visit (updated, s.R2, f.R2);
            visit (updated, s.resonance, f.resonance);
            visit (updated, s.cutoff, f.cutoffFrequency);
            visit (updated, s.smoothed, f.smoothedCutoff);
            visit (updated, s.g, f.g);
            visit (in, s.h, f.h);
            visit (in, s.smoothing, f.cutoffStarted ? f.smoothingCoefficient : 1.0f);
            visit (in, s.startedSmoothing, f.smoothingCoefficient);
            visit (in, s.cutoffLimit, f.cutoffLimit);
            visit (in, s.piOverRate, f.piOverRate);
            visit (in, s.stateLimit, f.stateLimit);
        }

        VELLORO_LANE_INLINE void load (int l, const StateVariableTPTFilter<float>& f) noexcept
        {
            type = f.filterType;
            starting = starting || ! f.cutoffStarted;
            fields (*this, f, lanes::LoadLane { l });
        }

        // The states; the coefficients too once an update has run (h with the R2 and g it
        // was computed from).
        VELLORO_LANE_INLINE void store (int l, StateVariableTPTFilter<float>& f, bool updated) const noexcept
        {
            fields (*this, f, lanes::StoreLane { l, true, updated });
            if (! updated)
                return;
            f.cutoffStarted = true;
            f.setDampingTerm (lanes::lane (h, l));
        }

        // setResonance and updateCutoff towards `target`: g only moves with the cutoff.
        // h follows only where R2 or g moved, as the filter keeps it.
        VELLORO_LANE_INLINE void update (const F& newResonance, const F& newR2, const F& target) noexcept
        {
            takeCoefficients (stepCutoff (newResonance, newR2, target));
        }

        // An update in two halves: the resonance and the cutoff's smoother, then g and h
        // (their tangent and division the long part, which waits on no earlier sample's).
        struct CutoffStep
        {
            F fc, R2;
            typename P::FMask moved;
            bool newCutoff, newDamping;
        };

        VELLORO_LANE_INLINE CutoffStep stepCutoff (const F& newResonance, const F& newR2, const F& target) noexcept
        {
            CutoffStep step;
            resonance = newResonance;
            step.newDamping = ! lanes::allOf (newR2 == R2);
            R2 = newR2;
            step.R2 = newR2;
            step.fc = smoothedCutoffStep (smoothed, target, smoothing, cutoffLimit);
            if (starting)
            {
                smoothing = startedSmoothing;
                starting = false;
            }
            step.moved = step.fc != cutoff;
            step.newCutoff = lanes::anyOf (step.moved);
            cutoff = step.fc;
            return step;
        }

        VELLORO_LANE_INLINE void takeCoefficients (const CutoffStep& step) noexcept
        {
            if (step.newCutoff)
                g = step.moved ? cutoffTangents<typename P::D> (step.fc * piOverRate) : g;
            if (step.newDamping || step.newCutoff || ! hValid)
                h = lanes::toFloat (dampingTerm (lanes::toDouble<typename P::D> (step.R2 * g), lanes::toDouble<typename P::D> (g * g)));
            hValid = true;
        }

        VELLORO_LANE_INLINE F process (const F& x) noexcept { return processWith (x, g, h, R2); }

        // A step with the coefficients of an earlier update.
        VELLORO_LANE_INLINE F processWith (const F& x, const F& gAt, const F& hAt, const F& R2At) noexcept
        {
            const auto o = stateVariableStep (s1, s2, x, gAt, hAt, R2At, stateLimit);
            return StateVariableTPTFilter<float>::output (type, x, o, R2At);
        }
    };

    // Ramp that multiplies its value by a constant factor each step, so a ratio
    // glides evenly in semitones; lands exactly on its target.
    class MultiplicativeRamp
    {
    public:
        // Length in samples; below 1 a new target is taken at once.
        void setLength (int numSamples) noexcept { length = numSamples; }

        void setTarget (float newTarget) noexcept;

        void jumpToTarget() noexcept
        {
            current = target;
            countdown = 0;
        }

        float advance() noexcept
        {
            if (countdown > 0)
            {
                if (--countdown == 0)
                    current = target;
                else
                    current *= stepFactor;
            }
            return current;
        }

        float getCurrentValue() const noexcept { return current; }
        float getTargetValue() const noexcept { return target; }
        bool isRunning() const noexcept { return countdown > 0; }

        float current = 1.0f, target = 1.0f;
        int countdown = 0;
        float stepFactor = 1.0f;
        int length = 0;
    };
}
