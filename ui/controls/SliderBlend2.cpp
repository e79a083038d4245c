/*
 * Draws three overlapping blend shapes above a slider, with a bar for how much each shape counts
 * at the slider's value. resized() divides the height between drawing and slider, and each value
 * change triggers a repaint in which the weights are worked out afresh.
 */
#include "ui/controls/SliderBlend2.h"

#include "ui/controls/SliderCaptions.h"
#include "ui/theme/Ostrel_LookAndFeel_V2.h"

namespace kelvarine
{
    SliderBlend2::SliderBlend2 (const juce::String& nameToShow) : name (nameToShow)
    {
        slider.setSliderStyle (juce::Slider::LinearHorizontal);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        // An interval of 0 leaves the value continuous.
        slider.setRange (0.0, 1.0, 0.0);
        slider.setPaintingIsUnclipped (true);
        addAndMakeVisible (slider);
        slider.onValueChange = [this] { repaint(); };
    }

    SliderBlend2::~SliderBlend2() = default;

    void SliderBlend2::resized()
    {
        barWidth = 0.02f * (float) getWidth();
        layOutBelowCaption (slider, getLocalBounds(), drawingShare, upperArea, lowerArea);
    }

    void SliderBlend2::paint (juce::Graphics& g)
    {
        const auto w = (float) getWidth();
        const float c = drawingShare * (float) getHeight();
        const juce::Rectangle<float> drawing (4.0f, 0.0f, juce::jmax (0.0f, w - 8.0f), c);

        // Falling, rising-then-falling and rising: the three shapes' weights.
        juce::Path blend;
        blend.startNewSubPath (0.0f, 0.0f);
        blend.lineTo (w * 0.5f, c);
        blend.startNewSubPath (0.0f, c);
        blend.lineTo (w * 0.5f, 0.0f);
        blend.lineTo (w, c);
        blend.startNewSubPath (w * 0.5f, c);
        blend.lineTo (w, 0.0f);
        // Stretches the path to the inset drawing area without keeping its proportions. An empty
        // area is skipped, as there is nothing to fit into.
        if (! drawing.isEmpty())
            blend.scaleToFit (drawing.getX(), drawing.getY(), drawing.getWidth(), drawing.getHeight(), false);

        g.setColour (juce::Colour (OstrelLookAndFeel_V2::isDarkTheme (getLookAndFeel()) ? 0xaaaaaaaa : 0xaa111111));
        g.strokePath (blend, juce::PathStrokeType (0.5f));

        if (name.isNotEmpty())
        {
            g.setColour (slider.findColour (juce::Slider::textBoxTextColourId));
            g.setFont (getLookAndFeel().getPopupMenuFont());
            g.drawFittedText (name, captionInset (drawing), juce::Justification::centred, 1, 0.0f);
        }

        // Doubling turns the range into two crossfades, first A to B, then B to C. A value of 0.25
        // gives weights 0.5, 0.5, 0 and 0.75 gives 0, 0.5, 0.5; they add up to 1 throughout.
        const float u = 2.0f * (float) slider.getValue();
        weightA = u <= 1.0f ? 1.0f - u : 0.0f;
        weightB = u <= 1.0f ? u : 2.0f - u;
        weightC = u > 1.0f ? u - 1.0f : 0.0f;

        g.setColour (slider.findColour (juce::Slider::trackColourId, true).withAlpha (1.0f));
        // Bars grow upward from the drawing's lower edge: with c = 40, a weight of 0.5 covers y =
        // 20 to 40.
        const auto bar = [&] (float x, float weight) { g.fillRect (x, (1.0f - weight) * c, barWidth, weight * c); };
        bar (drawing.getX(), weightA);
        bar (drawing.getX() + drawing.getWidth() * 0.5f - barWidth * 0.5f, weightB);
        bar (drawing.getRight() - barWidth, weightC);
    }
}
