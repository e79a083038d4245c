#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/controls/ClickToggle.h"

#include <array>
#include <functional>
#include <memory>

namespace kelvarine
{
    // A row of up to 12 radio buttons that edits one choice parameter: the lit
    // button follows the parameter, and a click sets the parameter to the
    // button's index as one undoable gesture.
    class ButtonsSetN : public juce::Component, public juce::SettableTooltipClient
    {
    public:
        static constexpr int maxItems = 12;
        static constexpr int radioGroupId = 34567;

        ButtonsSetN();
        ~ButtonsSetN() override;

        // Appends a button; ignored once the row holds 12.
        void addItem (const juce::String& text);

        // Binds the row to the parameter; each click begins its own transaction in
        // the undo manager. The current value reaches the row as every later one
        // does, through a posted message.
        void setupAsync (juce::RangedAudioParameter&, juce::UndoManager*);

        void resized() override;

        // Sets the text on the buttons that exist now.
        void setTooltip (const juce::String&) override;

        // Told the index after a parameter change has reached a showing row.
        std::function<void (int)> onChange;
        // True while `onChange` runs for a value that an undo or redo brought back.
        bool changeIsUndoOrRedo = false;
        std::array<IgnoresTooltipCopyClick<juce::TextButton>, maxItems> buttons;
        int numItems = 0;
        // Last, so it is destroyed first: no callback reaches a half-destroyed row.
        std::unique_ptr<juce::ParameterAttachment> attachment;

    private:
        void parameterChanged (float value);
        void showValue (float value, bool fromUndoOrRedo);

        juce::UndoManager* undoManager = nullptr;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ButtonsSetN)
    };
}
