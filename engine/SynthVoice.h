#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/BestADSR.h"
#include "engine/LFO.h"
#include "engine/MTSClient.h"
#include "engine/Noise_Gen.h"
#include "engine/Quarn_Pad.h"
#include "engine/RawOscillatorHybrid.h"
#include "engine/SemitoneTable.h"
#include "engine/VoiceRamps.h"
#include "engine/ginNot_Synthesiser.h"
#include "engine/juce_TPTFilter_Modified.h"

// The sub oscillator's sample step, in double precision, for one voice or for vectors of
// voices (the four-voice loop), with the same operations in both.
namespace subOscillator
{
    // Whole numbers off: x minus x rounded half away from zero; 0 beyond 1e15. The values
    // stay near +-1, so a truncating cast does it without a library call.
    inline double wrapUnit (double x) noexcept
    {
        if (! (std::abs (x) < 1.0e15))
            return 0.0;
        return x - (double) (long long) (x + (x >= 0.0 ? 0.5 : -0.5));
    }

    // wrapUnit for a vector of doubles, lane by lane; Int32 is the vector of as many 32-bit
    // integers. The values stay near +-1, where the 32-bit truncation equals the 64-bit one;
    // other values take the scalar form.
    template <typename D, typename Int32>
    __attribute__ ((always_inline)) inline D wrapUnitLanes (const D& x) noexcept
    {
        const D half = D {} + 0.5;
        const D shifted = x + (x >= 0.0 ? half : -half);
        const auto small = (shifted < 1.0e9) & (shifted > -1.0e9);
        constexpr int count = (int) (sizeof (D) / sizeof (double));
        for (int i = 0; i < count; ++i)
        {
            if (small[i] == 0)
            {
                D wrapped;
                for (int j = 0; j < count; ++j)
                    wrapped[j] = wrapUnit (x[j]);
                return wrapped;
            }
        }
        return x - __builtin_convertvector (__builtin_convertvector (shifted, Int32), D);
    }

    // wrapUnit for a double, wrapUnitLanes for a vector.
    template <typename D, typename Int32>
    __attribute__ ((always_inline)) inline D wrap (const D& x) noexcept
    {
        if constexpr (sizeof (D) == sizeof (double))
            return wrapUnit (x);
        else
            return wrapUnitLanes<D, Int32> (x);
    }

    // Phase, feedback and output one sample on at `frequency` Hz, for a double or for a
    // vector of doubles (with Int32 its vector of 32-bit integers).
    template <typename D, typename Int32 = int>
    __attribute__ ((always_inline)) inline void step (D& phase, D& feedback, D& output, const D& frequency, const D& inverseRate,
                                                      const D& strain, const D& smoothing) noexcept
    {
        phase = wrap<D, Int32> (phase + frequency * inverseRate);
        const D fall = 1.0 - frequency * (1.0 / 1800.0);
        const D A = 0.0 < fall ? fall : D {};                         // std::max (0.0, fall)
        const D target = strain * A * output;
        feedback = target + (feedback - target) * smoothing;
        const D p = wrap<D, Int32> (feedback * (1.0 / (2.0 * 3.14159265358979323846)) + phase);
        const D p2 = p * p;
        const D sine = p * ((((42.058690888027691 * p2 - 76.705886522668095) * p2 + 81.605249276075739) * p2
                             - 41.341702463852897) * p2 + 6.2831853071795862);
        const D lowest = D {} + 0.1, highest = D {} + 1.0;
        output = sine * (A < lowest ? lowest : (highest < A ? highest : A));   // jlimit (0.1, 1.0, A)
    }
}

// Ratio tables shared by every voice (they never change after construction).
namespace VoiceTables
{
    inline constexpr int vibratoTableSize = 2049;    // one period plus a guard entry
    inline constexpr int blenderSineSize = 2048;

    // Semitones to ratio for the filter shift, the blender depth and the pitch bend.
    const kelvarine::SemitoneTable& semitones() noexcept;
    const float* vibratoShape() noexcept;            // smoothed square wave peaking at +-1
    const float* blenderSine() noexcept;             // sin(2 pi i / 2048)
}

// One voice of the synthesiser. Every member that derives from a parameter is
// written by the per-voice push once per block (VoiceParameterPush.h); the voice
// never reads a parameter itself. Audio thread only, except construction and
// prepare(), which run while no block renders.
class SynthVoiceMPE : public ginNot::SynthesiserVoice
{
public:
    SynthVoiceMPE();

