#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include "engine/FxSwitchFade.h"
#include "engine/PartitionedConvolution.h"

namespace kelvarine
{
    // Amplifier simulation of the master chain (FX2): stereo convolution with the
    // embedded cabinet response, delayed by a short "punch" time, mixed with the
    // dry signal and with a thinned, phase-shifted dry copy whose polarity
    // follows the sign of the punch.
    class Amp_Convo_Hi
    {
    public:
        struct Parameters
        {
            float punch = 0.0f;  // ampliPunch, seconds, -0.005 .. 0.005; the sign picks the polarity
            float wet = 0.0f;    // ampliWet, 0 .. 1
            float on = 0.0f;     // ampli, on when > 0
        };

        static constexpr int maxImpulseResponseLength = 16000;
        static constexpr float convolvedGain = 5.5f;

        Amp_Convo_Hi();

        // Message thread, audio stopped. Loads the impulse response again, for this rate,
        // and has it in place for the first block.
        void prepare (const juce::dsp::ProcessSpec& processSpec);

        // The embedded response as the framework's convolution loader prepares it: at most
        // maxImpulseResponseLength frames of both channels, resampled to `sampleRate`, then
        // scaled so the louder channel's energy is 1/64.
        static juce::AudioBuffer<float> loadImpulseResponse (double sampleRate);

        // Clears every signal state; parameters, coefficients and the punch ramp stay.
        void reset() noexcept;

        // Audio thread: one block through `fade` (the effect's on/off crossfade).
        void process (juce::AudioBuffer<float>& buffer, const Parameters& p, FxSwitchFade& fade);

        // Audio thread: convolution, punch delay and mix of a two-channel buffer in place.
        void processBuffer (juce::AudioBuffer<float>& buffer);

        // Sets this block's wet mix and punch (the delay ramps over 10 ms).
        void setParameters (float punch, float wet) noexcept;

        // Length of the response in use; 0 before the first preparation.
        int getImpulseResponseSize() const { return prepared ? convolution.getResponseLength() : 0; }
        bool isImpulseResponseInstalled() const { return prepared; }
        float getPunchDelayTarget() const noexcept { return punchDelayTime.getTargetValue(); }

    private:
        struct DryFilter
        {
            double invSampleRate = 1.0 / 44100.0, gain = 1.0, a1 = 0.0, a2 = 0.0, y1 = 0.0, y2 = 0.0;
        };

        PartitionedConvolution convolution;
        juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear> punchDelay { 192000 };
        juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> punchDelayTime { 0.0f };
        juce::AudioBuffer<float> dryBuffer;
        DryFilter dryFilterL, dryFilterR;
        juce::dsp::IIR::Filter<float> allPassL, allPassR;
        float wet = 0.0f;
        float punchSign = 1.0f;
        float sampleRateF = 48000.0f;

        bool prepared = false;
    };
}
