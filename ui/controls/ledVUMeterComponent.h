#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class DrovaneAudioProcessor;

// The output level meter: a lamp from dim green through yellow to red with the
// level in decibels written on it. It rises at once and falls slowly near full
// scale, fast below. It polls the processor's output level every 20 ms.
class ledVUMeterComponent : public juce::Component, private juce::Timer
{
public:
    static constexpr int timerIntervalMs = 20;

    explicit ledVUMeterComponent (DrovaneAudioProcessor* processor = nullptr);
    ~ledVUMeterComponent() override;

    void paint (juce::Graphics&) override;

    // One tick of the meter with input level x (0..1; anything else is clamped, and a
    // value that is not finite counts as silence).
    void setValue (float x);

    // Level in decibels as the meter reads it: 20 log10, floored at -100.
    static float decibelsOf (float level) noexcept;

    using juce::Timer::getTimerInterval;
    using juce::Timer::isTimerRunning;

    float level = 0.0f;
    juce::Colour colour { 0xff040480 };
    juce::String text;
    DrovaneAudioProcessor* processor = nullptr;

private:
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ledVUMeterComponent)
};
