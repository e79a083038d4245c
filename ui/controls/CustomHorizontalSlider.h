#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kelvarine
{
    // A thin horizontal slider under its caption, or, when built without a name,
    // under its own value in milliseconds.
    class CustomHorizontalSlider : public juce::Component
    {
    public:
        explicit CustomHorizontalSlider (const juce::String& name);
        ~CustomHorizontalSlider() override;

        void paint (juce::Graphics&) override;
        void resized() override;

        juce::Rectangle<float> lowerArea, upperArea;
        float captionShare = 0.59f;
        juce::Slider slider;
        juce::String text;
        float fontHeight = 12.0f;
        bool showsValue;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomHorizontalSlider)
    };
}
