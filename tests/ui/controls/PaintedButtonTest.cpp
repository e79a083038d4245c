// The randomizer button: its fill, its caption and the shared image shrunk to fit, never enlarged.
#include <gtest/gtest.h>

#include "tests/ui/controls/ControlTestSupport.h"
#include "tests/ui/theme/GraphicsProbe.h"
#include "ui/controls/PaintedButton.h"

namespace
{
    // Inherits the constructors and makes paintButton public, so a test can paint in a chosen
    // state without a mouse or a window.
    struct ProbeButton : kelvarine::PaintedButton
    {
        using kelvarine::PaintedButton::PaintedButton;
        using kelvarine::PaintedButton::paintButton;
    };

    struct Painted
    {
        // The image is passed as a pointer, so tests declare it before this object and it stays
        // alive longer. The look is declared before the button and therefore outlives it.
        Painted (const juce::Image* image, int w, int h, juce::String caption = {}) : button (caption, image)
        {
            button.setLookAndFeel (&look);
            button.setSize (w, h);
        }
        ~Painted() { button.setLookAndFeel (nullptr); }

        std::unique_ptr<velloro::test::Probe> paint (bool highlighted = false)
        {
            // The probe matches the button's size, so pixel positions in the tests are button
            // positions. It is returned whole because tests read both its pixels and its recorded
            // glyphs.
            auto p = std::make_unique<velloro::test::Probe> (button.getWidth(), button.getHeight());
            // Hover is passed in as an argument and the pressed state is always false.
            button.paintButton (p->g, highlighted, false);
            return p;
        }

        kelvarine::OstrelLookAndFeel_V2 look;
        ProbeButton button;
    };

    juce::Image solid (int w, int h, juce::Colour c)
    {
        // The pixels are left uninitialised here, so the clear below has to cover the whole image.
        juce::Image image (juce::Image::ARGB, w, h, false);
        image.clear (image.getBounds(), c);
        return image;
    }

    // The image takes the opacity of the fill before it (the framework's rule), so
    // it shows faint, and stronger while hovered.
    bool isRed (juce::Colour c) { return c.getRed() > c.getGreen() + 60 && c.getRed() > c.getBlue() + 60; }
}

TEST (PaintedButton, InvalidImageStillFillsAndDrawsTheCaption)
{
    const juce::Image invalid;
    // The cast gives both list entries the same type; a bare nullptr would keep the list's type
    // from being deduced. An invalid image and no image at all must look alike.
    for (const juce::Image* image : { &invalid, static_cast<const juce::Image*> (nullptr) })
    {
        Painted b (image, 80, 20, "filters");
        for (const bool highlighted : { false, true })
        {
            auto p = b.paint (highlighted);
            // Hovering changes both the colour and its opacity, from 0x33 of 255, a fifth, to
            // 0x80, about a half.
            const auto fill = highlighted ? b.look.findColour (juce::TextButton::buttonOnColourId).withAlpha ((juce::uint8) 0x80)
                                          : b.look.findColour (juce::TextButton::buttonColourId).withAlpha ((juce::uint8) 0x33);
            // The corner pixel is clear of the caption and shows the fill alone.
            EXPECT_TRUE (velloro::test::near (p->at (1, 1), fill, 2)) << p->at (1, 1).toString();
            // One glyph for each letter of "filters".
            ASSERT_EQ (p->renderer.glyphs.size(), 7u);
            // The caption height follows the button height: 0.62 * 20 = 12.4.
            EXPECT_NEAR (p->renderer.glyphs.front().fontHeight, 0.62f * 20.0f, 1e-3f);
        }
    }
}

TEST (PaintedButton, ImageIsCentredShrunkToFitNeverEnlarged)
{
    const auto image = solid (40, 20, juce::Colours::red);

    // narrower than the image: the whole image at half size, 20 x 10, centred at y 5..15
    {
        Painted b (&image, 20, 20);
        auto p = b.paint();
        // Two points just inside opposite corners of the shrunk image show that all of it is
        // drawn; the two after them lie just above and below it.
        EXPECT_TRUE (isRed (p->at (1, 6)));
        EXPECT_TRUE (isRed (p->at (18, 13)));
        EXPECT_FALSE (isRed (p->at (10, 3)));
        EXPECT_FALSE (isRed (p->at (10, 16)));
    }
    // larger than the image: its own size, centred at (30, 20, 40, 20)
    for (const bool highlighted : { false, true })
    {
        // Filling the button would allow a scale of 2.5 by width and 3 by height, but the scale
        // stops at 1. That leaves (100 - 40) / 2 = 30 at the sides and (60 - 20) / 2 = 20 above
        // and below.
        Painted b (&image, 100, 60);
        auto p = b.paint (highlighted);
        EXPECT_TRUE (isRed (p->at (31, 21)));
        EXPECT_TRUE (isRed (p->at (68, 38)));
        // The image covers x 30 to 70 and y 20 to 40, so these four points miss it by a pixel or
        // two on each side.
        EXPECT_FALSE (isRed (p->at (28, 30)));
        EXPECT_FALSE (isRed (p->at (71, 30)));
        EXPECT_FALSE (isRed (p->at (50, 18)));
        EXPECT_FALSE (isRed (p->at (50, 41)));
    }
}

TEST (PaintedButton, CopyClickStillRunsIt)
{
    VELLORO_REQUIRE_DISPLAY();
    const auto image = solid (8, 8, juce::Colours::grey);
    kelvarine::PaintedButton button ("oscillators", &image);
    int clicks = 0;
    button.onClick = [&] { ++clicks; };
    velloro::test::DesktopHost host { button };
    // Shift and command are held during a left click, and the button must still treat it as an
    // ordinary click.
    host.gesture (button, { 5, 5 }, juce::ModifierKeys (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::commandModifier
                                                        | juce::ModifierKeys::leftButtonModifier));
    // Exactly one: the held keys must neither swallow the click nor make it run twice.
    EXPECT_EQ (clicks, 1);
    EXPECT_FALSE (button.getToggleState()) << "clicking never toggles it";
}
