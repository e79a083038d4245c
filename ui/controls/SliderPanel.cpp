/*
 * Draws a number in a box, lets a horizontal drag change it, and lets a right click open a label
 * in which it can be typed. mouseDown splits the two paths: a pop-up press places and fills the
 * label in the parent, while other presses close it and go on to the slider. Typed text comes back
 * through onTextChange into applyTypedText, which sets the slider value. paint reads that value
 * again on each draw, so shownValue follows the slider.
 */
#include "ui/controls/SliderPanel.h"

namespace kelvarine
{
    SliderPanel::SliderPanel()
    {
        setSliderStyle (juce::Slider::RotaryHorizontalDrag);
        setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        setVelocityBasedMode (true);
        setMouseDragSensitivity (284);

        // One click starts editing, a double click doesn't, and losing the focus keeps the text
        // rather than discarding it.
        editor.setEditable (true, false, false);
        editor.setColour (juce::Label::backgroundColourId, juce::Colour (0xffaa0000));
        editor.onTextChange = [this] { applyTypedText(); };
    }

    SliderPanel::~SliderPanel() = default;

    void SliderPanel::mouseDown (const juce::MouseEvent& e)
    {
        if (e.mods.isPopupMenu())
        {
            if (auto* parent = getParentComponent())
            {
                editor.setBounds (getBounds().translated (0, getHeight()));
                // Filled without a notification, or this would run applyTypedText before anything
                // was typed.
                editor.setText (getTextFromValue ((double) shownValue), juce::dontSendNotification);
                // In the parent before it takes the focus, or the focus grab fails.
                parent->addAndMakeVisible (editor);
                editor.toFront (true);
            }
            // The base class isn't given this press, so no drag begins from it.
            return;
        }

        if (editor.isVisible())
            if (auto* parent = editor.getParentComponent())
                parent->removeChildComponent (&editor);
        setMouseCursor (juce::MouseCursor::UpDownLeftRightResizeCursor);
        juce::Slider::mouseDown (e);
    }

    void SliderPanel::mouseDrag (const juce::MouseEvent& e)
    {
        if (! isEnabled())
            return;
        juce::Slider::mouseDrag (e);
    }

    void SliderPanel::mouseUp (const juce::MouseEvent& e)
    {
        setMouseCursor (juce::MouseCursor::NormalCursor);
        juce::Slider::mouseUp (e);
    }

    void SliderPanel::applyTypedText()
    {
        // While the label's text editor is open, its text may be newer than the label's own.
        const auto* open = editor.getCurrentTextEditor();
        const auto typed = open != nullptr ? open->getText() : editor.getText();
        // A text that is no number reads as the current value (FiniteEntrySlider).
        shownValue = (float) getValueFromText (typed);
        {
            // Its own undoable gesture, as a value typed into a slider's text box is.
            const ScopedDragNotification gesture (*this);
            setValue ((double) shownValue, juce::sendNotificationSync);
        }
        editor.setVisible (false);
        repaint();
    }

    void SliderPanel::paint (juce::Graphics& g)
    {
        g.fillAll (findColour (juce::Slider::backgroundColourId, true));
        shownValue = (float) getValue();
        g.setFont (getLookAndFeel().getPopupMenuFont().withHeight (0.684f * (float) getHeight()));
        g.setColour (findColour (juce::Slider::textBoxTextColourId, true));
        g.drawText (getTextFromValue ((double) shownValue), getLocalBounds(), juce::Justification::centred, false);
    }
}
