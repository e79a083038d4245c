/*
 * Lays out, paints and answers a reusable in-window dialog. Buttons and keys all end in finish,
 * which hides the box and hands 1 or 0 to the current onResult. Positions and font sizes are
 * fractions of the box's size, recomputed in resized, which the setters also call because new
 * fields, colours or a hidden "Cancel" change the layout without changing the size. Text colour is
 * derived from the fill, so the labels are recoloured there too.
 */
#include "ui/controls/MsgBoxChildComponent.h"

#include "compat/JuceCompat.h"

#include <cmath>

namespace kelvarine
{
    namespace
    {
        // Layout is computed in floats and rounded only when bounds are set, halves to even.
        juce::Rectangle<int> toNearestInt (juce::Rectangle<float> r)
        {
            // Position and size are rounded separately, so the right edge can differ from the
            // rounded sum: x 0.4 with width 10.4 ends at 10, though 10.8 would round to 11.
            auto round = [] (float v) { return (int) std::nearbyint (v); };
            return { round (r.getX()), round (r.getY()), round (r.getWidth()), round (r.getHeight()) };
        }

        bool hasNoModifier (const juce::KeyPress& key)
        {
            const auto mods = key.getModifiers();
            return ! (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown());
        }
    }

    MsgBoxChildComponent::MsgBoxChildComponent (const juce::String& title, const juce::String& message,
                                                bool showCancelButton)
    {
        titleLabel.setText (title, juce::dontSendNotification);
        messageLabel.setText (message, juce::dontSendNotification);
        titleLabel.setJustificationType (juce::Justification::centred);
        messageLabel.setJustificationType (juce::Justification::topLeft);
        // The labels let clicks through to the box itself.
        titleLabel.setInterceptsMouseClicks (false, false);
        messageLabel.setInterceptsMouseClicks (false, false);

        addAndMakeVisible (titleLabel);
        addAndMakeVisible (messageLabel);
        addAndMakeVisible (okButton);
        addAndMakeVisible (cancelButton);

        okButton.onClick = [this] { finish (1); };
        cancelButton.onClick = [this] { finish (0); };

        setWantsKeyboardFocus (true);
        // Has to follow addAndMakeVisible, which would otherwise show the button again.
        cancelButton.setVisible (showCancelButton);
        cancelButton.setEnabled (showCancelButton);
        resized();
    }

    MsgBoxChildComponent::~MsgBoxChildComponent() = default;

    void MsgBoxChildComponent::addTextEditor (const juce::String& name, const juce::String& initialText,
                                              const juce::String& allowedCharacters)
    {
        auto* editor = new juce::TextEditor (name);
        editor->setSelectAllWhenFocused (true);
        // Left unconsumed, these two keys travel up from the focused field to the box's keyPressed
        // and close it.
        editor->setEscapeAndReturnKeysConsumed (false);
        editor->setText (initialText, false);
        // The 0 sets no length limit; only the characters are restricted.
        if (allowedCharacters.isNotEmpty())
            editor->setInputRestrictions (0, allowedCharacters);

        editors.add (editor);
        addAndMakeVisible (editor);
        resized();
    }

    juce::TextEditor* MsgBoxChildComponent::getTextEditor (const juce::String& name) const
    {
        // With duplicate names the field added first wins. An unknown name gives null here, and
        // getTextEditorContents turns that into an empty string, the same as an empty field.
        for (auto* editor : editors)
            if (editor->getName() == name)
                return editor;
        return nullptr;
    }

    juce::String MsgBoxChildComponent::getTextEditorContents (const juce::String& name) const
    {
        if (auto* editor = getTextEditor (name))
            return editor->getText();
        return {};
    }

    void MsgBoxChildComponent::setBackgroundColour (juce::Colour colour)
    {
        backgroundColour = colour;
        // The label colours depend on the fill and are assigned in resized, so a repaint alone
        // would keep the old ones.
        resized();
        repaint();
    }

    void MsgBoxChildComponent::setContent (const juce::String& title, const juce::String& message, bool showCancel)
    {
        titleLabel.setText (title, juce::dontSendNotification);
        messageLabel.setText (message, juce::dontSendNotification);
        cancelButton.setVisible (showCancel);
        cancelButton.setEnabled (showCancel);
        // Needed even at an unchanged size, because "OK" moves to the middle when "Cancel" is
        // hidden. Fields and onResult are left as they were.
        resized();
    }

    void MsgBoxChildComponent::showCentredIn (juce::Component& parent)
    {
        parent.addAndMakeVisible (this);
        // The size comes before the centring, which works from it: in an 800 x 600 parent the box
        // lands at x 280, y 230.
        setSize (defaultWidth, defaultHeight);
        setCentrePosition (parent.getWidth() / 2, parent.getHeight() / 2);
        toFront (true);
        // JUCE expects a component to be on screen before it takes the focus, which fails while
        // the parent is not showing.
        if (isShowing())
            grabKeyboardFocus();
    }

    void MsgBoxChildComponent::finish (int result)
    {
        setVisible (false);
        // The handler runs from a copy, so it may replace onResult or delete the box while
        // running. No member may be touched after the call.
        if (auto callback = onResult)
            callback (result);
    }

    void MsgBoxChildComponent::visibilityChanged()
    {
        if (isShowing())
            toFront (false);
    }

