#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "ui/controls/ClickToggle.h"
#include "ui/controls/GUIForPower_EQ.h"
#include "ui/controls/GUIforAmpli.h"
#include "ui/controls/GUIforShine_ChorusFX.h"
#include "ui/controls/SliderKnob.h"
#include "ui/controls/ledVUMeterComponent.h"
#include "ui/editor/TheArvin.h"

class DrovaneAudioProcessor;

// The strip of master controls above the preset toolbar, left to right: the notch and
// shelf modulation knobs, the equaliser, amplifier and chorus/delay panels, the master
// gain, the limiter toggle "lim" and the output meter. Its labels, and those of the
// effect panels, are set in its own 12-point bold font.
class MasterMixBar : public juce::Component
{
public:
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

    // Without all three arrays the bar builds its panels but binds and places nothing of its own.
    MasterMixBar (DrovaneAudioProcessor&, std::unique_ptr<kelvarine::SliderKnob>* knobs,
                  std::unique_ptr<kelvarine::NameDisplay>* labels, std::unique_ptr<kelvarine::SliderAttachment>* atts);
    ~MasterMixBar() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    kelvarine::GUIForPower_EQ eqPanel;
    kelvarine::GUIforAmpli ampPanel;
    kelvarine::GUIforShine_ChorusFX fxPanel;
    // Released by hand in the destructor, before the toggle it binds.
    std::unique_ptr<ButtonAttachment> limAttachment;
    kelvarine::ClickToggle limToggle { "lim" };
    ledVUMeterComponent meter;
    std::unique_ptr<kelvarine::SliderKnob>* knobs = nullptr;
    std::unique_ptr<kelvarine::NameDisplay>* labels = nullptr;
    std::unique_ptr<kelvarine::SliderAttachment>* atts = nullptr;
    juce::AudioProcessorValueTreeState* state = nullptr;
    kelvarine::TheArvin arvin;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MasterMixBar)
};
