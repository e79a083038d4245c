#pragma once

#include "ui/controls/SliderKnob.h"

class DrovaneAudioProcessor;

namespace kelvarine
{
    // Vibrato depth, rate and attack. (Its knobs come with the key-tracking, vibrato
    // and microtuner panels.)
    class GUIForVibrato : public juce::Component
    {
    public:
        GUIForVibrato (DrovaneAudioProcessor& p, std::unique_ptr<SliderKnob>* knobs,
                       std::unique_ptr<NameDisplay>* labels, std::unique_ptr<SliderAttachment>* atts)
        {
            juce::ignoreUnused (p, knobs, labels, atts);
        }
    };
}
