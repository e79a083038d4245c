// The finishing parts of the main window: the strip over the keyboard (brand bar,
// product logo, toolbar look), the randomizer buttons, the Help and Options
// choices and the two themes, with the looks of the children that have their own.
#include <gtest/gtest.h>

#include "BinaryData.h"
#include "engine/PluginProcessor.h"
#include "support/DesktopHelpers.h"
#include "support/TestHelpers.h"
#include "ui/editor/BuildInfo.h"
#include "ui/editor/ExternalOpener.h"
#include "ui/editor/HelpOptionsMenu.h"
#include "ui/editor/MainWindow.h"
#include "tests/ui/editor/WindowOnProcessor.h"
#include "tests/ui/theme/GraphicsProbe.h"

#include <memory>
#include <vector>

using kelvarine::ExternalOpener;
using Menu = kelvarine::HelpOptionsMenu;

namespace
{
    // Holds plain ARGB copies of the five colours, so a value taken before a theme change keeps
    // its old numbers afterwards and a whole theme is compared in one expectation.
    struct SharedColours
    {
        juce::uint32 darkest, dark, medium, light, lines;
        // The aggregate is filled by position, so this order has to match the member list:
        // darkest, dark, medium, light, lines. A swapped pair would still compile and compare the
        // wrong fields.
        static SharedColours now()
        {
            return { kelvarine::BG_DARKEST.getARGB(), kelvarine::BG_DARK.getARGB(), kelvarine::BG_MEDIUM.getARGB(),
                     kelvarine::BG_LIGHT.getARGB(), kelvarine::panelLines.getARGB() };
        }
        bool operator== (const SharedColours&) const = default;
    };
    // The expected sets are literals and are not computed from the current colours. A rewrite that
    // adds to what is already there would therefore fail against them instead of moving the
    // expectation along with it.
    constexpr SharedColours darkColours { 0xff1a1a1e, 0xff2d2d35, 0xff3a3a45, 0xff4a4a52, 0xff50504d };
    constexpr SharedColours lightColours { 0xff6a6a6d, 0xff76767c, 0xff7f7f86, 0xff89898e, 0xff8d8d8b };

    // Lets a failed comparison print the five values in hexadecimal. It stands in the same
    // namespace as SharedColours because that is where the test framework's printer looks it up.
    std::ostream& operator<< (std::ostream& o, const SharedColours& c)
    {
        return o << std::hex << c.darkest << " " << c.dark << " " << c.medium << " " << c.light << " " << c.lines;
    }

    // ImageCache hands out one shared image for the same block of memory, and comparing two
    // juce::Image objects compares the pixel data they refer to. The equality checks below
    // therefore ask whether the bar holds this very picture, not whether two pictures look alike.
    juce::Image logo (bool dark)
    {
        return dark ? juce::ImageCache::getFromMemory (BinaryData::kelvarinelogomono_png, BinaryData::kelvarinelogomono_pngSize)
                    : juce::ImageCache::getFromMemory (BinaryData::kelvarinelogoduotone_png, BinaryData::kelvarinelogoduotone_pngSize);
    }

    struct OpenerStub
    {
        OpenerStub()
        {
            ExternalOpener::setHandler ([this] (ExternalOpener::Action a, const juce::String& target)
                                        {
                                            requests.push_back ({ a, target });
                                            return outcome;
                                        });
        }
        ~OpenerStub() { ExternalOpener::setHandler ({}); }
        std::vector<std::pair<ExternalOpener::Action, juce::String>> requests;
        ExternalOpener::Outcome outcome = ExternalOpener::Outcome::opened;
    };

    // Adds two things to the shared window fixture: the dark colours are put back after each test,
    // and knobs can be made for chosen parameters without building whole sections.
    struct WindowFinish : velloro::test::WindowOnProcessor
    {
        void TearDown() override
        {
            WindowOnProcessor::TearDown();
            kelvarine::rewritePanelColours (true);   // the theme's colours are shared by the whole process
        }

        // The knob rows the theme recolours, built as the sections build them.
        void buildKnobs (MainWindow& w, std::initializer_list<const char*> ids)
        {
            // x moves on within the createSlider call, so the first knob stands at 50, the next at
            // 90 and a seventh at 290. A row that already has a knob is skipped and takes no
            // place.
            int x = 10;
            for (auto* id : ids)
                if (w.knobs[(size_t) findParamRow (id)] == nullptr)
                    w.createSlider (findParamRow (id), { x += 40, 100, 30, 30 }, 12);
        }
    };
}

