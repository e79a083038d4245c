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

TEST (EmbeddedFaces, NoFixedTextDrawsTheBox)
{
    struct Face { const char* name; const char* data; int size; bool isCibreo; };
    for (const auto& f : { Face { "Arvin", BinaryData::Arvin_ttf, BinaryData::Arvin_ttfSize, false },
                           Face { "Arvin Bold", BinaryData::ArvinBoldlYR0_ttf, BinaryData::ArvinBoldlYR0_ttfSize, false },
                           Face { "Cibreo", BinaryData::cibreo__ttf, BinaryData::cibreo__ttfSize, true } })
    {
        auto face = loadTypeface (f.data, f.size);
        ASSERT_NE (face, nullptr) << f.name;
        EXPECT_EQ (boxedCharacters (*face, printableAscii()), "") << f.name;
        for (const auto& t : fixedTexts())
            if (t.inCibreo || ! f.isCibreo)
                EXPECT_EQ (boxedCharacters (*face, t.text), "") << f.name << ": " << t.text;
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
