#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

// The on-screen keyboard on the processor's keyboard state. (Its key drawing comes
// with the on-screen keyboard.)
class CustomMidiKeys : public juce::MidiKeyboardComponent
{
public:
    explicit CustomMidiKeys (juce::MidiKeyboardState& keyboardState)
        : juce::MidiKeyboardComponent (keyboardState, juce::MidiKeyboardComponent::horizontalKeyboard)
    {
    }
};
