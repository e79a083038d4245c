/*
 * Paints a flat button in layers, back to front: a translucent fill, the shared picture if there
 * is one, then the caption on top. Colours are looked up on each paint, and hovering switches both
 * fill and text to the button's "on" colours.
 */
#include "ui/controls/PaintedButton.h"

namespace kelvarine
{
    namespace
    {
        // Centred, shrunk to fit, never enlarged.
        juce::AffineTransform imagePlacement (int imageWidth, int imageHeight, int width, int height)
        {
            const float iw = (float) imageWidth, ih = (float) imageHeight;
            const float w = (float) width, h = (float) height;
            // The 1.0 prevents enlarging. A 200 x 100 image in a 100 x 80 button gets min (1, 0.5,
            // 0.8) = 0.5, so it is drawn 100 x 50 and moved 15 down.
            const float s = juce::jmin (1.0f, w / iw, h / ih);
            return juce::AffineTransform::scale (s).translated ((w - s * iw) * 0.5f, (h - s * ih) * 0.5f);
        }
    }

    PaintedButton::PaintedButton (const juce::String& caption, const juce::Image* imageToDraw)
        : juce::TextButton (caption), image (imageToDraw)
    {
        setPaintingIsUnclipped (true);
    }

    PaintedButton::~PaintedButton() = default;

    void PaintedButton::paintButton (juce::Graphics& g, bool highlighted, bool)
    {
        auto& look = getLookAndFeel();
        const auto bounds = getLocalBounds();

        g.setColour (highlighted ? look.findColour (juce::TextButton::buttonOnColourId).withAlpha ((juce::uint8) 0x80)
                                 : look.findColour (juce::TextButton::buttonColourId).withAlpha ((juce::uint8) 0x33));
        g.fillRect (bounds);

        if (image != nullptr && image->isValid())
        {
            // Confines the resampling quality to the picture; the caption below is drawn with the
            // earlier state.
            juce::Graphics::ScopedSaveState state (g);
            g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
            g.drawImageTransformed (*image, imagePlacement (image->getWidth(), image->getHeight(), getWidth(), getHeight()));
        }

        // The caption scales with the button: 50 units high gives a 31-unit font.
        g.setFont (look.getPopupMenuFont().withHeight (0.62f * (float) getHeight()));
        g.setColour (look.findColour (highlighted ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId));
        g.drawText (getButtonText(), bounds, juce::Justification::centred, false);
    }
}
