/*
 * Turns one block's parameter values into the members a voice reads while it renders: filter
 * types, curved depths, smoother targets and times expressed as per-sample steps. The synthesiser
 * overloads walk the voices and hand each one to the single-voice overloads, and the parameter
 * overload refreshes the tuning client once before that. Members such as the delay length, the
 * filter types, the key gain table and the glide length are rewritten only when their source value
 * has changed. The voice's rate divides several steps, so it has to be positive before a push. The
 * LFO rate has its own entry points, which all end in pushLfoRate.
 */
#include "engine/VoiceParameterPush.h"

#include <algorithm>
#include <cmath>

#include "engine/MusicalTables.h"
#include "engine/SynthVoice.h"

namespace
{
    // Nearest whole number, halves to even.
    inline long roundEven (double x) noexcept
    {
        // lrint has no defined result for NaN or infinity, so both become 0 and the table lookups
        // still get a usable index.
        return std::isfinite (x) ? std::lrint (x) : 0;
    }

    inline int positiveModulo (long x, int n) noexcept
    {
        // The sign of % follows x: -1 % 23 is -1, and adding n gives 22. The result is 0 to n - 1
        // for a positive n.
        const long m = x % n;
        return (int) (m < 0 ? m + n : m);
    }

    inline float cube (float x) noexcept { return x * x * x; }
}

VoiceParameterValues VoiceParameterValues::defaults() noexcept
{
    VoiceParameterValues v;
    for (int row = 0; row < kNumParams; ++row)
        v.raw[(size_t) row] = effectiveDefault (row);
    return v;
}


