#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "engine/MidiCCLearnManager.h"

class MainWindow;

namespace kelvarine
{
    // One knob's link to the controller map; the main window adds it to the knob as
    // a mouse listener. (Its menu, learning and dialogs come with MIDI learn.)
    class MidiCCLearnAttachment : public juce::MouseListener, public juce::Timer
    {
    public:
        MidiCCLearnAttachment (MidiCCLearnManager& map, juce::Slider& knob, MainWindow& window,
                               juce::RangedAudioParameter* param)
            : slider (&knob)
        {
            juce::ignoreUnused (map, window, param);
        }

        ~MidiCCLearnAttachment() override
        {
            if (slider != nullptr)
                slider->removeMouseListener (this);
        }

        void timerCallback() override {}

    private:
        juce::Component::SafePointer<juce::Slider> slider;
    };
}
