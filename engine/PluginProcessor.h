#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <memory>

#include "engine/Amp_Convo_Hi.h"
#include "engine/Autogain_Eq.h"
#include "engine/BestADSR.h"
#include "engine/FxParams.h"
#include "engine/FxSwitchFade.h"
#include "engine/LFO.h"
#include "engine/MTSClient.h"
#include "engine/MidiCCLearnManager.h"
#include "engine/Module_arp_retrig.h"
#include "engine/Shine_Chorus.h"
#include "engine/TransparentLimiter.h"
#include "engine/VoiceParameterPush.h"
#include "engine/ginNot_Synthesiser.h"
#include "presets/Brain.h"
#include "presets/Kelvarine_Presets.h"

// The forward declaration is enough for pointers and references; code that calls into a voice
// needs the full class definition.
class SynthVoiceMPE;

class DrovaneAudioProcessor : public juce::AudioProcessor
{
public:
    static constexpr int numVoices = 40;

    DrovaneAudioProcessor();
    // The body must be compiled where SynthVoiceMPE is a complete type, because destroying the
    // unique_ptr to the rehearsal voice deletes one.
    ~DrovaneAudioProcessor() override;

    const juce::String getName() const override { return "Velloro Synth"; }

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    // Single precision only; the framework's double-precision forms stay visible, unused.
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool supportsMPE() const override { return false; }
    bool isMidiEffect() const override { return false; }

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override;
    // The index is ignored here and in changeProgramName, so a single string serves as the name
    // whatever program the host asks about.
    const juce::String getProgramName (int) override { return programName; }
    void changeProgramName (int, const juce::String& newName) override { programName = newName; }

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    // Host channel indices start at 0 and the names at 1, so channel 0 is shown as "1".
    const juce::String getInputChannelName (int channelIndex) const override { return juce::String (channelIndex + 1); }
    const juce::String getOutputChannelName (int channelIndex) const override { return juce::String (channelIndex + 1); }

    juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    // Plain value of table row `row`, read through its value atomic and brought into the
    // row's range (a value that is no number reads as the default, so no reader turns NaN
    // into a count or a mode). Falls back to the row's effective default while the
    // pointers are not yet looked up, so a value text asked for during construction
    // never reads through null.
    float getRawValue (int row) const noexcept
    {
        if (auto* p = rawParams[(size_t) row])
            return VoiceParameterValues::clampedToRow (row, p->load (std::memory_order_relaxed));
        return effectiveDefault (row);
    }

    double getCurrentSampleRate() const noexcept { return currentSampleRate; }
    double getLastBlockTempo() const noexcept { return lastBlockTempo; }
    int getNumSynthVoices() const noexcept { return synth.getNumVoices(); }
    // Dereferences without a check, so the index must be 0 to 39 and the voice array must already
    // be filled.
    SynthVoiceMPE& getSynthVoice (int index) noexcept { return *voices[(size_t) index]; }
    const ginNot::Synthesiser& getSynth() const noexcept { return synth; }
    ginNot::Synthesiser& getSynth() noexcept { return synth; }
    // Reports the first stage only, so it speaks for both just as long as they share one R.
    float getDcBlockerCoefficient() const noexcept { return dcBlocker[0].R; }
    const TransparentLimiter<float>& getLimiter() const noexcept { return limiter; }
    // Reads a plain bool, so call it on the thread that runs the blocks or while processing is
    // stopped.
    bool areEffectsAsleep() const noexcept { return fxSleeping; }
    int getEffectsSleepLimit() const noexcept { return fxSleepLimit; }
    int getArpStepIndicator() const noexcept { return arp.stepIndicator.load(); }
    bool isVoiceStealingOn() const noexcept { return synth.isVoiceStealingEnabled(); }

    //==============================================================================
    // Members, in the order they are built; each is built before the first that takes it
    // (the parameter state takes the undo manager, the generator data the parameter state).
    juce::String dataFolderPath;
    juce::File dataFolder;
    kelvarine::MidiCCLearnManager midiCCManager;
    juce::UndoManager undoManager;
    juce::AudioProcessorValueTreeState apvts;
    kelvarine::Brain brain;
    kelvarine::PresetManager presetManager;

private:
    std::array<std::atomic<float>*, kNumParams> rawParams {};

public:
    // The capacity is in samples, so the longest delay in time shrinks as the rate rises: 18000
    // samples last about 408 ms at 44100 Hz but 187.5 ms at 96000 Hz.
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear> latencyDelay { 18000 };

private:
    juce::String programName;


public:
    juce::MidiKeyboardState keyboardState;
    MTSClient* mtsClient = nullptr;
    std::atomic<int> scaleRoot { 0 };