TEST_F (WindowFinish, StripOverTheKeyboard)
{
    auto& w = build();
    EXPECT_EQ (w.brandBar.getBounds(), juce::Rectangle<int> (2, 382, 342, 24));   // beside the toolbar, 26 over the keyboard
    EXPECT_EQ (w.brandBar.getParentComponent(), &w);
    EXPECT_TRUE (w.brandBar.isVisible());
    EXPECT_EQ (w.brandBar.versionText, kelvarine::BuildInfo::versionText());
    EXPECT_TRUE (w.brandBar.versionText.endsWith ("Intel "));   // a plug-in build, not the app
    EXPECT_EQ (w.brandBar.creditsText, credit_text);
    EXPECT_EQ (w.brandBar.linkText, "Velloro");
    EXPECT_EQ (w.brandBar.homePage, kelvarine::BuildInfo::homePage());
    EXPECT_FLOAT_EQ (w.brandBar.linkX, 0.31f);
    EXPECT_EQ (w.brandBar.linkColour, juce::Colour (0xff864343).withLightness (0.55f));   // the dull red, readable
    EXPECT_TRUE (w.brandBar.logo == logo (true));

    ASSERT_NE (w.toolbarLookAndFeel, nullptr);
    ASSERT_NE (w.brandTypeface, nullptr);
    EXPECT_EQ (w.brandTypeface, w.toolbarLookAndFeel->cibreoTypeface);
    EXPECT_EQ (w.brandBar.typeface, w.brandTypeface);
    EXPECT_NEAR (w.brandBar.aboutArea.getWidth(), 93.08f, 1e-2f);

    ASSERT_NE (w.productLogo, nullptr);
    EXPECT_EQ (w.productLogo->getBounds(), juce::Rectangle<int> (4, 279, 120, 40));
    EXPECT_NEAR (w.productLogo->getAlpha(), 0.5f, 1.0f / 255.0f);
    EXPECT_EQ (w.productLogo->getParentComponent(), &w);
    EXPECT_TRUE (w.productLogo->image == juce::ImageCache::getFromMemory (BinaryData::velloro_logo_small_png,
                                                                          BinaryData::velloro_logo_small_pngSize));
}

TEST_F (WindowFinish, RandomizerButtonsDrawThePictureAndMoveTheirGroup)
{
    auto& w = build();
    ASSERT_TRUE (w.randomizerImage.isValid());
    // The buttons point at the window's own image instead of holding copies, so the address is
    // compared. The image has to live as long as the buttons do.
    for (auto* button : { &w.randomizeOscillators, &w.randomizeFilters, &w.randomizeEnvelopes })
        EXPECT_EQ (button->image, &w.randomizerImage);
    EXPECT_EQ (w.randomizeOscillators.getButtonText(), "oscillators");
    EXPECT_EQ (w.randomizeFilters.getButtonText(), "filters");
    EXPECT_EQ (w.randomizeEnvelopes.getButtonText(), "envelope");

    int draws = 0;
    // A constant source makes the result repeatable, and the counter shows how many numbers the
    // randomizer really asked for.
    w.randomSource = [&draws] { ++draws; return 0.5f; };
    auto& apvts = processor->apvts;
    const float pulseBefore = apvts.getParameter ("pl1")->getValue();
    const float attackBefore = apvts.getParameter ("attack1")->getValue();
    // The flag is raised by hand so that finding it lowered afterwards proves the randomizer made
    // the view take its values. Had it been false from the start, the later check would show
    // nothing.
    w.waveView.pendingDirty = true;
    w.randomizer (1.0f, 1);

    EXPECT_EQ (draws, 2 * 16);   // two steps for each of the oscillator group's 16 rows
    EXPECT_NE (apvts.getParameter ("pl1")->getValue(), pulseBefore);
    // The envelope's attack belongs to another group, so a run for group 1 must leave it exactly
    // as it was, hence the comparison without a tolerance.
    EXPECT_EQ (apvts.getParameter ("attack1")->getValue(), attackBefore);
    // The waveform took the new values at once.
    EXPECT_FALSE (w.waveView.pendingDirty);
    // Both sides are the normalised 0 to 1 values, so they can be compared exactly. The view must
    // hold the new values already, as no message loop has run in between.
    for (int row : shapeParams)
        EXPECT_EQ (w.waveView.pendingValues[(size_t) row].load(), apvts.getParameter (FxParams[row].id)->getValue())
            << FxParams[row].id;
}

