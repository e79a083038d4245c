// Palettes, the colour table and the typeface of the main look-and-feel.
#include <gtest/gtest.h>

#include "tests/ui/theme/GraphicsProbe.h"
#include "ui/theme/Ostrel_LookAndFeel_V1.h"
#include "ui/theme/SharedUIConstants.h"

using kelvarine::OstrelLookAndFeel_V1;

namespace
{
    // Comparing packed alpha, red, green and blue as one integer makes a wrong alpha fail too.
    juce::uint32 argb (const juce::LookAndFeel& lf, int id) { return lf.findColour (id).getARGB(); }
}

// Nothing is called between construction and the checks, so the constructor itself has to fill the
// colour table.
TEST (OstrelLookAndFeelV1Colours, NewObjectHasTheDarkPalette)
{
    OstrelLookAndFeel_V1 lf;
    EXPECT_EQ (argb (lf, juce::ResizableWindow::backgroundColourId), 0xff1a1a1eu);
    EXPECT_EQ (argb (lf, juce::TooltipWindow::backgroundColourId), 0xff3b3b89u);
    // tooltip text is the default text colour, not the highlighted one
    EXPECT_EQ (argb (lf, juce::TooltipWindow::textColourId), 0xffddddddu);
    EXPECT_EQ (argb (lf, juce::PopupMenu::backgroundColourId), 0xff1a1a1eu);
    EXPECT_EQ (argb (lf, juce::BubbleComponent::backgroundColourId), 0xff3b3b89u);
    // The alpha byte is 00, so this overlay is invisible despite its yellow channels.
    EXPECT_EQ (argb (lf, 0x1005003 /* keyboard mouse-over overlay */), 0x00ffff00u);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (lf.colourScheme.colours[i], lf.colourScheme.baseColours[i]) << "entry " << i;
}

TEST (OstrelLookAndFeelV1Colours, ButtonOnColourIsDefaultFillDarkened)
{
    OstrelLookAndFeel_V1 lf;
    const auto c5 = juce::Colour (0xff42a2f2);
    // darker (0.2f) divides each channel by 1.2, so (66, 162, 242) becomes about (55, 135, 201),
    // with alpha unchanged.
    EXPECT_EQ (lf.findColour (juce::TextButton::buttonOnColourId), c5.darker (0.2f));
    EXPECT_NE (lf.findColour (juce::TextButton::buttonOnColourId), juce::Colour (0xff3b3b89));
    EXPECT_EQ (lf.findColour (juce::TextButton::textColourOffId), juce::Colour (0xffdddddd).darker (0.2f));
}

// The scheme reaches the colour table through initialiseColours, while the panel colours are
// separate shared variables with their own rewrite. A change of scheme therefore takes both calls,
// here once for each direction.
TEST (OstrelLookAndFeelV1Colours, LightSchemeAndBack)
{
    OstrelLookAndFeel_V1 lf;
    lf.colourScheme = OstrelLookAndFeel_V1::getBlueColourScheme();
    lf.initialiseColours();
    kelvarine::rewritePanelColours (false);

    EXPECT_EQ (lf.findColour (juce::ResizableWindow::backgroundColourId), juce::Colour (0xffccccee).withMultipliedSaturation (0.5f));
    EXPECT_EQ (argb (lf, juce::Slider::textBoxTextColourId), 0xff000000u);
    EXPECT_EQ (kelvarine::BG_DARKEST.getARGB(), 0xff6a6a6du);
    // every rewrite starts from the initial colour, so a second one changes nothing
    kelvarine::rewritePanelColours (false);
    EXPECT_EQ (kelvarine::BG_DARKEST.getARGB(), 0xff6a6a6du);

    // Going back to dark also cleans up: the panel colours outlive this test, and later tests in
    // the same process would otherwise see the light values. The checks above are EXPECTs, so a
    // failure there still lets this part run.
    lf.colourScheme = OstrelLookAndFeel_V1::getDarkColourScheme();
    lf.initialiseColours();
    kelvarine::rewritePanelColours (true);
    EXPECT_EQ (argb (lf, juce::ResizableWindow::backgroundColourId), 0xff1a1a1eu);
    EXPECT_EQ (kelvarine::BG_DARKEST.getARGB(), 0xff1a1a1eu);
    EXPECT_EQ (kelvarine::BG_DARK.getARGB(), 0xff2d2d35u);
    EXPECT_EQ (kelvarine::BG_MEDIUM.getARGB(), 0xff3a3a45u);
    EXPECT_EQ (kelvarine::BG_LIGHT.getARGB(), 0xff4a4a52u);
    EXPECT_EQ (kelvarine::panelLines.getARGB(), 0xff50504du);
}

