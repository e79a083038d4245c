#pragma once

#include "engine/SynthVoice.h"

namespace kelvarine
{

// What the voice's sample loop holds in lanes for a group of voices, one voice per lane
// (or one voice alone): each voice's settings of the block, the state its samples carry
// on, and the last sample's values the voice keeps. `fields` lists every one of them once,
// with the voice's field it comes from and goes back to; loading a lane and storing it
// back both walk that list.
template <typename P>
struct VoiceGroupLanes
{
    using F = typename P::F;
    using D = typename P::D;
    using I = typename P::I;
    using FMask = typename P::FMask;
    using Pad = qpOscillators::PadLanes<P>;
    using Raw = RawOscillatorLanes<P>;

    // Settings of the block, as the push wrote them into each voice.
    F lfoOnFactor, lfoDepth2, lfoMixDepth, lfoGainDepth, envToHarmonics, padWidth, pulseMixSquared;
    F widthIn, widthFeedback, dryGain, envFilter, filterQ, kbHz, kbGain, kbSlope;
    F subLevelTarget, subLevelCoefficient;
    D subStrain, subInverseRate, subSmoothing, subOctave;
    F beatingHz, counterRate;
    D carrierRate, carrierRadians, modulatorRate, modulatorRadians;
    F rawRate, rawPulseShape, rawHarmonicDrive, rawWidth, blenderFmEnv, blenderFmDepth, keyScale;
    FMask saturationOn, trackModulator, blenderNegates;

    // State the samples carry on.
    typename Pad::State pad;
    typename Pad::OutputFilters padFilters;
    typename Pad::Controls padControls;
    F smoothedWidth;
    typename Raw::State raw;
    typename Raw::Setup rawSetup;
    typename Raw::FilterState hq;
    typename Raw::FilterSetup hqSetup;
    kelvarine::FilterLanes<P> filter1, filter2;
    voiceSteps::DcBlockerLanes<F> dc1, dc2;
    struct Sub
    {
        D phase, feedback, output;
        F level;
    } sub;
    FMask wasPositive, saturationActive;

    // The last sample's values the voice keeps: the carrier, and the controls of whichever
    // oscillator sounds.
    F carrier, rawFrequency, rawIncrement, rawWidthFactor;
    I rawHarmonic;
    F padWarp, padWidthLast, widthShape, pulseMix;