    //==============================================================================
    void noteStarted() override;
    void noteStopped (bool allowTailOff) override;
    void notePressureChanged() override {}
    void notePitchbendChanged() override {}
    void noteTimbreChanged() override {}
    void noteKeyStateChanged() override {}
    void renderNextBlock (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) override;
    using juce::MPESynthesiserVoice::renderNextBlock;
    void noteRetriggered() override;
    float getCurrentNote() const override { return currentNote; }

    // Rates, coefficients, the blender delay line and the ramp lengths for a device rate.
    void prepare (const juce::dsp::ProcessSpec& processSpec);

    // A pitch-wheel message (0..16383, centre 8192) at the voice's bend range.
    void setPitchWheel (int wheelValue) noexcept;

    // Per-note settings: frequency, key scale, velocity, glide or a fresh start.
    void noteOnSettings();
    void silenceEnvelope() noexcept;
    // The level, drive, depth, shift, delay and sub ramps at their targets at once.
    void settleRamps() noexcept;

    // Both filters' coefficients for this sample: the mode's two cutoffs moved by the
    // LFO and static shifts and by `ratio`, at the current resonance.
    void setParamsBPLPAP (float lfoValue, const float& frequency1, const float& frequency2, const float& ratio) noexcept;

    // The envelope velocity (4..127) of a note-on velocity 0..1 at a sensitivity 0..1.
    static int envelopeVelocity (float sensitivity, float velocity) noexcept;

    // 10^x for the key tilt, within an ulp of std::pow (10.0f, x).
    static float powerOfTen (float x) noexcept;
    // log2 of a float, correctly rounded (the library's is off by an ulp now and then).
    static float log2Rounded (float y) noexcept;

    // Frequency of a (possibly fractional) key number in 12-tone equal temperament at 440 Hz.
    static float keyToFrequency (float key) noexcept;

    //==============================================================================
    // Pitch
    float frequency = 440.0f;
    float currentNote = -1.0f;
    LinearRamp noteRamp;
    int glideMs = -1;                 // -1: the first push applies the Glide value
    bool mono = false;
    bool glideActive = false;
    bool retrigger = true;
    float masterTuneRatio = 1.0f;
    float bendRange = 5.0f;
    float bendRatio = 1.0f;
    MTSClient* tuningClient = nullptr;
    int scaleRoot = 0;
    bool microtunerOn = true;
    int tuningKey = 0;                // always 0..127

    // Amplitude
    float attackTime = 0.0f, decayTime = 0.0f, sustainLevel = 0.0f, releaseTime = 0.001f;
    BestADSR ampEnvelope;
    bool hold = false;
    float velocitySensitivity = 0.0f;
    float velocityShiftAmount = 0.0f;
    LinearRamp velocityShift;
    std::array<float, 128> keyGainTable {};
    // The Gain@Key and KeyNum values the table was built from (NaN: not from the push).
    float keyGainTableFloor = std::numeric_limits<float>::quiet_NaN(), keyGainTableKey = std::numeric_limits<float>::quiet_NaN();
    LinearRamp keyGain;
    LinearRamp gain;
    float keyScale = 1.0f;
    float dryGain = 0.0f;

    // Vibrato
    float vibratoPhase = 0.0f;
    float vibratoRate = 20.0f;
    float vibrate = 20.0f;            // the Vib Rate value, clamped at every refresh
    float vibratoIncrement = 20.0f * 2048.0f / 44100.0f;
    LinearRamp vibratoDepth;          // the fade-in
    float vibratoDepthTarget = 0.0f;
    float vibratoFadeSeconds = 0.001001f;

    // Sources
    qpOscillators::Quarn_Pad pad;
    RawOscillatorHybrid rawOscillator;
    bool useRawOscillator = false;
    bool hqOn = false;
    int oversampling = 1;
    RawOscillatorHQFilter rawHQFilter;
    float rawHarmonicDrive = 4.0f;    // qt1 * 8
    float rawWidth = 0.304f;          // hr1
    float rawPulseShape = 0.0f;       // 0.45 * pl1

    // Pad drive, kept for the render
    float padWidth = 0.304f;          // hr1
    float padPitch = 0.5f;            // qt1
    float pitchStart = 0.5f;          // ps1
    float pitchSustain = 0.5f;        // pe1
    float pulseMixSquared = 0.0f;     // pl1^2
    float envToHarmonics = 0.0f;      // env2harmonics
    LinearRamp warp;
    float warpBegin = 0.0f;
    float warpTime = 0.0f;            // seconds

    // Key tilt
    float kbHz = 200.0f, kbGain = 0.9f, kbSlope = 0.25f;
    float tiltFrequency = -1.0f, tiltHz = 0.0f, tiltGain = 0.0f, tiltSlope = 0.0f, tiltFactor = 1.0f;

