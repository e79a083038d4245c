#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <utility>

// The 20 ms on/off crossfade of a master effect. At rest the effect either runs
// alone or is skipped entirely; while the fade runs, the block is processed and
// mixed with its dry copy along a linear ramp.
class FxSwitchFade
{
public:
    static constexpr double fadeSeconds = 0.02;

    // Message thread, audio stopped: starts fully off, so an effect that is on
    // fades in after every preparation.
    void prepare (double newSampleRate, int maximumBlockSize)
    {
        sampleRate = newSampleRate;
        fadeLevel.reset (newSampleRate, fadeSeconds);
        fadeLevel.setCurrentAndTargetValue (0.0f);
        dryBuffer.setSize (2, juce::jmax (1, maximumBlockSize), false, false, true);
    }

    // Fully off with no fade running: switching on from here starts from silence.
    bool isAtRestOff() const noexcept
    {
        return ! fadeLevel.isSmoothing() && fadeLevel.getTargetValue() == 0.0f;
    }

    bool isRamping() const noexcept { return fadeLevel.isSmoothing(); }
    float getCurrentLevel() const noexcept { return fadeLevel.getCurrentValue(); }

    // Runs one block: `resetEffect()` when switched on from rest, then
    // `processEffect (buffer)` whenever the effect is audible. Allocates only
    // when a block is larger than the prepared size.
    template <typename ResetEffect, typename ProcessEffect>
    void process (juce::AudioBuffer<float>& buffer, bool on, ResetEffect&& resetEffect, ProcessEffect&& processEffect)
    {
        if (on && isAtRestOff())
            resetEffect();

        const float target = on ? 1.0f : 0.0f;
        if (fadeLevel.getTargetValue() != target)
            fadeLevel.setTargetValue (target);

        if (! fadeLevel.isSmoothing())
        {
            if (on)
                processEffect (buffer);
            return;
        }

        const int numSamples = buffer.getNumSamples();
        const int numChannels = buffer.getNumChannels();
        const float g0 = fadeLevel.getCurrentValue();
        const float g1 = fadeLevel.skip (numSamples);

        if (numSamples > dryBuffer.getNumSamples() || numChannels > dryBuffer.getNumChannels())
            dryBuffer.setSize (juce::jmax (numChannels, dryBuffer.getNumChannels()),
                               juce::jmax (numSamples, dryBuffer.getNumSamples()), false, false, true);

        for (int c = 0; c < numChannels; ++c)
            dryBuffer.copyFrom (c, 0, buffer, c, 0, numSamples);

        processEffect (buffer);

        for (int c = 0; c < numChannels; ++c)
        {
            buffer.applyGainRamp (c, 0, numSamples, g0, g1);
            buffer.addFromWithRamp (c, 0, dryBuffer.getReadPointer (c), numSamples, 1.0f - g0, 1.0f - g1);
        }
    }

    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> fadeLevel { 0.0f };
    juce::AudioBuffer<float> dryBuffer;
    double sampleRate = 44100.0;
};
