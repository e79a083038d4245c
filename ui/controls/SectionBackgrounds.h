#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kelvarine
{
    // The curved band drawn behind the arpeggiator area. Both theme pictures are
    // drawn once, at four times the band's place in the window; painting only
    // scales the one for the current theme.
    class ArpSpaceBackground : public juce::Component
    {
    public:
        ArpSpaceBackground();
        ~ArpSpaceBackground() override;

        void paint (juce::Graphics&) override;

        static constexpr int designWidth = 2096, designHeight = 208;

        juce::Image darkImage, lightImage;
        juce::AffineTransform mirror { -1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f };

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArpSpaceBackground)
    };

    // The band behind the top section: its four upright section captions with
    // their columns, the warp engine's badge and the arrow under it.
    class TopSpaceBackground : public juce::Component
    {
    public:
        TopSpaceBackground();
        ~TopSpaceBackground() override;

        void paint (juce::Graphics&) override;

        // Draws each caption upward along the left edge of its 197-wide column,
        // the columns 201 apart from `x` on, each `h` high from `y`.
        void makeVertLabels (juce::Graphics&, const juce::StringArray& captions, float x, float y, float h,
                             bool dark) const;

        juce::Rectangle<float> band;
        int bandHeight = 0;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TopSpaceBackground)
    };

    // The trapezoid behind the filter block, in the window's own colour.
    class FilterFrame : public juce::Component
    {
    public:
        FilterFrame();
        ~FilterFrame() override;

        void paint (juce::Graphics&) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterFrame)
    };
}
