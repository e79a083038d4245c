#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace kelvarine
{
    // A small dialog drawn inside the editor window: title, message, named one-line
    // fields, "OK" and an optional "Cancel". It is not modal: the window stays
    // usable, and the box brings itself to the front whenever it shows. One box is
    // built once and shown again and again with new texts.
    class MsgBoxChildComponent : public juce::Component
    {
    public:
        // The box is built with "Cancel" shown when showCancelButton is true;
        // setContent decides again every time the box is reused.
        MsgBoxChildComponent (const juce::String& title, const juce::String& message, bool showCancelButton = true);
        ~MsgBoxChildComponent() override;

        // A field found later by its name, which is also the caption drawn at its
        // left. Return and Escape in the field reach the box. An empty
        // allowedCharacters accepts anything.
        void addTextEditor (const juce::String& name, const juce::String& initialText,
                            const juce::String& allowedCharacters);
        juce::TextEditor* getTextEditor (const juce::String& name) const;
        juce::String getTextEditorContents (const juce::String& name) const;
        int getNumTextEditors() const noexcept { return editors.size(); }

        void setBackgroundColour (juce::Colour colour);
        void setContent (const juce::String& title, const juce::String& message, bool showCancel);

        // Adds the box to `parent` as its topmost child (once), sizes it 240 x 140,
        // centres it and brings it to the front with the keyboard focus.
        void showCentredIn (juce::Component& parent);

        // 1 for OK (button or Return), 0 for Cancel (button or Escape). Empty: the
        // buttons only close the box.
        std::function<void (int)> onResult;

        static constexpr int defaultWidth = 240, defaultHeight = 140;

        void visibilityChanged() override;
        void paint (juce::Graphics&) override;
        bool keyPressed (const juce::KeyPress&) override;
        void resized() override;

        juce::Label& getTitleLabel() noexcept { return titleLabel; }
        juce::Label& getMessageLabel() noexcept { return messageLabel; }
        juce::TextButton& getOkButton() noexcept { return okButton; }
        juce::TextButton& getCancelButton() noexcept { return cancelButton; }

        // The fill, and the colour of the texts drawn on it.
        juce::Colour getFillColour() const;
        juce::Colour getTextColour() const;

        // Least difference in perceived brightness between the texts and the fill.
        static constexpr float minimumTextContrast = 0.4f;

    private:
        // Hides the box, then tells the result: a handler may show this box again
        // or let its owner delete it.
        void finish (int result);

        juce::Label titleLabel, messageLabel;
        juce::TextButton okButton { "OK" }, cancelButton { "Cancel" };
        juce::OwnedArray<juce::TextEditor> editors;
        std::optional<juce::Colour> backgroundColour;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MsgBoxChildComponent)
    };
}
