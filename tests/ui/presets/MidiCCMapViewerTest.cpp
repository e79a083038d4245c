// The controller map viewer: its size, its rows and what it draws, and the call-out
// box it opens in: pointing at the button, scrolling when the window is too short.
#include <gtest/gtest.h>

#include "engine/PluginProcessor.h"
#include "tests/support/TestHelpers.h"
#include "support/DesktopHelpers.h"
#include "tests/ui/theme/GraphicsProbe.h"
#include "ui/presets/MidiCCMapViewer.h"

using kelvarine::MidiCCMapViewer;
using Binding = kelvarine::MidiCCLearnManager::BindingInfo;

namespace
{
    // Makes n bindings with the controllers 0 to n - 1 over the full range. No controller repeats,
    // so every row shows its number. FxParams is indexed directly, so n must stay within its
    // length.
    std::vector<Binding> manyBindings (int n)
    {
        std::vector<Binding> rows;
        for (int i = 0; i < n; ++i)
            rows.push_back ({ i, FxParams[i].id, 0.0f, 1.0f });
        return rows;
    }

    TEST (MidiCCMapViewer, SizeGrowsByARowPerBinding)
    {
        // The height is 56 + 16 * max (n, 1): 2 rows give 56 + 32 = 88 and 40 rows give 56 + 640 =
        // 696. With no bindings the note takes the space of one row, which is why 0 and 1 both
        // give 72.
        const std::pair<int, int> cases[] = { { 0, 72 }, { 1, 72 }, { 2, 88 }, { 23, 424 }, { 40, 696 } };
        for (const auto& [n, height] : cases)
        {
            const auto viewer = MidiCCMapViewer::create (manyBindings (n));
            EXPECT_EQ (viewer->getBounds(), juce::Rectangle<int> (0, 0, 310, height)) << n;
        }
    }

    TEST (MidiCCMapViewer, RowsShowNamesRangesAndEachControllerOnce)
    {
        // The second binding of controller 7 leaves its number blank. "zz9" has no parameter name
        // and falls back to its ID, and its minimum of 0.8 above its maximum of 0.2 makes it
        // reversed; the two values are shown as bound, not swapped.
        const auto viewer = MidiCCMapViewer::create ({ { 1, "ps1", 0.25f, 1.0f },
                                                       { 7, "hr1", 0.0f, 1.0f },
                                                       { 7, "zz9", 0.8f, 0.2f } });
        struct Expected
        {
            const char *cc, *name, *min, *max;
            bool reversed;
        };
        const Expected expected[] = { { "1", "Start", "0.25", "1.00", false },
                                      { "7", "Width", "0.00", "1.00", false },
                                      { "", "zz9", "0.80", "0.20", true } };
        for (size_t i = 0; i < 3; ++i)
        {
            const auto row = viewer->rowText (i);
            EXPECT_EQ (row.cc, expected[i].cc) << i;
            EXPECT_EQ (row.name, expected[i].name) << i;
            EXPECT_EQ (row.min, expected[i].min) << i;
            EXPECT_EQ (row.max, expected[i].max) << i;
            EXPECT_EQ (row.reversed, expected[i].reversed) << i;
        }

        // The names come from a replaceable callback, and rowText() has to cope with none being
        // set.
        viewer->nameForId = nullptr;
        EXPECT_EQ (viewer->rowText (0).name, "ps1") << "without names the ID is shown";
    }

    TEST (MidiCCMapViewer, TheControllerMapsOrderIsKept)
    {
        DrovaneAudioProcessor processor;
        auto& map = processor.midiCCManager;
        map.forgetAll();
        // Bound out of order on purpose, controllers 7, 1, 7 and "pt1" before "ps1", so rows in
        // the order of binding would fail the checks below.
        for (auto [id, cc] : { std::pair { "pt1", 7 }, { "hr1", 1 }, { "ps1", 7 } })
            ASSERT_EQ (map.bindManually (processor.apvts.getParameter (id), cc, 0.0f, 1.0f),
                       kelvarine::MidiCCLearnManager::BindResult::bound);

        const auto viewer = MidiCCMapViewer::create (map.getAllBindings());
        ASSERT_EQ (viewer->bindings.size(), 3u);
        // By controller, then by parameter ID ("ps1" before "pt1"), not by name.
        EXPECT_EQ (viewer->rowText (0).name, "Width");
        EXPECT_EQ (viewer->rowText (1).name, "Start");
        EXPECT_EQ (viewer->rowText (2).name, "Time");
        EXPECT_EQ (viewer->rowText (2).cc, "");
        // Three rows: 56 + 3 * 16 = 104.
        EXPECT_EQ (viewer->getHeight(), 104);
        map.forgetAll();
    }

    //==============================================================================
    struct Painted : ::testing::Test
    {
        Painted() { velloro::test::applyTheme (look, true); }

