#pragma once

#include "ui/controls/SliderKnob.h"

class DrovaneAudioProcessor;

// The strip of master controls above the preset toolbar. (Its knobs, effect panels
// and meter come with the master mix bar.)
class MasterMixBar : public juce::Component
{
public:
    MasterMixBar (DrovaneAudioProcessor& p, std::unique_ptr<kelvarine::SliderKnob>* knobs,
                  std::unique_ptr<kelvarine::NameDisplay>* labels, std::unique_ptr<kelvarine::SliderAttachment>* atts)
    {
        juce::ignoreUnused (p, knobs, labels, atts);
    }
};
