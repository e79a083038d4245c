// The window's bold fonts, and the embedded faces' cover of the window's fixed
// texts (this framework version has no glyph fallback: a missing character
// draws as a box).
#include <gtest/gtest.h>

#include "BinaryData.h"
#include "tests/ui/theme/GraphicsProbe.h"
#include "ui/editor/TheArvin.h"
#include "ui/theme/SharedUIConstants.h"

using kelvarine::TheArvin;
using velloro::test::glyphOutline;
using velloro::test::loadTypeface;

namespace
{
    // Fixed texts of the window beyond plain ASCII, each with the faces that draw it:
    // the Arvin faces draw the sound controls, Cibreo the toolbar, browser and generator.
    struct FixedText
    {
        juce::String text;
        bool inCibreo;
    };

    std::vector<FixedText> fixedTexts()
    {
        using namespace kelvarine;
        const auto utf8 = [] (const char* s) { return juce::String::fromUTF8 (s); };
        return {
            { sNF + sLP + sHP + sHS, false },
            { Arrow + Shape + pulseMixLabel + envModLabel, false },
            { infinitySign, false },
            { utf8 ("\xe2\x86\x91"), true },              // the LFO send depths' arrow
            { utf8 ("\xc2\xab \xc2\xbb"), true },         // preset steps
            { utf8 ("\xe2\x9c\x97 Avoid"), true },        // the rating buttons
            { utf8 ("\xe2\x9c\x93 OK"), true },
            { utf8 ("\xe2\x98\x85 Best"), true },
            { utf8 ("\xc9\x8a Reveal folder"), true },    // the browser's folder sign
            { credit_text, true },
        };
    }

    juce::String printableAscii()
    {
        juce::String s;
        for (juce::juce_wchar c = 0x20; c < 0x7f; ++c)
            s += juce::String::charToString (c);
        return s;
    }

    struct Face
    {
        const char* name;
        const char* data;
        int size;
        bool isCibreo, isBold;
    };

    const Face faces[] = { { "Arvin", BinaryData::Arvin_ttf, BinaryData::Arvin_ttfSize, false, false },
                           { "Arvin Bold", BinaryData::ArvinBoldlYR0_ttf, BinaryData::ArvinBoldlYR0_ttfSize, false, true },
                           { "Cibreo", BinaryData::cibreo__ttf, BinaryData::cibreo__ttfSize, true, false } };

    // The style a font file declares: OS/2 weight class and fsSelection, head macStyle.
    struct DeclaredStyle
    {
        int weightClass = -1, fsSelection = -1, macStyle = -1;
    };

    DeclaredStyle declaredStyle (const char* data, int size)
    {
        const auto* bytes = reinterpret_cast<const juce::uint8*> (data);
        const auto u16 = [&] (int at) { return at + 2 <= size ? (bytes[at] << 8) | bytes[at + 1] : -1; };
        const auto u32 = [&] (int at) { return at + 4 <= size ? (u16 (at) << 16) | u16 (at + 2) : -1; };
        DeclaredStyle style;
        for (int i = 0, n = u16 (4); i < n; ++i)
        {
            const int record = 12 + 16 * i;
            const auto tag = juce::String (data + record, 4);
            const int table = u32 (record + 8);
            if (tag == "OS/2")
            {
                style.weightClass = u16 (table + 4);
                style.fsSelection = u16 (table + 62);
            }
            else if (tag == "head")
            {
                style.macStyle = u16 (table + 44);
            }
        }
        return style;
    }

    // The extent of a character's outline, in units of the font height.
    juce::Rectangle<float> outlineBounds (juce::Typeface& face, juce::juce_wchar c)
    {
        return velloro::test::glyphPath (face, c).getBounds();
    }

    // The characters of `text` that `face` draws as its missing-glyph box.
    juce::String boxedCharacters (juce::Typeface& face, const juce::String& text)
    {
        const auto box = glyphOutline (face, 0x4e00);
        juce::String boxed;
        for (auto c : text)
            if (c != '\n' && c != ' ' && glyphOutline (face, c) == box)
                boxed << "U+" << juce::String::toHexString ((int) c) << " ";
        return boxed;
    }
}

