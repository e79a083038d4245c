/*
 * Filters mouse events so that a press meant for the pop-up menu never reaches the slider's drag
 * handling, and ties knobs to rows of the parameter table. The press decides for the whole
 * gesture: a flag set there steers the drag and release that follow. A knob is first bound to its
 * row and then attached.
 */
#include "ui/controls/SliderKnob.h"

namespace kelvarine
{
    SliderKnob::SliderKnob()
    {
        setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        setPaintingIsUnclipped (true);
        setScrollWheelEnabled (true);
    }

    SliderKnob::~SliderKnob() = default;

    void SliderKnob::mouseDown (const juce::MouseEvent& e)
    {
        // Mouse listeners (the controller-learn attachment) still hear the press.
        ignoringMenuPress = e.mods.isPopupMenu();
        if (! ignoringMenuPress)
            juce::Slider::mouseDown (e);
    }

    void SliderKnob::mouseDrag (const juce::MouseEvent& e)
    {
        if (! ignoringMenuPress)
            juce::Slider::mouseDrag (e);
    }

    void SliderKnob::mouseUp (const juce::MouseEvent& e)
    {
        // Goes by the press rather than this event's modifiers, so the base class gets a whole
        // gesture or none of it, and clears the flag for the next one.
        if (ignoringMenuPress)
            ignoringMenuPress = false;
        else
            juce::Slider::mouseUp (e);
    }

    void SliderKnob::mouseDoubleClick (const juce::MouseEvent& e)
    {
        // Checks the event itself, so a double-click with the menu button does not reset the
        // value.
        if (! e.mods.isPopupMenu())
            juce::Slider::mouseDoubleClick (e);
    }

    //==============================================================================
    NameDisplay::NameDisplay (const juce::String& text) : juce::Label ({}, text)
    {
        setJustificationType (juce::Justification::centred);
        setMinimumHorizontalScale (1.0f);
        setEditable (false, false, false);
        setPaintingIsUnclipped (true);
        setInterceptsMouseClicks (false, false);
    }

    NameDisplay::~NameDisplay() = default;

    //==============================================================================
    void bindKnobToRow (SliderKnob& knob, int row)
    {
        const auto& p = FxParams[row];
        knob.setComponentID (p.id);
        knob.setDoubleClickReturnValue (true, (double) p.defaultValue, juce::ModifierKeys::altModifier);
    }

    void attachKnob (juce::AudioProcessorValueTreeState& state, std::unique_ptr<SliderAttachment>& entry,
                     juce::Slider& knob, int row)
    {
        // Assignment alone would build the new attachment first and delete the old one afterwards,
        // leaving both listening for a moment.
        entry.reset();
        entry = std::make_unique<SliderAttachment> (state, FxParams[row].id, knob);
    }
}
