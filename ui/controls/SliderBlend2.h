#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kelvarine
{
    // A thin horizontal slider under a drawing of the three-way warp blend, with
    // a bar for each shape's weight at the current value.
    class SliderBlend2 : public juce::Component
    {
    public:
        explicit SliderBlend2 (const juce::String& name);
        ~SliderBlend2() override;

        void paint (juce::Graphics&) override;
        void resized() override;

        juce::Rectangle<float> lowerArea, upperArea;
        juce::Slider slider;
        // The blend weights at the value last painted, as the voice's warp morph gives them.
        float weightA = 0.0f, weightB = 0.0f, weightC = 0.0f;
        float drawingShare = 0.59f;
        float barWidth = 4.0f;
        juce::String name;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderBlend2)
    };
}