TEST (TheArvin, SevenBoldFontsAndThePlainOne)
{
    TheArvin arvin (nullptr);
    ASSERT_NE (arvin.typeface, nullptr);
    EXPECT_EQ (arvin.typeface->getName(), "Arvin");
    EXPECT_EQ (arvin.typeface->getStyle(), "Bold");

    const juce::Font* bold[] = { &arvin.font20, &arvin.font18, &arvin.font16, &arvin.font14,
                                 &arvin.font12, &arvin.font9, &arvin.font11 };
    const float heights[] = { 20, 18, 16, 14, 12, 9, 11 };
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_FLOAT_EQ (bold[i]->getHeight(), heights[i]);
        EXPECT_EQ (bold[i]->getTypefacePtr(), arvin.typeface);
        EXPECT_FLOAT_EQ (bold[i]->getExtraKerningFactor(), 0.0f);
        EXPECT_FLOAT_EQ (bold[i]->getHorizontalScale(), 1.0f);
        EXPECT_FALSE (bold[i]->isUnderlined());
    }
    EXPECT_FLOAT_EQ (arvin.font8.getHeight(), 12.0f);
    EXPECT_EQ (arvin.font8.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    EXPECT_EQ (arvin.font8.getStyleFlags(), (int) juce::Font::plain);
}

TEST (TheArvin, EachOwnerHasItsOwnTypeface)
{
    auto first = std::make_unique<TheArvin> (nullptr);
    TheArvin second (nullptr);
    EXPECT_NE (first->typeface.get(), second.typeface.get());
    first.reset();
    EXPECT_GT (second.font12.getStringWidthFloat ("Rate"), 10.0f);
    EXPECT_EQ (second.font12.getTypefacePtr()->getName(), "Arvin");
}

TEST (TheArvin, KnobNamesFitTheirLabelsUnsqueezed)
{
    // A knob's name is drawn in the 14-point font with kerning 0.05, never squeezed,
    // inside the label's border of 5 either side, in label sizes the window uses (a
    // face as wide as DejaVu Sans Bold needs 33 pixels for "Gain", 46 for "Select").
    TheArvin arvin (nullptr);
    const auto nameFont = arvin.font14.withExtraKerningFactor (0.05f);
    const juce::BorderSize<int> border (1, 5, 1, 5);
    const struct { const char* name; int width, height; } labels[] = {
        { "Gain", 38, 12 }, { "Sat", 38, 14 }, { "Velo", 48, 12 }, { "Pitch", 48, 14 },
        { "Width", 48, 14 }, { "Start", 48, 14 }, { "Select", 48, 14 }, { "D", 24, 12 }
    };
    for (const auto& l : labels)
    {
        const auto inside = border.subtractedFrom (juce::Rectangle<int> (l.width, l.height));
        EXPECT_LE (nameFont.getStringWidthFloat (l.name), (float) inside.getWidth())
            << l.name << " in a label " << l.width << " wide";
    }
}

TEST (EmbeddedFaces, NoFixedTextDrawsTheBox)
{
    for (const auto& f : faces)
    {
        auto face = loadTypeface (f.data, f.size);
        ASSERT_NE (face, nullptr) << f.name;
        EXPECT_EQ (boxedCharacters (*face, printableAscii()), "") << f.name;
        for (const auto& t : fixedTexts())
        {
            if (t.inCibreo || ! f.isCibreo)
            {
                EXPECT_EQ (boxedCharacters (*face, t.text), "") << f.name << ": " << t.text;
            }
        }
    }
}

TEST (EmbeddedFaces, TheBoxIsWhatAMissingCharacterDraws)
{
    // the probe above would see nothing if missing characters drew something else
    auto face = loadTypeface (BinaryData::cibreo__ttf, BinaryData::cibreo__ttfSize);
    ASSERT_NE (face, nullptr);
    EXPECT_NE (boxedCharacters (*face, kelvarine::sNF), "");
    EXPECT_NE (boxedCharacters (*face, juce::String::fromUTF8 ("\xf0\x9f\x96\xb1")), "");   // U+1F5B1, in no face
}

