// The brand bar: its layout on the strip, its two hot-spots, the about box that
// lives only while the pointer stays on the bar, the link to the home page and
// the box that says so when no browser opens; the product logo.
#include <gtest/gtest.h>

#include "BinaryData.h"
#include "engine/PluginProcessor.h"
#include "support/DesktopHelpers.h"
#include "support/TestHelpers.h"
#include "tests/ui/editor/OpenEditor.h"
#include "tests/ui/theme/GraphicsProbe.h"
#include "ui/editor/DrawableBar.h"
#include "ui/editor/MainWindow.h"
#include "ui/editor/PluginEditor.h"
#include "ui/editor/ExternalOpener.h"
#include "ui/theme/LookAndFeel_SimplyCenteredTextButtons.h"
#include "ui/theme/Ostrel_LookAndFeel_V2.h"

#include <vector>

using kelvarine::DrawableBar;
using kelvarine::ExternalOpener;

namespace
{
    // What the opener was asked to open; it answers with `outcome`.
    struct OpenerStub
    {
        // The handler belongs to the ExternalOpener class and not to one bar, so it catches
        // requests from any of them. It points back to this stub, which therefore has to stay in
        // place while it is set.
        OpenerStub()
        {
            ExternalOpener::setHandler ([this] (ExternalOpener::Action action, const juce::String& target)
                                        {
                                            requests.push_back ({ action, target });
                                            return outcome;
                                        });
        }
        // An empty handler takes the stub out before its list is destroyed, so later tests cannot
        // write to it.
        ~OpenerStub() { ExternalOpener::setHandler ({}); }

        std::vector<std::pair<ExternalOpener::Action, juce::String>> requests;
        // Read afresh at each request, so a test can change the answer midway.
        ExternalOpener::Outcome outcome = ExternalOpener::Outcome::opened;
    };

    // The bar as the main window sets it up, on an 804 x 440 window.
    struct BrandBar : ::testing::Test
    {
        // Logo, typeface, texts and link position are set before setBounds because the resize does
        // the layout. A test that changes one of them later has to call updateLayout() itself.
        BrandBar()
        {
            window.setSize (804, 440);
            window.setLookAndFeel (&mainLook);
            window.addAndMakeVisible (bar);
            bar.logo = juce::ImageCache::getFromMemory (BinaryData::kelvarinelogomono_png, BinaryData::kelvarinelogomono_pngSize);
            bar.typeface = toolbarLook.cibreoTypeface;
            bar.versionText = "v1.0.0 [18 Dec 2026] Intel App";
            bar.creditsText = "credits";
            bar.homePage = "https://example.org/home#a%2Fb";
            bar.linkX = 0.31f;
            bar.setBounds (2, 382, 342, 24);
        }
        // The window lets go of the look before the members are destroyed.
        ~BrandBar() override { window.setLookAndFeel (nullptr); }

        juce::MouseEvent at (juce::Point<float> p, juce::ModifierKeys mods = {})
        {
            return velloro::test::mouseEventOn (bar, p, mods);
        }
        juce::MouseEvent pressedAt (juce::Point<float> p) { return at (p, juce::ModifierKeys::leftButtonModifier); }

        // The about box is hung into the window, beside the bar and not inside it, so its parent
        // has to be checked as well as its visibility.
        bool aboutShowing() const { return bar.aboutPopup.getParentComponent() == &window && bar.aboutPopup.isVisible(); }

        kelvarine::OstrelLookAndFeel_V2 mainLook;
        kelvarine::LookAndFeel_SimplyCenteredTextButtons toolbarLook;
        juce::Component window;
        DrawableBar bar { true };
    };
}

