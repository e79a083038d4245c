// The preset panels' font helper: height, kerning, and when it binds the
// look-and-feel's typeface.
#include <gtest/gtest.h>

#include "ui/presets/PresetsFont.h"
#include "ui/theme/LookAndFeel_SimplyCenteredTextButtons.h"

namespace
{
    // A look whose typeface has no style name.
    struct UnstyledLook : public juce::LookAndFeel_V4
    {
        UnstyledLook() { face->setCharacteristics ("Unstyled", {}, 0.8f, 0); }
        juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override { return face; }
        juce::ReferenceCountedObjectPtr<juce::CustomTypeface> face { new juce::CustomTypeface() };
    };
}

TEST (PresetsFont, TakesHeightKerningAndThePlainStyle)
{
    juce::Component c;
    const auto f = kelvarine::makePresetsFont (c, 12.35f, 0.05f);
    EXPECT_FLOAT_EQ (f.getHeight(), 12.35f);
    EXPECT_FLOAT_EQ (f.getExtraKerningFactor(), 0.05f);
    EXPECT_FALSE (f.isBold());
    EXPECT_FALSE (f.isItalic());
}

TEST (PresetsFont, BindsOnlyATypefaceWithoutAStyleName)
{
    UnstyledLook unstyled;
    juce::Component c;
    c.setLookAndFeel (&unstyled);
    const auto bound = kelvarine::makePresetsFont (c, 14.0f, 0.0f);
    EXPECT_EQ (bound.getTypefacePtr().get(), unstyled.face.get());
    EXPECT_FLOAT_EQ (bound.getHeight(), 14.0f);

    // The toolbar look's embedded face is "Regular": the font stays the default
    // sans-serif one, which the application's default look resolves when drawing.
    kelvarine::LookAndFeel_SimplyCenteredTextButtons toolbarLook;
    ASSERT_NE (toolbarLook.cibreoTypeface, nullptr);
    ASSERT_TRUE (toolbarLook.cibreoTypeface->getStyle().isNotEmpty());
    c.setLookAndFeel (&toolbarLook);
    const auto unbound = kelvarine::makePresetsFont (c, 14.0f, 0.0f);
    EXPECT_EQ (unbound.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());

    c.setLookAndFeel (nullptr);
}
