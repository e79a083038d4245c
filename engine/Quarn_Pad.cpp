#include "engine/Quarn_Pad.h"

#include "engine/MusicalTables.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qpOscillators
{
    namespace
    {
        constexpr float pi = 3.14159265358979f;
        constexpr float halfPi = 1.57079632679490f;
        constexpr double twoPi = 6.283185307179586;

        // Just-intonation ratios below unison for -12..-1 semitones; the "three semitones"
        // entry is unison in both directions.
        constexpr float lowerRatios[13] = { 0.5f, 0.53333336f, 0.5555556f, 0.6f, 0.625f, 0.6666667f,
                                            0.7111111f, 0.75f, 0.8f, 1.0f, 0.8888889f, 0.9375f, 1.0f };
    }

    float sineApproximation (float x) noexcept
    {
        // Warped signals reach a few times pi; one period off covers them cheaply.
        if (x > pi)
            x = x < 3.0f * pi ? x - 2.0f * pi : std::remainder (x, 2.0f * pi);
        else if (x < -pi)
            x = x > -3.0f * pi ? x + 2.0f * pi : std::remainder (x, 2.0f * pi);

        return sineRational (x);
    }

    float warpFold (float h, float e) noexcept
    {
        const float folded = sineApproximation (pi * h);
        if (e <= 1.0f)
            return (1.0f - e) * h + e * folded;

        return (2.0f - e) * folded + (e - 1.0f) * (2.0f * sineApproximation (pi * h * h) - 1.0f);
    }

    //==============================================================================
    void MagicCircleOscillator::computeFrequency (float hz) noexcept
    {
        lastHz = hz;
        lastRate = rate;
        lastRadiansPerSample = radiansPerSample;

        double rotation, interval;
        circleRotation ((double) hz, rate, radiansPerSample, rotation, interval);
        k = (float) rotation;
        renormInterval = (int32_t) interval;
    }

    float MagicCircleOscillator::step() noexcept
    {
        auto s = state();
        const float v = s.step();
        setState (s);
        return v;
    }

    //==============================================================================
    Quarn_Pad::Quarn_Pad() noexcept
    {
        updateRates();
    }

    void Quarn_Pad::prepare (double deviceSampleRate) noexcept
    {
        baseRate = (float) std::max (deviceSampleRate, 16000.0);
        updateRates();
    }

    void Quarn_Pad::setHqOn (bool shouldBeOn) noexcept
    {
        hqOn = shouldBeOn;
        updateRates();
    }

    void Quarn_Pad::updateRates() noexcept
    {
        const double oscillatorRate = std::max ((double) baseRate * (hqOn ? 4.0 : 1.0), 16000.0);

        for (auto* osc : { &modulator, &carrier })
        {
            osc->rate = oscillatorRate;
            osc->radiansPerSample = twoPi / oscillatorRate;
        }
        counterRate = (float) oscillatorRate;

        const double cutoff = std::clamp (hqOn ? 19000.0 / oscillatorRate : 14000.0 / (double) baseRate, 1.0e-6, 0.5);
        filterFeedback1 = filterFeedback2 = (float) std::exp (-twoPi * cutoff);
        filterInputGain1 = filterInputGain2 = 1.0f - filterFeedback1;

        widthSmoothingFeedback = (float) std::exp (-twoPi * std::clamp (20.0 / (double) baseRate, 1.0e-6, 0.5));
        widthSmoothingIn = 1.0f - widthSmoothingFeedback;
    }

    void Quarn_Pad::reset() noexcept
    {
        lastOutput = 0.0f;
        pulseCounter = 0.5f;
        sweepPosition = 0.0f;

        for (auto* osc : { &modulator, &carrier })
        {
            osc->x = 1.0f;
            osc->y = 0.0f;
            osc->counter = 0;
            osc->resetRequest = 1.0f;
        }
    }

    //==============================================================================
    void Quarn_Pad::updateModes() noexcept
    {
        if (mode < 0 || mode > 2)
            return;

        refreshModulatorValue();
        gateThreshold = gateThresholdFor (mode, width);
    }

    float Quarn_Pad::modulatorFor (int32_t m, float p) noexcept
    {
        switch (m)
        {
            case 0:
                return 10.0f * std::pow (1600.0f, p);

            case 1:
            {
                // Semitones -12..+12, halves to even; out-of-range (or NaN) pitch reads the ends.
                const float semis = p * 24.0f - 12.0f;
                const int n = (int) std::lrint (semis > -12.0f ? (semis < 12.0f ? semis : 12.0f) : -12.0f);
                return n >= 0 ? 1.0f / lowerRatios[12 - n] : lowerRatios[n + 12];
            }

            default:
            {
                const float row = p * 11.0f;
                return (row >= 0.0f && row < 12.0f) ? (float) kelvarine::RatiosLbl[(int) row].ratio : 1.0f;
            }
        }
    }

    void Quarn_Pad::setHz (float hz) noexcept
    {
        const float ratio = advanceSweep();
        baseFrequency = ratio * hz;
        const float f = baseFrequency;
        const float b = beatingHz;
        float pulseHz = 1.0f;

        switch (mode)
        {
            case 0:
                pulseHz = modulatorValue + b;
                modulator.setFrequency (trackModulator ? (modulatorValue + b) * f : modulatorValue + b);
                break;
            case 1:
                modulator.setFrequency (b + modulatorValue * f);
                pulseHz = modulatorValue * f;
                break;
            case 2:
                pulseHz = modulatorValue * f + b;
                modulator.setFrequency (pulseHz);
                break;
            default:
                break;
        }

        carrier.setFrequency (f);

        // A pulse at 0 Hz or below would make the period infinite or negative, and one
        // above the counter rate a period under one sample; either way the pulse sticks.
        // Limited to 0.1 Hz .. half the counter rate, the period is 2 samples or more.
        const float highestPulseHz = 0.5f * counterRate;
        const float limitedPulseHz = pulseHz > minimumPulseHz ? (pulseHz < highestPulseHz ? pulseHz : highestPulseHz)
                                                              : minimumPulseHz;
        if (limitedPulseHz != periodPulseHz || counterRate != periodCounterRate)
        {
            periodPulseHz = limitedPulseHz;
            periodCounterRate = counterRate;
            periodValue = counterRate / limitedPulseHz;
        }
        pulsePeriod = periodValue;
    }

    void Quarn_Pad::refreshLevels() noexcept
    {
        const bool newWidth = mode != 1 && widthShape != cachedWidthShape;

        // Equal-power cross-fade from the gated carrier to the gate signal.
        const float d = pulseMix > 0.0f ? (pulseMix < 1.0f ? pulseMix : 1.0f) : 0.0f;
        const bool newMix = d != cachedMix;
        if (! (newWidth || newMix))
            return;

        // sin and cos (as sin (pi/2 - x)) of both angles side by side, the same float
        // operations as sineApproximation() lane by lane; arguments beyond +-pi (never
        // from the voice) take the scalar path.
        using Four = float __attribute__ ((vector_size (16)));
        const float w = widthShape * halfPi, m = d * halfPi;
        const Four x { w, halfPi - w, halfPi - m, m };
        const auto within = (x <= pi) & (x >= -pi);
        const bool inRange = (within[0] & within[1] & within[2] & within[3]) != 0;

        float sines[4];
        if (inRange)
        {
            const Four v = sineRational (x);
            std::memcpy (sines, &v, sizeof (sines));
        }
        else
        {
            for (int i = 0; i < 4; ++i)
                sines[i] = sineApproximation (x[i]);
        }

        if (newWidth)
        {
            cachedWidthShape = widthShape;
            pulseLevel = sines[0];
            modulatorLevel = sines[1];
        }
        if (newMix)
        {
            cachedMix = d;
            carrierLevel = sines[2];
            gateLevel = sines[3];
        }
    }

    // One oscillator step on local copies of the state. The levels only change with
    // the controls, which hold for a whole device sample, so refreshLevels() runs once
    // per device sample and the four HQ ticks share it.
    struct Quarn_Pad::TickState
    {
        MagicCircleOscillator::State carrier, modulator;
        float lastOutput, pulseCounter;
    };

    template <bool restartPossible>
    inline float Quarn_Pad::tick (TickState& t) const noexcept
    {
        // Once both oscillators have stepped no restart is pending, so the HQ ticks
        // after the first skip the check.
        auto step = [] (MagicCircleOscillator::State& o) noexcept { return restartPossible ? o.step() : o.rotate(); };
        float c = step (t.carrier);
        float g;

        if (mode == 1)
        {
            const float m = step (t.modulator);
            if (m >= gateThreshold)
            {
                g = 1.0f;
            }
            else
            {
                g = -1.0f;
                c = holdFactor * t.lastOutput;
            }
        }
        else
        {
            if (t.pulseCounter >= pulsePeriod)
                t.pulseCounter -= pulsePeriod;
            const float count = t.pulseCounter;
            t.pulseCounter += 1.0f;

            const float pulse = count < pulsePeriod * gateThreshold * 0.5f ? pulseLevel : -pulseLevel;
            const float m = step (t.modulator);
            g = pulse + modulatorLevel * m;
            if (g <= 0.0f)
                c = holdFactor * t.lastOutput;
        }

        if (std::abs (c) <= 1.0e-8f)
            c = 0.0f;
        t.lastOutput = c;

        return carrierLevel * c + gateLevel * g;
    }

    inline float Quarn_Pad::warped (float h) const noexcept
    {
        return warped (h, warp);
    }

    float Quarn_Pad::warped (float h, float e) noexcept
    {
        if (e <= 0.0005f)
            return h;

        return warpFold (h, e);
    }

    // The warp of the four HQ ticks at once: the same float operations lane by lane, so
    // every lane equals warped(). Arguments beyond +-3 pi, which need the remainder, take
    // the scalar path.
    inline void Quarn_Pad::warpFour (float* values) const noexcept
    {
        warpFour (values, warp);
    }

    void Quarn_Pad::warpFour (float* values, float e) noexcept
    {
        if (e <= 0.0005f)
            return;

        using Four = float __attribute__ ((vector_size (16)));
        Four h;
        std::memcpy (&h, values, sizeof (h));

        auto sine = [] (Four x) noexcept
        {
            constexpr float twoPiF = 2.0f * pi;
            x = x > pi ? x - twoPiF : (x < -pi ? x + twoPiF : x);
            return sineRational (x);
        };
        auto inRange = [] (Four x) noexcept
        {
            constexpr float threePi = 3.0f * pi;
            const auto within = (x < threePi) & (x > -threePi);
            return (within[0] & within[1] & within[2] & within[3]) != 0;
        };

        const Four a = pi * h;
        Four out;
        if (e <= 1.0f)
        {
            if (! inRange (a))
            {
                for (int i = 0; i < 4; ++i)
                    values[i] = warped (values[i], e);
                return;
            }
            out = (1.0f - e) * h + e * sine (a);
        }
        else
        {
            const Four b = a * h;
            if (! (inRange (a) && inRange (b)))
            {
                for (int i = 0; i < 4; ++i)
                    values[i] = warped (values[i], e);
                return;
            }
            out = (2.0f - e) * sine (a) + (e - 1.0f) * (2.0f * sine (b) - 1.0f);
        }
        std::memcpy (values, &out, sizeof (out));
    }

    float Quarn_Pad::tickoscs() noexcept
    {
        refreshLevels();
        TickState t { carrier.state(), modulator.state(), lastOutput, pulseCounter };
        const float v = warped (tick<true> (t));
        carrier.setState (t.carrier);
        modulator.setState (t.modulator);
        lastOutput = t.lastOutput;
        pulseCounter = t.pulseCounter;
        return v;
    }

    float Quarn_Pad::processSample() noexcept
    {
        refreshLevels();
        TickState t { carrier.state(), modulator.state(), lastOutput, pulseCounter };
        float s1 = filterState1, s2 = filterState2;

        if (! hqOn)
        {
            const float v = warped (tick<true> (t));
            s1 = v * filterInputGain1 + s1 * filterFeedback1;
            s2 = s1 * filterInputGain2 + s2 * filterFeedback2;
        }
        else
        {
            // Four ticks at four times the rate; the filters take the running mean so far.
            float v[4];
            v[0] = tick<true> (t);
            for (int i = 1; i < 4; ++i)
                v[i] = tick<false> (t);
            warpFour (v);

            float sum = 0.0f;
            for (int i = 0; i < 4; ++i)
            {
                sum += v[i];
                s1 = (sum * 0.25f) * filterInputGain1 + s1 * filterFeedback1;
                s2 = s1 * filterInputGain2 + s2 * filterFeedback2;
            }
        }

        carrier.setState (t.carrier);
        modulator.setState (t.modulator);
        lastOutput = t.lastOutput;
        pulseCounter = t.pulseCounter;
        filterState1 = s1;
        filterState2 = s2;

        if (mode == 0)
            return std::clamp (filterState2, -1.0f, 1.0f);

        return filterState2;
    }
}
