#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "presets/Kelvarine_Presets.h"

namespace kelvarine
{
    // The preset strip of the main window. (Its buttons, panels and preset
    // handling come with the preset toolbar.)
    class PresetsToolbar : public juce::Component
    {
    public:
        PresetsToolbar (PresetManager& manager, juce::UndoManager* undo, juce::ValueTree filterState)
        {
            juce::ignoreUnused (manager, undo, filterState);
        }
    };
}