TEST_F (BrandBar, LaysItsAreasOutOnTheStrip)
{
    EXPECT_EQ (bar.getComponentID(), "imgTernwickBar");
    // The picture's size is checked first because the width of the about area follows from its
    // proportions.
    ASSERT_EQ (bar.logo.getWidth(), 1212);
    ASSERT_EQ (bar.logo.getHeight(), 250);

    // On the 342 by 24 strip the left edge is 0.005 of the width, 1.71, and the height 0.8 of the
    // height, 19.2. The width keeps the logo's shape: 19.2 * 1212 / 250 = 93.08.
    EXPECT_NEAR (bar.aboutArea.getX(), 1.71f, 1e-4f);
    EXPECT_NEAR (bar.aboutArea.getY(), 2.9f, 1e-4f);
    EXPECT_NEAR (bar.aboutArea.getWidth(), 93.08f, 1e-2f);
    EXPECT_NEAR (bar.aboutArea.getHeight(), 19.2f, 1e-4f);

    ASSERT_EQ (bar.linkGlyphs.getNumGlyphs(), 7);
    const auto& first = bar.linkGlyphs.getGlyph (0);
    // The link starts at linkX times the width, 0.31 * 342 = 106.02, and its letters are 0.9 of
    // the strip high, 21.6.
    EXPECT_NEAR (first.getLeft(), 106.02f, 1e-3f);
    EXPECT_NEAR (first.getBaselineY(), 18.41f, 1e-2f);
    EXPECT_NEAR (first.getBottom() - first.getTop(), 21.6f, 1e-3f);

    // A count of -1 takes in all glyphs up to the end. The icon follows the text after a gap of
    // 0.01 of the width, 3.42, and is centred in height: (24 - 9.36) / 2 = 7.32.
    const auto linkBox = bar.linkGlyphs.getBoundingBox (0, -1, true);
    EXPECT_NEAR (bar.iconArea.getX(), linkBox.getRight() + 3.42f, 1e-3f);
    EXPECT_NEAR (bar.iconArea.getY(), 7.32f, 1e-4f);
    EXPECT_NEAR (bar.iconArea.getWidth(), 9.36f, 1e-4f);
    EXPECT_NEAR (bar.iconArea.getHeight(), 9.36f, 1e-4f);
    EXPECT_TRUE (bar.iconArea.expanded (1e-3f).contains (bar.icon.getBounds()));
    EXPECT_NEAR (bar.icon.getBounds().getWidth(), 9.36f, 1e-3f);
    // Text and icon form one hot-spot, including the gap between them.
    EXPECT_EQ (bar.linkArea, linkBox.getUnion (bar.iconArea));

    ASSERT_GT (bar.versionGlyphs.getNumGlyphs(), 0);
    const auto& v = bar.versionGlyphs.getGlyph (0);
    EXPECT_NEAR (v.getLeft(), bar.iconArea.getRight() + 6.0f, 1e-3f);
    EXPECT_NEAR (v.getBaselineY(), 18.048f, 1e-3f);
    EXPECT_NEAR (v.getBottom() - v.getTop(), 8.64f, 1e-3f);
}

// Both sides are doubled, so the areas must double too: the left edge goes from 1.71 to 3.42 and
// the link's start from 106.02 to 212.04.
TEST_F (BrandBar, ResizingLaysEveryAreaOutAgain)
{
    bar.setSize (684, 48);
    EXPECT_NEAR (bar.aboutArea.getX(), 3.42f, 1e-4f);
    EXPECT_NEAR (bar.aboutArea.getHeight(), 38.4f, 1e-4f);
    EXPECT_NEAR (bar.linkGlyphs.getGlyph (0).getLeft(), 212.04f, 1e-3f);
    EXPECT_NEAR (bar.iconArea.getWidth(), 18.72f, 1e-4f);

    // Nothing below one unit: the areas stay as they were.
    const auto before = bar.aboutArea;
    bar.setSize (0, 48);
    EXPECT_EQ (bar.aboutArea, before);
}

TEST_F (BrandBar, VersionTextNarrowsToEndBeforeItsRightLimit)
{
    // The fixture sets no limit, so this is the text at its full width. Its box is the measure for
    // the three cases that follow.
    const auto natural = bar.versionGlyphs.getBoundingBox (0, -1, true);
    const float start = natural.getX();

    // Room to spare: the text keeps its natural width.
    bar.versionRight = natural.getRight() + 10.0f;
    // versionRight is a plain field; the glyphs change only when the layout runs again.
    bar.updateLayout();
    EXPECT_NEAR (bar.versionGlyphs.getBoundingBox (0, -1, true).getWidth(), natural.getWidth(), 1e-3f);

    // Less room: the same text, narrowed to end at the limit, on the same start and baseline.
    bar.versionRight = start + 0.75f * natural.getWidth();
    bar.updateLayout();
    const auto narrowed = bar.versionGlyphs.getBoundingBox (0, -1, true);
    // The glyph count equals the text's length, which shows that the text is squeezed and not cut
    // short with dots.
    EXPECT_EQ (bar.versionGlyphs.getNumGlyphs(), bar.versionText.length());
    EXPECT_NEAR (narrowed.getX(), start, 1e-3f);
    EXPECT_LE (narrowed.getRight(), bar.versionRight + 0.05f);
    // The lower bound matters as well: the text has to use the room up to the limit, not merely
    // stay inside it.
    EXPECT_GT (narrowed.getRight(), bar.versionRight - 0.5f);
    EXPECT_NEAR (bar.versionGlyphs.getGlyph (0).getBaselineY(), 18.048f, 1e-3f);

    // A limit left of the text's start changes nothing.
    bar.versionRight = start - 1.0f;
    bar.updateLayout();
    EXPECT_NEAR (bar.versionGlyphs.getBoundingBox (0, -1, true).getWidth(), natural.getWidth(), 1e-3f);
}