TEST (EmbeddedFaces, EveryKeptLetterAndSignHasAGlyph)
{
    // Latin-1 and Latin Extended-A (preset names and tooltips in other languages),
    // and the punctuation, arrows and signs kept beside them.
    juce::String kept;
    for (juce::juce_wchar c = 0xa1; c < 0x180; ++c)
        if (c != 0xad)   // the soft hyphen draws nothing
            kept += juce::String::charToString (c);
    kept += juce::String::fromUTF8 ("\xe2\x80\x90\xe2\x80\x92\xe2\x80\x93\xe2\x80\x94\xe2\x80\x95\xe2\x80\x96"   // dashes, double bar
                                    "\xe2\x80\x98\xe2\x80\x99\xe2\x80\x9a\xe2\x80\x9b\xe2\x80\x9c\xe2\x80\x9d"   // quotes
                                    "\xe2\x80\x9e\xe2\x80\x9f\xe2\x80\xa0\xe2\x80\xa1\xe2\x80\xa2\xe2\x80\xa6"   // daggers, bullet, ellipsis
                                    "\xe2\x80\xb0\xe2\x80\xb9\xe2\x80\xba\xe2\x82\xac\xe2\x84\xa2\xe2\x88\x92"   // per mille, angle quotes, euro, TM, minus
                                    "\xe2\x86\x90\xe2\x86\x91\xe2\x86\x92\xe2\x86\x93\xe2\x89\xa4\xe2\x89\xa5"   // arrows, less or equal, greater or equal
                                    "\xe2\x96\xb2\xe2\x96\xbc\xe2\x96\xb6\xe2\x97\x80");                            // triangles
    for (const auto& f : faces)
    {
        auto face = loadTypeface (f.data, f.size);
        ASSERT_NE (face, nullptr) << f.name;
        EXPECT_EQ (boxedCharacters (*face, kept), "") << f.name;
    }
}

TEST (EmbeddedFaces, AccentedLettersKeepTheirAccents)
{
    // Letters the narrow source lacked (composed from its own parts), letters it
    // builds from references (its i is a dotless i and a dot), and a few others.
    const char* pairs[][2] = { { "i", "\xc4\xb1" }, { "\xc4\x8a", "C" }, { "\xc4\x8b", "c" },
                               { "\xc4\x94", "E" }, { "\xc4\xa0", "G" }, { "\xc4\xa9", "\xc4\xb1" }, { "\xc4\xad", "\xc4\xb1" },
                               { "\xc5\x8e", "O" }, { "\xc5\xa8", "U" }, { "\xc5\xb4", "W" }, { "\xc5\xb7", "y" },
                               { "\xc5\xbb", "Z" }, { "\xc3\xa9", "e" }, { "\xc3\x85", "A" }, { "\xc3\xb1", "n" } };
    for (const auto& f : faces)
    {
        auto face = loadTypeface (f.data, f.size);
        ASSERT_NE (face, nullptr) << f.name;
        for (const auto& p : pairs)
        {
            const auto accented = juce::String::fromUTF8 (p[0])[0], base = juce::String::fromUTF8 (p[1])[0];
            const auto a = outlineBounds (*face, accented), b = outlineBounds (*face, base);
            EXPECT_LT (a.getY(), b.getY() - 0.05f) << f.name << ": " << juce::String::fromUTF8 (p[0]) << " reaches above "
                                                   << juce::String::fromUTF8 (p[1]);
        }
        EXPECT_LT (outlineBounds (*face, 'j').getY(), outlineBounds (*face, 'u').getY() - 0.05f) << f.name << ": the dot of j";
    }
}

TEST (EmbeddedFaces, ArvinKeepsItsLetterSizeAtAGivenHeight)
{
    // A narrow face must fit by its widths, not by drawing smaller at the height a
    // label asks for: capitals take about 0.6 of the font height, lower case 0.43.
    for (const auto& f : faces)
    {
        if (f.isCibreo)
            continue;
        auto face = loadTypeface (f.data, f.size);
        ASSERT_NE (face, nullptr) << f.name;
        EXPECT_GT (outlineBounds (*face, 'H').getHeight(), 0.6f) << f.name;
        EXPECT_GT (outlineBounds (*face, 'x').getHeight(), 0.43f) << f.name;
        // and its capitals sit centred in the height, as the labels' text does
        const auto h = outlineBounds (*face, 'H');
        EXPECT_NEAR (h.getCentreY() + face->getAscent(), 0.5f, 0.04f) << f.name;
    }
}

TEST (EmbeddedFaces, StyleFlagsAgreeWithTheStyleName)
{
    for (const auto& f : faces)
    {
        auto face = loadTypeface (f.data, f.size);
        ASSERT_NE (face, nullptr) << f.name;
        EXPECT_EQ (face->getStyle(), f.isBold ? "Bold" : "Regular") << f.name;
        const auto style = declaredStyle (f.data, f.size);
        EXPECT_EQ (style.weightClass, f.isBold ? 700 : 400) << f.name;
        EXPECT_EQ ((style.fsSelection & 0x20) != 0, f.isBold) << f.name << ": OS/2 bold bit";
        EXPECT_EQ ((style.fsSelection & 0x40) != 0, ! f.isBold) << f.name << ": OS/2 regular bit";
        EXPECT_EQ ((style.macStyle & 1) != 0, f.isBold) << f.name << ": head bold bit";
    }
}
