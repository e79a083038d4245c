/*
 * A button whose face is a small version of a picture and whose click opens the picture in a
 * call-out box. The constructor loads the image, and it stays unaltered from then on: paint
 * derives a thumbnail from it, and the popup uses either the image or an inverted copy for the
 * light theme. Both derived pictures are made when first needed and then kept.
 */
#include "ui/controls/FlowView.h"

#include "BinaryData.h"
#include "ui/theme/Ostrel_LookAndFeel_V2.h"

namespace kelvarine
{
    FlowView::FlowView (const juce::String& buttonText) : juce::TextButton ({}, {})
    {
        // paint draws a fixed question mark, so this text does not appear on the button face.
        setButtonText (buttonText);
        image = juce::ImageCache::getFromMemory (BinaryData::Voice_Flow_png, BinaryData::Voice_Flow_pngSize);
        // Height per unit of width: an 800 x 600 picture gives 0.75. The check avoids dividing by
        // the zero width of an invalid image.
        if (image.isValid())
            aspect = (float) image.getHeight() / (float) image.getWidth();
        popupHeight = aspect * popupWidth;
        onClick = [this] { showPopup(); };
    }

    FlowView::~FlowView() = default;

    bool FlowView::showsLightTheme() const
    {
        // With a look and feel of another class the theme counts as dark, so nothing is inverted.
        auto* look = dynamic_cast<OstrelLookAndFeel_V2*> (&getLookAndFeel());
        return look != nullptr && ! look->dark;
    }

    void FlowView::paint (juce::Graphics& g)
    {
        const auto w = (float) getWidth();
        const auto h = (float) getHeight();
        const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
        // Sized in physical pixels to stay sharp on scaled displays: a width of 40 at scale 2
        // gives 80. At least 1, because halveTowards needs a positive target.
        const int tw = juce::jmax (1, juce::roundToInt (w * scale));
        const int th = juce::jmax (1, juce::roundToInt (h * scale));
        const bool light = showsLightTheme();

        // Rescaling is costly, so the thumbnail is rebuilt only when its pixel size or the theme
        // has changed.
        if (image.isValid()
            && (! thumbnail.isValid() || thumbnail.getWidth() != tw || thumbnail.getHeight() != th
                || thumbnailInverted != light))
        {
            auto reduced = halveTowards (image, tw, th).rescaled (tw, th, juce::Graphics::highResamplingQuality);
            if (light)
                invertColours (reduced);
            thumbnail = reduced;
            thumbnailInverted = light;
        }

        if (thumbnail.isValid())
            g.drawImage (thumbnail, { 1.0f, 1.0f, juce::jmax (w - 2.0f, 0.0f), juce::jmax (h - 2.0f, 0.0f) });

        // Painted after the thumbnail, so the translucent tint covers the picture but not the
        // outline and the question mark.
        if (isMouseOver (false))
        {
            g.setColour (juce::Colour (0xaa1111ff));
            g.fillAll();
        }

        auto& look = getLookAndFeel();
        g.setColour (look.isColourSpecified (juce::Label::textColourId) ? look.findColour (juce::Label::textColourId)
                                                                       : juce::Colours::black);
        g.drawRoundedRectangle (0.0f, 0.0f, w, h, 2.0f, 1.0f);
        g.drawText ("?", getLocalBounds(), juce::Justification::centred, true);
    }

    juce::Image FlowView::halveTowards (const juce::Image& source, int targetWidth, int targetHeight)
    {
        // Halving keeps every source pixel in the average; one large step would
        // skip most of the picture's thin lines.
        auto reduced = source;
        // Both sides must still be at least twice the target, so the result never falls below it.
        // For a 100 x 60 target, 1000 x 600 shrinks to 500 x 300, 250 x 150 and 125 x 75, and the
        // caller's rescale does the rest. A target of 0 would keep the condition true forever.
        while (reduced.getWidth() >= 2 * targetWidth && reduced.getHeight() >= 2 * targetHeight)
            reduced = reduced.rescaled (reduced.getWidth() / 2, reduced.getHeight() / 2,
                                        juce::Graphics::highResamplingQuality);
        return reduced;
    }

    void FlowView::invertColours (juce::Image& picture)
    {
        // A single-channel image holds only alpha, so it has no colours to invert.
        if (! picture.isValid() || picture.getFormat() == juce::Image::SingleChannel)
            return;
        // Copies of a juce::Image share their pixels. Without this, inverting a copy would also
        // change the source image.
        picture.duplicateIfShared();
        const juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::readWrite);
        for (int y = 0; y < pixels.height; ++y)
            for (int x = 0; x < pixels.width; ++x)
            {
                const auto c = pixels.getPixelColour (x, y);
                // Each colour channel is mirrored, so 200 becomes 55; alpha is kept, so
                // transparent parts stay transparent.
                pixels.setPixelColour (x, y, juce::Colour ((juce::uint8) (255 - c.getRed()), (juce::uint8) (255 - c.getGreen()),
                                                           (juce::uint8) (255 - c.getBlue()), c.getAlpha()));
            }
    }

    std::unique_ptr<juce::Drawable> FlowView::createPopupPicture()
    {
        auto picture = image;
        if (showsLightTheme())
        {
            // Inverted on the first popup in the light theme and reused by later ones.
            if (! invertedImage.isValid() && image.isValid())
            {
                invertedImage = image;
                invertColours (invertedImage);
            }
            picture = invertedImage;
        }

        auto drawable = std::make_unique<juce::DrawableImage> (picture);
        // The picture is centred and only ever shrunk to fit, so one smaller than the popup keeps
        // its own size.
        drawable->setTransformToFit ({ 0.0f, 0.0f, popupWidth, popupHeight },
                                     juce::RectanglePlacement (juce::RectanglePlacement::centred
                                                               | juce::RectanglePlacement::onlyReduceInSize));
        return drawable;
    }

    void FlowView::showPopup()
    {
        auto* parent = getParentComponent();
        if (parent == nullptr || ! parent->isVisible())
            return;
        // The box takes ownership of the picture. The area is in the parent's coordinates, so the
        // box points at a rectangle in the parent's top left corner and not at this button.
        juce::CallOutBox::launchAsynchronously (createPopupPicture(),
                                                { 0, 0, juce::roundToInt (popupWidth), juce::roundToInt (popupHeight) },
                                                parent);
    }
}