// hitTest decides for the whole strip: true on the logo and the link, false elsewhere. JUCE then
// offers the click to the components lying behind.
TEST_F (BrandBar, OnlyTheHotSpotsTakeClicks)
{
    const auto about = bar.aboutArea.getCentre().roundToInt();
    const auto link = bar.linkArea.getCentre().roundToInt();
    EXPECT_TRUE (bar.hitTest (about.x, about.y));
    EXPECT_TRUE (bar.hitTest (link.x, link.y));
    EXPECT_FALSE (bar.hitTest (100, 12));   // between the logo and the link
    EXPECT_FALSE (bar.hitTest (330, 12));   // the version text
    EXPECT_FALSE (bar.hitTest (50, 0));     // above the logo

    // A click elsewhere on the bar reaches what lies behind it.
    juce::Component behind;
    // A new component starts invisible, and getComponentAt finds nothing in an invisible one.
    window.setVisible (true);
    // Index 0 puts it at the back, underneath the bar.
    window.addAndMakeVisible (behind, 0);
    behind.setBounds (0, 370, 400, 50);
    // These points are in window coordinates, so the bar's position is added: (100, 12) on the bar
    // is (102, 394) here, inside the area behind, which spans 370 to 420 in height.
    EXPECT_EQ (window.getComponentAt (bar.getX() + 100, bar.getY() + 12), &behind);
    EXPECT_EQ (window.getComponentAt (bar.getX() + about.x, bar.getY() + about.y), &bar);
}

// Each row: a mouse event at a place, then what the bar shows and what was opened.
TEST_F (BrandBar, FollowsThePointerThroughEnterMoveDownUpAndExit)
{
    OpenerStub opener;
    enum Event { enter, move, down, up, leave };
    enum Place { aboutSpot, linkSpot, plain, outside };
    struct Step
    {
        Event event;
        Place place;
        bool aboutHover;
        int linkState;
        bool aboutShown;
        size_t opened;
    };
    const Step steps[] = {
        { enter, plain,     false, 0, false, 0 },
        { move,  aboutSpot, true,  0, false, 0 },
        { down,  aboutSpot, true,  0, true,  0 },   // the about box
        { up,    aboutSpot, true,  0, true,  0 },
        { move,  linkSpot,  false, 1, true,  0 },   // hover colour; the box stays while on the bar
        { down,  linkSpot,  false, 2, true,  0 },
        { up,    linkSpot,  false, 1, true,  1 },   // released inside: opened once
        { down,  linkSpot,  false, 2, true,  1 },
        { move,  outside,   false, 2, true,  1 },   // pressed stays pressed
        { up,    outside,   false, 0, true,  1 },   // released outside: nothing opened
        { move,  plain,     false, 0, true,  1 },
        { leave, outside,   false, 0, false, 1 },   // off the bar: the box goes
        { enter, linkSpot,  false, 1, false, 1 },
        { down,  linkSpot,  false, 2, false, 1 },
        { leave, outside,   false, 2, false, 1 },   // a press dragged off keeps its state
        { up,    outside,   false, 0, false, 1 },
    };

    auto pointAt = [this] (Place p)
    {
        switch (p)
        {
            case aboutSpot: return bar.aboutArea.getCentre();
            case linkSpot:  return bar.linkArea.getCentre();
            case plain:     return juce::Point<float> (100.0f, 12.0f);
            case outside:   return juce::Point<float> (500.0f, -40.0f);
        }
        return juce::Point<float>();
    };

    int row = 0;
    for (const auto& s : steps)
    {
        const auto p = pointAt (s.place);
        switch (s.event)
        {
            case enter: bar.mouseEnter (at (p)); break;
            case move:  bar.mouseMove (at (p)); break;
            case down:  bar.mouseDown (pressedAt (p)); break;
            case up:    bar.mouseUp (at (p)); break;
            case leave: bar.mouseExit (at (p)); break;
        }
        SCOPED_TRACE ("step " + std::to_string (row++));
        EXPECT_EQ (bar.aboutHover, s.aboutHover);
        EXPECT_EQ (bar.linkState, s.linkState);
        EXPECT_EQ (aboutShowing(), s.aboutShown);
        EXPECT_EQ (opener.requests.size(), s.opened);
    }

    ASSERT_EQ (opener.requests.size(), 1u);
    EXPECT_EQ (opener.requests[0].first, ExternalOpener::Action::webAddress);
    EXPECT_EQ (opener.requests[0].second, "https://example.org/home#a%2Fb");   // as given, fragment untouched
}