    template <typename Self, typename Voice, typename Visit>
    static VELLORO_LANE_INLINE void fields (Self& s, Voice& v, Visit&& visit) noexcept
    {
        using namespace kelvarine::lanes;
        visit (in, s.lfoOnFactor, v.lfoOn ? 1.0f : 0.0f);
        visit (in, s.lfoDepth2, v.lfoDepth2);
        visit (in, s.lfoMixDepth, v.lfoMixDepth);
        visit (in, s.lfoGainDepth, v.lfoGainDepth);
        visit (in, s.envToHarmonics, v.envToHarmonics);
        visit (in, s.padWidth, v.padWidth);
        visit (in, s.pulseMixSquared, v.pulseMixSquared);
        visit (in, s.widthIn, v.pad.widthSmoothingIn);
        visit (in, s.widthFeedback, v.pad.widthSmoothingFeedback);
        visit (in, s.dryGain, v.dryGain);
        visit (in, s.envFilter, v.envFilter);
        visit (in, s.filterQ, v.filterQ);
        visit (in, s.kbHz, v.kbHz);
        visit (in, s.kbGain, v.kbGain);
        visit (in, s.kbSlope, v.kbSlope);
        visit (in, s.subLevelTarget, v.subLevelTarget);
        visit (in, s.subLevelCoefficient, v.subLevelCoefficient);
        visit (in, s.subStrain, v.subStrain);
        visit (in, s.subInverseRate, v.subInverseRate);
        visit (in, s.subSmoothing, v.subSmoothing);
        visit (in, s.subOctave, v.subOneOctave ? 0.5 : 0.25);
        visit (in, s.beatingHz, v.pad.beatingHz);
        visit (in, s.counterRate, v.pad.counterRate);
        visit (in, s.carrierRate, v.pad.carrier.rate);
        visit (in, s.carrierRadians, v.pad.carrier.radiansPerSample);
        visit (in, s.modulatorRate, v.pad.modulator.rate);
        visit (in, s.modulatorRadians, v.pad.modulator.radiansPerSample);
        visit (in, s.rawRate, v.rawOscillator.rate);
        visit (in, s.rawPulseShape, v.rawPulseShape);
        visit (in, s.rawHarmonicDrive, v.rawHarmonicDrive);
        visit (in, s.rawWidth, v.rawWidth);
        visit (in, s.blenderFmEnv, v.blenderFmEnv);
        visit (in, s.blenderFmDepth, v.blenderFmDepth);
        visit (in, s.keyScale, v.keyScale);
        visit (maskIn, s.saturationOn, v.saturationOn);
        visit (maskIn, s.trackModulator, v.pad.trackModulator);
        visit (maskIn, s.blenderNegates, v.blenderMix >= 0.0f);

        Pad::fields (s.pad, s.padFilters, v.pad, visit);
        visit (in, s.padControls.holdFactor, v.pad.holdFactor);
        visit (inOut, s.smoothedWidth, v.pad.smoothedWidth);
        Raw::fields (s.raw, s.rawSetup, v.rawOscillator, visit);
        Raw::filterFields (s.hq, s.hqSetup, v.rawHQFilter, visit);
        decltype (s.dc1)::fields (s.dc1, v.dcBlocker1, visit);
        decltype (s.dc2)::fields (s.dc2, v.dcBlocker2, visit);
        visit (inOut, s.sub.phase, v.subPhase);
        visit (inOut, s.sub.feedback, v.subFeedback);
        visit (inOut, s.sub.output, v.subOutput);
        visit (inOut, s.sub.level, v.subLevel);
        visit (maskInOut, s.wasPositive, v.wasPositive);
        visit (maskInOut, s.saturationActive, v.saturationActive);

        visit (last, s.carrier, v.pad.baseFrequency);
        if (v.useRawOscillator)
        {
            visit (last, s.rawFrequency, v.rawOscillator.frequency);
            visit (last, s.rawIncrement, v.rawOscillator.phaseIncrement);
            visit (last, s.rawHarmonic, v.rawOscillator.harmonic);
            visit (last, s.rawWidthFactor, v.rawOscillator.harmonicWidth);
        }
        else
        {
            visit (last, s.padWarp, v.pad.warp);
            visit (last, s.padWidthLast, v.pad.width);
            visit (last, s.widthShape, v.pad.widthShape);
            visit (last, s.pulseMix, v.pad.pulseMix);
            visit (last, s.padControls.gateThreshold, v.pad.gateThreshold);
            visit (last, s.padControls.pulsePeriod, v.pad.pulsePeriod);
        }
    }

    // Lane l from its voice (every lane reads a voice: those beyond the group's repeat one).
    VELLORO_LANE_INLINE void load (int l, const SynthVoiceMPE& v) noexcept
    {
        filter1.load (l, v.filter1);
        filter2.load (l, v.filter2);
        fields (*this, v, kelvarine::lanes::LoadLane { l });
    }

    // Lane l back into its voice; the last sample's values once a sample ran, the filters'
    // coefficients once they ran.
    VELLORO_LANE_INLINE void store (int l, SynthVoiceMPE& v, bool sampled, bool filtersRan) const noexcept
    {
        filter1.store (l, v.filter1, sampled && filtersRan);
        filter2.store (l, v.filter2, sampled && filtersRan);
        fields (*this, v, kelvarine::lanes::StoreLane { l, sampled, true });
        v.pad.widthStarted = v.pad.widthStarted || sampled;
    }
};
}