void pushVoiceParameters (SynthVoiceMPE& v, const VoiceParameterValues& p, const VoiceBlockContext& context) noexcept
{
    // Members with setTarget are smoothers that the render loop advances sample by sample; plain
    // assignments act in full from the next rendered sample.
    const float r = v.rate;
    const double b = context.beatSeconds;

    // 1. Blender: half the musical delay length, the fade-in and decay timing.
    {
        const int multisRow = positiveModulo (roundEven (p[paramRow ("msphaseap")]), 23);
        // At 0.5 s per beat a quarter note lasts 500 ms, and half of it gives ms = 250.
        const float ms = (float) (Multis[multisRow].quarterNotes * 1000.0 * b) * 0.5f;
        // Compared in whole milliseconds, so tiny tempo changes leave the delay alone. A negative
        // stored value forces the update whatever it rounds to.
        if (roundEven (ms) != roundEven (v.blenderMs) || v.blenderMs < 0.0f)
        {
            const int N = (int) v.blenderDelay.size();
            // The cap keeps the delay two samples under the buffer length; 250 ms at 48000 Hz is
            // 12000 samples.
            v.delaySamples = std::min (ms * r * 0.001f, (float) (N - 2));
            // Times of 1 ms or less count as 1 ms, which keeps the divisor away from zero.
            const float t = ms > 1.0f ? ms * 0.001f : 0.001f;
            v.fadeStep = 1.0f / (r * t);
            v.decayAttackStep = 1.0f / (t * r);
        }
        v.blenderFmDepth = p[paramRow ("modstap")];
        v.blenderFmEnv = p[paramRow ("env2st")];
        v.blenderMix = p[paramRow ("mixmodap")];
        v.blenderRatio = APsPairs[positiveModulo (roundEven (p[paramRow ("mixratioap")]), 11)].ratio;
        v.blenderMs = ms;
        v.blenderDecayMs = p[paramRow ("mixdecay")];
        v.blenderDepth.setTarget (p[paramRow ("mixmodap")]);
        const float decayMs = p[paramRow ("mixdecay")];
        const float t2 = decayMs > 1.0f ? decayMs * 0.001f : 0.001f;
        v.decayStep = 1.0f / (r * t2);
    }

    // 2. Envelope. A stolen voice keeps its 5 ms fade until the fade has ended.
    {
        // These copies are written for a stolen voice too; the envelope takes them over at the
        // first push after the flag clears.
        v.attackTime = p[paramRow ("attack1")];
        v.decayTime = p[paramRow ("decay1")];
        v.sustainLevel = p[paramRow ("sustain1")];
        v.releaseTime = p[paramRow ("release1")];
        v.velocitySensitivity = p[paramRow ("velocity1")];
        v.retrigger = p[paramRow ("monoretrig1")] > 0.0f;

        auto& e = v.ampEnvelope;
        // A rate that is not positive is replaced here, so the slew step below stays finite.
        const float rate = r > 0.0f ? r : 44100.0f;
        e.sampleRate = rate;
        if (! v.stolen)
        {
            e.attackTime = v.attackTime;
            e.decayTime = v.decayTime;
            e.sustainLevel = v.sustainLevel < 0.001f ? 0.0f : v.sustainLevel;
            e.releaseTime = v.releaseTime;
        }
        const float fast = p[paramRow ("squaredenv")];
        // squaredenv = 0 gives a curve of 0.1 and 1 gives 0.0001; the floor below keeps the curve
        // positive beyond that.
        const float curve = 0.1f - 0.0999f * fast * fast;
        e.curve = curve > 1e-6f ? curve : 1e-6f;
        // Called once rate, times, sustain and curve are in place, so it works on the new values.
        e.updateCoefficients();
        // A full-scale change takes 0.02 s, which is 960 steps at 48000 Hz.
        e.sustainSlewStep = 1.0f / (0.02f * rate);
    }

    // 3. Levels and filters.
    {
        v.gain.setTarget (p[paramRow ("volume1")]);
        const float dry = p[paramRow ("drymix")];
        v.dryGain = dry * dry;

        // The cast truncates: 0.25 gives mode 1 and 1.5 gives mode 6, where the limit holds
        // anything higher.
        const int mode = juce::jlimit (0, 6, (int) (p[paramRow ("bpfilter1")] * 4.0f));
        if (mode != v.filterMode)
        {
            v.filterMode = mode;
            using Type = kelvarine::StateVariableTPTFilter<float>::Type;
            // Modes 1 to 4 share the band-pass pair and differ in the cutoff multiples chosen at
            // render time.
            if (mode == 5)
            {
                v.filter1.setType (Type::lowpass);
                v.filter2.setType (Type::lowpass);
            }
            else if (mode == 6)
            {
                v.filter1.setType (Type::lowpass);
                v.filter2.setType (Type::allpass);
            }
            else
            {
                v.filter1.setType (Type::bandpass);
                v.filter2.setType (Type::bandpass);
            }
        }
        const float q = p[paramRow ("qafilter1")];
        // q = 0 gives about 0.71 and q = 1 gives about 7.07.
        v.filterQ = (6.0f * q * q + 3.0f * q + 1.0f) / 1.4142135f;

        const float crap = p[paramRow ("crap")];
        v.drive.setTarget (crap + 1.9f);
        v.saturationOn = crap > 0.0f;
    }

    // 4. Pad.
    {
        v.pad.trackModulator = p[paramRow ("ss1")] > 0.0f;
        const int mode = (int) (p[paramRow ("md1")] + 0.5f);
        if (mode != v.pad.mode)
            v.pad.mode = mode;
        // The added 128 keeps the divisor from reaching zero: pt1 = 0 gives a step of 1 / 128.
        v.pad.sweepStep = 1.0f / (cube (p[paramRow ("pt1")]) * v.pad.baseRate * 6.3f + 128.0f);
        v.padWidth = p[paramRow ("hr1")];
        v.padPitch = p[paramRow ("qt1")];
        v.pitchStart = p[paramRow ("ps1")];
        v.pitchSustain = p[paramRow ("pe1")];
    }

    // 5-6. LFO waveform and depths.
    {
        v.lfoOn = v.lfo.setWaveformCtrl ((int) (p[paramRow ("lfowave")] * 4.0f));
        // With the LFO off, this zero clears all the depths below, whatever their controls say.
        const float on = v.lfoOn ? 1.0f : 0.0f;
        const float quantize = p[paramRow ("lfoquantize")], mix = p[paramRow ("lfomix")], volume = p[paramRow ("lfovolume")];
        v.lfoPitchDepth = on * 0.2f * cube (p[paramRow ("lfoend")]);
        v.lfoDepth2 = on * quantize * quantize;
        v.lfoMixDepth = on * mix * mix;
        v.lfoGainDepth = on * volume * volume;
        v.lfoShiftDepth = on * p[paramRow ("lfoshift")] * 36.0f;
        v.lfoToPitch = p[paramRow ("lfo2quantize")] >= 0.5f;
        v.envToHarmonics = p[paramRow ("env2harmonics")];
    }

    // 7. HQ switch: new rates, and a raw oscillator restarted at its start shape.
    {
        const bool hq = p[paramRow ("oversmpld")] > 0.0f;
        if (hq != v.hqOn)
        {
            v.hqOn = hq;
            v.setOscillatorRates();
        }
    }

    // 8. Beating.
    v.pad.beatingHz = p[paramRow ("oscfix")] * 2000.0f;

    // 9. Key gain table: a floor at Gain@Key, reached at KeyNum, times a fall to key 127.
    {
        // Rebuilt only when Gain@Key or KeyNum moved: 256 divisions per voice and block otherwise.
        const float G = p[paramRow ("gainatkey")];
        const float K = p[paramRow ("keyxtrack")];
        // With G = 0.25 and K = 64, key 32 gets max (0.25, 0.5) * (1 - 32 / 127), about 0.374. Key
        // 127 gets 0 for any finite floor.
        if (! (G == v.keyGainTableFloor && K == v.keyGainTableKey))
        {
            v.keyGainTableFloor = G;
            v.keyGainTableKey = K;
            for (int i = 0; i < 128; ++i)
                v.keyGainTable[(size_t) i] = std::max (G, 1.0f - (float) i / K) * (1.0f - (float) i / 127.0f);
        }
    }

    // 10. Pulse and warp.
    {
        const float pulse = p[paramRow ("pl1")];
        v.pulseMixSquared = pulse * pulse;
        v.warp.setTarget (p[paramRow ("wr1")]);
        v.velocityShiftAmount = p[paramRow ("plv")];
        v.warpBegin = p[paramRow ("wr2")];
        v.warpTime = p[paramRow ("wr3")] / 1000.0f;
    }

    // 11-12. Filter shift and envelope to filter.
    {
        const float shift = p[paramRow ("fffilter1")];
        v.filterShiftSemitones = shift;
        // Semitones become a frequency ratio: 12 gives 2 and -12 gives 0.5.
        v.filterShiftRatio.setTarget ((float) std::pow (2.0, (double) shift / 12.0));
        v.envFilter = p[paramRow ("envfilter1")];
    }

    // 13. Noise.
    {
        // ss1 also switches the pad's modulator tracking in step 4, so one control moves both.
        v.noiseOn = p[paramRow ("ss1")] > 0.0f;
        v.noiseVolume = p[paramRow ("sv1")];
        // sf1 = 0 gives 312.5 Hz and sf1 = 1 gives 15000 Hz.
        v.noiseHighPassHz = (cube (p[paramRow ("sf1")]) * 11750.0f + 250.0f) * 1.25f;
        v.noiseAfterFilter = p[paramRow ("s21")] > 0.0f;

        v.noiseEnvelope.setFromParameter (p[paramRow ("se1")], r);
    }

    // 14. Glide length, only when the rounded Glide value changes.
    {
        const int glide = (int) roundEven (p[paramRow ("gliderate")]);
        if (glide != v.glideMs)
        {
            v.glideMs = glide;
            // 100 ms at 48000 Hz is 4800 samples.
            v.noteRamp.setLength ((int) std::floor ((double) r * glide * 0.001));
            v.noteRamp.jumpToTarget();
        }
    }

    // 15. Pitch.
    v.bendRange = p[paramRow ("pbrange")];
    // The logarithm counts semitones from 440: 880 gives 12. The pitch must be above zero.
    v.masterTuneRatio = (float) std::pow (kelvarine::STroot, 12.0 * std::log2 ((double) p[paramRow ("masterpitch")] / 440.0));

    // 16. Sub oscillator.
    {
        const float sub = p[paramRow ("submix")];
        v.subLevelTarget = sub * sub;
        v.subStrain = p[paramRow ("substrain")] > 0.0f ? 0.995 : 0.1;
        v.subOneOctave = p[paramRow ("sub8a")] >= 0.5f;
    }

    // 17. Vibrato.
    {
        const float depth = p[paramRow ("vibdepth")];
        v.vibratoDepthTarget = depth * depth;
        v.vibrate = p[paramRow ("vibrate")];
        // The extra millisecond keeps the fade time above zero when vibatck is 0.
        v.vibratoFadeSeconds = (p[paramRow ("vibatck")] + 1.0f) * 0.001f;
        v.vibratoRate = juce::jlimit (0.1f, 500.0f, v.vibrate);
        v.vibratoIncrement = v.vibratoRate * 2048.0f / r;
    }

    // 18. Key tilt.
    v.kbHz = p[paramRow ("kbhz2")];
    v.kbGain = p[paramRow ("kbgain")];
    v.kbSlope = p[paramRow ("kbEndingSp")];
    v.pad.kbhz2 = v.kbHz;
    v.pad.kbgain = v.kbGain;
    v.pad.kbEndingSp = v.kbSlope;

    // 19. Raw oscillator drive.
    v.rawHarmonicDrive = p[paramRow ("qt1")] * 8.0f;
    // hr1, qt1 and pl1 also feed the pad, so both oscillator models follow the same controls.
    v.rawWidth = p[paramRow ("hr1")];
    v.rawPulseShape = 0.45f * p[paramRow ("pl1")];
    v.useRawOscillator = p[paramRow ("oscchoice")] >= 0.5f;

    // 20. LFO slew limiter, from the rate the previous block set.
    {
        v.lfo.setSlope (p[paramRow ("lfoslewrate")] * 0.186f + 0.01f);   // only while its rate is positive
    }

    // 21. Microtuning.
    v.microtunerOn = p[paramRow ("microtuner")] >= 0.5f;
    v.scaleRoot = context.scaleRoot;
    v.tuningClient = context.tuningClient;
}