TEST_F (BrandBar, AboutBoxFillsTheMiddleOfTheWindowWithTheTexts)
{
    bar.mouseDown (pressedAt (bar.aboutArea.getCentre()));
    ASSERT_TRUE (aboutShowing());
    // Half the window in each direction and centred: 804 / 2 = 402 wide from 804 / 4 = 201, and
    // 440 / 2 = 220 high from 440 / 4 = 110.
    EXPECT_EQ (bar.aboutPopup.getBounds(), juce::Rectangle<int> (201, 110, 402, 220));
    EXPECT_EQ (bar.aboutPopup.versionText, bar.versionText);
    EXPECT_EQ (bar.aboutPopup.creditsText, "credits");
    // The last child is drawn on top, so the box covers everything else in the window.
    EXPECT_EQ (window.getIndexOfChildComponent (&bar.aboutPopup), window.getNumChildComponents() - 1);
    EXPECT_FALSE (bar.aboutPopup.hasKeyboardFocus (true));

    // Card, texts and the light band down its left side.
    velloro::test::Probe probe (402, 220);
    bar.aboutPopup.paintEntireComponent (probe.g, false);
    EXPECT_EQ (probe.at (300, 5), juce::Colour (0xdd111111));
    // The band is half transparent over the card, so the expected colour is the blend of the two,
    // with a tolerance of 2 for rounding.
    EXPECT_TRUE (velloro::test::near (probe.at (50, 100), juce::Colour (0xdd111111).overlaidWith (juce::Colour (0xbbaaaaaa)), 2));
    EXPECT_EQ (probe.at (97, 100), juce::Colour (0xdd111111));   // the band ends at 4 + 92
    EXPECT_EQ (probe.at (50, 2), juce::Colour (0xdd111111));
    // The texts are told apart by font height, a fraction of the box's 220: 0.054 gives 11.88 for
    // the credits and version, 0.046 gives 10.12 for the notice.
    bool drewCredits = false, drewVersion = false, drewNotice = false;
    for (const auto& f : probe.renderer.fonts)
    {
        drewCredits |= std::abs (f.getHeight() - 0.054f * 220.0f) < 1e-3f;
        drewNotice |= std::abs (f.getHeight() - 0.046f * 220.0f) < 1e-3f;
    }
    for (const auto& glyph : probe.renderer.glyphs)
    {
        // The version text has the same height as the credits, so its place in the lower half,
        // below y = 110, tells it apart.
        drewVersion |= glyph.origin.y > 110.0f && std::abs (glyph.fontHeight - 0.054f * 220.0f) < 1e-3f;
        EXPECT_GE (glyph.origin.x, 100.0f - 1.0f);   // every text starts at the margin
    }
    EXPECT_TRUE (drewCredits);
    EXPECT_TRUE (drewVersion);
    EXPECT_TRUE (drewNotice);
    velloro::test::savePicture (velloro::test::snapshot (window, 2.0f, juce::Colour (0xff1a1a1e)), "about-box");

    // Without a parent there is nowhere to show it.
    DrawableBar loose { true };
    // The loose bar needs the logo before its size is set; without an about spot the press would
    // show nothing about the missing parent.
    loose.logo = bar.logo;
    loose.setSize (342, 24);
    loose.mouseDown (velloro::test::mouseEventOn (loose, loose.aboutArea.getCentre(), juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ (loose.aboutPopup.getParentComponent(), nullptr);
}

// The credits wrap inside the card at every window width: no text reaches its right edge.
TEST (AboutBox, ItsTextsFitInsideTheCardAtEveryWidth)
{
    VELLORO_REQUIRE_DISPLAY();
    for (int width : { 600, 1238, 1920 })
    {
        SCOPED_TRACE (width);
        DrovaneAudioProcessor processor;
        auto editor = velloro::test::openEditor (processor);
        editor->setSize (width, editor->getHeight());
        editor->setTopLeftPosition (0, 0);
        velloro::test::DesktopWindow desktop (*editor);
        auto& bar = editor->mainWindow->brandBar;
        desktop.click (bar, bar.aboutArea.getCentre().roundToInt(), juce::ModifierKeys::leftButtonModifier);
        auto& box = bar.aboutPopup;
        ASSERT_TRUE (box.isShowing());   // the pointer stays on the logo

        const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
        const auto card = editor->getLocalArea (&box, box.getLocalBounds());
        const float scale = (float) width / 804.0f;
        const int margin = juce::roundToInt ((float) (box.getParentComponent()->getWidth() / 8) * scale);
        // The texts' light grey, against the dark card over whatever lies behind it.
        const auto isText = [] (juce::Colour c) { return c.getBrightness() > 0.55f; };
        const auto textArea = card.withTrimmedLeft (margin);
        const auto rightEdge = card.withLeft (card.getRight() - juce::roundToInt (6.0f * scale));
        EXPECT_GT (velloro::test::countPixels (image, textArea, isText), 200);
        EXPECT_EQ (velloro::test::countPixels (image, rightEdge, isText), 0);
        // The credits' wrapped last words ("fonts team)") are there: text in the card's
        // upper half right of its middle, on the line above the copyright.
        EXPECT_GT (velloro::test::countPixels (image, card.withTrimmedLeft (card.getWidth() / 2).withHeight (card.getHeight() / 2), isText), 20);
        velloro::test::savePicture (image, "about-box-" + juce::String (width));
    }
}

TEST_F (BrandBar, WithoutALogoThereIsNoAboutSpot)
{
    bar.logo = {};
    bar.updateLayout();
    EXPECT_EQ (bar.aboutArea.getWidth(), 0.0f);
    // With a logo this point would lie in the about area, which starts at x = 1.71 and covers y =
    // 2.9 to 22.1. Without one the area has no width and cannot be hit.
    bar.mouseDown (pressedAt ({ 2.0f, 12.0f }));
    EXPECT_FALSE (aboutShowing());
    EXPECT_FALSE (bar.hitTest (2, 12));
}

TEST_F (BrandBar, PaintsLinkInItsStateColourAndHoverOverTheLogo)
{
    auto paint = [this]
    {
        // A fresh probe for each call, so the result holds this one drawing and nothing of an
        // earlier state.
        velloro::test::Probe probe (342, 24);
        bar.paintEntireComponent (probe.g, false);
        return probe.pixels();
    };
    auto linkColourCount = [] (const velloro::test::Pixels& p, juce::Colour c, juce::Rectangle<int> area)
    {
        // Only pixels of exactly this colour count. The blended ones at the edges of the letters
        // match none of the three, so the states cannot be mixed up.
        return velloro::test::countPixels (p.image, area, [c] (juce::Colour x) { return x == c; });
    };
    const auto linkRect = bar.linkArea.getSmallestIntegerContainer();

    EXPECT_GT (linkColourCount (paint(), bar.linkColour, linkRect), 20);
    // The state is set directly, without mouse events, because only the drawing is under test
    // here.
    bar.linkState = DrawableBar::linkHover;
    EXPECT_GT (linkColourCount (paint(), bar.linkHoverColour, linkRect), 20);
    bar.linkState = DrawableBar::linkPressed;
    EXPECT_GT (linkColourCount (paint(), bar.linkDownColour, linkRect), 20);

    // No background of its own.
    EXPECT_EQ (paint().at (100, 1).getAlpha(), 0);

    bar.linkState = DrawableBar::linkNormal;
    const auto plain = paint();
    bar.aboutHover = true;
    const auto hovered = paint();
    // the tint covers the top 95 % of the logo
    EXPECT_NE (hovered.at (5, 4), plain.at (5, 4));
    // The logo runs from y = 2.9 over 19.2 units, and 95 % of that is 18.24, so the tint ends at
    // 21.14. Row 22 lies below it and must look the same as before.
    EXPECT_EQ (hovered.at (5, 22), plain.at (5, 22));

    // The version text in grey, right of the globe.
    const auto version = juce::Rectangle<float> (bar.iconArea.getRight() + 6.0f, 10.0f, 120.0f, 10.0f).getSmallestIntegerContainer();
    EXPECT_GT (velloro::test::countPixels (plain.image, version, [] (juce::Colour c) { return c.getAlpha() > 0; }), 20);
}

TEST_F (BrandBar, SaysSoWhenNoBrowserOpens)
{
    VELLORO_REQUIRE_DISPLAY();
    const velloro::test::DisplayTurn turn;   // the box is a window of its own
    OpenerStub opener;
    // Set before the click, because the bar acts on the outcome of the request as soon as the link
    // is released.
    opener.outcome = ExternalOpener::Outcome::noOpener;

    const auto link = bar.linkArea.getCentre();
    bar.mouseEnter (at (link));
    bar.mouseDown (pressedAt (link));
    bar.mouseUp (at (link));
    ASSERT_EQ (opener.requests.size(), 1u);
    EXPECT_EQ (bar.linkState, DrawableBar::linkHover);   // the bar stays as it was

    juce::Component::SafePointer<juce::AlertWindow> box;
    // The box is shown through the message loop, so the loop runs for up to 3 seconds while the
    // modal components are searched for an alert window.
    ASSERT_TRUE (velloro::test::runMessageLoopUntil ([&box]
    {
        auto& modal = *juce::ModalComponentManager::getInstance();
        for (int i = 0; i < modal.getNumModalComponents(); ++i)
            if (auto* alert = dynamic_cast<juce::AlertWindow*> (modal.getModalComponent (i)))
                box = alert;
        return box != nullptr;
    }, 3000));
    EXPECT_EQ (box->getName(), "No browser");
    EXPECT_EQ (DrawableBar::noBrowserMessage, "Website unreachable.");
    EXPECT_EQ (box->getNumButtons(), 1);
    // Ending the modal state does not delete the box at once. The loop runs until the SafePointer
    // turns null, so the box is gone before the second half counts modal components.
    box->exitModalState (0);
    EXPECT_TRUE (velloro::test::runMessageLoopUntil ([&box] { return box == nullptr; }));

    // An opened browser brings no box.
    opener.outcome = ExternalOpener::Outcome::opened;
    bar.goOnline ("https://example.org");
    // The condition is never met, so the loop runs its full 100 ms, which gives a box that should
    // not come the time to appear.
    velloro::test::runMessageLoopUntil ([] { return false; }, 100);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}

TEST (ProductLogo, FollowsThePictureAndTakesNoClicks)
{
    kelvarine::show_logo_velloro logo (
        juce::ImageCache::getFromMemory (BinaryData::velloro_logo_small_png, BinaryData::velloro_logo_small_pngSize));
    ASSERT_EQ (logo.image.getWidth(), 600);
    ASSERT_EQ (logo.image.getHeight(), 200);
    logo.setBounds (4, 279, 120, 56);
    // The height asked for, 56, gives way to the picture's proportions: 600 by 200 is 3 to 1, so
    // 120 wide makes 40 high. Position and width stay as given.
    EXPECT_EQ (logo.getBounds(), juce::Rectangle<int> (4, 279, 120, 40));
    // A component keeps its alpha in 8 bits, so 0.5 can come back off by up to one step of 1/255.
    EXPECT_NEAR (logo.getAlpha(), 0.5f, 1.0f / 255.0f);
    // Both start as true, so the checks pass only if the call really writes false.
    bool self = true, children = true;
    logo.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);

    // The whole picture, scaled down into the box.
    velloro::test::Probe probe (120, 40);
    logo.paint (probe.g);
    EXPECT_GT (velloro::test::countPixels (probe.image, { 0, 0, 120, 40 }, [] (juce::Colour c) { return c.getAlpha() > 0; }), 200);
}
