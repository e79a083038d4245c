#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <vector>

#include "engine/FxParams.h"
#include "engine/Noise_Gen.h"
#include "engine/Quarn_Pad.h"

class DrovaneAudioProcessor;

namespace kelvarine
{
    // The oscillator's waveform across the top strip: a private pad oscillator set up
    // as a voice sets up its own, six cycles of one 100 Hz note with the sub oscillator
    // and the noise, normalised and drawn as a filled outline. While "Env Har" is not
    // zero it follows the processor's display envelope.
    //
    // Parameter callbacks may come from any thread (the audio thread for learnt
    // controllers): they only record the value. Everything else runs on the message
    // thread from the 16 ms timer.
    class WaveView : public juce::Component,
                     public juce::AudioProcessorParameter::Listener,
                     public juce::Timer
    {
    public:
        static constexpr int waveLength = 4096;
        static constexpr int timerIntervalMs = 16;

        WaveView();
        ~WaveView() override;

        void paint (juce::Graphics&) override;
        void parameterValueChanged (int parameterIndex, float newValue) override;
        void parameterGestureChanged (int, bool) override {}
        void timerCallback() override;

        // Takes the recorded values of the shape rows and sets the pad up from them.
        void applyPendingValues();
        // Renders the wave and rebuilds the outline from it.
        void generateWavePath();

        // Listens to the shape parameters of `state`, takes their current values and
        // applies them. The view leaves them again in removeParameterListeners() or when
        // destroyed, whichever comes first.
        void listenToShapeParameters (juce::AudioProcessorValueTreeState& state);
        void removeParameterListeners();

        // Renders the 4096 normalised samples the outline is read from, starting every
        // oscillator afresh; returns where the warp ramp ends as a fraction of a width of
        // `width` pixels. Message thread.
        float renderWave (float* buffer, int width);

        const juce::Path& getPath() const noexcept { return path; }
        float getGradientSplit() const noexcept { return gradientSplit; }
        float getBreakPoint() const noexcept { return breakPoint; }
        const qpOscillators::Quarn_Pad& getPad() const noexcept { return pad; }

        //==============================================================================
        // Written by the main window.
        DrovaneAudioProcessor* processor = nullptr;   // source of the display envelope
        juce::Rectangle<int> coveredArea;             // hidden behind another panel; not drawn
        std::atomic<bool> pathDirty { true };

        // Recorded by parameterValueChanged, by parameter row.
        std::array<std::atomic<float>, kNumParams> pendingValues {};
        std::atomic<bool> pendingDirty { false };

        // Harmonic number of the phase-distortion model's last ratio step (shown by the main window).
        float harmonic = 1.0f;

    private:
        // Sets the pad (or the phase-distortion break point) for envelope level e.
        void applyEnvelope (float e);
        // True while the drawing follows the display envelope.
        bool followsEnvelope() const noexcept;
        void setPhaseDistortionRatios();

        // Shape values in the units the drawing uses.
        float width = 0.0f, pitch = 0.0f, pitchTrack = 0.0f, beating = 0.0f, pulseMix = 0.0f;
        float warpMix = 0.0f, warpBegin = 0.0f, warpTime = 0.0f;
        bool oscChoice = false;
        float noiseVol = 0.0f;
        float gain = 0.0f, dryGain = 0.0f, subGain = 0.0f, subStrain = 0.1f;
        bool sub8a = false;
        float envHarmonics = 0.0f;

        float maxGain = 0.0f;
        PinkNoise<8> noise;                       // never reset: the noise differs between drawings
        float noiseLevel = 0.0f;
        bool noiseOn = false;
        qpOscillators::Quarn_Pad pad;

        // Phase-distortion model, computed inline.
        float breakPoint = 1.0f, ratioA = 1.0f, ratioB = 1.0f;
        float pdPhase = 0.0f, pdIncrement = 440.0f / 44100.0f;

        // Sub oscillator.
        double subPhase = 0.0, subLast = 0.0, subFilter = 0.0;
        double invRate = 1.0 / 44100.0, subSmooth = 0.0;

        const float sampleRate = 44100.0f;
        const float frequency = 100.0f;

        // The display-envelope level (after the 0.98 factor) that the settings carry;
        // below 0 when they carry none.
        float lastEnvelope = -1.0f;

        juce::Path path;
        float gradientSplit = 0.5f;
        std::array<float, waveLength> scratch {};

        std::vector<juce::AudioProcessorParameter*> listenedParameters;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveView)
    };
}
