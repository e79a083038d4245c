#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "presets/Brain.h"
#include "presets/Kelvarine_Presets.h"

namespace kelvarine
{
    // The Tindrel generator panel, an overlay of the main window. (Its rows,
    // ratings and generation come with the generator panel.)
    class BrainComponent : public juce::Component
    {
    public:
        BrainComponent (Brain& brain, PresetManager& manager, juce::AudioProcessorValueTreeState& state,
                        juce::UndoManager& undo)
        {
            juce::ignoreUnused (brain, manager, state, undo);
        }

        void toggleVisibility() { setVisible (! isVisible()); }
    };
}