void pushVoiceLfoRate (SynthVoiceMPE& v, const VoiceParameterValues& p, double beatSeconds) noexcept
{
    pushLfoRate (v.lfo, p, beatSeconds);
}

void pushLfoRate (LFO& lfo, const VoiceParameterValues& p, double beatSeconds) noexcept
{
    const bool halfRate = p[paramRow ("lforatediv")] >= 0.5f;
    float f;
    if (p[paramRow ("lfosync")] > 0.0f)
    {
        const double fraction = tempoRateFraction (std::floor (p[paramRow ("lforate")] * 9.0f));
        // At 0.5 s per beat four beats last 2 s, so a fraction of 0.25 gives T = 1 s, or 2 s at
        // half rate.
        const double T = (halfRate ? 2.0 : 1.0) * 2.0 * fraction * (4.0 * beatSeconds);
        // The negated test also catches NaN. The LFO then keeps its last rate and period.
        if (! (T > 1e-9))
            return;
        lfo.periodSeconds = (float) T;
        f = (float) (1.0 / T);
    }
    else
    {
        // Runs from 0.1 Hz at 0 to 10 Hz at 1. Half rate halves the exponent, not the frequency:
        // at 1 it gives 1 Hz.
        f = 0.1f * std::pow (100.0f, p[paramRow ("lforate")] * (halfRate ? 0.5f : 1.0f));
    }
    lfo.setRate (f);
}

namespace
{
    template <typename Fn>
    void forEachVoice (juce::MPESynthesiser& synth, Fn&& fn)
    {
        // A voice of another class makes the cast return null and is skipped.
        for (int i = 0; i < synth.getNumVoices(); ++i)
            if (auto* voice = dynamic_cast<SynthVoiceMPE*> (synth.getVoice (i)))
                fn (*voice);
    }
}

void pushVoiceParameters (juce::MPESynthesiser& synth, const VoiceParameterValues& values, const VoiceBlockContext& context) noexcept
{
    // The master's state is polled once per block, not once per voice.
    MTS_RefreshTuning (context.tuningClient);
    forEachVoice (synth, [&] (SynthVoiceMPE& v) { pushVoiceParameters (v, values, context); });
}

void pushVoiceLfoRate (juce::MPESynthesiser& synth, const VoiceParameterValues& values, double beatSeconds) noexcept
{
    forEachVoice (synth, [&] (SynthVoiceMPE& v) { pushVoiceLfoRate (v, values, beatSeconds); });
}

void prepareVoices (juce::MPESynthesiser& synth, const juce::dsp::ProcessSpec& processSpec)
{
    forEachVoice (synth, [&] (SynthVoiceMPE& v) { v.prepare (processSpec); });
}
