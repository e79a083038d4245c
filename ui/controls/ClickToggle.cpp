/*
 * Sorts the mouse gestures on a toggle into tooltip copy clicks, right clicks and ordinary
 * presses. mouseDown decides once, and its flags steer the drag and release that follow, so a
 * gesture keeps its kind even if the modifier keys change midway.
 */
#include "ui/controls/ClickToggle.h"

namespace kelvarine
{
    ClickToggle::ClickToggle (const juce::String& caption) : IgnoresTooltipCopyClick<juce::TextButton> (caption)
    {
        setClickingTogglesState (true);
        setPaintingIsUnclipped (true);
    }

    ClickToggle::~ClickToggle() = default;

    void ClickToggle::mouseDown (const juce::MouseEvent& e)
    {
        // The copy click is ruled out first because one press can be both: on macOS, Ctrl with the
        // left button also counts as a popup click.
        swallowingRightClick = ! isTooltipCopyClick (e.mods) && e.mods.isPopupMenu();
        if (! swallowingRightClick)
        {
            IgnoresTooltipCopyClick::mouseDown (e);
            return;
        }

        // The base mouseDown, which normally sets this flag, is not called on this path.
        swallowingClick = false;
        showReleased();
        if (onRightClick)
            onRightClick();
    }

    void ClickToggle::mouseDrag (const juce::MouseEvent& e)
    {
        if (! swallowingRightClick)
        {
            IgnoresTooltipCopyClick::mouseDrag (e);
            return;
        }
        showReleased();
    }

    void ClickToggle::mouseUp (const juce::MouseEvent& e)
    {
        if (! swallowingRightClick)
        {
            IgnoresTooltipCopyClick::mouseUp (e);
            return;
        }
        swallowingRightClick = false;
        showReleased();
    }

    void ClickToggle::setupAsync (juce::RangedAudioParameter& parameter, juce::UndoManager* undoManager)
    {
        attachment = std::make_unique<juce::ParameterAttachment> (parameter, [this] (float value)
        {
            // Stored before the callback, so the handler can already read the new value here.
            lastValue = value;
            if (onValueChanged)
                onValueChanged (value);
        }, undoManager);
        attachment->sendInitialUpdate();
    }
}