TEST (OstrelLookAndFeelV1Colours, InitialiseTwiceKeepsForeignIdentifiers)
{
    OstrelLookAndFeel_V1 lf;
    // An identifier outside the table must survive re-initialising, whereas the label colour set
    // below belongs to the table and must be overwritten.
    constexpr int foreignId = 0x4244444;
    lf.setColour (foreignId, juce::Colours::hotpink);
    lf.setColour (juce::Label::textColourId, juce::Colours::red);   // one of the table's own
    // This snapshot catches drift: a colour derived from its own previous result would change
    // again with each call.
    const auto before = lf.findColour (juce::ComboBox::arrowColourId);
    lf.initialiseColours();
    lf.initialiseColours();
    EXPECT_EQ (lf.findColour (foreignId), juce::Colours::hotpink);
    EXPECT_EQ (argb (lf, juce::Label::textColourId), 0xffddddddu);
    EXPECT_EQ (lf.findColour (juce::ComboBox::arrowColourId), before);
}

TEST (OstrelLookAndFeelV1Typeface, SameTypefaceForEveryFont)
{
    OstrelLookAndFeel_V1 lf;
    // A null typeface has to stop the test here, before the next line dereferences it.
    ASSERT_NE (lf.arvinTypeface, nullptr);
    EXPECT_EQ (lf.arvinTypeface->getName(), juce::String ("Arvin"));
    // The requests differ in family, size and style, yet both must return the very same object, so
    // the pointers are compared.
    const auto bold = lf.getTypefaceForFont (juce::Font (juce::FontOptions (18.0f, juce::Font::bold)));
    const auto plain = lf.getTypefaceForFont (juce::Font (juce::FontOptions ("Courier", 10.0f, juce::Font::plain)));
    EXPECT_EQ (bold.get(), lf.arvinTypeface.get());
    EXPECT_EQ (plain.get(), lf.arvinTypeface.get());
    EXPECT_TRUE (lf.knobImage.isValid());
    EXPECT_EQ (lf.knobImage.getWidth(), 480);
}

TEST (OstrelLookAndFeelV1Typeface, MissingEmbeddedFontFallsBackToTheFrameworkTypeface)
{
    OstrelLookAndFeel_V1 lf;
    // The member is cleared after construction, so the lookup itself has to cope with null.
    lf.arvinTypeface = nullptr;   // as if the embedded font had not loaded
    const auto face = lf.getTypefaceForFont (juce::Font (juce::FontOptions (12.0f)));
    ASSERT_NE (face, nullptr);

    // text still lays out and draws
    juce::TextButton button ("Text");
    button.setSize (60, 20);
    button.setLookAndFeel (&lf);
    velloro::test::Probe probe (60, 20);
    lf.drawButtonText (probe.g, button, false, false);
    EXPECT_FALSE (probe.renderer.glyphs.empty());
    button.setLookAndFeel (nullptr);

    // and fonts that the framework resolves through the default look-and-feel
    juce::LookAndFeel::setDefaultLookAndFeel (&lf);
    // A face cached by an earlier test could satisfy the font request without asking this
    // look-and-feel, so the cache is emptied first.
    juce::Typeface::clearTypefaceCache();
    velloro::test::Probe text (80, 20);
    text.g.setFont (juce::Font (juce::FontOptions (12.0f)));
    text.g.drawText ("Fallback", 0, 0, 80, 20, juce::Justification::centred);
    EXPECT_FALSE (text.renderer.glyphs.empty());
    // The default look-and-feel is global and this one is a local, so it must be withdrawn before
    // it is destroyed. The cache is then cleared so that later tests do not pick up faces resolved
    // through it.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    juce::Typeface::clearTypefaceCache();
}