        // The look is attached only while the snapshot is taken, so the viewer does not hold on to
        // it afterwards.
        juce::Image paint (MidiCCMapViewer& viewer)
        {
            viewer.setLookAndFeel (&look);
            auto image = velloro::test::snapshot (viewer);
            viewer.setLookAndFeel (nullptr);
            return image;
        }

        juce::Colour background() { return look.findColour (juce::PopupMenu::backgroundColourId); }

        // Counts the pixels of an area that are not within a tolerance of 24 of the menu
        // background, so shades very close to it do not pass for drawing. It depends on the theme
        // set in the constructor.
        int inked (const juce::Image& image, juce::Rectangle<int> area)
        {
            const auto bg = background();
            return velloro::test::countPixels (image, area, [bg] (juce::Colour c) { return ! velloro::test::near (c, bg, 24); });
        }

        kelvarine::OstrelLookAndFeel_V2 look;
    };

    TEST_F (Painted, WithoutBindingsOnlyTheHintHeadingsAndTheNote)
    {
        auto viewer = MidiCCMapViewer::create ({});
        const auto image = paint (*viewer);
        EXPECT_GT (inked (image, { 4, 0, 300, 22 }), 0) << "hint";
        EXPECT_GT (inked (image, { 6, 25, 28, 16 }), 0) << "CC heading";
        // The note stands where the first row would be, from y = 42 on.
        EXPECT_GT (inked (image, { 60, 46, 190, 24 }), 0) << "no-mappings note";
        // One pixel wide strips at two of the places where the column rules run once there are
        // rows.
        EXPECT_EQ (inked (image, { 40, 48, 1, 24 }), 0) << "no column rules";
        EXPECT_EQ (inked (image, { 250, 48, 1, 24 }), 0);
    }

    TEST_F (Painted, RowsColumnsAndTheReversedRangeArrow)
    {
        auto viewer = MidiCCMapViewer::create ({ { 1, "ps1", 0.25f, 1.0f },
                                                 { 7, "hr1", 0.0f, 1.0f },
                                                 { 7, "zz9", 0.8f, 0.2f } });
        const auto image = paint (*viewer);
        const auto isOrange = [] (juce::Colour c) { return velloro::test::near (c, juce::Colours::orange, 40); };
        // Only the x and width of the cell passed in are used. Row i starts at 42 + 16 * i, and a
        // pixel is left off at the top and bottom to keep clear of its neighbours: row 2 is probed
        // from y = 75 to 88.
        auto row = [] (int i, juce::Rectangle<int> cell) { return cell.withY (42 + 16 * i + 1).withHeight (14); };

        EXPECT_GT (inked (image, row (0, { 8, 0, 24, 0 })), 0) << "controller 1";
        EXPECT_GT (inked (image, row (1, { 8, 0, 24, 0 })), 0) << "controller 7";
        EXPECT_EQ (inked (image, row (2, { 8, 0, 24, 0 })), 0) << "controller 7 again: shown once";
        for (int i = 0; i < 3; ++i)
            EXPECT_GT (inked (image, row (i, { 48, 0, 130, 0 })), 0) << "name of row " << i;

        // The strip spans x = 244 to 256 and so includes the column rule at 250. Counting ink
        // would always find that rule, so the arrow is looked for by its orange.
        EXPECT_EQ (velloro::test::countPixels (image, row (0, { 244, 0, 13, 0 }), isOrange), 0);
        EXPECT_EQ (velloro::test::countPixels (image, row (1, { 244, 0, 13, 0 }), isOrange), 0);
        EXPECT_GT (velloro::test::countPixels (image, row (2, { 244, 0, 13, 0 }), isOrange), 8);

        // More than 50 of the 60 pixels must be drawn, which takes a nearly unbroken line; text
        // crossing the strip would not be enough.
        for (int x : { 40, 190, 250 })
            EXPECT_GT (inked (image, { x, 30, 1, 60 }), 50) << "column rule at " << x;
    }

    //==============================================================================
    // The main window's grid with the "CC Map View" button inside a nested panel, so
    // that its place in the window differs from its place in its parent.
    struct CallOut : ::testing::Test
    {
        // The strip at x = 300 and the button at 94 inside it put the button at (394, 2) in the
        // window. Its centre is at x = 422 and its bottom edge at y = 16, the point the arrow
        // tests expect.
        CallOut()
        {
            velloro::test::applyTheme (look, true);
            window.setLookAndFeel (&look);
            window.setSize (804, 440);
            window.addAndMakeVisible (strip);
            strip.setBounds (300, 0, 200, 40);
            strip.addAndMakeVisible (button);
            button.setBounds (94, 2, 56, 14);
        }

