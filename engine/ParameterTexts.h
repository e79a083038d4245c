#pragma once

#include <juce_core/juce_core.h>

class DrovaneAudioProcessor;

// Value texts of the rows that show more than the framework's plain number.
// Values are in range units; arithmetic is single precision unless noted, so the
// texts match what the knobs showed in earlier versions digit for digit.
namespace ParamTexts
{
    juce::String pitchText (float v, const DrovaneAudioProcessor& p);
    juce::String semitoneText (float v);
    juce::String pitchTimeText (float v, const DrovaneAudioProcessor& p);
    juce::String beatingText (float v);
    juce::String noiseEnvText (float v, float step);
    float noiseEnvFromText (const juce::String& text, float step);
    juce::String noiseHighPassText (float v);
    juce::String filterModeText (float v);
    juce::String resonanceText (float v);
    juce::String saturationText (float v);
    juce::String envTimeText (float v);
    juce::String sustainText (float v);
    juce::String velocityText (float v);
    juce::String arpRateText (float v);
    juce::String lfoWaveText (float v);
    juce::String lfoRateText (float v, const DrovaneAudioProcessor& p);
    juce::String vibratoRateText (float v);
    juce::String hertzText (float v);
    juce::String delayTimeText (float v, const DrovaneAudioProcessor& p);
    juce::String masterPitchText (float v);
    float masterPitchFromText (const juce::String& text);
    juce::String mixRatioText (float v);
    juce::String mixDelayText (float v);
    juce::String mixDecayText (float v);
}