    // Noise layer with its level envelope
    Noise_Gen noise;
    NoiseLevelEnvelope noiseEnvelope;
    float noiseVolume = 0.001f;
    float noiseHighPassHz = 312.5f;
    bool noiseOn = false;
    bool noiseAfterFilter = true;

    // Filters
    kelvarine::StateVariableTPTFilter<float> filter1, filter2;
    int filterMode = -1;              // -1: the first push sets the filter types
    float filterQ = 1.0f;
    float filterShiftSemitones = 0.0f;
    kelvarine::MultiplicativeRamp filterShiftRatio;
    float envFilter = 0.0f;

    // LFO
    LFO lfo { 44100.0f };
    bool lfoOn = false;
    bool lfoToPitch = false;
    float lfoPitchDepth = 0.0f, lfoDepth2 = 0.0f, lfoMixDepth = 0.0f, lfoGainDepth = 0.0f, lfoShiftDepth = 0.0f;

    // Blender (filter mode 6)
    float blenderPhase = 0.0f, blenderIncrement = 0.0f, blenderIncrementScale = 1.0f / 44100.0f;
    std::vector<float> blenderDelay = std::vector<float> (4, 0.0f);
    int delayWrite = 0, delayRead = 0, delayFill = 0;
    float delaySamples = 0.0f;
    LinearRamp delayRamp;
    int delayInteger = 0;
    float delayFraction = 0.0f;
    LinearRamp blenderDepth;
    float fadeLevel = 0.0f, fadeStep = 0.0f;
    bool fadeDone = false;
    int decayState = 0;               // 0 hold, 2 decay, 1 done
    float decayLevel = 0.0f, decayAttackStep = 0.0f, decayStep = 0.0f;
    float blenderFmDepth = 12.0f;     // modstap
    float blenderFmEnv = 0.0f;        // env2st
    float blenderMix = 0.0f;          // mixmodap
    float blenderRatio = 1.0f;        // APsPairs ratio
    float blenderMs = 0.0f;           // half the musical delay, ms
    float blenderDecayMs = 4000.0f;   // mixdecay

    // Saturation
    bool saturationOn = false, wasPositive = false, saturationActive = false;
    LinearRamp drive;
    float saturationHistory1 = 0.0f, saturationHistory2 = 0.0f;

    // Sub oscillator (double precision)
    double subPhase = 0.0, subOutput = 0.0, subFeedback = 0.0;
    float subLevel = 0.0f, subLevelTarget = 0.0f, subLevelCoefficient = 0.0f;
    double subStrain = 0.1;
    bool subOneOctave = true;
    double subInverseRate = 1.0 / 44100.0, subSmoothing = 0.0;

    // DC blockers
    struct DcBlocker
    {
        float previousInput = 0.0f, previousOutput = 0.0f, coefficient = 1.0f - 126.0f / 44100.0f;
        float process (float x) noexcept
        {
            const float y = x - previousInput + coefficient * previousOutput;
            previousInput = x;
            previousOutput = y;
            return y;
        }
    };
    DcBlocker dcBlocker1, dcBlocker2;

    // Rates
    float rate = 44100.0f;

    //==============================================================================
    // Pad and raw-oscillator rates for the current rate and HQ switch; the raw
    // oscillator restarts from its start shape.
    void setOscillatorRates() noexcept;

private:
    friend struct narrowLanes::QuadLoop;
    friend struct wideLanes::QuadLoop;
    void endNote() noexcept;
    // The vibrato value of this sample; the rate refresh on alternate samples.
    float stepVibrato (bool refreshRate, float refreshedRate, float refreshedIncrement) noexcept;

    // The per-sample steps of the voice's own controls ahead of the pad: tuning, velocity
    // shift, frequency with glide, vibrato and bend, warp, noise settings, envelope and LFO.
    struct ControlStep
    {
        float velocityShift, frequency, warpAmount, envelope, lfo;
    };
    ControlStep stepControls (float vibrato) noexcept;

    // The cached ratios of the pitch envelope's sustain level and of the LFO's filter shift.
    float sustainRatioFor (float sustainSemitones) noexcept;
    float lfoShiftRatioFor (float lfoValue) noexcept;

    float keyTiltFactor (float carrierFrequency) const noexcept;
    float keyTilt (float carrierFrequency) noexcept;        // keyTiltFactor, kept while its inputs hold
    float saturate (float z, float velocityShiftValue) noexcept;
    float saturateActive (float z, float velocityShiftValue) noexcept;
    void flushTails() noexcept;
    void setEnvelopeTimes (float attack, float decay, float sustain, float release) noexcept;
    float renderRaw (float F, float m1, float m2, float env, float E) noexcept;
    float blender (float y, float f, float F, float env, float lfoValue) noexcept;
    void restartBlender() noexcept;

