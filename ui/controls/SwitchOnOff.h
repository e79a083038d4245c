#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kelvarine
{
    // The section switch of an effect panel: a coloured corner triangle with its
    // caption at the top left, lighter while pressed and again while hovered.
    class SwitchOnOff : public juce::TextButton
    {
    public:
        explicit SwitchOnOff (const juce::String& caption);
        ~SwitchOnOff() override;

    protected:
        void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SwitchOnOff)
    };
}
