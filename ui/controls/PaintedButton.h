#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kelvarine
{
    // A command button over a shared image the owner keeps. (Its drawing comes with
    // the toggles and switches.)
    class PaintedButton : public juce::TextButton
    {
    public:
        PaintedButton (const juce::String& caption, juce::Image* sharedImage)
            : juce::TextButton (caption), image (sharedImage)
        {
            setPaintingIsUnclipped (true);
        }

        juce::Image* image;
    };
}