TEST_F (WindowFinish, OpeningInTheLightThemeRewritesTheSharedColoursFirst)
{
    // The window picks its theme while it is being constructed, so the setting has to be in place
    // before build().
    setting.value[StructSetting::colours] = 0;
    auto& w = build();
    EXPECT_FALSE (w.darkTheme);
    EXPECT_EQ (SharedColours::now(), lightColours);
    EXPECT_FALSE (w.mainLookAndFeel->dark);
    EXPECT_EQ (w.mainLookAndFeel->paletteColour (0), kelvarine::OstrelLookAndFeel_V1::getBlueColourScheme().colours[0]);
    EXPECT_TRUE (w.brandBar.logo == logo (false));
    EXPECT_EQ (w.ownTempoLabel.findColour (juce::Label::backgroundColourId), juce::Colour (0x25111111));

    // A dark window after it is dark again.
    window.reset();
    // Set after the old window has gone, because a window writes its state into this record when
    // it is destroyed. In the other order the light window would overwrite the 1 with its own 0.
    setting.value[StructSetting::colours] = 1;
    build();
    EXPECT_EQ (SharedColours::now(), darkColours);
}

TEST_F (WindowFinish, ThemeChoicesGoToLightAndBackToDarkExactly)
{
    auto& w = build();
    buildKnobs (w, { "hr1", "qt1", "pl1", "sv1", "bpfilter1", "ps1", "attack1" });
    EXPECT_EQ (SharedColours::now(), darkColours);
    const auto darkScheme = kelvarine::OstrelLookAndFeel_V1::getDarkColourScheme();
    const auto blueScheme = kelvarine::OstrelLookAndFeel_V1::getBlueColourScheme();

    auto knobBackground = [&w] (const char* id)
    {
        return w.knobs[(size_t) findParamRow (id)]->findColour (juce::Slider::backgroundColourId);
    };
    // The expected shade of a darkened colour: each channel is multiplied by 1/1.4 and cut to a
    // whole number, with alpha left alone. A channel of 100 gives 71.43 and so 71. Rounding
    // instead of cutting would miss by one on some channels.
    auto darker = [] (juce::Colour c)
    {
        auto f = [] (juce::uint8 v) { return (juce::uint8) ((float) v * 0.71428573f); };
        return juce::Colour (f (c.getRed()), f (c.getGreen()), f (c.getBlue()), c.getAlpha());
    };

    // One trip to light and back could hide a small error; three rounds against the same literals
    // show any shift that builds up. The menu results are passed in directly, so no pop-up is
    // involved.
    for (int round = 0; round < 3; ++round)
    {
        w.helpOptionsMenuResult (Menu::lightTheme);
        EXPECT_FALSE (w.darkTheme);
        EXPECT_FALSE (w.mainLookAndFeel->dark);
        EXPECT_EQ (SharedColours::now(), lightColours);
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ (w.mainLookAndFeel->paletteColour (i), blueScheme.colours[i]) << i;
        EXPECT_TRUE (w.brandBar.logo == logo (false));
        EXPECT_EQ (w.ownTempoLabel.findColour (juce::Label::backgroundColourId), juce::Colour (0x25111111));
        // This knob follows the look's background in the light theme but takes the fixed
        // colPlainDark in the dark one, so the two halves of the round expect different sources
        // for it.
        EXPECT_EQ (knobBackground ("ps1"), w.mainLookAndFeel->findColour (juce::Slider::backgroundColourId));
        // The darkened knob is derived from colour 1 of the scheme in force. It must be computed
        // afresh from the scheme on each change; darkening the knob's present colour again would
        // make it darker every round.
        EXPECT_EQ (knobBackground ("sv1"), darker (blueScheme.colours[1]));

        // Once more: nothing drifts, the looks are put on again.
        w.helpOptionsMenuResult (Menu::lightTheme);
        EXPECT_EQ (SharedColours::now(), lightColours);

        w.helpOptionsMenuResult (Menu::darkTheme);
        EXPECT_TRUE (w.darkTheme);
        EXPECT_TRUE (w.mainLookAndFeel->dark);
        EXPECT_EQ (SharedColours::now(), darkColours);
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ (w.mainLookAndFeel->paletteColour (i), darkScheme.colours[i]) << i;
        EXPECT_TRUE (w.brandBar.logo == logo (true));
        EXPECT_EQ (w.ownTempoLabel.findColour (juce::Label::backgroundColourId), juce::Colour (0x25aaaaaa));
        EXPECT_EQ (knobBackground ("ps1"), kelvarine::colPlainDark);
        EXPECT_EQ (knobBackground ("sv1"), darker (darkScheme.colours[1]));
    }

    // Colours of their own in both themes.
    EXPECT_EQ (knobBackground ("hr1"), kelvarine::colHarmonics);
    EXPECT_EQ (knobBackground ("qt1"), kelvarine::colQuantize);
    EXPECT_EQ (knobBackground ("pl1"), kelvarine::colPulseMix);
    EXPECT_EQ (w.knobs[(size_t) findParamRow ("ps1")]->findColour (juce::Slider::rotarySliderFillColourId), juce::Colour (0xff464498));
    // A slider creates its text box itself, as a child label, so it has to be found by type among
    // the children. Its font height must survive the theme changes, which put the looks on again.
    for (auto* child : w.knobs[(size_t) findParamRow ("bpfilter1")]->getChildren())
    {
        if (auto* text = dynamic_cast<juce::Label*> (child))
        {
            EXPECT_EQ (text->getFont().getHeight(), w.arvin.font12.getHeight());
        }
    }
    EXPECT_EQ (w.labels[(size_t) findParamRow ("ps1")]->findColour (juce::Label::textColourId),
               w.mainLookAndFeel->findColour (juce::Label::textColourId));
}

