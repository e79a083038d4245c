/*
 * Draws the lamp as a filled ellipse with a thin dark rim, both sized from the component's bounds.
 */
#include "ui/controls/PassiveLed.h"

namespace kelvarine
{
    PassiveLed::PassiveLed()
    {
        setPaintingIsUnclipped (true);
        setBufferedToImage (true);
        setEnabled (false);
    }

    PassiveLed::~PassiveLed() = default;

    void PassiveLed::paint (juce::Graphics& g)
    {
        if (getLocalBounds().isEmpty())
            return;   // painted unclipped: even an outline of nothing would show a dot

        const auto w = (float) getWidth();
        const auto h = (float) getHeight();
        g.setColour (colour);
        g.fillEllipse (0.0f, 0.0f, w, h);
        g.setColour (juce::Colour (0xff040404));
        // Inset by half the line's thickness to keep the rim inside: at 10 wide its centre line
        // runs from 0.5 to 9.5.
        g.drawEllipse (0.5f, 0.5f, juce::jmax (0.0f, w - 1.0f), juce::jmax (0.0f, h - 1.0f), 1.0f);
    }
}
