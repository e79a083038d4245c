// Pop-up menu items and combo boxes of the main look-and-feel.
#include <gtest/gtest.h>

#include "tests/ui/theme/GraphicsProbe.h"
#include "ui/theme/Ostrel_LookAndFeel_V1.h"

using kelvarine::OstrelLookAndFeel_V1;
using velloro::test::Probe;

TEST (OstrelLookAndFeelV1Menus, MenuItemTextFillsTheRow)
{
    OstrelLookAndFeel_V1 lf;
    // The menu's own font is a fixed 14, whereas the item text below takes its size from the row.
    EXPECT_FLOAT_EQ (lf.getPopupMenuFont().getHeight(), 14.0f);

    struct Case { int height; float font; };
    // The text height is (row height - 2) / 1.1, so rows of 18, 28 and 12 give about 14.55, 23.64
    // and 9.09. The tallest case shows that nothing caps it at the menu font's 14.
    for (const auto c : { Case { 18, 16.0f / 1.1f }, Case { 28, 26.0f / 1.1f }, Case { 12, 10.0f / 1.1f } })
    {
        Probe p (200, c.height);
        lf.drawPopupMenuItem (p.g, { 0, 0, 200, c.height }, false, true, false, false, false, "Item", "Ctrl+S", nullptr, nullptr);
        // Glyphs are recorded in drawing order, so the first four belong to "Item". Stopping here
        // on a short list keeps the indexing below in range.
        ASSERT_GE (p.renderer.glyphs.size(), 4u) << "height " << c.height;
        for (size_t i = 0; i < 4; ++i)
            EXPECT_NEAR (p.renderer.glyphs[i].fontHeight, c.font, 1e-3f) << "height " << c.height;
        // the shortcut follows at three quarters of that height
        ASSERT_GT (p.renderer.glyphs.size(), 4u);
        // The last glyph belongs to the shortcut; for a row of 18 its height is 14.55 x 0.75, or
        // about 10.9.
        EXPECT_NEAR (p.renderer.glyphs.back().fontHeight, c.font * 0.75f, 1e-3f);
    }
}

// The framework's header font (the regular face made bold) shares its glyph-cache
// key with the embedded bold face, and a header then showed glyphs of both faces:
// the header is drawn in the bold face itself.
TEST (OstrelLookAndFeelV1Menus, SectionHeaderInTheEmbeddedBoldFace)
{
    OstrelLookAndFeel_V1 lf;
    ASSERT_NE (lf.arvinBoldTypeface, nullptr);
    // Both faces carry the same family name and differ in style, so a name check could not tell
    // them apart.
    EXPECT_EQ (lf.arvinBoldTypeface->getName(), lf.arvinTypeface->getName());
    EXPECT_EQ (lf.arvinBoldTypeface->getStyle(), "Bold");
    lf.setColour (juce::PopupMenu::headerTextColourId, juce::Colour (0xffaaaaaa));

    Probe p (300, 20);
    lf.drawPopupMenuSectionHeader (p.g, { 0, 0, 300, 20 }, "[The next item launches your web browser] :");
    ASSERT_FALSE (p.renderer.fonts.empty());
    // The renderer records each font as it is set, so the last entry is the one in force when the
    // header's text was drawn.
    const auto& font = p.renderer.fonts.back();
    // Comparing the typeface objects rules out the regular face with bold applied, which would be
    // a different object.
    EXPECT_EQ (font.getTypefacePtr(), lf.arvinBoldTypeface);
    EXPECT_FLOAT_EQ (font.getHeight(), lf.getPopupMenuFont().getHeight());
    ASSERT_FALSE (p.renderer.glyphs.empty());
    EXPECT_NEAR (p.renderer.glyphs.front().origin.x, 12.0f, 1.0f);   // 12 in from the left, as the framework places it
}

