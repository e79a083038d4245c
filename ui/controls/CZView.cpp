/*
 * Builds a grid of sliders, one for each parameter row from firstRow to lastRow. The owner sets
 * atts and state before calling makeSliders, which stores the parameter ID in each cell; resized
 * reads that ID back to find the cell's place. The attachments live in the owner's array, which
 * must therefore outlast this view.
 */
#include "ui/controls/CZView.h"

#include "ui/controls/ValuePopup.h"
#include "ui/theme/Ostrel_LookAndFeel_V2.h"

namespace kelvarine
{
    namespace
    {
        constexpr int rowFmDepth = paramRow ("modstap");
        constexpr int rowMixDelay = paramRow ("msphaseap");
    }

    // Unclipped painting means that paint itself has to stay inside the bounds.
    CZView::CZView() { setPaintingIsUnclipped (true); }

    CZView::~CZView()
    {
        // An attachment must not outlive the slider it moves.
        if (atts != nullptr)
            for (int row = firstRow; row <= lastRow; ++row)
                atts[row].reset();
    }

    void CZView::makeSliders()
    {
        for (int row = firstRow; row <= lastRow; ++row)
        {
            const auto& p = FxParams[row];
            auto* cell = sliders.add (new CustomHorizontalSlider (p.name));
            addAndMakeVisible (cell);
            auto& slider = cell->slider;

            if (atts != nullptr && state != nullptr)
                attachKnob (*state, atts[row], slider, row);

            setValuePopup (slider, true, true, 1400);
            // A double click, or a single click with Alt held, returns the slider to the table's
            // default.
            slider.setDoubleClickReturnValue (true, (double) p.defaultValue, juce::ModifierKeys::altModifier);
            cell->setComponentID (p.id);

            if (row == rowFmDepth)
            {
                slider.setTextValueSuffix (" ST");
                slider.updateText();
            }
            else if (row == rowMixDelay)
            {
                // Its caption is the name, so only the value text (for the pop-up) follows the value.
                delayIndex = sliders.size() - 1;
                // This replaces any earlier handler, such as the repaint one from the
                // CustomHorizontalSlider constructor. The captured reference stays valid because
                // the slider itself holds the lambda.
                slider.onValueChange = [&slider] { slider.updateText(); };
            }
        }
    }

    void CZView::resized()
    {
        const int w = getWidth() / 3;
        const int h = getHeight() / 2;
        for (auto* cell : sliders)
        {
            const int row = findParamRow (cell->getComponentID().toRawUTF8());
            if (row < firstRow || row > lastRow)
                continue;
            // Three columns of two, the first row of each pair on top.
            const int column = (row - firstRow) / 2;
            const int line = (row - firstRow) % 2;
            cell->setBounds (column * w, line * h, w, h);
            // setBounds lays the cell out only when its size changes, so this call covers an
            // unchanged size.
            cell->resized();
        }
    }

    void CZView::paint (juce::Graphics& g)
    {
        const auto w = (float) getWidth();
        const auto h = (float) getHeight();
        const bool dark = OstrelLookAndFeel_V2::isDarkTheme (getLookAndFeel());

        const juce::Colour top (dark ? 0xff252534u : 0xffd6d6f8u);
        // The fade ends at half the height; below that the alpha stays at 0xcc.
        g.setGradientFill (juce::ColourGradient::vertical (top, 0.0f, top.withAlpha ((juce::uint8) 0xcc), h / 2.0f));
        g.fillRoundedRectangle (0.0f, 0.0f, w, h, 1.0f);

        g.setColour (juce::Colour (dark ? 0xff6d6d77u : 0xffe3e3fau));
        g.drawRoundedRectangle (1.0f, 1.0f, juce::jmax (w - 2.0f, 0.0f), juce::jmax (h - 2.0f, 0.0f), 1.0f, 0.5f);
    }
}
