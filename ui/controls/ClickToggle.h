#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace kelvarine
{
    // The press of the tooltip copy-and-translate gesture: Shift and Command
    // (Ctrl off macOS) with the left button; further keys do not matter.
    inline bool isTooltipCopyClick (const juce::ModifierKeys& mods) noexcept
    {
        return mods.isShiftDown() && mods.isCommandDown() && mods.isLeftButtonDown();
    }

    // A button that leaves the tooltip copy click to the window's listener: that
    // press and everything up to its release never press, toggle or click it.
    template <typename Base>
    class IgnoresTooltipCopyClick : public Base
    {
    public:
        using Base::Base;
        ~IgnoresTooltipCopyClick() override = default;

        void mouseDown (const juce::MouseEvent& e) override
        {
            swallowingClick = isTooltipCopyClick (e.mods);
            if (swallowingClick)
            {
                showReleased();
                return;
            }
            Base::mouseDown (e);
        }

        void mouseDrag (const juce::MouseEvent& e) override
        {
            if (swallowingClick)
            {
                showReleased();
                return;
            }
            Base::mouseDrag (e);
        }

        void mouseUp (const juce::MouseEvent& e) override
        {
            if (swallowingClick)
            {
                swallowingClick = false;
                showReleased();
                return;
            }
            Base::mouseUp (e);
        }

        bool swallowingClick = false;

    protected:
        // The focus a press gives the button sets it down from the mouse state;
        // a swallowed press must leave it up.
        void showReleased()
        {
            this->setState (this->isMouseOver() ? juce::Button::buttonOver : juce::Button::buttonNormal);
        }
    };

    // A small toggle that reports right clicks to its owner and can follow a
    // parameter of its own through `setupAsync`. It neither sets its toggle from
    // the parameter nor writes the parameter: the owner does both, in
    // `onValueChanged` and `onClick` (through `attachment`).
    class ClickToggle : public IgnoresTooltipCopyClick<juce::TextButton>
    {
    public:
        explicit ClickToggle (const juce::String& caption);
        ~ClickToggle() override;

        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;

        // Follows the parameter: every change reaches `onValueChanged` (in the
        // parameter's own range) on the message thread, the current value at once.
        void setupAsync (juce::RangedAudioParameter&, juce::UndoManager*);

        // Declared so that the attachment goes first: no parameter callback can
        // reach a half-destroyed toggle.
        std::function<void()> onRightClick;
        std::function<void (float)> onValueChanged;
        std::unique_ptr<juce::ParameterAttachment> attachment;
        float lastValue = 0.0f;

    private:
        // A right-button press, up to its release: never presses or toggles the button.
        bool swallowingRightClick = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClickToggle)
    };
}
