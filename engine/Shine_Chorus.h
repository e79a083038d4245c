#pragma once

#include <vector>

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include "engine/FxSwitchFade.h"
#include "engine/ModulatedDelay.h"
#include "engine/LFO.h"

#include <array>
#include <memory>

// Chorus, delay and shimmer of the master chain (FX3). From the mono input it
// builds an octave-up shimmer of the low band, two cross-fed delay lines whose
// times wander with random walks, and a small reverb fed by the lines; an
// equal-power balance sets lines against reverb.
class Shine_Chorus
{
public:
    // One block's parameter values.
    struct Parameters
    {
        float delay = 0.0f;    // 0..1: 10..200 ms free, or a note length when synced
        float regen = 0.0f;    // 0..1: cross-feed up to 0.92
        float mod = 0.0f;      // 0..1: modulation depth and rate
        float shimmer = 0.0f;  // 0..1
        float mix = 0.0f;      // 0..1; 0 passes the mono input through
        float fxOn = 0.0f;     // on when > 0
        float fxSync = 0.0f;   // delay from the tempo when > 0
        double tempo = 120.0;  // beats per minute of this block
    };

    static constexpr int shimmerLength = 262144;
    static constexpr int shimmerMask = shimmerLength - 1;

    explicit Shine_Chorus (double sampleRate = 44100.0);
    ~Shine_Chorus();

    // Message thread, audio stopped: builds the lines and LFOs anew for the rate.
    void initProcess (float sampleRate);

    // Audio thread: one sample.
    void Process (float in, float& outLeft, float& outRight) noexcept;

    // Audio thread: clears all signal state; settings and delay times stay.
    void Flush() noexcept;

    // Audio thread: one block through `fade` (the effect's on/off crossfade).
    void process (juce::AudioBuffer<float>& buffer, const Parameters& p, FxSwitchFade& fade);

    // Audio thread: this block's settings from the parameters.
    void setParameters (const Parameters& p) noexcept;

    // Audio thread: every sample of a two-channel buffer through Process, in place.
    void processBuffer (juce::AudioBuffer<float>& buffer) noexcept;

    // The program's fast parabolic sine.
    static float fastSine (float t) noexcept;

    double getDelayTarget() const noexcept { return baseDelay.getTargetValue(); }
    float getFeedback() const noexcept { return feedback; }
    bool isSynced() const noexcept { return synced; }

private:
    std::unique_ptr<ModulatedDelay> chorusA, chorusB;
    // The delay lines wander with the voices' LFO on its random walk.
    static constexpr int randomWalkWave = 5;
    std::unique_ptr<LFO> lfoA, lfoB;

    // Something ran since the last flush.
    bool dirty = true;

    // Empties lines, shimmer, reverb and filters: silence from the next sample on.
    void clearState() noexcept;

    juce::Reverb reverb;
    juce::dsp::IIR::Filter<float> highPassA, highPassB;

    double rampA = 0.0, lastSinA = 0.0, rampB = 0.0, lastNegSinB = 0.0;
    int shimmerWriteA = 1024;
    std::vector<float> shimmerBufferA = std::vector<float> (shimmerLength + 1, 0.0f);
    int shimmerWriteB = 1024;
    std::vector<float> shimmerBufferB = std::vector<float> (shimmerLength + 1, 0.0f);
    float shimmerRate = 48000.0f;
    double grainStart = 0.01;
    double rampStep = 0.2;
    float windowCos = 1.0f, windowSin = 0.0f;
    float windowCoef = juce::MathConstants<float>::twoPi / 48000.0f;
    double sampleRate = 44100.0;
    float outA = 0.0f, outB = 0.0f;
    float feedback = 0.3f;
    float wetMix = 0.0f;
    float modDepth = 0.03f;
    bool synced = false;
    float lowPassHz = 233.0f;
    float shimmerBalance = 0.618f;
    juce::SmoothedValue<double, juce::ValueSmoothingTypes::Linear> baseDelay { 0.0 };
    float lowPassState = 0.0f;
    float twoPiOverSampleRate = 0.5f;

    // Equal-power weights of lines and reverb, from shimmerBalance once per block.
    float balanceLines = 1.0f, balanceReverb = 0.0f;

    JUCE_DECLARE_NON_COPYABLE (Shine_Chorus)
};