        // A test that stops at a failed assertion can leave its box open. Boxes are deleted from
        // the message loop, so the loop has to run until none is left, before the look is taken
        // off the window.
        ~CallOut() override
        {
            for (auto* c : window.getChildren())
                if (auto* box = dynamic_cast<juce::CallOutBox*> (c))
                    box->exitModalState (0);
            velloro::test::runMessageLoopUntil ([this] { return findBox() == nullptr; }, 2000);
            window.setLookAndFeel (nullptr);
        }

        // Returns the first box found, so tests that open several must close each one before the
        // next.
        juce::CallOutBox* findBox()
        {
            for (auto* c : window.getChildren())
                if (auto* box = dynamic_cast<juce::CallOutBox*> (c))
                    return box;
            return nullptr;
        }

        // Expects the scrolling frame to be the box's first child. The cast is dereferenced
        // unchecked, so a different layout inside the box would break every test that uses this.
        static juce::Viewport& frameOf (juce::CallOutBox& box) { return *dynamic_cast<juce::Viewport*> (box.getChildComponent (0)); }

        // Records the outline the box draws, arrow included.
        struct OutlineLook : kelvarine::OstrelLookAndFeel_V2
        {
            void drawCallOutBoxBackground (juce::CallOutBox& box, juce::Graphics& g, const juce::Path& path, juce::Image& cache) override
            {
                // The path is in the box's own coordinates, so the box's position is kept with it
                // for the conversion to the window's.
                outline = path;
                outlineOrigin = box.getPosition();
                kelvarine::OstrelLookAndFeel_V2::drawCallOutBoxBackground (box, g, path, cache);
            }
            juce::Path outline;
            juce::Point<int> outlineOrigin;
        };

        // The arrow's tip: the outline's highest point, in the window's coordinates.
        juce::Point<float> arrowTip()
        {
            // The picture itself is not used: taking it makes the box paint, and painting is what
            // fills in the outline.
            velloro::test::snapshot (window);
            // Starts far below any real point, so the first point of the outline replaces it.
            juce::Point<float> tip { 0.0f, 1.0e9f };
            // The path is walked as straight segments and both ends of each are compared, so no
            // corner is missed. The highest point is the arrow's tip only while the box hangs
            // below the button.
            for (juce::PathFlatteningIterator it (look.outline); it.next();)
                for (auto p : { juce::Point<float> (it.x1, it.y1), juce::Point<float> (it.x2, it.y2) })
                    if (p.y < tip.y)
                        tip = p;
            return tip + look.outlineOrigin.toFloat();
        }

        // Declared before the window so that it is destroyed after the components that use it.
        OutlineLook look;
        juce::Component window, strip;
        juce::TextButton button { "CC Map View" };
    };

    TEST_F (CallOut, TheArrowPointsAtTheButton)
    {
        auto& box = MidiCCMapViewer::launch (MidiCCMapViewer::create ({ { 1, "ps1", 0.0f, 1.0f } }), button, window);
        EXPECT_EQ (box.getParentComponent(), &window);
        EXPECT_TRUE (box.isCurrentlyModal());

        // Written out in window coordinates. An arrow placed by the button's position in its
        // parent would point at x = 122 instead of 422.
        const juce::Rectangle<float> buttonInWindow (394.0f, 2.0f, 56.0f, 14.0f);
        const auto tip = arrowTip();
        EXPECT_NEAR (tip.x, buttonInWindow.getCentreX(), 1.0f);
        EXPECT_NEAR (tip.y, buttonInWindow.getBottom(), 1.0f);
        EXPECT_GT (box.getY(), 0) << "below the button";

        // The table fits: shown whole, without a scroll bar.
        auto& frame = frameOf (box);
        EXPECT_EQ (frame.getBounds().getWidth(), 310);
        // One binding needs 56 + 16 = 72, so the frame is exactly as high as the table.
        EXPECT_EQ (frame.getHeight(), 72);
        EXPECT_FALSE (frame.getVerticalScrollBar().isVisible());
    }

