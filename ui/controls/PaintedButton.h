#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kelvarine
{
    // A command button that draws a shared image under its caption: centred,
    // shrunk to fit, never enlarged. The owner keeps the image (several buttons
    // share one); a null or invalid image leaves only the fill and the caption.
    class PaintedButton : public juce::TextButton
    {
    public:
        PaintedButton (const juce::String& caption, const juce::Image* image);
        ~PaintedButton() override;

        const juce::Image* image;

    protected:
        void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PaintedButton)
    };
}
