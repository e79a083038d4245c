/*
 * Shows one slider value as a small envelope picture above the slider itself. Each value change
 * repaints the component, and paint() asks modeFor() which of the three pictures applies, then
 * derives the ramp's length from the value. The step and the middle come from the parameter table,
 * so the slider's range, the mode limits and the reset button all work from the same numbers. The
 * sizes that resized() stores in margin and area are what paint() draws with.
 */
#include "ui/controls/SliderAHD.h"

#include "engine/FxParams.h"

#include <cmath>

namespace kelvarine
{
    namespace
    {
        // Looked up at compile time. The row's default serves as the middle, and it has to stay
        // 0.5 because the decay formula in paint() writes that number out.
        constexpr auto& noiseEnvRow = FxParams[paramRow ("se1")];
        constexpr float noiseEnvStep = noiseEnvRow.step;
        constexpr float noiseEnvMiddle = noiseEnvRow.defaultValue;
    }

    SliderAHD::SliderAHD (const juce::String& nameToShow, const juce::Font& captionFont)
        : name (nameToShow), font (captionFont)
    {
        setPaintingIsUnclipped (true);
        slider.setSliderStyle (juce::Slider::LinearHorizontal);
        slider.setRange (0.0, 1.0, (double) noiseEnvStep);
        slider.setPaintingIsUnclipped (true);
        addAndMakeVisible (slider);
        addAndMakeVisible (resetButton);

        slider.onValueChange = [this]
        {
            // Compared in single precision, since the slider holds a double and the middle is a
            // float.
            resetButton.setVisible ((float) slider.getValue() != noiseEnvMiddle);
            repaint();
        };
        // Its own undoable gesture, as a double-click on a slider is.
        resetButton.onClick = [this]
        {
            // Sends drag start now and drag end when the scope closes. The synchronous
            // notification below makes the new value arrive between the two.
            const juce::Slider::ScopedDragNotification gesture (slider);
            slider.setValue ((double) noiseEnvMiddle, juce::sendNotificationSync);
        };
    }

    SliderAHD::~SliderAHD() = default;

    SliderAHD::Mode SliderAHD::modeFor (double sliderValue)
    {
        const auto v = (float) sliderValue;
        // The dead zone reaches one step to each side, limits excluded. With a middle of 0.5 and a
        // step of 0.01, 0.48 is attack, 0.495 no envelope and 0.52 decay.
        if (v <= noiseEnvMiddle - noiseEnvStep)
            return Mode::attack;
        if (v >= noiseEnvMiddle + noiseEnvStep)
            return Mode::decay;
        return Mode::noEnvelope;
    }

    void SliderAHD::resized()
    {
        const auto w = (float) getWidth();
        const auto h = (float) getHeight();
        margin = 0.02f * w;
        // At a height of 100 and a share of 0.46 the slider area starts at 42 and is 48.6 high,
        // reaching 4 units up into the drawing's share.
        area = { 0.0f, h * drawingShare - 4.0f, w, (1.0f - drawingShare) * h * 0.9f };
        slider.setBounds (area.toNearestInt());

        // The style first: changing it builds a new text box, which then takes the font.
        slider.setTextBoxStyle (juce::Slider::TextBoxAbove, false, getWidth(), 12);
        slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
        // The slider has no accessor for its text box, so the box is found as a Label among its
        // children.
        for (auto* child : slider.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                label->setFont (font.withHeight (9.0f));   // repaints only when it differs

        resetButton.setBounds (getWidth() - 8, 10, 8, 8);
        resetButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xaaff0000));
    }

    void SliderAHD::paint (juce::Graphics& g)
    {
        const float x = 2.0f * margin;
        const float wd = juce::jmax (0.0f, area.getWidth() - x);
        const float hd = juce::jmax (0.0f, (float) getHeight() * drawingShare * 0.92f);
        const juce::Rectangle<float> drawing (x, 0.0f, wd, hd);
        const auto v = (float) slider.getValue();
        const float s = noiseEnvStep;

        g.setFont (font);
        g.setColour (juce::Colour (0xffaaaaaa));
        g.drawText (name, drawing, juce::Justification::centredTop, true);

        juce::String word;
        switch (modeFor (slider.getValue()))
        {
            case Mode::attack:
            {
                // Doubling stretches the lower half of the range over the whole width, and the
                // added 20 keeps a visible slope at zero. v = 0.25 gives (1000 + 20) / 2000 =
                // 0.51, so the ramp peaks just past the middle.
                const float a = (std::floor (v * 2.0f * 2000.0f) + 20.0f) / 2000.0f;
                juce::Path ramp;
                ramp.startNewSubPath (x, hd);
                ramp.lineTo (x + (a + s) * wd, 0.0f);
                ramp.lineTo (x + wd, 0.0f);
                ramp.lineTo (x + wd, hd);
                ramp.closeSubPath();
                g.setColour (juce::Colour (0xbbaaaaff));
                g.fillPath (ramp);
                word = "attack";
                break;
            }
            case Mode::decay:
            {
                // The mirror case, measured from one step below the middle: v = 0.75 with a step
                // of 0.01 gives about (1040 - 20) / 2000 = 0.51. Larger values move the foot
                // right, a longer decay.
                const float d = (std::floor ((v - (0.5f - s)) * 2.0f * 2000.0f) - 20.0f) / 2000.0f;
                juce::Path ramp;
                ramp.startNewSubPath (x, hd);
                ramp.lineTo (x, 0.0f);
                ramp.lineTo (x + d * wd, hd);
                ramp.closeSubPath();
                g.setColour (juce::Colour (0xbbffaaaa));
                g.fillPath (ramp);
                word = "decay";
                break;
            }
            case Mode::noEnvelope:
                g.setColour (juce::Colour (0xffaaffaa));
                g.drawLine (x + wd, 0.0f, x, 0.0f, 0.9f);
                word = "no env";
                break;
        }

        g.setColour (juce::Colour (0xff111111));
        g.drawText (word, drawing, juce::Justification::centredBottom, true);

        g.setColour (juce::Colour (0xaa111111));
        // The base line is 1 unit thick, or thinner when the drawing itself is lower than that, so
        // it never starts above the top.
        const float base = juce::jmin (hd, 1.0f);
        g.fillRect (x, hd - base, wd, base);
    }
}
