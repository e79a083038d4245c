#include "ui/controls/SectionBackgrounds.h"

#include "ui/theme/Ostrel_LookAndFeel_V2.h"
#include "ui/theme/SharedUIConstants.h"

namespace kelvarine
{
    ArpSpaceBackground::ArpSpaceBackground()
    {
        setInterceptsMouseClicks (false, false);
        setPaintingIsUnclipped (true);

        const auto w = (float) designWidth;
        const auto h = (float) designHeight;
        // Only the left half is described, from x = 0 to the middle of the design at 1048; the
        // right half is its reflection.
        juce::Path half;
        half.startNewSubPath (0.0f, h);
        half.cubicTo (104.0f, -41.6f, 840.0f, 104.0f, 1048.0f, 52.0f);
        half.lineTo (1048.0f, 312.0f);
        half.closeSubPath();
        juce::Path shape (half);
        // The mirror negates x and the translation adds the full width, so x becomes 2096 - x: 104
        // lands on 1992, and 1048 stays put, which makes the halves meet exactly.
        shape.addPath (half, mirror.translated (w, 0.0f));

        // Drawn in the panel colours of each theme in turn, which then return to the dark ones.
        const auto draw = [&] (bool dark)
        {
            // Must precede the gradient and the outline, which read BG_DARK and BG_MEDIUM as they
            // are at that moment.
            rewritePanelColours (dark);
            // Cleared to transparent, so whatever lies behind the component shows outside the
            // curved shape.
            juce::Image image (juce::Image::ARGB, designWidth, designHeight, true);
            juce::Graphics g (image);
            juce::ColourGradient fill (BG_DARK, 0.0f, 0.0f, BG_DARK, w, 0.0f, false);
            fill.addColour (0.5, BG_MEDIUM);
            g.setGradientFill (fill);
            g.fillPath (shape);
            g.setColour (BG_MEDIUM);
            g.strokePath (shape, juce::PathStrokeType (1.0f));
            return image;
        };
        darkImage = draw (true);
        lightImage = draw (false);
        rewritePanelColours (true);
    }

    ArpSpaceBackground::~ArpSpaceBackground() = default;

    void ArpSpaceBackground::paint (juce::Graphics& g)
    {
        const auto& image = OstrelLookAndFeel_V2::isDarkTheme (getLookAndFeel()) ? darkImage : lightImage;
        // Width and height scale separately, so the picture fills the component even if its
        // proportions differ: at 524 x 52 both factors are 0.25. The identity transform remains
        // for an image without a size, which avoids dividing by zero.
        auto toBounds = juce::AffineTransform();
        if (image.getWidth() > 0 && image.getHeight() > 0)
            toBounds = juce::AffineTransform::scale ((float) getWidth() / (float) image.getWidth(),
                                                     (float) getHeight() / (float) image.getHeight());
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImageTransformed (image, toBounds);
    }

    //==============================================================================
    TopSpaceBackground::TopSpaceBackground()
    {
        setInterceptsMouseClicks (false, false);
        setPaintingIsUnclipped (true);
    }

    TopSpaceBackground::~TopSpaceBackground() = default;

