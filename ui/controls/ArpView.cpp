/*
 * Builds, arranges and paints a panel of labelled sliders whose objects live in arrays owned
 * elsewhere. The owner first sets the array pointers and the state, then calls makeSliders, and
 * needs a resized after that to give the new controls their bounds. The table row number ties
 * everything together: it picks the parameter, the array slot and the grid cell. Slider changes go
 * to the parameter through the attachment and to the owner through onValuesChange.
 */
#include "ui/controls/ArpView.h"

#include "ui/theme/SharedUIConstants.h"

namespace kelvarine
{
    namespace
    {
        constexpr int rowMode = paramRow ("arpmode");
        constexpr int rowVelocity = paramRow ("arpVelo");
        constexpr int rowMultiplier = paramRow ("arpmult");
        constexpr int rowShift = paramRow ("arpshift");
        constexpr int rowJump = paramRow ("arpjump");

        // The entry of a value text table for a slider value (truncated, wrapped).
        juce::String tableText (const juce::StringArray& table, double value)
        {
            const int n = table.size();
            // The second modulo brings negative values into range: with 5 entries, -1.7 truncates
            // to -1 and gives entry 4, while 7.9 gives entry 2. The table must not be empty.
            const int i = ((int) value % n + n) % n;
            return table[i];
        }
    }

    ArpView::ArpView() = default;
    ArpView::~ArpView() = default;

    void ArpView::makeSliders()
    {
        jassert (knobs != nullptr && labels != nullptr && atts != nullptr && state != nullptr);
        if (knobs == nullptr || labels == nullptr || atts == nullptr || state == nullptr)
            return;

        for (int row = firstRow; row <= lastRow; ++row)
        {
            const auto& p = FxParams[row];
            // The old attachment listens to the old knob: it goes first.
            atts[row].reset();

            // Replacing the pointer deletes any old label, which also takes it out of the panel,
            // so a rebuild leaves no duplicates.
            labels[row] = std::make_unique<NameDisplay> (juce::String());
            auto& label = *labels[row];
            label.setMinimumHorizontalScale (0.5f);
            label.setText (p.name, juce::dontSendNotification);
            label.setJustificationType (juce::Justification::centred);
            addAndMakeVisible (label);

            knobs[row] = std::make_unique<SliderKnob>();
            auto& knob = *knobs[row];
            bindKnobToRow (knob, row);
            knob.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
            knob.setSliderStyle (juce::Slider::LinearHorizontal);
            addAndMakeVisible (knob);

            attachKnob (*state, atts[row], knob, row);

            // After the attachment, which brings the parameter's own texts.
            if (row == rowMode)
                knob.textFromValueFunction = [] (double v) { return tableText (arpsName, v); };
            else if (row == rowVelocity)
                knob.textFromValueFunction = [] (double v) { return tableText (veloName, v); };
            // Setting the text function does not refresh the text already shown.
            knob.updateText();

            // Installed last, so changes made during set-up are not reported. It captures the
            // panel, which must therefore be alive whenever one of these knobs changes.
            knob.onValueChange = [this]
            {
                if (onValuesChange)
                    onValuesChange();
            };
        }
    }

    void ArpView::setShown (bool shouldBeShown)
    {
        if (shouldBeShown == shown)
            return;
        shown = shouldBeShown;
        setVisible (shown);
        // Follows setVisible because a component that is not showing cannot take the keyboard
        // focus.
        toFront (shown);
        sendLookAndFeelChange();
    }

    void ArpView::resized()
    {
        if (knobs == nullptr || labels == nullptr)
            return;

        // Three 84-wide columns with equal gaps (none, or overlapping, below 252).
        const int g = (getWidth() - 252) / 4;
        // At a width of 300 the gap is 12 and the columns start at 12, 108 and 204; the last ends
        // at 288.
        const int column[] = { g, 2 * g + 84, 3 * g + 168 };
        struct Cell { int row, column, y; bool textBox; };
        // A cell is 41 high, label 14 and knob 27, so the rows cover 4 to 45 and 49 to 90.
        const Cell cells[] = { { rowMode, 0, 4, true }, { rowVelocity, 1, 4, true }, { rowMultiplier, 2, 4, true },
                               { rowShift, 2, 49, false }, { rowJump, 0, 49, true } };

        for (const auto& cell : cells)
        {
            const int x = column[cell.column];
            if (auto* label = labels[cell.row].get())
            {
                label->setFont (getLookAndFeel().getPopupMenuFont());
                label->setBounds (x, cell.y, 84, 14);
            }
            if (auto* knob = knobs[cell.row].get())
            {
                // A text box takes 14 of the 27, leaving 13 for the slider; without one the slider
                // gets the full height.
                knob->setBounds (x, cell.y + 14, 84, 27);
                if (cell.textBox)
                    knob->setTextBoxStyle (juce::Slider::TextBoxBelow, true, 84, 14);
                else
                    knob->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
            }
        }
    }

    void ArpView::paint (juce::Graphics& g)
    {
        const auto w = (float) getWidth();
        const auto h = (float) getHeight();
        const auto c = findColour (juce::Slider::thumbColourId, true).darker (0.9f);
        // Below the middle the gradient keeps its second colour, so the lower half is evenly
        // translucent.
        g.setGradientFill (juce::ColourGradient::vertical (c.withAlpha ((juce::uint8) 0xff), 0.0f,
                                                           c.withAlpha ((juce::uint8) 0xcc), h / 2.0f));
        g.fillRoundedRectangle (0.0f, 0.0f, w, h, 4.0f);

        g.setColour (findColour (juce::Label::textColourId, true).withAlpha ((juce::uint8) 0x80));
        g.fillRect (0, juce::roundToInt (h / 2.0f), getWidth(), 1);
    }
}
