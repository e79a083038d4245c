#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/controls/FiniteEntrySlider.h"

namespace kelvarine
{
    // The noise-envelope slider: below the middle an attack ramp, above it a
    // decay ramp, in the middle no envelope; a small "x" returns to the middle.
    class SliderAHD : public juce::Component
    {
    public:
        // The font is the owner's and must outlive the slider.
        SliderAHD (const juce::String& name, const juce::Font& font);
        ~SliderAHD() override;

        enum class Mode { attack, noEnvelope, decay };

        // The picture for a value the slider holds, in single precision like the
        // engine: attack up to 0.5 - step, decay from 0.5 + step.
        static Mode modeFor (double sliderValue);

        void paint (juce::Graphics&) override;
        void resized() override;

        juce::Rectangle<float> area;
        FiniteEntrySlider slider;
        juce::TextButton resetButton { "x" };
        float drawingShare = 0.46f;
        float margin = 4.0f;
        juce::String name;
        const juce::Font& font;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderAHD)
    };
}