TEST_F (WindowFinish, StripTextsStayReadableInBothThemes)
{
    auto& w = build();
    auto& bar = w.brandBar;
    auto& toolbar = w.presetsToolbar;

    // The version text ends before the generator button that stands on the bar.
    const auto versionBox = bar.versionGlyphs.getBoundingBox (0, -1, true);
    EXPECT_LE ((float) bar.getX() + versionBox.getRight(), (float) w.brainButton.getX());

    for (int item : { Menu::lightTheme, Menu::darkTheme, Menu::lightTheme })
    {
        w.helpOptionsMenuResult (item);
        const bool dark = item == Menu::darkTheme;
        SCOPED_TRACE (dark ? "dark" : "light");

        // The window's own background behind the strip, as painted.
        const auto picture = velloro::test::snapshot (w);
        const auto strip = picture.getPixelAt (600, 378);   // just above the strip: the window's gradient alone

        const auto nameText = toolbar.nameButton.findColour (juce::TextButton::textColourOffId);
        const auto versionText = bar.versionColour;
        const auto link = bar.linkColour;
        EXPECT_GE (velloro::test::contrastRatio (nameText, strip), 4.5) << nameText.toDisplayString (true);
        EXPECT_GE (velloro::test::contrastRatio (versionText, strip), 3.5) << versionText.toDisplayString (true);
        EXPECT_GE (velloro::test::contrastRatio (link, strip), 3.0) << link.toDisplayString (true);
        EXPECT_EQ (toolbar.undoButton.getIconColour(), toolbar.undoButton.findColour (juce::TextButton::textColourOffId).withAlpha (1.0f));

        if (dark)
        {
            // The dark theme as it always was: the look's own colours, the bar's grey and
            // dull red (lighter, so that it reads).
            EXPECT_FALSE (toolbar.nameButton.isColourSpecified (juce::TextButton::textColourOffId));
            EXPECT_FALSE (w.brainButton.isColourSpecified (juce::TextButton::textColourOffId));
            EXPECT_EQ (versionText, juce::Colour (0xff808080));
            EXPECT_EQ (link, juce::Colour (0xffb26666));
        }
        // The "original" button keeps its own text on its blue.
        EXPECT_FALSE (toolbar.originalButton.isColourSpecified (juce::TextButton::textColourOffId));
    }
}