    void TopSpaceBackground::paint (juce::Graphics& g)
    {
        const auto w = (float) getWidth();
        const auto h = (float) getHeight();
        const bool dark = OstrelLookAndFeel_V2::isDarkTheme (getLookAndFeel());

        band = { 0.0f, -0.5f, w, (float) bandHeight + 10.0f };
        juce::Path outline;
        outline.startNewSubPath (0.0f, band.getY() + 4.5f);
        outline.lineTo (0.0f, band.getBottom());
        outline.lineTo (w, band.getBottom());
        outline.lineTo (w, band.getY() + 4.5f);
        outline.closeSubPath();

        juce::ColourGradient fill (juce::Colour (dark ? 0x44111111u : 0x44aaaaaau), 0.0f, 0.0f,
                                   juce::Colour (dark ? 0xaa111111u : 0x11aaaaaau), w, 0.0f, false);
        fill.addColour (0.5, juce::Colour (dark ? 0xff3a3a45u : 0xffffffffu));
        g.setGradientFill (fill);
        g.fillPath (outline);
        g.setColour (findColour (juce::ResizableWindow::backgroundColourId).withAlpha ((juce::uint8) 0x73));
        g.strokePath (outline, juce::PathStrokeType (0.4f));
        g.fillRect (0.0f, 0.0f, 804.0f, 4.5f);

        makeVertLabels (g, { "main pitch", "oscillators", "filters", "envelope" }, 0.0f, 0.0f, h, dark);

        // A zero-thick outline: nothing shows with the software renderer.
        g.setColour (juce::Colour (0xff999999));
        g.drawRect (getLocalBounds().toFloat(), 0.0f);

        g.setColour (juce::Colour (dark ? 0xdd222222u : 0xddbbbbccu));
        g.fillRoundedRectangle (4.0f, 6.0f, 328.0f, 48.0f, 2.3f);
        // The same red, lighter on the dark badge, where the deep one cannot be read.
        g.setColour (juce::Colour (dark ? 0xbbf17474u : 0xbb8a0e0eu));
        g.setFont (getLookAndFeel().getPopupMenuFont());
        g.drawFittedText ("WARP engine", 141, 16, 80, 18, juce::Justification::centred, 1);

        g.setColour (juce::Colour (dark ? 0xff848484u : 0xff464646u));
        g.drawArrow ({ 24.0f, 50.0f, 322.0f, 50.0f }, 0.59f, 4.0f, 4.0f);
    }

    void TopSpaceBackground::makeVertLabels (juce::Graphics& g, const juce::StringArray& captions, float x, float y,
                                             float h, bool dark) const
    {
        const juce::Colour column (dark ? 0x08ffffffu : 0x11111111u);
        const juce::Colour text (dark ? 0xff555555u : 0xff444444u);
        const auto font = getLookAndFeel().getPopupMenuFont()
                              .withHeight (16.5f).withExtraKerningFactor (0.02f);

        for (const auto& caption : captions)
        {
            g.setColour (column);
            g.fillRect (x, y, 197.0f, h);

            g.setColour (text);
            g.setFont (font);
            {
                // Undoes the rotation after each caption. Without it the turns would add up from
                // column to column, and the edge line below would be rotated too.
                const juce::Graphics::ScopedSaveState saved (g);
                // About a quarter turn anticlockwise around the column's bottom left corner. The
                // 84 x 16 text box then stands 84 high and 16 wide on that corner, and
                // right-justified text ends at its top.
                g.addTransform (juce::AffineTransform::rotation (-1.57f, x, y + h));
                g.drawText (caption, juce::Rectangle<float> (x, y + h, 84.0f, 16.0f), juce::Justification::centredRight,
                            false);
            }
            if (h > 0.0f)
                g.fillRect (x, y, 1.0f, h);
            // A 197-wide column plus a gap of 4.
            x += 201.0f;
        }
    }

    //==============================================================================
    FilterFrame::FilterFrame() { setPaintingIsUnclipped (true); }
    FilterFrame::~FilterFrame() = default;

    void FilterFrame::paint (juce::Graphics& g)
    {
        const auto w = (float) getWidth();
        const auto h = (float) getHeight();
        juce::Path frame;
        // The top edge is 18 shorter at each end than the bottom: at 200 wide it runs from 18 to
        // 182, the base from 0 to 200.
        frame.startNewSubPath (18.0f, 0.0f);
        frame.lineTo (w - 18.0f, 0.0f);
        frame.lineTo (w, h);
        frame.lineTo (0.0f, h);
        frame.closeSubPath();

        auto& look = getLookAndFeel();
        // The palette exists only in the program's own look-and-feel; under another one the
        // standard window background colour takes its place.
        if (auto* ostrel = dynamic_cast<OstrelLookAndFeel_V1*> (&look))
            g.setColour (ostrel->paletteColour (OstrelLookAndFeel_V1::windowBackground));
        else
            g.setColour (look.findColour (juce::ResizableWindow::backgroundColourId));
        g.fillPath (frame);
    }
}