    const juce::String microtunerId { "Microtuner" }, scaleRootId { "ScaleRoot" },
        bpmInternalId { "BPMinternal" }, valueId { "value" };

    // A ValueTree is a shared handle: copying it refers to the same node, and an independent
    // snapshot needs createCopy().
    juce::ValueTree filterTreeState { "FilterTreeState" };

private:
    double currentSampleRate = 44100.0;

    ginNot::Synthesiser synth;
    Shine_Chorus shineChorus { 44100.0 };
    kelvarine::Autogain_Eq autogainEq;
    TransparentLimiter<float> limiter;
    float makeupGain = 1.0f;

    // DC blocker: two first-order stages.
    struct DcStage
    {
        // The initial R is 1 - 0.002857, about 0.99714, and fits 44100 Hz only; keeping the same
        // corner at another rate means dividing 126 by that rate. R has to stay below 1 for the
        // remembered output to die away.
        float previousOutput = 0.0f, previousInput = 0.0f, R = 1.0f - 126.0f / 44100.0f;
    };
    DcStage dcBlocker[2];

    juce::dsp::Gain<float> masterGain;
    kelvarine::Amp_Convo_Hi ampConvo;
    FxSwitchFade ampSwitchFade, chorusSwitchFade;

    float fxSleepThreshold = 1e-4f;
    int fxSleepLimit = 1, fxSleepCounter = 0;
    bool fxSleeping = false, anyVoiceActive = false;

public:
    std::atomic<float> displayEnvValue { 0.0f };

private:
    BestADSR displayEnv;
    float displayEnvLastOutput = 0.0f;
    int displayEnvNoteCount = 0;
    LFO displayLFO { 44100.0 };

public:
    std::atomic<float> displayLfoValue { 0.0f };

private:
    int displayLfoWaveform = -1;
    juce::dsp::BallisticsFilter<float> outputMeter;

public:
    std::atomic<float> outputLevel { 0.0f };

private:
    bool hostIsPlaying = false;
    double hostBpm = 120.0;
    // 64 bits are needed because a 32-bit sample count would overflow after about 13.5 hours at
    // 44100 Hz.
    juce::int64 hostTimeInSamples = 0;

public:
    // Starts at 0, unlike the private hostBpm at 120, so a reader must allow for zero before
    // dividing by it.
    std::atomic<float> publishedHostBpm { 0.0f };
    std::atomic<bool> publishedHostPlaying { false };
    std::atomic<float> bpmInternal { 120.0f };

private:
    Module_arp_retrig arp;
    bool bypassLatched = false, arpWasOn = false;
    int lastVoiceCount = 2;
    // One slot, not a queue: a later store replaces an earlier one that has not been read yet.
    std::atomic<int> pendingVoiceCount { 0 };

    // The 40 voices the synthesiser owns, in its order.
    std::array<SynthVoiceMPE*, numVoices> voices {};
    VoiceParameterValues blockValues;

    // A voice of its own that the sample loop runs on once at every preparation (below).
    std::unique_ptr<SynthVoiceMPE> rehearsalVoice;
    juce::AudioBuffer<float> rehearsalBuffer;
    void rehearseVoices (const juce::dsp::ProcessSpec& setup);

    // Tempo the last block ran at (after the host/internal choice and its limits).
    double lastBlockTempo = 120.0;

    double blockTempo() const noexcept;
    void readPlayHead();
    void reactToMidi (const juce::MidiBuffer& midi) noexcept;
    void runArpeggiator (juce::MidiBuffer& midi, int n) noexcept;
    void runDisplayEnvelope (const juce::MidiBuffer& midi, int n) noexcept;
    void runDisplayLfo (int n, double beatSeconds) noexcept;
    void runDcBlocker (juce::AudioBuffer<float>& buffer, int n) noexcept;
    void runMasterChainTail (juce::AudioBuffer<float>& buffer, int n) noexcept;
    // The master volume as a linear gain (0 at -100 dB).
    float masterVolumeGain() const noexcept;
    void runMasterEffects (juce::AudioBuffer<float>& buffer, double tempo);
    kelvarine::Autogain_Eq::Parameters equaliserParameters() const noexcept;

    // The equaliser takes two frequencies on their knobs' 0..1 scale.
    juce::RangedAudioParameter* shelfFrequencyParam = nullptr;
    juce::RangedAudioParameter* highPassFrequencyParam = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DrovaneAudioProcessor)
};
