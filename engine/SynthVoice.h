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
#include "engine/VoiceSteps.h"
#include "engine/ginNot_Synthesiser.h"
#include "engine/juce_TPTFilter_Modified.h"

// The voice's sample loop and what it holds in lanes (VoiceGroupLoop.h).
namespace kelvarine
{
    template <typename P> struct VoiceGroupLoop;
    template <typename P> struct VoiceGroupLanes;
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
    // The filters', blockers' and sub oscillator's states at rest, for a note from silence.
    void clearSignalStates() noexcept;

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

    // DC blockers (the sample loop runs them as voiceSteps::DcBlockerLanes)
    struct DcBlocker
    {
        float previousInput = 0.0f, previousOutput = 0.0f, coefficient = 1.0f - 126.0f / 44100.0f;
    };
    DcBlocker dcBlocker1, dcBlocker2;

    // Rates
    float rate = 44100.0f;

    //==============================================================================
    // Pad and raw-oscillator rates for the current rate and HQ switch; the raw
    // oscillator restarts from its start shape.
    void setOscillatorRates() noexcept;

    //==============================================================================
    // The per-sample values of the voice's state machines that the sample loop's
    // arithmetic takes, one array each for a chunk of samples.
    enum ControlValue : int
    {
        velocityShiftControl, frequencyControl, warpControl, envelopeControl, lfoControl, noiseGainControl,
        sweepRatioControl, sustainRatioControl, modulatorControl, gainControl, keyGainControl, cutoffShiftControl,
        blenderReadControl, numControls
    };
    static constexpr int controlChunk = 64;

    // Whether a call of `numSamples` can share vector lanes with other voices: a voice on
    // the random walk longer than a chunk needs its envelope and LFO run ahead, which holds
    // as many samples as the prepared block size.
    bool canRunAhead (int numSamples) const noexcept
    {
        return numSamples <= controlChunk || ! (lfoOn && lfo.usesRandomStream()) || 2 * numSamples <= (int) aheadValues.size();
    }

private:
    template <typename P>
    friend struct ::kelvarine::VoiceGroupLoop;
    template <typename P>
    friend struct ::kelvarine::VoiceGroupLanes;

    void endNote() noexcept;

    float stepLfo() noexcept;

    // Samples first .. first + count - 1 of a call of `total` samples: every state machine
    // of the voice steps through them, one after the other (they do not depend on each
    // other), and value `which` of sample j goes to columns[which * controlChunk + j].
    // Returns how many samples ran before the note ended (count when it did not end);
    // `steady` gets a bit (1 << which) for each value that holds one value through them.
    // `ahead`: the envelope and LFO ran ahead (runEnvelopeAndLfoAhead).
    int runControls (float* columns, int first, int count, int total, bool ahead, unsigned& steady) noexcept;
    // The envelope and LFO of a whole call of `total` samples, up to the sample where the
    // envelope is idle; the random walk then draws in voice order.
    void runEnvelopeAndLfoAhead (int total) noexcept;
    // The blender's sine, decay, fade-in and delay line for one sample at voice frequency f:
    // the value read from the delay.
    float stepBlender (float f) noexcept;

    // The cached ratios of the pitch envelope's sustain level and of the LFO's filter shift.
    float sustainRatioFor (float sustainSemitones) noexcept;
    float lfoShiftRatioFor (float lfoValue) noexcept;
    float lfoShiftSemitones (float lfoValue) const noexcept;

    float saturateActive (float z, float velocityShiftValue) noexcept;
    void flushTails() noexcept;
    void setEnvelopeTimes (float attack, float decay, float sustain, float release) noexcept;
    void restartBlender() noexcept;

    // Values of the state machines that only change with their inputs. NaN keys never
    // match, so the first sample computes.
    static constexpr float noKey = std::numeric_limits<float>::quiet_NaN();
    float sustainRatioKey = noKey, sustainRatioValue = 1.0f;
    float lfoShiftKey = noKey, lfoShiftRatio = 1.0f;

    // Without depth the vibrato's values go unread (its phase still moves).
    bool vibratoHeard() const noexcept { return vibratoDepthTarget > 0.0001f; }
    // The vibrato's rate and increment as the next refresh takes them.
    float refreshedVibratoRate() const noexcept { return juce::jlimit (0.1f, 500.0f, vibrate); }
    float refreshedVibratoIncrement() const noexcept { return refreshedVibratoRate() * 2048.0f / rate; }

    // Values of the next runControls chunk stepped in lanes with the voices beside this one
    // (as they run when the note does not end before the chunk's last sample): sample j at
    // values[j * stride], held by the caller for that call.
    struct ChunkAhead
    {
        bool ready = false;
        const float* values = nullptr;
        int stride = 1;

        float at (int j) const noexcept { return values[j * stride]; }
    };
    // The vibrato's, with its phase and increment after and whether a refresh came.
    struct VibratoAhead : ChunkAhead
    {
        bool refreshed = false;
        float phase = 0.0f, increment = 0.0f;
    };
    VibratoAhead vibratoAhead;
    // The table shapes' LFO values (before the slew limiter), with the phase after.
    struct LfoAhead : ChunkAhead
    {
        uint32_t phase = 0;
    };
    LfoAhead lfoAhead;

    // The envelope and LFO values (a pair per sample) of a call run ahead, and the sample
    // where its note ends.
    std::vector<float> aheadValues;
    int aheadEnd = 0;

    const kelvarine::SemitoneTable& semitoneTable;
    const float* vibratoTable;
    const float* sineTable;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SynthVoiceMPE)
};

inline float SynthVoiceMPE::stepLfo() noexcept
{
    if (! lfoOn)
        return 0.0f;
    const float value = lfo.tick();
    return lfo.usesSlew() ? lfo.slew (value) : value;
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

inline float SynthVoiceMPE::lfoShiftSemitones (float lfoValue) const noexcept
{
    // Negated while the static shift points upwards.
    return filterShiftSemitones > 0.0f ? -lfoValue * lfoShiftDepth : lfoValue * lfoShiftDepth;
}

inline float SynthVoiceMPE::lfoShiftRatioFor (float lfoValue) noexcept
{
    const float shift = lfoShiftSemitones (lfoValue);
    if (! (shift == lfoShiftKey))
    {
        lfoShiftKey = shift;
        lfoShiftRatio = semitoneTable.ratioFor (shift);
    }
    return lfoShiftRatio;
}