    // Values of the sample loop that only change with their inputs. NaN keys never
    // match, so the first sample computes.
    static constexpr float noKey = std::numeric_limits<float>::quiet_NaN();
    float widthShapeKey = noKey, widthShapeValue = 1.0f;
    float sustainRatioKey = noKey, sustainRatioValue = 1.0f;
    float lfoShiftKey = noKey, lfoShiftRatio = 1.0f;
    float subCarrierKey = noKey, subRatioKey = noKey;
    bool subOctaveKey = true;
    double subFrequency = 0.0;

    const kelvarine::SemitoneTable& semitoneTable;
    const float* vibratoTable;
    const float* sineTable;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SynthVoiceMPE)
};

inline float SynthVoiceMPE::stepVibrato (bool refreshRate, float refreshedRate, float refreshedIncrement) noexcept
{
    // NaN-safe: a phase that is not a number reads the table's start.
    const float vp = vibratoPhase > 0.0f ? std::min (vibratoPhase, 2047.999f) : 0.0f;
    const int vk = (int) vp;
    const float vibrato = vibratoTable[vk] + (vp - (float) vk) * (vibratoTable[vk + 1] - vibratoTable[vk]);
    vibratoPhase += vibratoIncrement;
    if (vibratoPhase >= 2048.0f)
        vibratoPhase -= 2048.0f;
    if (refreshRate)
    {
        vibratoRate = refreshedRate;
        vibratoIncrement = refreshedIncrement;
    }
    return vibrato;
}

// Forced inline: both sample loops call it per voice and sample.
__attribute__ ((always_inline)) inline SynthVoiceMPE::ControlStep SynthVoiceMPE::stepControls (float vibrato) noexcept
{
    const float T = (microtunerOn && tuningClient != nullptr)
                  ? (float) MTS_RetuningAsRatio (tuningClient, tuningKey, -1) : 1.0f;

    const float vs = velocityShift.advance();
    if (glideActive)
        frequency = keyToFrequency (noteRamp.advance());
    float f = T * (frequency * masterTuneRatio);
    if (vibratoDepthTarget > 0.0001f)
    {
        const float q = vibratoDepth.isRunning() ? vibratoDepth.advance() : vibratoDepthTarget;
        f += f * 0.1f * q * vibrato;
    }
    f *= bendRatio;

    const float warpAmount = std::min (1.0f, warp.advance() + 0.5f * vs);

    noise.gain = noiseVolume * noiseEnvelope.nextShape();
    noise.on = noiseOn;
    if (noiseOn)
        noise.setHighPassFrequency (noiseHighPassHz);

    const float env = ampEnvelope.tick();
    float lfoValue = 0.0f;
    if (lfoOn)
    {
        lfoValue = lfo.tick();
        if (lfo.usesSlew())
            lfoValue = lfo.slew (lfoValue);
    }
    return { vs, f, warpAmount, env, lfoValue };
}

inline float SynthVoiceMPE::sustainRatioFor (float sus) noexcept
{
    if (! (sus == sustainRatioKey))
    {
        sustainRatioKey = sus;
        sustainRatioValue = pad.semitoneTable.ratioFor (sus);
    }
    return sustainRatioValue;
}

inline float SynthVoiceMPE::lfoShiftRatioFor (float lfoValue) noexcept
{
    // Negated while the static shift points upwards.
    const float shift = filterShiftSemitones > 0.0f ? -lfoValue * lfoShiftDepth : lfoValue * lfoShiftDepth;
    if (! (shift == lfoShiftKey))
    {
        lfoShiftKey = shift;
        lfoShiftRatio = semitoneTable.ratioFor (shift);
    }
    return lfoShiftRatio;
}

inline float SynthVoiceMPE::keyTilt (float F) noexcept
{
    // The factor only changes with the carrier frequency and the KB values.
    if (F != tiltFrequency || kbHz != tiltHz || kbGain != tiltGain || kbSlope != tiltSlope)
    {
        tiltFrequency = F;
        tiltHz = kbHz;
        tiltGain = kbGain;
        tiltSlope = kbSlope;
        tiltFactor = keyTiltFactor (F);
    }
    return tiltFactor;
}

inline float SynthVoiceMPE::saturate (float z, float vs) noexcept
{
    // Switched on and off only where the signal falls through zero.
    if (z <= 0.0f && wasPositive)
        saturationActive = saturationOn;
    wasPositive = z > 0.0f;
    if (! saturationActive)
        return z;

    return saturateActive (z, vs);
}
