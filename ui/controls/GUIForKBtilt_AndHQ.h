#pragma once

#include "ui/controls/SliderKnob.h"

class DrovaneAudioProcessor;

namespace kelvarine
{
    // The keyboard-tilt panel. (Its knobs, curve and "HQ" toggle come with the
    // key-tracking, vibrato and microtuner panels.)
    class GUIForKBtilt_AndHQ : public juce::Component
    {
    public:
        GUIForKBtilt_AndHQ (DrovaneAudioProcessor& p, std::unique_ptr<SliderKnob>* knobs,
                            std::unique_ptr<NameDisplay>* labels, std::unique_ptr<SliderAttachment>* atts)
        {
            juce::ignoreUnused (p, knobs, labels, atts);
        }
    };
}