TEST_F (WindowFinish, ChildrenWithALookOfTheirOwnKeepItOnEveryChoice)
{
    auto& w = build();
    auto* main = w.mainLookAndFeel.get();
    // Two of the four items have nothing to do with colours. They are in the list because they
    // pass through the same handler, which must not hand the main look to children that have
    // another.
    for (int item : { Menu::lightTheme, Menu::tooltipsOff, Menu::darkTheme, Menu::showRandomizers })
    {
        w.helpOptionsMenuResult (item);
        EXPECT_NE (&w.brainPanel.getLookAndFeel(), main) << item;   // the generator panel's own dark look
        EXPECT_EQ (&w.presetsToolbar.getLookAndFeel(), w.toolbarLookAndFeel.get()) << item;
        EXPECT_EQ (w.presetsToolbar.panelsLookAndFeel, w.toolbarLookAndFeel.get()) << item;
        EXPECT_EQ (&w.brainButton.getLookAndFeel(), w.toolbarLookAndFeel.get()) << item;
        for (auto* toggle : { &w.arpEditToggle, &w.hiCtrlToggle, &w.microtunerEditToggle })
            EXPECT_EQ (&toggle->getLookAndFeel(), w.panelButtonLookAndFeel.get()) << item;
        for (juce::Component* c : { (juce::Component*) &w.helpOptionsButton, (juce::Component*) &w.arpView,
                                    (juce::Component*) &w.pad, (juce::Component*) &w.pitchBendSelector,
                                    (juce::Component*) &w.noiseEnvelope, (juce::Component*) &w.brandBar })
            EXPECT_EQ (&c->getLookAndFeel(), main) << item;
    }
}

TEST_F (WindowFinish, TooltipAndRandomizerChoicesShowAndHide)
{
    auto& w = build();
    // Shown by hand first, so that the tooltipsOff case has something to hide.
    w.helpWidget1.setVisible (true);
    struct Case
    {
        int item;
        bool tips, randomizers;
    };
    // The rows build on one another: each gives the full state after all the rows before it.
    // Showing the randomizers in the second row, for example, must leave the tips off as the first
    // row set them, and the last row must change nothing.
    const Case cases[] = {
        { Menu::tooltipsOff, false, false },
        { Menu::showRandomizers, false, true },
        { Menu::tooltipsOn, true, true },
        { Menu::hideRandomizers, true, false },
        { Menu::dismissed, true, false },
    };
    for (const auto& c : cases)
    {
        w.helpOptionsMenuResult (c.item);
        EXPECT_EQ (w.showTooltips, c.tips) << c.item;
        EXPECT_EQ (w.tooltipWindow.tipsEnabled, c.tips) << c.item;
        EXPECT_EQ (w.helpWidget1.isVisible(), c.tips) << c.item;
        EXPECT_EQ (w.helpWidget2.isVisible(), c.tips) << c.item;
        EXPECT_EQ (w.showRandomizers, c.randomizers) << c.item;
        for (auto* button : { &w.randomizeOscillators, &w.randomizeFilters, &w.randomizeEnvelopes })
            EXPECT_EQ (button->isVisible(), c.randomizers) << c.item;
    }

    // Nothing is saved at the click; the window stores its state when it goes.
    EXPECT_EQ (setting.value[StructSetting::randomizers], 0);
    w.helpOptionsMenuResult (Menu::showRandomizers);
    w.helpOptionsMenuResult (Menu::lightTheme);
    EXPECT_EQ (setting.value[StructSetting::randomizers], 0);
    // Destroying the window is what writes the record. Both choices made just before, randomizers
    // shown and the light theme, have to arrive together.
    window.reset();
    EXPECT_EQ (setting.value[StructSetting::randomizers], 1);
    EXPECT_EQ (setting.value[StructSetting::colours], 0);
}

TEST_F (WindowFinish, GuideAndSupportPageGoToTheOpener)
{
    auto& w = build();
    OpenerStub opener;
    w.helpOptionsMenuResult (Menu::openHelpDocument);
    ASSERT_EQ (opener.requests.size(), 1u);
    EXPECT_EQ (opener.requests[0].first, ExternalOpener::Action::document);
    EXPECT_EQ (opener.requests[0].second, Menu::helpDocument().getFullPathName());

    w.helpOptionsMenuResult (Menu::openSupportPage);
    ASSERT_EQ (opener.requests.size(), 2u);
    EXPECT_EQ (opener.requests[1].first, ExternalOpener::Action::webAddress);
    EXPECT_EQ (opener.requests[1].second, kelvarine::BuildInfo::supportPage());
    EXPECT_TRUE (w.darkTheme);
    EXPECT_TRUE (w.showTooltips);
}

