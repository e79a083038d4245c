// The Help and Options menu: its items walked in order with their ticks, and
// what each choice does to the window's three switches.
#include <gtest/gtest.h>

#include "tests/ui/theme/GraphicsProbe.h"
#include "ui/editor/HelpOptionsMenu.h"
#include "ui/theme/Ostrel_LookAndFeel_V1.h"


#include <vector>

using kelvarine::HelpOptionsMenu;

namespace
{
    struct Row
    {
        juce::String text;
        int id;
        bool ticked, header;
        juce::Colour colour;
    };

    // The iterator does not descend into submenus by default, so the null subMenu expectation also
    // guarantees that no item goes unlisted. Rows hold copies, which lets callers pass a temporary
    // menu.
    std::vector<Row> walk (const juce::PopupMenu& menu)
    {
        std::vector<Row> rows;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            rows.push_back ({ item.text, item.itemID, item.isTicked, item.isSectionHeader, item.colour });
            EXPECT_TRUE (item.isEnabled) << item.text;
            EXPECT_EQ (item.subMenu, nullptr) << item.text;
        }
        return rows;
    }
}

TEST (HelpOptionsMenu, ListsItsItemsTickedByTheCurrentState)
{
    // Counts through all eight combinations of the three switches, one bit for each. For example,
    // 5 is binary 101: tooltips on, randomizers off, dark theme on, so items 1, 4 and 5 are ticked
    // and 2, 3 and 6 are not.
    for (int bits = 0; bits < 8; ++bits)
    {
        const HelpOptionsMenu::State s { (bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0 };
        SCOPED_TRACE ("state " + std::to_string (bits));
        // Within each on/off pair exactly one item is ticked. Section headers have id 0, which is
        // also what a dismissed menu gives, so no selectable item may use it. An empty colour
        // means that the item sets none of its own.
        const std::vector<Row> expected {
            { "Tooltips On", 1, s.showTooltips, false, {} },
            { "Tooltips Off", 2, ! s.showTooltips, false, {} },
            { "Show Randomizers", 3, s.showRandomizers, false, {} },
            { "Hide Randomizers", 4, ! s.showRandomizers, false, {} },
            { "Dark Theme", 5, s.darkTheme, false, {} },
            { "Light Theme", 6, ! s.darkTheme, false, {} },
            { "[The next item launches your default PDF viewer] :", 0, false, true, {} },
            { "Open Cheatsheet Help PDF file", 7, false, false, juce::Colour (s.darkTheme ? 0xff44ff44 : 0xff0f6e0f) },
            { "[The next item launches your web browser] :", 0, false, true, {} },
            { HelpOptionsMenu::supportItemText, 8, false, false, juce::Colour (s.darkTheme ? 0xff4444ff : 0xff2020c0) },
        };
        const auto rows = walk (HelpOptionsMenu::create (s));
        // Has to be an ASSERT: with differing sizes the loop below would read past the end of
        // `expected`.
        ASSERT_EQ (rows.size(), expected.size());
        for (size_t i = 0; i < rows.size(); ++i)
        {
            EXPECT_EQ (rows[i].text, expected[i].text) << i;
            EXPECT_EQ (rows[i].id, expected[i].id) << i;
            EXPECT_EQ (rows[i].ticked, expected[i].ticked) << i;
            EXPECT_EQ (rows[i].header, expected[i].header) << i;
            EXPECT_EQ (rows[i].colour, expected[i].colour) << i;
        }
    }
}

TEST (HelpOptionsMenu, TheLightMenusHeadersAndLaunchingItemsStayReadable)
{
    // The light menu's background, in the look as the light theme sets it.
    kelvarine::OstrelLookAndFeel_V1 look;
    look.colourScheme = kelvarine::OstrelLookAndFeel_V1::getBlueColourScheme();
    // Must follow the change of scheme, since findColour reads the colours registered by id and
    // not the scheme itself.
    look.initialiseColours();
    const auto background = look.findColour (juce::PopupMenu::backgroundColourId);
    // The walk above finds no colour stored in the header items, so the header's colour is checked
    // through its own function.
    EXPECT_GE (velloro::test::contrastRatio (HelpOptionsMenu::headerColour (false), background), 4.5);
    EXPECT_GE (velloro::test::contrastRatio (HelpOptionsMenu::helpItemColour (false), background), 4.5);
    EXPECT_GE (velloro::test::contrastRatio (HelpOptionsMenu::supportItemColour (false), background), 4.5);
    EXPECT_EQ (HelpOptionsMenu::headerColour (true), juce::Colour (0xffaaaaaa));
}

TEST (HelpOptionsMenu, EachChoiceSetsItsSwitch)
{
    using S = HelpOptionsMenu::State;
    // Every case starts from this same state, because apply returns a new state and leaves its
    // argument alone. Items 1, 4 and 5 ask for what is already set and must change nothing, which
    // shows that a choice sets its switch and does not toggle it. Item 9 is not in the menu and
    // stands for an unknown id.
    const S start { true, false, true };
    struct Case
    {
        int item;
        S after;
    };
    const Case cases[] = {
        { 0, start },                        // dismissed
        { 1, { true, false, true } },
        { 2, { false, false, true } },
        { 3, { true, true, true } },
        { 4, { true, false, true } },
        { 5, { true, false, true } },
        { 6, { true, false, false } },
        { 7, start },                        // the guide and the support page change nothing
        { 8, start },
        { 9, start },
    };
    for (const auto& c : cases)
        EXPECT_TRUE (HelpOptionsMenu::apply (start, c.item) == c.after) << "item " << c.item;

    // From the other side of every switch.
    const S other { false, true, false };
    // Items 1, 4 and 5 left `start` as it was, so only from this opposite state can they be seen
    // to change their switch, and to leave the other two alone.
    EXPECT_TRUE (HelpOptionsMenu::apply (other, 1) == (S { true, true, false }));
    EXPECT_TRUE (HelpOptionsMenu::apply (other, 4) == (S { false, false, false }));
    EXPECT_TRUE (HelpOptionsMenu::apply (other, 5) == (S { false, true, true }));
}

TEST (HelpOptionsMenu, TheGuideLiesInTheDocsBesideTheProgram)
{
    const auto guide = HelpOptionsMenu::helpDocument();
    EXPECT_EQ (guide.getFileName(), "Kelvarine_Velloro_Synth.pdf");
    EXPECT_EQ (guide.getParentDirectory().getFileName(), "Docs");
    // The path is worked out from the running executable, here the test program. For /opt/x/tests
    // the guide would be /opt/x/Resources/Docs/Kelvarine_Velloro_Synth.pdf. The last check needs
    // the file really to be there, so the Resources folder must be in place beside the test
    // program before it runs.
    EXPECT_EQ (guide.getParentDirectory().getParentDirectory(),
               juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("Resources"));
    EXPECT_TRUE (guide.existsAsFile());
}
