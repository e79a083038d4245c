#pragma once

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace kelvarine
{
    // tan x for the cutoff argument 0 < x < pi/2, in double precision by Cephes' rational
    // form on [0, pi/4] and the cotangent of the complement above it, rounded to float:
    // within an ulp of std::tan at a fraction of its cost. Other arguments go to std::tan.
    inline float cutoffTangent (float x) noexcept
    {
        if (! (x > 0.0f && x < 1.5707f))
            return std::tan (x);

        constexpr double quarterPi = 0.78539816339744830962, halfPi = 1.57079632679489661923;
        const bool complement = x > (float) quarterPi;
        const double y = complement ? halfPi - (double) x : (double) x;
        const double z = y * y;
        const double p = ((-1.30936939181383777646e4 * z + 1.15351664838587416140e6) * z - 1.79565251976484877988e7) * z;
        const double q = (((z + 1.36812963470692954678e4) * z - 1.32089234440210967447e6) * z + 2.50083801823357915839e7) * z
                       - 5.38695755929454629881e7;
        const double numerator = y * (q + p), denominator = q;   // tan y = y + y z P(z) / Q(z)
        return (float) (complement ? denominator / numerator : numerator / denominator);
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
        SampleType smoothCutoff (SampleType target) noexcept
        {
            // Kept finite so the smoother can never be left at infinity or NaN; no real
            // cutoff comes near these bounds.
            constexpr auto bound = (SampleType) 1.0e30;
            if (std::isnan (target))
                target = smoothedCutoff;
            else
                target = std::clamp (target, -bound, bound);

            smoothedCutoff += (target - smoothedCutoff) * smoothingCoefficient;
            return smoothedCutoff < (SampleType) 20 ? (SampleType) 20
                 : (cutoffLimit < smoothedCutoff ? cutoffLimit : smoothedCutoff);
        }

        // One sample of channel 0.
        SampleType processSample (SampleType x) noexcept { return processSample (0, x); }

        SampleType processSample (int channel, SampleType x) noexcept
        {
            auto& ls1 = s1[(size_t) channel];
            auto& ls2 = s2[(size_t) channel];

            ls1 = std::min (stateLimit, ls1);
            if (ls1 < -stateLimit)
                ls1 = -stateLimit;
            ls2 = std::min (stateLimit, ls2);
            if (ls2 < -stateLimit)
                ls2 = -stateLimit;

            const auto hp = (x - (R2 + g) * ls1 - ls2) * h;
            const auto bp = g * hp + ls1;
            ls1 = bp + g * hp;
            const auto lp = g * bp + ls2;
            ls2 = lp + g * bp;

            switch (filterType)
            {
                case bandpass: return bp;
                case highpass: return hp;
                case allpass:  return x - (SampleType) 2 * R2 * bp;
                case lowpass:
                default:       return lp;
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
            h = (SampleType) (1.0 / (1.0 + (double) (R2 * g) + (double) (g * g)));
        }

        // The R2 and g that h was computed from; NaN never matches, so the first call computes.
        SampleType hR2 = std::numeric_limits<SampleType>::quiet_NaN(), hG = std::numeric_limits<SampleType>::quiet_NaN();
    };

    // updateCutoff() of two filters at once. Both tangents and both damping terms run in
    // the two lanes of one vector, the same double operations lane by lane, so each
    // filter ends exactly as its own updateCutoff() would leave it: a cutoff that did not
    // move keeps its g, and h is a function of R2 and g alone.
    inline void updateCutoffs (StateVariableTPTFilter<float>& a, float targetA,
                               StateVariableTPTFilter<float>& b, float targetB) noexcept
    {
        const float fa = a.smoothCutoff (targetA), fb = b.smoothCutoff (targetB);
        const float xa = fa * a.piOverRate, xb = fb * b.piOverRate;
        if (! (xa > 0.0f && xa < 1.5707f && xb > 0.0f && xb < 1.5707f))
        {
            a.updateCutoffTo (fa);
            b.updateCutoffTo (fb);
            return;
        }

        using Two = double __attribute__ ((vector_size (16)));
        using TwoMask = long long __attribute__ ((vector_size (16)));
        constexpr double quarterPi = 0.78539816339744830962, halfPi = 1.57079632679489661923;
        const Two x { (double) xa, (double) xb };
        const TwoMask complement { xa > (float) quarterPi ? -1LL : 0LL, xb > (float) quarterPi ? -1LL : 0LL };
        const Two y = complement ? halfPi - x : x;
        const Two z = y * y;
        const Two p = ((-1.30936939181383777646e4 * z + 1.15351664838587416140e6) * z - 1.79565251976484877988e7) * z;
        const Two q = (((z + 1.36812963470692954678e4) * z - 1.32089234440210967447e6) * z + 2.50083801823357915839e7) * z
                    - 5.38695755929454629881e7;
        const Two numerator = y * (q + p), denominator = q;
        const Two t = (complement ? denominator : numerator) / (complement ? numerator : denominator);

        if (fa != a.cutoffFrequency)
        {
            a.cutoffFrequency = fa;
            a.g = (float) t[0];
        }
        if (fb != b.cutoffFrequency)
        {
            b.cutoffFrequency = fb;
            b.g = (float) t[1];
        }

        const Two products { (double) (a.R2 * a.g), (double) (b.R2 * b.g) };
        const Two squares { (double) (a.g * a.g), (double) (b.g * b.g) };
        const Two h = 1.0 / (1.0 + products + squares);
        a.setDampingTerm ((float) h[0]);
        b.setDampingTerm ((float) h[1]);
    }

    // a.processSample (0, x) + b.processSample (0, x), both filters in the two lanes of one
    // vector: the same float operations lane by lane, so the sum and both states are
    // exactly those of the two calls.
    inline float processSampleSum (StateVariableTPTFilter<float>& a, StateVariableTPTFilter<float>& b, float x) noexcept
    {
        using Two = float __attribute__ ((vector_size (8)));
        auto& a1 = a.s1[0]; auto& a2 = a.s2[0];
        auto& b1 = b.s1[0]; auto& b2 = b.s2[0];

        const Two limit { a.stateLimit, b.stateLimit };
        Two s1 { a1, b1 }, s2 { a2, b2 };
        s1 = s1 < limit ? s1 : limit;                  // std::min (limit, s)
        s1 = s1 < -limit ? -limit : s1;
        s2 = s2 < limit ? s2 : limit;
        s2 = s2 < -limit ? -limit : s2;

        const Two g { a.g, b.g }, h { a.h, b.h }, R2 { a.R2, b.R2 };
        const Two hp = (x - (R2 + g) * s1 - s2) * h;
        const Two bp = g * hp + s1;
        const Two n1 = bp + g * hp;
        const Two lp = g * bp + s2;
        const Two n2 = lp + g * bp;
        a1 = n1[0]; b1 = n1[1];
        a2 = n2[0]; b2 = n2[1];

        auto output = [x] (int type, float high, float band, float low, float r2) noexcept
        {
            switch (type)
            {
                case StateVariableTPTFilter<float>::bandpass: return band;
                case StateVariableTPTFilter<float>::highpass: return high;
                case StateVariableTPTFilter<float>::allpass:  return x - 2.0f * r2 * band;
                default:                                      return low;
            }
        };
        return output (a.filterType, hp[0], bp[0], lp[0], R2[0]) + output (b.filterType, hp[1], bp[1], lp[1], R2[1]);
    }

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