    bool MsgBoxChildComponent::keyPressed (const juce::KeyPress& key)
    {
        // Combinations such as Shift+Return are passed on unhandled instead of closing the box.
        if (! hasNoModifier (key))
            return false;

        if (key.getKeyCode() == juce::KeyPress::escapeKey)
        {
            finish (0);
            return true;
        }

        if (key.getKeyCode() == juce::KeyPress::returnKey)
        {
            finish (1);
            return true;
        }

        return false;
    }

    juce::Colour MsgBoxChildComponent::getFillColour() const
    {
        // Without a colour of its own the box derives one from the current theme on each call, so
        // it follows a theme change.
        return backgroundColour.value_or (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId)
                                              .darker (0.1f)
                                              .withRotatedHue (0.9f));
    }

    juce::Colour MsgBoxChildComponent::getTextColour() const
    {
        auto& look = getLookAndFeel();
        const auto text = look.isColourSpecified (juce::Label::textColourId) ? look.findColour (juce::Label::textColourId)
                                                                              : juce::Colours::black;

        // The theme's label colour, unless it would vanish on a fill of the box's own
        // (the light theme's dark text on the dark dialog colour).
        const auto fill = getFillColour();
        // A text brightness of 0.1 on a fill of 0.3 differs by 0.2, under the 0.4 limit, and is
        // replaced by black or white, whichever stands out; 0.9 on 0.3 differs by 0.6 and is kept.
        if (std::abs (text.getPerceivedBrightness() - fill.getPerceivedBrightness()) < minimumTextContrast)
            return fill.contrasting (1.0f);
        return text;
    }

    void MsgBoxChildComponent::paint (juce::Graphics& g)
    {
        const auto fill = getFillColour();
        g.fillAll (fill);
        g.setColour (fill.darker (0.9f));
        g.drawRect (getLocalBounds(), 1);

        if (editors.isEmpty())
            return;

        const auto w = (float) getWidth();
        const auto h = (float) getHeight();
        g.setColour (getTextColour());
        g.setFont (juce::Font (juce::FontOptions (0.08f * h)));

        for (auto* editor : editors)
        {
            // The caption sits in the gap left of its field. At width 240 it takes 19.2 pixels,
            // which fits the 24-pixel gap that three fields leave.
            const juce::Rectangle<float> caption ((float) editor->getX() - 0.08f * w, (float) editor->getY(),
                                                  0.08f * w, (float) editor->getHeight());
            g.drawText (editor->getName(), caption, juce::Justification::left, false);
        }
    }

    void MsgBoxChildComponent::resized()
    {
        const auto w = (float) getWidth();
        const auto h = (float) getHeight();
        auto area = getLocalBounds().toFloat();

        const auto labelText = getTextColour();
        titleLabel.setColour (juce::Label::textColourId, labelText);
        messageLabel.setColour (juce::Label::textColourId, labelText);

        // Each removal takes a strip off the remaining area, so the order sets the rows. At height
        // 140 the title ends at 28, the message at 64.4 and the field row at 92.4.
        titleLabel.setBounds (toNearestInt (area.removeFromTop (0.2f * h)));
        titleLabel.setFont (juce::Font (juce::FontOptions (0.12f * h)));
        messageLabel.setBounds (toNearestInt (area.removeFromTop (0.26f * h)));
        messageLabel.setFont (juce::Font (juce::FontOptions (0.08f * h)));

        // The field row is kept even without fields, so the buttons never move.
        auto fieldRow = area.removeFromTop (juce::jmin (0.54f * h, 0.2f * h));
        const auto n = (float) editors.size();
        // At width 240, three fields are 240 / 4 - 12 = 48 wide with gaps of (240 - 144) / 4 = 24,
        // so they start at 24, 96 and 168. With no fields the divisor is still 1.
        const auto fieldWidth = w / (n + 1.0f) - 0.05f * w;
        const auto gap = (w - n * fieldWidth) / (n + 1.0f);

        for (auto* editor : editors)
        {
            fieldRow.removeFromLeft (gap);
            editor->setBounds (toNearestInt (fieldRow.removeFromLeft (fieldWidth)));
            editor->applyFontToAllText (juce::Font (juce::FontOptions (0.12f * h)));
        }

        auto buttonRow = area.removeFromBottom (juce::jmin (0.34f * h, 0.12f * h)).reduced (0.0f, 0.01f * h);
        const auto buttonWidth = 0.16f * w;

        // This reads the button's own flag, which holds even while the box is hidden. At width 240
        // the buttons are 38.4 wide with gaps of 54.4, placing them at 54.4 and 147.2; "OK" alone
        // goes to 100.8.
        if (cancelButton.isVisible())
        {
            const auto buttonGap = (w - 2.0f * buttonWidth) / 3.0f;
            okButton.setBounds (toNearestInt (buttonRow.withX (buttonGap).withWidth (buttonWidth)));
            cancelButton.setBounds (toNearestInt (buttonRow.withX (2.0f * buttonGap + buttonWidth).withWidth (buttonWidth)));
        }
        else
        {
            okButton.setBounds (toNearestInt (buttonRow.withX ((w - buttonWidth) / 2.0f).withWidth (buttonWidth)));
        }
    }
}