TEST (OstrelLookAndFeelV1Menus, SeparatorAndInactiveItems)
{
    OstrelLookAndFeel_V1 lf;
    Probe sep (100, 10);
    lf.drawPopupMenuItem (sep.g, { 0, 0, 100, 10 }, true, true, false, false, false, {}, {}, nullptr, nullptr);
    EXPECT_TRUE (sep.renderer.glyphs.empty());
    EXPECT_GT (sep.at (50, 4).getAlpha(), 0);   // the line at roundToInt (4.5)
    EXPECT_EQ (sep.at (2, 4).getAlpha(), 0);    // inset by 5
    EXPECT_EQ (sep.at (50, 8).getAlpha(), 0);

    // An opaque text colour is passed in, so the alpha of the painted pixels shows directly what
    // the drawing code did to it.
    const juce::Colour white (0xffffffff);
    Probe active (100, 18), inactive (100, 18);
    lf.drawPopupMenuItem (active.g, { 0, 0, 100, 18 }, false, true, false, false, false, "MMMM", {}, nullptr, &white);
    // The third flag asks for a highlight on an inactive item. A painted highlight would raise the
    // alpha and break the limit below.
    lf.drawPopupMenuItem (inactive.g, { 0, 0, 100, 18 }, false, false, true, false, false, "MMMM", {}, nullptr, &white);
    // The maximum is taken because glyph edges are antialiased, while a solid stem of an M reaches
    // the text's full alpha.
    const auto maxAlpha = [] (const Probe& p)
    {
        int a = 0;
        for (int y = 0; y < 18; ++y)
            for (int x = 0; x < 100; ++x)
                a = juce::jmax (a, (int) p.at (x, y).getAlpha());
        return a;
    };
    // Full alpha is 255 and half is about 128, so the limits 240 and 140 separate the two with
    // some margin.
    EXPECT_GT (maxAlpha (active), 240);
    EXPECT_LT (maxAlpha (inactive), 140);   // half alpha, and no highlight although asked
}

TEST (OstrelLookAndFeelV1Combo, ArrowZoneAndTextPlacement)
{
    OstrelLookAndFeel_V1 lf;
    juce::ComboBox box;
    box.setLookAndFeel (&lf);
    // With background and outline transparent, the arrow is the one part that leaves visible
    // pixels, so scanning for alpha finds its extent.
    box.setColour (juce::ComboBox::backgroundColourId, juce::Colours::transparentBlack);
    box.setColour (juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
    box.setColour (juce::ComboBox::arrowColourId, juce::Colours::white);
    box.setSize (100, 20);

    Probe p (100, 20);
    lf.drawComboBox (p.g, 100, 20, false, 0, 0, 0, 0, box);
    // The starting values lie outside the image and would pass both range checks if nothing were
    // drawn. The check at the arrow's tip is what proves that an arrow is there.
    int minX = 100, maxX = -1;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 100; ++x)
            if (p.at (x, y).getAlpha() > 100)
            {
                minX = juce::jmin (minX, x);
                maxX = juce::jmax (maxX, x);
            }
    EXPECT_GE (minX, 90);
    EXPECT_LE (maxX, 97);
    EXPECT_GT (p.at (94, 12).getAlpha(), 100);   // the arrow's tip at (94, 13)

    juce::Label label;
    lf.positionComboBoxText (box, label);
    // The label ends at x = 1 + 86 = 87, short of the arrow's zone from 90, and keeps one pixel
    // free above and below.
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (1, 1, 86, 18));
    EXPECT_FLOAT_EQ (label.getFont().getHeight(), 15.0f);

    box.setSize (60, 10);
    // At height 10 the font is 0.95 x 10 = 9.5, below the 15 that the 20-pixel box gets.
    EXPECT_FLOAT_EQ (lf.getComboBoxFont (box).getHeight(), 9.5f);
    box.setLookAndFeel (nullptr);
}

TEST (OstrelLookAndFeelV1Combo, SquareCornersInsideChoiceProperty)
{
    OstrelLookAndFeel_V1 lf;
    juce::ChoicePropertyComponent property (juce::Value(), "Choice", { "a", "b" }, { 1, 2 });
    // The property component owns the box, so the pointer is borrowed and stays valid while the
    // property lives.
    auto* box = dynamic_cast<juce::ComboBox*> (property.getChildComponent (0));
    ASSERT_NE (box, nullptr);
    box->setColour (juce::ComboBox::backgroundColourId, juce::Colours::white);
    box->setColour (juce::ComboBox::outlineColourId, juce::Colours::white);

    juce::ComboBox loose;
    loose.setColour (juce::ComboBox::backgroundColourId, juce::Colours::white);
    loose.setColour (juce::ComboBox::outlineColourId, juce::Colours::white);

    Probe inside (60, 20), outside (60, 20);
    // Both calls use equal sizes and colours, so the parent component is what separates the two
    // results.
    lf.drawComboBox (inside.g, 60, 20, false, 0, 0, 0, 0, *box);
    lf.drawComboBox (outside.g, 60, 20, false, 0, 0, 0, 0, loose);
    // A square corner covers its pixel completely, giving 255, while a rounded one covers part of
    // it.
    EXPECT_EQ (inside.at (0, 0).getAlpha(), 255);
    EXPECT_LT (outside.at (0, 0).getAlpha(), 255);
}
