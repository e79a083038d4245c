// The shared user-interface constants and the icon glyphs of the embedded fonts.
#include <gtest/gtest.h>

#include "ui/theme/SharedUIConstants.h"

#include "tests/ui/theme/GraphicsProbe.h"

#include <BinaryData.h>

using velloro::test::glyphOutline;
using velloro::test::loadTypeface;

// Pins the shared strings, lists and colours to their exact values and checks that the embedded
// fonts can draw the icons those strings use. The two belong together: an icon label is just a
// character code, and it shows as an icon only if the font has a glyph of its own for that code.
// The colour test works on shared globals through rewritePanelColours, while the font tests load
// typefaces from the binary data and compare glyph outlines.
TEST (SharedUIConstants, IconStringsAndLabels)
{
    // The colon at index 8 is the middle of the 17 characters, with an icon at either end, so a
    // changed length moves it off centre.
    EXPECT_EQ (kelvarine::envModLabel.length(), 17);
    EXPECT_EQ (kelvarine::envModLabel[0], (juce::juce_wchar) 0xb5);
    EXPECT_EQ (kelvarine::envModLabel[8], (juce::juce_wchar) ':');
    EXPECT_EQ (kelvarine::envModLabel[16], (juce::juce_wchar) 0xa7);
    // Expected strings are built from code points, so the comparison does not depend on how this
    // source file is encoded.
    EXPECT_EQ (kelvarine::sNF, juce::String::charToString (0xe000));
    EXPECT_EQ (kelvarine::sLP, juce::String::charToString (0xe001));
    EXPECT_EQ (kelvarine::sHP, juce::String::charToString (0xe002));
    EXPECT_EQ (kelvarine::sHS, juce::String::charToString (0xe003));
    EXPECT_EQ (kelvarine::Arrow, juce::String::charToString (0x188));
    EXPECT_EQ (kelvarine::Shape, juce::String::charToString (0xa2));
    EXPECT_EQ (kelvarine::pulseMixLabel, juce::String::charToString (0xb6) + " Mix");
    EXPECT_EQ (kelvarine::valuePopupIDs::flags.toString(), "kelvValuePopupFlags");
    EXPECT_EQ (kelvarine::valuePopupIDs::timeout.toString(), "kelvValuePopupTimeout");

    ASSERT_EQ (shapeParams.size(), 17);
    EXPECT_EQ (shapeParams[8], 21);
    EXPECT_EQ (shapeParams[9], 12);
    EXPECT_TRUE (credit_text.contains (juce::String::fromUTF8 ("\xc2\xa9")));
    EXPECT_TRUE (credit_text.contains ("PT Sans Narrow by ParaType"));
    EXPECT_TRUE (credit_text.contains ("DejaVu"));
    EXPECT_FALSE (credit_text.getLastCharacter() == '\n');
}

TEST (SharedUIConstants, FixedColoursNeverChange)
{
    // false selects the light colours and true the dark ones.
    kelvarine::rewritePanelColours (false);
    EXPECT_EQ (kelvarine::colQuantize.getARGB(), 0xffc48616u);
    EXPECT_EQ (kelvarine::colPlainDark.getARGB(), 0xff242432u);
    // each light colour is its initial one under white of alpha 89
    const auto expected = juce::Colour (0xff3a3a45).overlaidWith (juce::Colours::white.withAlpha ((juce::uint8) 89));
    EXPECT_EQ (kelvarine::BG_MEDIUM, expected);
    // Going back must restore the exact initial value, so the light colour may not be computed
    // from the current one. It also leaves the globals dark for tests that run later in the same
    // process.
    kelvarine::rewritePanelColours (true);
    EXPECT_EQ (kelvarine::BG_MEDIUM.getARGB(), 0xff3a3a45u);
}

TEST (ArvinFonts, IconGlyphsArePresentAndDistinct)
{
    const juce::juce_wchar icons[] = { 0xe000, 0xe001, 0xe002, 0xe003, 0xa2, 0xa7, 0xb5, 0xb6, 0x188, 0x7f };
    struct Face { const char* name; const char* data; int size; };
    for (const auto& f : { Face { "regular", BinaryData::Arvin_ttf, BinaryData::Arvin_ttfSize },
                           Face { "bold", BinaryData::ArvinBoldlYR0_ttf, BinaryData::ArvinBoldlYR0_ttfSize } })
    {
        auto face = loadTypeface (f.data, f.size);
        // The face is used without further checks below, so a failed load has to end the test
        // here.
        ASSERT_NE (face, nullptr) << f.name;
        EXPECT_EQ (face->getName(), juce::String ("Arvin")) << f.name;

        const auto missing = glyphOutline (*face, 0x4e00);   // certainly not in the font: its missing-glyph shape
        juce::StringArray shapes;
        for (auto c : icons)
        {
            const auto shape = glyphOutline (*face, c);
            EXPECT_TRUE (shape.isNotEmpty()) << f.name << " U+" << juce::String::toHexString ((int) c);
            EXPECT_NE (shape, missing) << f.name << " U+" << juce::String::toHexString ((int) c);
            // Each outline is compared with those gathered before it, so by the end every pair of
            // icons within this face has been compared. The list starts empty for each face.
            EXPECT_FALSE (shapes.contains (shape)) << f.name << " U+" << juce::String::toHexString ((int) c);
            shapes.add (shape);
        }
        // U+221E has no glyph of its own: it falls to the missing-glyph shape
        EXPECT_EQ (glyphOutline (*face, 0x221e), missing) << f.name;
        // ordinary letters stay readable
        EXPECT_NE (glyphOutline (*face, 'A'), missing) << f.name;
    }

    // The faces in the loop were local to it, so both are loaded again to be compared with each
    // other.
    auto regular = loadTypeface (BinaryData::Arvin_ttf, BinaryData::Arvin_ttfSize);
    auto bold = loadTypeface (BinaryData::ArvinBoldlYR0_ttf, BinaryData::ArvinBoldlYR0_ttfSize);
    for (juce::juce_wchar heavier : { (juce::juce_wchar) 0xa7, (juce::juce_wchar) 0xb5, (juce::juce_wchar) 0xb6 })
        EXPECT_NE (glyphOutline (*regular, heavier), glyphOutline (*bold, heavier));
}

TEST (CibreoFont, LoadsUnderItsOwnName)
{
    auto face = loadTypeface (BinaryData::cibreo__ttf, BinaryData::cibreo__ttfSize);
    ASSERT_NE (face, nullptr);
    // The name comes from the font data itself, so this also shows that the right file was
    // embedded.
    EXPECT_EQ (face->getName(), juce::String ("Cibreo"));
}