    TEST_F (CallOut, FortyBindingsScrollInsideTheWindow)
    {
        auto& box = MidiCCMapViewer::launch (MidiCCMapViewer::create (manyBindings (40)), button, window);

        EXPECT_TRUE (window.getLocalBounds().contains (box.getBounds())) << box.getBounds().toString();
        // A table too long for the window must not move the box: the arrow still points at the
        // middle of the button's lower edge, 394 + 28 = 422 and 2 + 14 = 16.
        const auto tip = arrowTip();
        EXPECT_NEAR (tip.x, 422.0f, 1.0f);
        EXPECT_NEAR (tip.y, 16.0f, 1.0f);

        auto& frame = frameOf (box);
        auto* viewer = dynamic_cast<MidiCCMapViewer*> (frame.getViewedComponent());
        ASSERT_NE (viewer, nullptr);
        EXPECT_EQ (viewer->getHeight(), 696);
        EXPECT_LT (frame.getHeight(), 696);
        // The frame grows by the width of the scroll bar, so the bar does not cover the columns
        // and the visible width stays 310.
        EXPECT_EQ (frame.getWidth(), 310 + frame.getScrollBarThickness()) << "the scroll bar beside the columns";
        EXPECT_EQ (frame.getViewWidth(), 310);
        EXPECT_TRUE (frame.getVerticalScrollBar().isVisible());

        // Scrolled to the end, the last row is in view.
        frame.setViewPosition (0, 696);
        // Row 39 is the last of the 40 and starts at 42 + 624 = 666. The requested position of 696
        // is past the end, and the viewport limits it, so the row has to lie wholly between the
        // top and bottom of the view.
        const int lastRowTop = 42 + 16 * 39;
        EXPECT_LE (frame.getViewPositionY(), lastRowTop);
        EXPECT_GE (frame.getViewPositionY() + frame.getViewHeight(), lastRowTop + 16);
    }

    TEST_F (CallOut, TablesUpToTheRoomBelowTheButtonShowWhole)
    {
        // Below the button: 440 - 16 (its bottom) + the arrow's reach into the
        // border, less the border on both sides.
        juce::Component::SafePointer<juce::CallOutBox> probe (
            &MidiCCMapViewer::launch (MidiCCMapViewer::create ({}), button, window));
        // The border size is taken from a real box, which is why an empty one is launched first.
        const int tallest = MidiCCMapViewer::tallestContentFor ({ 394, 2, 56, 14 }, 440, probe->getBorderSize(),
                                                                MidiCCMapViewer::callOutArrowSize);
        probe->exitModalState (0);
        // The safe pointer turns null when the box is deleted. Waiting for that keeps findBox()
        // from returning this box in the loop below.
        ASSERT_TRUE (velloro::test::runMessageLoopUntil ([&probe] { return probe == nullptr; }));

        // The height formula turned round, with the division rounding down. If tallest were 400,
        // 344 / 16 would give 21 rows: these need 392 and fit, while 22 need 408 and scroll.
        const int fitting = (tallest - 56) / 16;
        for (int n : { fitting, fitting + 1 })
        {
            auto& box = MidiCCMapViewer::launch (MidiCCMapViewer::create (manyBindings (n)), button, window);
            EXPECT_TRUE (window.getLocalBounds().contains (box.getBounds())) << n << ": " << box.getBounds().toString();
            // The two counts sit on either side of the limit, so being off by a single row in
            // either direction fails here.
            EXPECT_EQ (frameOf (box).getVerticalScrollBar().isVisible(), n > fitting) << n;
            EXPECT_NEAR (arrowTip().y, 16.0f, 1.0f) << n;
            // Only one box may be open at a time, since both findBox() and the recorded outline
            // know just one.
            box.exitModalState (0);
            ASSERT_TRUE (velloro::test::runMessageLoopUntil ([this] { return findBox() == nullptr; }));
        }
    }

    TEST_F (CallOut, PicturesInBothThemes)
    {
        for (bool dark : { true, false })
        {
            velloro::test::applyTheme (look, dark);
            auto rows = manyBindings (30);
            // One reversed range, 0.9 down to 0.1, so that the pictures include the arrow.
            rows[2] = { 2, "hr1", 0.9f, 0.1f };
            auto& box = MidiCCMapViewer::launch (MidiCCMapViewer::create (rows), button, window);
            // Taken while the box is open and with the window colour of the current theme behind
            // it. The pictures are saved for viewing and not compared, so the test itself checks
            // only that each box closes.
            const auto image = velloro::test::snapshot (window, 1.5f, look.findColour (juce::ResizableWindow::backgroundColourId));
            velloro::test::savePicture (image, juce::String ("cc-map-viewer-") + (dark ? "dark" : "light"));
            box.exitModalState (0);
            ASSERT_TRUE (velloro::test::runMessageLoopUntil ([this] { return findBox() == nullptr; }));
        }
        velloro::test::applyTheme (look, true);
    }

    TEST_F (CallOut, DismissingDeletesTheViewer)
    {
        auto& box = MidiCCMapViewer::launch (MidiCCMapViewer::create (manyBindings (3)), button, window);
        // A safe pointer sees the deletion without keeping the viewer alive.
        juce::Component::SafePointer<juce::Component> viewer (frameOf (box).getViewedComponent());
        ASSERT_NE (viewer, nullptr);

        box.dismiss();
        // The deletion happens in the message loop, after dismiss() has returned. From then on the
        // reference to the box is dangling, so the last check asks the window and does not touch
        // it.
        EXPECT_TRUE (velloro::test::runMessageLoopUntil ([&viewer] { return viewer == nullptr; }));
        EXPECT_EQ (findBox(), nullptr);
    }
}
