#include "ui/controls/ButtonsSetN.h"

#include <cmath>

namespace kelvarine
{
    namespace
    {
        // The nearest index, halves to even (2.5 -> 2, 1.5 -> 2).
        int nearestIndexHalfEven (float value)
        {
            // Bounds the value so that the cast to int below cannot overflow.
            const double v = juce::jlimit (-1.0e6, 1.0e6, (double) value);
            const double below = std::floor (v);
            const double rest = v - below;
            auto index = (int) below;
            // An exact half moves up only from an odd index, also below zero: -0.5 has the floor
            // -1, which is odd, so it becomes 0.
            if (rest > 0.5 || (rest == 0.5 && (index & 1) != 0))
                ++index;
            return index;
        }
    }

    ButtonsSetN::ButtonsSetN() = default;

    ButtonsSetN::~ButtonsSetN() = default;

    void ButtonsSetN::addItem (const juce::String& text)
    {
        if (numItems >= maxItems)
            return;

        const int index = numItems;
        auto& button = buttons[(size_t) index];
        button.setButtonText (text);
        button.setRadioGroupId (radioGroupId);
        button.setClickingTogglesState (true);
        // The attachment is looked up at click time, so buttons may be added before setupAsync.
        button.onClick = [this, index]
        {
            if (attachment != nullptr)
                attachment->setValueAsCompleteGesture ((float) index);
        };
        addAndMakeVisible (button);
        // Counted before the layout, which divides the width by numItems.
        ++numItems;
        resized();
    }

    void ButtonsSetN::setupAsync (juce::RangedAudioParameter& parameter, juce::UndoManager* um)
    {
        undoManager = um;
        attachment = std::make_unique<juce::ParameterAttachment> (parameter, [this] (float value) { parameterChanged (value); },
                                                                  undoManager);
        attachment->sendInitialUpdate();
    }

    void ButtonsSetN::parameterChanged (float value)
    {
        // Where the change comes from is only known inside it.
        const bool fromUndoOrRedo = undoManager != nullptr && undoManager->isPerformingUndoRedo();

        // Never select inside the change itself: after it, on the message thread.
        juce::MessageManager::callAsync ([row = juce::Component::SafePointer<ButtonsSetN> (this), value, fromUndoOrRedo]
        {
            if (row != nullptr)
                row->showValue (value, fromUndoOrRedo);
        });
    }

    void ButtonsSetN::showValue (float value, bool fromUndoOrRedo)
    {
        const int index = nearestIndexHalfEven (value);
        if (index >= 0 && index < numItems)
            buttons[(size_t) index].setToggleState (true, juce::dontSendNotification);

        if (isVisible() && onChange && isShowing())
        {
            const juce::ScopedValueSetter<bool> origin (changeIsUndoOrRedo, fromUndoOrRedo);
            onChange (index);
        }
    }

    void ButtonsSetN::resized()
    {
        if (numItems == 0)
            return;

        // Whole pixels only: a width of 100 with 3 buttons gives 33 each and leaves one pixel free
        // at the right.
        const int itemWidth = getWidth() / numItems;
        for (int i = 0; i < numItems; ++i)
            buttons[(size_t) i].setBounds (i * itemWidth, 0, itemWidth, getHeight());
    }

    void ButtonsSetN::setTooltip (const juce::String& text)
    {
        juce::SettableTooltipClient::setTooltip (text);
        for (int i = 0; i < numItems; ++i)
            buttons[(size_t) i].setTooltip (text);
    }
}
