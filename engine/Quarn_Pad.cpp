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

        // NaN fails both comparisons above and passes through as NaN.
        return sineRational (x);
    }

    float warpFold (float h, float e) noexcept
    {
        const float folded = sineApproximation (pi * h);
        if (e <= 1.0f)
            return (1.0f - e) * h + e * folded;

        // Both formulas give the plain folded sine at e = 1, so the blend has no jump there. With
        // h = 0.5, e = 0.5 gives about 0.75, e = 1 gives 1 and e = 1.5 gives about 0.71.
        return (2.0f - e) * folded + (e - 1.0f) * (2.0f * sineApproximation (pi * h * h) - 1.0f);
    }

    //==============================================================================
    void MagicCircleOscillator::computeFrequency (float hz) noexcept
    {
        // The rates belong to the key as well as hz: updateRates changes them without touching k,
        // and the mismatch makes the next setFrequency recompute.
        lastHz = hz;
        lastRate = rate;
        lastRadiansPerSample = radiansPerSample;

        double rotation, interval;
        circleRotation ((double) hz, rate, radiansPerSample, rotation, interval);
        k = (float) rotation;
        // At 1000 Hz the interval is 8192 / (1 + 1) = 4096 steps.
        renormInterval = (int32_t) interval;
    }

    float MagicCircleOscillator::step() noexcept
    {
        CircleLanes<lanes::Pack<1>> lane;
        lanes::loadLane (0, *this, lane);
        const float v = lane.step<true>();
        lanes::storeLane (0, lane, *this);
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

        // With HQ the filters run four times per output sample, so their cutoff is relative to the
        // oscillator rate: 19000 / 192000 at a 48 kHz device rate, otherwise 14000 / 48000. The
        // clamp keeps the feedback between 0 and 1.
        const double cutoff = std::clamp (hqOn ? 19000.0 / oscillatorRate : 14000.0 / (double) baseRate, 1.0e-6, 0.5);
        filterFeedback1 = filterFeedback2 = (float) std::exp (-twoPi * cutoff);
        // Input gain and feedback add up to 1, so a steady signal passes at unchanged level.
        filterInputGain1 = filterInputGain2 = 1.0f - filterFeedback1;

        // Width smoothing is tied to the device rate, so switching HQ leaves its speed alone.
        widthSmoothingFeedback = (float) std::exp (-twoPi * std::clamp (20.0 / (double) baseRate, 1.0e-6, 0.5));
        widthSmoothingIn = 1.0f - widthSmoothingFeedback;
    }

    // Filter states and cached values carry over into the new note; only the fields below restart.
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
            // Only a value below 0 asks for a restart. The circle is already at its start, so the
            // first step returns k instead of a forced 0.
            osc->resetRequest = 1.0f;
        }
    }

    //==============================================================================
    void Quarn_Pad::updateModes() noexcept
    {
        // An unknown mode keeps the previous modulator value and threshold.
        if (mode < 0 || mode > 2)
            return;

        refreshModulatorValue();
        // In mode 1 this is the level the modulator sine must reach; in modes 0 and 2 it scales
        // the half period for which the pulse stays high. A period of 400 with threshold 0.05
        // gives 400 * 0.05 * 0.5 = 10 samples.
        gateThreshold = gateThresholdFor (mode, width);
    }

    float Quarn_Pad::modulatorFor (int32_t m, float p) noexcept
    {
        switch (m)
        {
            case 0:
                // Exponential from 10 Hz at p = 0 through 400 Hz at 0.5 to 16000 Hz at 1.
                return 10.0f * std::pow (1600.0f, p);

            case 1:
            {
                // Semitones -12..+12, halves to even; out-of-range (or NaN) pitch reads the ends.
                const float semis = p * 24.0f - 12.0f;
                const int n = (int) std::lrint (semis > -12.0f ? (semis < 12.0f ? semis : 12.0f) : -12.0f);
                // Upward steps invert the mirrored entry: +7 reads entry 5 and gives 1 / 0.6666667
                // = 1.5, while -7 reads the same entry directly.
                return n >= 0 ? 1.0f / lowerRatios[12 - n] : lowerRatios[n + 12];
            }

            default:
            {
                const float row = p * 11.0f;
                // The range test precedes the integer conversion, which would be undefined for
                // NaN. The row is truncated: p = 0.5 gives 5.5 and reads row 5.
                return (row >= 0.0f && row < 12.0f) ? (float) kelvarine::RatiosLbl[(int) row].ratio : 1.0f;
            }
        }
    }

    void Quarn_Pad::setHz (float hz) noexcept
    {
        using Lanes = PadLanes<lanes::Pack<1>>;
        // Each call moves the pitch envelope on, so a second call within one sample would make it
        // run twice as fast.
        const float ratio = advanceSweep();
        baseFrequency = ratio * hz;

        float modulatorHz = 0.0f;
        const float pulseHz = Lanes::pulseFrequency (mode, modulatorValue, baseFrequency, beatingHz, trackModulator, modulatorHz);
        if (mode >= 0 && mode <= 2)
            modulator.setFrequency (modulatorHz);
        carrier.setFrequency (baseFrequency);

        const float limitedPulseHz = Lanes::limitedPulseFrequency (pulseHz, counterRate);
        if (limitedPulseHz != periodPulseHz || counterRate != periodCounterRate)
        {
            periodPulseHz = limitedPulseHz;
            periodCounterRate = counterRate;
            // A 120 Hz pulse lasts 400 samples at 48 kHz and 1600 with HQ, which is why the
            // counter rate is part of the key.
            periodValue = counterRate / limitedPulseHz;
        }
        pulsePeriod = periodValue;
    }

    void Quarn_Pad::refreshLevels() noexcept
    {
        // The levels only change with the width shape (not used in mode 1) and the pulse mix.
        const bool newWidth = mode != 1 && widthShape != cachedWidthShape;
        const float d = pulseMix > 0.0f ? (pulseMix < 1.0f ? pulseMix : 1.0f) : 0.0f;
        const bool newMix = d != cachedMix;
        if (! (newWidth || newMix))
            return;

        // Seeded with the current levels because mode 1 leaves the pulse and modulator entries
        // unwritten.
        PadLanes<lanes::Pack<1>>::Levels levels { pulseLevel, modulatorLevel, carrierLevel, gateLevel };
        PadLanes<lanes::Pack<1>>::levels (mode, widthShape, pulseMix, levels);
        if (newWidth)
        {
            // In mode 1 this key stays old, so a width shape changed meanwhile is picked up on
            // return to another mode.
            cachedWidthShape = widthShape;
            pulseLevel = levels.pulse;
            modulatorLevel = levels.modulator;
        }
        if (newMix)
        {
            cachedMix = d;
            carrierLevel = levels.carrier;
            gateLevel = levels.gate;
        }
    }

    float Quarn_Pad::warped (float h, float e) noexcept
    {
        if (e <= 0.0005f)
            return h;

        return warpFold (h, e);
    }

    float Quarn_Pad::tickoscs() noexcept
    {
        using Lanes = PadLanes<lanes::Pack<1>>;
        refreshLevels();
        Lanes::State state;
        // Untouched by the tick; they are here only because load and store carry them along with
        // the oscillator state.
        Lanes::OutputFilters filters;
        Lanes::load (0, *this, state, filters);
        const Lanes::Controls controls { gateThreshold, pulsePeriod, holdFactor, { pulseLevel, modulatorLevel, carrierLevel, gateLevel } };
        const float v = Lanes::warp (Lanes::tick<true> (state, mode, controls), warp);
        Lanes::store (0, *this, state, filters);
        return v;
    }

    float Quarn_Pad::processSample() noexcept
    {
        using Lanes = PadLanes<lanes::Pack<1>>;
        refreshLevels();
        Lanes::State state;
        Lanes::OutputFilters filters;
        Lanes::load (0, *this, state, filters);
        const Lanes::Controls controls { gateThreshold, pulsePeriod, holdFactor, { pulseLevel, modulatorLevel, carrierLevel, gateLevel } };
        // With HQ the filters see a running sum divided by four: four ticks of 1 feed them 0.25,
        // 0.5, 0.75 and 1. The mode 0 clamp limits the returned value, not the stored filter
        // state.
        const float v = Lanes::output (state, mode, hqOn, controls, warp, filters);
        Lanes::store (0, *this, state, filters);
        return v;
    }
}
