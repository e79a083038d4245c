#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kelvarine
{
    // A small round lamp in one colour. It takes no mouse input and draws from a
    // cached image; the owner sets `colour` (and `level`, for its own use) and
    // repaints it.
    class PassiveLed : public juce::Component
    {
    public:
        PassiveLed();
        ~PassiveLed() override;

        void paint (juce::Graphics&) override;

        juce::Colour colour { 0xff040480 };
        float level = 0.0f;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PassiveLed)
    };
}
