/*
 * Places a slider below a caption strip and paints the strip itself. A value change repaints the
 * whole component, because the value text is made in paint and not by the slider.
 */
#include "ui/controls/CustomHorizontalSlider.h"

#include "ui/controls/SliderCaptions.h"

namespace kelvarine
{
    // The mode is fixed here: an empty name selects the value display, and changing text later
    // does not switch it.
    CustomHorizontalSlider::CustomHorizontalSlider (const juce::String& name)
        : text (name), showsValue (name.isEmpty())
    {
        slider.setSliderStyle (juce::Slider::LinearHorizontal);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        slider.setPaintingIsUnclipped (true);
        addAndMakeVisible (slider);
        slider.onValueChange = [this] { repaint(); };
    }

    CustomHorizontalSlider::~CustomHorizontalSlider() = default;

    void CustomHorizontalSlider::resized()
    {
        layOutBelowCaption (slider, getLocalBounds(), captionShare, upperArea, lowerArea);
    }

    void CustomHorizontalSlider::paint (juce::Graphics& g)
    {
        g.setColour (slider.findColour (juce::Slider::textBoxTextColourId));
        g.setFont (getLookAndFeel().getPopupMenuFont().withHeight (fontHeight));

        if (showsValue)
        {
            // Rounded to whole milliseconds, so 12.6 reads "13 ms". In this mode text is
            // overwritten on each paint.
            text = juce::String (juce::roundToInt (slider.getValue())) + " ms";
            g.drawFittedText (text, captionInset (upperArea), juce::Justification::centred, 1);
        }
        else
        {
            g.drawFittedText (text, upperArea.toNearestInt(), juce::Justification::centred, 1);
        }
    }
}
