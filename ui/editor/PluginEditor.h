#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class DrovaneAudioProcessor;

// The editor: for now the framework's generic parameter list on the 804 x 440 grid.
class DrovaneAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit DrovaneAudioProcessorEditor (DrovaneAudioProcessor&);
    ~DrovaneAudioProcessorEditor() override;

    void resized() override;

private:
    juce::GenericAudioProcessorEditor generic;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DrovaneAudioProcessorEditor)
};
