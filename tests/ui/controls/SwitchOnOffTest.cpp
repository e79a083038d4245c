// The section switch's corner triangle: on and off colours, lighter pressed and hovered.
#include <gtest/gtest.h>

#include "tests/ui/controls/ControlTestSupport.h"
#include "tests/ui/theme/GraphicsProbe.h"
#include "ui/controls/SwitchOnOff.h"
#include "ui/theme/Ostrel_LookAndFeel_V2.h"

namespace
{
    // Makes paintButton callable from outside, so the hover and pressed flags can be passed
    // straight in without a mouse or a window.
    struct ProbeSwitch : kelvarine::SwitchOnOff
    {
        using kelvarine::SwitchOnOff::SwitchOnOff;
        using kelvarine::SwitchOnOff::paintButton;
    };

    // brighter (amount) as the framework defines it: 255 - (255 - v) / (1 + amount), truncated
    juce::Colour lighter (juce::Colour c, float amount)
    {
        // For v = 100 and amount 0.9: 155 / 1.9 = 81.58, and 255 - 81.58 = 173.42, cut to 173.
        // Alpha is passed on unchanged.
        const auto channel = [amount] (juce::uint8 v) { return (juce::uint8) (255.0f - (255.0f - (float) v) / (1.0f + amount)); };
        return juce::Colour (channel (c.getRed()), channel (c.getGreen()), channel (c.getBlue()), c.getAlpha());
    }
}

TEST (SwitchOnOff, TriangleColourFollowsStateAndMouse)
{
    kelvarine::OstrelLookAndFeel_V2 look;
    ProbeSwitch sw { "EQ" };
    sw.setLookAndFeel (&look);
    sw.setSize (40, 20);
    // the button's own colours are not used
    sw.setColour (juce::TextButton::buttonColourId, juce::Colours::red);
    sw.setColour (juce::TextButton::buttonOnColourId, juce::Colours::red);

    struct Case { bool on, highlighted, down; };
    for (const auto c : { Case { false, false, false }, Case { true, false, false }, Case { true, false, true },
                          Case { false, true, false }, Case { true, true, true }, Case { false, false, true } })
    {
        sw.setToggleState (c.on, juce::dontSendNotification);
        // A fresh image for each case, so nothing painted earlier can show through. In 40 x 20 the
        // diagonal runs from the top right to the bottom left: (2, 16) gives 2/40 + 16/20 = 0.85
        // and lies inside the triangle, (36, 17) gives 1.75 and lies outside.
        velloro::test::Probe p (40, 20);
        sw.paintButton (p.g, c.highlighted, c.down);

        auto expected = look.findColour (c.on ? juce::TextButton::buttonOnColourId : juce::TextButton::buttonColourId);
        // Pressed and hovered add up, one after the other. A channel of 100 becomes 173 when
        // pressed and then 200 when hovered as well. The tolerance of 2 below takes up rounding
        // differences.
        if (c.down)
            expected = lighter (expected, 0.9f);
        if (c.highlighted)
            expected = lighter (expected, 0.5f);

        const auto what = juce::String ("on ") + (c.on ? "1" : "0") + " hover " + (c.highlighted ? "1" : "0") + " down " + (c.down ? "1" : "0");
        // inside the upper-left half, below the caption
        EXPECT_TRUE (velloro::test::near (p.at (2, 16), expected, 2)) << what << ": " << p.at (2, 16).toString();
        // the lower-right half stays empty
        EXPECT_EQ (p.at (36, 17).getAlpha(), 0) << what;

        // the caption: bold, 0.6 of the height, at the top left, in the state's text colour
        ASSERT_FALSE (p.renderer.glyphs.empty()) << what;
        // Six tenths of the height of 20 gives a font height of 12.
        EXPECT_NEAR (p.renderer.glyphs.back().fontHeight, 12.0f, 1e-3f);
        EXPECT_TRUE (p.renderer.fonts.back().isBold());
        EXPECT_LT (p.renderer.glyphs.front().origin.x, 3.0f);
        const auto text = look.findColour (c.on ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId);
        // Smoothed glyph edges mix with the triangle's colour, so only a handful of pixels near
        // the text colour are required.
        EXPECT_GT (velloro::test::countPixels (p.image, { 0, 0, 30, 14 }, [&] (juce::Colour px) { return velloro::test::near (px, text, 12); }), 5) << what;
    }
    sw.setLookAndFeel (nullptr);
}

TEST (SwitchOnOff, CopyClickStillTogglesIt)
{
    VELLORO_REQUIRE_DISPLAY();
    kelvarine::SwitchOnOff sw { "FX" };
    velloro::test::DesktopHost host { sw, { 0, 0, 30, 16 } };
    // A click with shift and command held goes through a real window here. The modifiers must not
    // keep the button from toggling, so it starts off and ends on.
    host.gesture (sw, { 4, 4 }, juce::ModifierKeys (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::commandModifier
                                                    | juce::ModifierKeys::leftButtonModifier));
    EXPECT_TRUE (sw.getToggleState());
}
