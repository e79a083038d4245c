// The indicator lamp: its fill and outline, a size of nothing, no mouse input.
#include <gtest/gtest.h>

#include "tests/ui/theme/GraphicsProbe.h"
#include "ui/controls/PassiveLed.h"

namespace
{
    // Records the ellipses the lamp draws.
    struct EllipseRecorder : velloro::test::RecordingRenderer
    {
        using velloro::test::RecordingRenderer::RecordingRenderer;
        void fillPath (const juce::Path& p, const juce::AffineTransform& t) override
        {
            filled.push_back (p.getBoundsTransformed (t));
            velloro::test::RecordingRenderer::fillPath (p, t);
        }
        std::vector<juce::Rectangle<float>> filled;
    };
}

TEST (PassiveLed, FillsItsColourInsideADarkOutline)
{
    kelvarine::PassiveLed led;
    EXPECT_FALSE (led.isEnabled());
    EXPECT_EQ (led.colour, juce::Colour (0xff040480));
    led.colour = juce::Colour (0xff30ff30);
    led.setSize (8, 8);

    juce::Image image (juce::Image::ARGB, 8, 8, true);
    EllipseRecorder renderer (image);
    juce::Graphics g (renderer);
    led.paint (g);

    EXPECT_TRUE (velloro::test::near (image.getPixelAt (4, 4), led.colour, 2)) << image.getPixelAt (4, 4).toString();
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
    // the fill over the whole lamp, then the outline's stroke around (0.5, 0.5, 7, 7)
    ASSERT_EQ (renderer.filled.size(), 2u);
    EXPECT_EQ (renderer.filled[0], juce::Rectangle<float> (0.0f, 0.0f, 8.0f, 8.0f));
    EXPECT_EQ (renderer.filled[1], juce::Rectangle<float> (0.0f, 0.0f, 8.0f, 8.0f));
    const auto rim = image.getPixelAt (4, 0);
    EXPECT_LT (rim.getGreen(), 0x90) << "the rim is dark: " << rim.toString();

    // nothing to draw at size 0
    kelvarine::PassiveLed empty;
    juce::Image one (juce::Image::ARGB, 1, 1, true);
    juce::Graphics g1 (one);
    empty.paint (g1);
    EXPECT_EQ (one.getPixelAt (0, 0).getAlpha(), 0);
}