TEST_F (WindowFinish, GuideAndSupportPageSayWhereTheyAreWhenNothingOpensThem)
{
    const velloro::test::DisplayTurn turn;   // the box is a window of its own
    auto& w = build();
    OpenerStub opener;
    const auto openBox = []
    {
        juce::AlertWindow* found = nullptr;
        auto& modal = *juce::ModalComponentManager::getInstance();
        for (int i = 0; i < modal.getNumModalComponents(); ++i)
            if (auto* alert = dynamic_cast<juce::AlertWindow*> (modal.getModalComponent (i)))
                found = alert;
        return found;
    };

    for (auto outcome : { ExternalOpener::Outcome::noOpener, ExternalOpener::Outcome::failed })
    {
        opener.outcome = outcome;
        const std::pair<int, juce::String> cases[] = { { Menu::openHelpDocument, Menu::helpDocument().getFullPathName() },
                                                       { Menu::openSupportPage, kelvarine::BuildInfo::supportPage() } };
        for (const auto& [item, where] : cases)
        {
            SCOPED_TRACE (item);
            w.helpOptionsMenuResult (item);
            juce::Component::SafePointer<juce::AlertWindow> box;
            ASSERT_TRUE (velloro::test::runMessageLoopUntil ([&] { return (box = openBox()) != nullptr; }, 3000));
            EXPECT_EQ (box->getName(), kelvarine::DrawableBar::noBrowserTitle);
            EXPECT_TRUE (box->getDescription().contains (where)) << box->getDescription();
            EXPECT_EQ (box->getNumButtons(), 1);
            box->exitModalState (0);
            EXPECT_TRUE (velloro::test::runMessageLoopUntil ([&] { return box == nullptr; }));
        }
    }

    // Opened, they bring no box.
    opener.outcome = ExternalOpener::Outcome::opened;
    w.helpOptionsMenuResult (Menu::openHelpDocument);
    w.helpOptionsMenuResult (Menu::openSupportPage);
    velloro::test::runMessageLoopUntil ([] { return false; }, 100);
    EXPECT_EQ (openBox(), nullptr);
}

TEST_F (WindowFinish, TheButtonShowsTheMenuWithGreyHeaders)
{
    auto& w = build();
    w.setSize (804, 440);
    velloro::test::DesktopWindow desktop (w);
    // Counted before the click, so that the menu can be recognised as the one child added and its
    // closing as the return to this number.
    const int children = w.getNumChildComponents();
    // The click is delivered through the message queue, so the menu is not there yet when this
    // call returns and the loop below has to run.
    w.helpOptionsButton.triggerClick();
    // The menu opens inside the window, in the main look.
    ASSERT_TRUE (velloro::test::runMessageLoopUntil ([&] { return w.getNumChildComponents() == children + 1; }));
    auto* menu = w.getChildComponent (w.getNumChildComponents() - 1);
    EXPECT_EQ (&menu->getLookAndFeel(), w.mainLookAndFeel.get());
    EXPECT_LT (menu->getBounds().getCentreX(), 804);
    EXPECT_GE (menu->getY(), w.helpOptionsButton.getBottom() - 1);   // below the button
    EXPECT_EQ (w.mainLookAndFeel->findColour (juce::PopupMenu::headerTextColourId), juce::Colour (0xffaaaaaa));

    // Dismissed: nothing changes.
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    ASSERT_TRUE (velloro::test::runMessageLoopUntil ([&] { return w.getNumChildComponents() == children; }));
    EXPECT_TRUE (w.darkTheme);
    EXPECT_TRUE (w.showTooltips);
    EXPECT_FALSE (w.showRandomizers);
}

TEST_F (WindowFinish, AWhiteLineRunsAboveTheStripInBothThemes)
{
    for (int colours : { 1, 0 })
    {
        setting.value[StructSetting::colours] = colours;
        auto& w = build();
        w.setBounds (0, 0, 804, 440);
        const auto image = w.createComponentSnapshot (w.getLocalBounds(), false);   // the window's own drawing
        const int y = w.brandBar.getY() - 1;
        ASSERT_EQ (y, 381);
        // In a window 804 wide the line leaves two pixels free at either end, so it covers x 2 to
        // 801. Both ends are probed, and the checks that follow show that x 1 and the rows
        // directly above and below are not white, which makes it one pixel high.
        for (int x : { 2, 100, 400, 801 })
            EXPECT_EQ (image.getPixelAt (x, y), juce::Colours::white) << x << " theme " << colours;
        EXPECT_NE (image.getPixelAt (1, y), juce::Colours::white) << colours;
        EXPECT_NE (image.getPixelAt (100, y - 1), juce::Colours::white) << colours;
        EXPECT_NE (image.getPixelAt (100, y + 1), juce::Colours::white) << colours;
    }
}
