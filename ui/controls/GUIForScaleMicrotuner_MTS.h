#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class DrovaneAudioProcessor;

namespace kelvarine
{
    // The microtuner panel. (Its status and scale-root slider come with the
    // key-tracking, vibrato and microtuner panels.)
    class GUIForScaleMicrotuner_MTS : public juce::Component
    {
    public:
        explicit GUIForScaleMicrotuner_MTS (DrovaneAudioProcessor& p) { juce::ignoreUnused (p); }
    };
}
