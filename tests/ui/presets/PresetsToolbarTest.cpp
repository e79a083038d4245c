// The preset toolbar on the processor's own library: stepping, layout, overlays,
// the undo controls, the names it shows and the preset-change chain.
#include "ui/presets/PresetsUiFixture.h"

#include "ui/theme/GraphicsProbe.h"
#include "ui/theme/PresetsColourScheme.h"

using kelvarine::PresetsToolbar;
using velloro::test::runMessageLoopUntil;

namespace
{
    using ToolbarTest = velloro::test::PresetsUi;

    // Returns the index the manager stored in its selection tree as text. An absent property
    // becomes "(none)", so a missing index cannot be mistaken for a stored one, not even for "0".
    juce::String indexProperty (const kelvarine::PresetManager& m)
    {
        return m.selection.hasProperty (kelvarine::PropertyID::indexId) ? m.selection[kelvarine::PropertyID::indexId].toString()
                                                                         : "(none)";
    }
}

// Each case sets a starting selection, clicks one step button and then checks the load, the
// selected index, the stored index and the two displays together, so that they cannot drift apart.
TEST_F (ToolbarTest, StepsWrapThroughTheVisiblePresets)
{
    auto& toolbar = makeToolbar();
    manager().applyFilter ({ { "Pad" }, {} });
    ASSERT_EQ (manager().visibleCount, 3u);
    const std::vector<juce::String> pads { "Dusk Choir", "Glass Horizon", "Velloro Space" };
    // The order matters as well as the names, because expected in the cases below indexes both
    // this list and the manager's visible presets.
    ASSERT_EQ (names (manager()), pads);

    struct Case
    {
        // Empty means that nothing is selected before the click.
        std::optional<size_t> selected;
        bool forward;
        size_t expected;
    };
    // With three visible presets, next from 2 wraps to 0 and previous from 0 wraps to 2. Without a
    // selection, next enters the list at its start (0) and previous at its end (2).
    const Case cases[] = {
        { std::nullopt, true, 0 }, { std::nullopt, false, 2 },
        { 0, true, 1 },            { 0, false, 2 },
        { 2, true, 0 },            { 2, false, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.selected.has_value() ? juce::String ((int) *c.selected) : "none") + (c.forward ? " next" : " previous"));
        // The reset clears only the optional, not the index stored in the selection tree. In the
        // second case the tree may still hold the first case's index, so the check after the click
        // also needs the step to write the new one.
        if (c.selected.has_value())
            manager().selectPreset (*c.selected);
        else
            manager().selectedIndex.reset();
        // Drops whatever the setup and the previous case recorded. The comparison after the click
        // then demands exactly one load, not merely a correct last one.
        loads.clear();

        click (c.forward ? toolbar.nextButton : toolbar.previousButton);

        EXPECT_EQ (loads, std::vector<juce::String> { pads[c.expected] });
        EXPECT_EQ (manager().selectedIndex, std::optional<size_t> (c.expected));
        EXPECT_EQ (indexProperty (manager()), juce::String ((int) c.expected));
        EXPECT_EQ (toolbar.nameButton.getButtonText(), pads[c.expected]);
        EXPECT_EQ (toolbar.typeDisplay.getText(), "Pad");
    }
}

// With a visible count of zero there is no index to wrap to, so both buttons must leave the loads,
// the selection and the parameter state as they were.
TEST_F (ToolbarTest, StepsWithNothingVisibleLoadAndRecordNothing)
{
    auto& toolbar = makeToolbar();
    manager().applyFilter ({ { "No such type" }, {} });
    ASSERT_EQ (manager().visibleCount, 0u);
    // Taken after the filter is applied, so only the clicks can cause a difference. Comparing the
    // whole state as XML also catches writes to properties this test does not name.
    const auto state = processor->apvts.copyState().toXmlString();

    for (auto* b : { &toolbar.nextButton, &toolbar.previousButton })
    {
        click (*b);
        EXPECT_TRUE (loads.empty());
        EXPECT_FALSE (manager().selectedIndex.has_value());
        EXPECT_EQ (indexProperty (manager()), "(none)");
    }
    EXPECT_EQ (processor->apvts.copyState().toXmlString(), state);
    EXPECT_EQ (toolbar.nameButton.getButtonText(), "Velloro Space");
}

TEST_F (ToolbarTest, LaysOutTheStripOnTheDesignGrid)
{
    auto& toolbar = makeToolbar();
    // Neighbours in the row are 2 pixels apart: the type display ends at 1 + 78 = 79 and the name
    // button starts at 81. The undo and redo buttons share the width of the button below them, 24
    // + 2 + 24 = 50.
    const std::pair<juce::Component*, juce::Rectangle<int>> expected[] = {
        { &toolbar.typeDisplay, { 1, 4, 78, 16 } },      { &toolbar.nameButton, { 81, 1, 243, 22 } },
        { &toolbar.previousButton, { 326, 1, 26, 22 } }, { &toolbar.nextButton, { 354, 1, 26, 22 } },
        { &toolbar.saveButton, { 382, 1, 34, 22 } },     { &toolbar.undoButton, { 418, 1, 24, 10 } },
        { &toolbar.redoButton, { 444, 1, 24, 10 } },     { &toolbar.originalButton, { 418, 12, 50, 12 } },
    };
    for (const auto& [c, bounds] : expected)
        EXPECT_EQ (c->getBounds(), bounds) << c->getName();

    // Too narrow for the name: nothing gets a negative size.
    toolbar.setSize (150, 10);
    for (auto* c : toolbar.getChildren())
    {
        EXPECT_GE (c->getWidth(), 0);
        EXPECT_GE (c->getHeight(), 0);
        // A child squeezed to nothing may lie at any x, so only children that still cover an area
        // must end inside the 150 pixels.
        if (! c->getBounds().isEmpty())
        {
            EXPECT_LE (c->getRight(), 150);
        }
    }
    EXPECT_EQ (toolbar.nameButton.getWidth(), 0);
    // The type display keeps 4 pixels free above and below: a height of 10 leaves 10 - 8 = 2, just
    // as the full strip leaves 16.
    EXPECT_EQ (toolbar.typeDisplay.getBounds(), juce::Rectangle<int> (1, 4, 78, 2));
}

TEST_F (ToolbarTest, PutsItsOverlaysHiddenIntoTheWindowAndPlacesThem)
{
    auto& toolbar = makeToolbar();
    EXPECT_EQ (toolbar.savePanel.getParentComponent(), &window);
    EXPECT_EQ (toolbar.browser.getParentComponent(), &window);
    EXPECT_FALSE (toolbar.savePanel.isVisible());
    EXPECT_FALSE (toolbar.browser.isVisible());
    EXPECT_GT (window.getIndexOfChildComponent (&toolbar.savePanel), window.getIndexOfChildComponent (&toolbar));
    EXPECT_EQ (toolbar.getNumChildComponents(), 9);   // its eight items and the filter mark
    EXPECT_EQ (toolbar.getIndexOfChildComponent (&toolbar.browser), -1);

    struct Case
    {
        int y;
        juce::Rectangle<int> browser;
    };
    const Case cases[] = {
        { 382, { 0, 0, 804, 382 } },   // above, down to the toolbar's top
        { 121, { 0, 0, 804, 121 } },
        { 120, { 0, 144, 804, 296 } }, // below, to the window's bottom
        { 0, { 0, 24, 804, 396 } },    // below, at most 0.9 of the window
    };
    for (const auto& c : cases)
    {
        toolbar.setTopLeftPosition (322, c.y);
        EXPECT_EQ (toolbar.browser.getBounds(), c.browser) << c.y;
        EXPECT_EQ (toolbar.savePanel.getBounds(), juce::Rectangle<int> (0, 0, 804, 440)) << c.y;
    }

    toolbar.setTopLeftPosition (322, 382);
    window.setSize (1000, 600);
    EXPECT_EQ (toolbar.savePanel.getBounds(), juce::Rectangle<int> (0, 0, 1000, 600));
    EXPECT_EQ (toolbar.browser.getBounds(), juce::Rectangle<int> (0, 0, 1000, 382));

    // The name button opens the browser; save waits until it is closed again.
    click (toolbar.nameButton);
    EXPECT_TRUE (toolbar.browser.isVisible());
    EXPECT_FALSE (toolbar.saveButton.isEnabled());
    click (toolbar.nameButton);
    EXPECT_FALSE (toolbar.browser.isVisible());
    EXPECT_TRUE (toolbar.saveButton.isEnabled());

    click (toolbar.saveButton);
    EXPECT_TRUE (toolbar.savePanel.isVisible());
}

TEST_F (ToolbarTest, UndoControlsFollowTheHistory)
{
    auto& toolbar = makeToolbar();
    auto& um = processor->undoManager;
    // The idle state of all three controls, in which the tooltips are plain words instead of step
    // counts. It serves as a check at the start and as the condition to wait for at the end.
    const auto reset = [&]
    {
        return toolbar.originalButton.getButtonText() == "original" && ! toolbar.originalButton.isEnabled()
               && ! toolbar.originalButton.getToggleState() && ! toolbar.undoButton.isEnabled()
               && ! toolbar.redoButton.isEnabled() && toolbar.undoButton.getTooltip() == "Undo"
               && toolbar.redoButton.getTooltip() == "Redo";
    };
    EXPECT_TRUE (reset());
    EXPECT_EQ (toolbar.originalButton.getTooltip(),
               "Quick compare to original by clicking on undo all then click redo all to reapply all changes.");

    // This tree belongs to no parameter state. Passing the undo manager to its edits fills the
    // history without changing a parameter.
    juce::ValueTree scratch ("scratch");
    for (int v : { 1, 2 })
    {
        // Each value gets its own transaction and so counts as one undo step. Without this call
        // both edits would share a transaction and be undone together.
        um.beginNewTransaction();
        scratch.setProperty ("v", v, &um);
    }
    // The undo manager reports changes asynchronously, so the controls are up to date only once
    // the message loop has run.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return toolbar.undoButton.getTooltip() == "2"; }));
    EXPECT_EQ (toolbar.originalButton.getButtonText(), "undo all");
    EXPECT_TRUE (toolbar.originalButton.isEnabled());
    EXPECT_TRUE (toolbar.originalButton.getToggleState());
    EXPECT_TRUE (toolbar.undoButton.isEnabled());
    EXPECT_FALSE (toolbar.redoButton.isEnabled());
    EXPECT_EQ (toolbar.redoButton.getTooltip(), "0");

    click (toolbar.originalButton);   // back to the sound as loaded
    // The undo itself takes effect at once and needs no wait; only the controls lag behind. The
    // property disappears because it did not exist before the first edit.
    EXPECT_FALSE (scratch.hasProperty ("v"));
    ASSERT_TRUE (runMessageLoopUntil ([&] { return toolbar.originalButton.getButtonText() == "redo all"; }));
    EXPECT_FALSE (toolbar.undoButton.isEnabled());
    EXPECT_EQ (toolbar.undoButton.getTooltip(), "0");
    EXPECT_TRUE (toolbar.redoButton.isEnabled());
    EXPECT_EQ (toolbar.redoButton.getTooltip(), "2");

    click (toolbar.originalButton);   // every change again
    EXPECT_EQ ((int) scratch["v"], 2);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return toolbar.originalButton.getButtonText() == "undo all"; }));

    click (toolbar.undoButton);
    EXPECT_EQ ((int) scratch["v"], 1);
    // One of two steps is undone, so each tooltip shows 1. The large button still offers "undo
    // all" because a step is left to undo.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return toolbar.redoButton.getTooltip() == "1"; }));
    EXPECT_EQ (toolbar.undoButton.getTooltip(), "1");
    EXPECT_EQ (toolbar.originalButton.getButtonText(), "undo all");
    click (toolbar.redoButton);
    EXPECT_EQ ((int) scratch["v"], 2);

    um.clearUndoHistory();
    EXPECT_TRUE (runMessageLoopUntil (reset));
}

// Both a parameter edit and an edit outside the parameters are pending when the step loads another
// preset. The load must empty the history, and the new program must not inherit the modified mark.
TEST_F (ToolbarTest, AStepClearsTheUndoControls)
{
    auto& toolbar = makeToolbar();
    editParameter ("hr1", 0.9f);
    processor->undoManager.beginNewTransaction();
    juce::ValueTree scratch ("scratch");
    scratch.setProperty ("v", 1, &processor->undoManager);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return toolbar.originalButton.getButtonText() == "undo all"; }));

    click (toolbar.nextButton);
    ASSERT_EQ (loads.size(), 1u);
    EXPECT_TRUE (runMessageLoopUntil ([&] { return toolbar.originalButton.getButtonText() == "original"; }));
    EXPECT_FALSE (toolbar.originalButton.isEnabled());
    EXPECT_FALSE (toolbar.undoButton.isEnabled());
    EXPECT_FALSE (toolbar.redoButton.isEnabled());
    EXPECT_FALSE (manager().program->modified);
}

// Follows two flags: the program's modified mark, and the latch that stops further marking until
// the next load.
TEST_F (ToolbarTest, MarksTheProgramModifiedOnceForAnOpenEdit)
{
    auto& toolbar = makeToolbar();
    ASSERT_TRUE (loadByName ("Deep Sub"));
    ASSERT_FALSE (manager().modifiedLatch);
    auto& um = processor->undoManager;

    // An edit outside the parameter state, recorded in the history.
    juce::ValueTree scratch ("scratch");
    um.beginNewTransaction();
    scratch.setProperty ("v", 1, &um);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return manager().modifiedLatch; }));
    EXPECT_TRUE (manager().program->modified);

    // Once marked, further edits do not mark again until the next load.
    manager().program->modified = false;
    // This edit joins the transaction that is still open from the value 1, and only the value 3
    // gets a new one. Three edits thus make two steps, which is the count awaited below.
    scratch.setProperty ("v", 2, &um);
    um.beginNewTransaction();
    scratch.setProperty ("v", 3, &um);
    // Waiting for the tooltip proves that the change message was handled, so the flag that is
    // still false shows a mark withheld rather than one not yet made.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return toolbar.undoButton.getTooltip() == "2"; }));
    EXPECT_FALSE (manager().program->modified);

    // An undo starts a new transaction: it never marks.
    ASSERT_TRUE (loadByName ("Deep Sub"));
    um.beginNewTransaction();
    scratch.setProperty ("v", 4, &um);
    um.beginNewTransaction();
    // Both flags are lowered by hand so that a mark made by the undo would show. A latch left set
    // would suppress the mark and let the test pass for the wrong reason.
    manager().modifiedLatch = false;
    manager().program->modified = false;
    click (toolbar.undoButton);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return toolbar.redoButton.isEnabled(); }));
    EXPECT_FALSE (manager().program->modified);
    EXPECT_FALSE (manager().modifiedLatch);
}

TEST_F (ToolbarTest, ShowsTheProgramNameAndType)
{
    // A library that has loaded nothing yet, on a parameter state without metadata.
    auto bare = processor->apvts.copyState();
    bare.removeChild (bare.getChildWithName ("PROGRAM"), nullptr);
    processor->apvts.replaceState (bare);
    // Created after the state was replaced, so that this manager starts from a state without the
    // PROGRAM child.
    auto fresh = makeManager();
    {
        PresetsToolbar unloaded (*fresh, nullptr, {});
        EXPECT_EQ (unloaded.nameButton.getButtonText(), "[init]");
        EXPECT_EQ (unloaded.typeDisplay.getText(), "");
        EXPECT_EQ (unloaded.typeDisplay.getJustificationType(), juce::Justification::centred);

        // Without an undo manager the undo controls do nothing and stay reset.
        unloaded.undoOrRedoAll();
        // Calling the handlers directly runs them whether or not the buttons are enabled.
        unloaded.undoButton.onClick();
        unloaded.redoButton.onClick();
        EXPECT_EQ (unloaded.originalButton.getButtonText(), "original");
        EXPECT_FALSE (unloaded.originalButton.isEnabled());
    }

    auto& toolbar = makeToolbar();
    EXPECT_EQ (toolbar.nameButton.getButtonText(), "Velloro Space");
    EXPECT_EQ (toolbar.typeDisplay.getText(), "Pad");
    ASSERT_TRUE (manager().loadPresetByName ("Deep Sub"));
    EXPECT_EQ (toolbar.nameButton.getButtonText(), "Deep Sub");
    EXPECT_EQ (toolbar.typeDisplay.getText(), "Bass");

    // A null preset reports a failed load. Only the name changes; the type of the last loaded
    // preset stays.
    manager().onPresetChange (nullptr);
    EXPECT_EQ (toolbar.nameButton.getButtonText(), "failed!");
    EXPECT_EQ (toolbar.typeDisplay.getText(), "Bass");
}

// Handlers wrap one another: the toolbar's calls the generator's, which calls the load recorder.
// Each owner must put back what it found, in reverse order of installation, or a later load would
// call into an owner that is gone.
TEST_F (ToolbarTest, ThePresetChangeChainIsRestoredWhenItsOwnersAreGone)
{
    int generatorCalls = 0;
    auto original = manager().onPresetChange;   // the fixture's load recorder
    {
        // The generator panel installs its handler first and chains the same way.
        auto generatorPrevious = manager().onPresetChange;
        // The previous handler is captured by value, so this closure keeps its own copy after the
        // manager's handler is replaced.
        manager().onPresetChange = [&generatorCalls, generatorPrevious] (const kelvarine::Preset* p)
        {
            generatorPrevious (p);
            ++generatorCalls;
        };

        // The toolbar has to be made after the generator's handler is installed, since it chains
        // to whatever handler it finds.
        auto& toolbar = makeToolbar();
        ASSERT_TRUE (manager().loadPresetByName ("Deep Sub"));
        EXPECT_EQ (loads, std::vector<juce::String> { "Deep Sub" });
        EXPECT_EQ (generatorCalls, 1);
        EXPECT_EQ (toolbar.nameButton.getButtonText(), "Deep Sub");

        // A copy of the toolbar's handler outlives the toolbar harmlessly.
        const auto kept = manager().onPresetChange;
        // Destroys the toolbar while the copy is still held. Calling the copy must then skip the
        // toolbar's vanished controls but still pass the call on, which raises the count to 2.
        ownedToolbar.reset();
        kept (nullptr);
        EXPECT_EQ (generatorCalls, 2);

        // The manager itself must have the generator's handler back by now: one load, one more
        // call.
        ASSERT_TRUE (manager().loadPresetByName ("Bell Keys"));
        EXPECT_EQ (generatorCalls, 3);
        manager().onPresetChange = generatorPrevious;
    }

    loads.clear();
    ASSERT_TRUE (manager().loadPresetByName ("Dusk Choir"));
    EXPECT_EQ (loads, std::vector<juce::String> { "Dusk Choir" });
    // The count stays at 3 because only the recorder is left in the chain.
    EXPECT_EQ (generatorCalls, 3);
}

TEST_F (ToolbarTest, ClosingTheEditorShowsAllPresetsAgain)
{
    makeToolbar();
    manager().applyFilter ({ { "Pad" }, {} });
    ASSERT_EQ (manager().visibleCount, 3u);
    // Destroying the toolbar removes the filter from the manager, which lives on, so the visible
    // count goes from the 3 pads back to all 17 presets.
    ownedToolbar.reset();
    EXPECT_FALSE (manager().filter.has_value());
    EXPECT_EQ (manager().visibleCount, 17u);
}

TEST_F (ToolbarTest, DrawsTheStrip)
{
    auto& toolbar = makeToolbar();
    ASSERT_TRUE (loadByName ("Deep Sub"));
    processor->undoManager.beginNewTransaction();
    juce::ValueTree scratch ("scratch");
    // Gives the history one step, so that the picture shows the undo button enabled.
    scratch.setProperty ("v", 1, &processor->undoManager);
    ASSERT_TRUE (runMessageLoopUntil ([&] { return toolbar.undoButton.isEnabled(); }));

    const auto strip = velloro::test::takePicture (window, toolbar.getBounds(), "toolbar-strip");
    ASSERT_EQ (strip.getWidth(), 964);

    // The outline, the undo icon in the look's text colour, the type icon at the left.
    const auto outline = toolbar.findColour (kelvarine::PresetsColourScheme::panelBackgroundColourId).darker (0.9f);
    EXPECT_TRUE (velloro::test::near (strip.getPixelAt (400, 0), outline, 12)) << strip.getPixelAt (400, 0).toString();
    EXPECT_EQ (toolbar.undoButton.getIconColour(), toolbarLook.findColour (juce::TextButton::textColourOffId).withAlpha (1.0f));
    const auto backdrop = mainLook.findColour (juce::ResizableWindow::backgroundColourId);
    // The region starts at (2, 8), twice the type display's position (1, 4). Counting pixels that
    // differ clearly from the background shows that an icon is there without fixing its exact
    // shape.
    const auto iconPixels = velloro::test::countPixels (strip, { 2, 8, 32, 32 }, [&] (juce::Colour c)
                                                        { return ! velloro::test::near (c, backdrop, 24); });
    EXPECT_GT (iconPixels, 40);

    // The undo button turns reddish under the mouse.
    velloro::test::Probe plain (24, 10), hovered (24, 10);
    // Painting straight into two probes of equal size, with only the highlight flag different,
    // needs no real mouse and makes pixel (0, 0) comparable.
    toolbar.undoButton.paintButton (plain.g, false, false);
    toolbar.undoButton.paintButton (hovered.g, true, false);
    EXPECT_GT (hovered.at (0, 0).getRed(), plain.at (0, 0).getRed());

    // The strip draws nothing outside itself: its children paint unclipped.
    const auto whole = velloro::test::snapshot (window, 1.0f);
    // Several points hug the strip: x 321 lies just left of its edge at 322, y 381 just above its
    // top at 382, and y 407 just below its 24 rows.
    for (const auto p : { juce::Point<int> (600, 250), { 10, 10 }, { 321, 390 }, { 500, 381 }, { 500, 407 } })
        EXPECT_EQ (whole.getPixelAt (p.x, p.y), backdrop) << p.toString();
}

TEST (ClickUndo, IconsAreTheArrowAndItsMirrorImage)
{
    const auto undo = kelvarine::ClickUndo::makeIconOutline (true);
    const auto redo = kelvarine::ClickUndo::makeIconOutline (false);
    // The outline's extent along the curves (the path's own bounds include control points).
    const auto extent = [] (const juce::Path& p)
    {
        // The limits start inverted, so the first point replaces all four.
        float x0 = 1.0e9f, y0 = 1.0e9f, x1 = -1.0e9f, y1 = -1.0e9f;
        // Flattening with a tolerance of 0.001 keeps the error well below the 0.01 allowed in the
        // checks. Both ends of each segment count.
        for (juce::PathFlatteningIterator i (p, {}, 0.001f); i.next();)
            for (const auto pt : { juce::Point<float> (i.x1, i.y1), juce::Point<float> (i.x2, i.y2) })
            {
                x0 = std::min (x0, pt.x);
                y0 = std::min (y0, pt.y);
                x1 = std::max (x1, pt.x);
                y1 = std::max (y1, pt.y);
            }
        return juce::Rectangle<float>::leftTopRightBottom (x0, y0, x1, y1);
    };
    const auto b = extent (undo);
    EXPECT_NEAR (b.getX(), 3.25f, 0.01f);      // the arrow's tip
    EXPECT_NEAR (b.getY(), 3.25f, 0.01f);      // the upper barb's round end
    EXPECT_NEAR (b.getRight(), 20.75f, 0.01f); // the turn, 5.75 around x 15
    EXPECT_NEAR (b.getBottom(), 17.75f, 0.01f);
    // Mirroring maps x to 24 - x, so the undo arrow's right edge at 20.75 becomes the redo arrow's
    // left edge at 3.25.
    EXPECT_NEAR (extent (redo).getX(), 24.0f - 20.75f, 0.01f);

    // The barbs reach furthest along their own direction at (7.53, 3.47) and (7.53, 10.53).
    float upper = -1.0e9f, lower = -1.0e9f;
    for (juce::PathFlatteningIterator i (undo, {}, 0.001f); i.next();)
    {
        // The limits on x and y keep only the upper barb. The value x - y grows towards the upper
        // right, so its maximum is the barb's furthest reach in that direction.
        if (i.x1 < 9.0f && i.y1 < 7.0f)
            upper = std::max (upper, i.x1 - i.y1);
        // The same measure mirrored about y = 7: replacing y with 14 - y turns x - y into x + y -
        // 14. The limit at y 12 keeps the icon's lower end out. Both barbs should reach 4.06.
        if (i.x1 < 9.0f && i.y1 > 7.0f && i.y1 < 12.0f)
            lower = std::max (lower, i.x1 + i.y1 - 14.0f);
    }
    EXPECT_NEAR (upper, 7.53f - 3.47f, 0.01f);
    EXPECT_NEAR (lower, 7.53f + 10.53f - 14.0f, 0.01f);

    // Inside the band, outside it, and the mirror image.
    for (const auto inside : { juce::Point<float> (3.5f, 7.0f), { 7.5f, 3.5f }, { 7.5f, 10.5f }, { 10.0f, 7.0f },
                               { 20.0f, 12.0f }, { 12.0f, 17.0f }, { 7.4f, 17.0f } })
    {
        EXPECT_TRUE (undo.contains (inside)) << inside.toString();
        // The same point mirrored, for example (3.5, 7) becomes (20.5, 7).
        EXPECT_TRUE (redo.contains ({ 24.0f - inside.x, inside.y })) << inside.toString();
    }
    // These points bound the line from outside: (15, 12) is the open centre of the turn, (21, 12)
    // lies just past its edge at 20.75, and (7, 17) lies just left of the lower end, where (7.4,
    // 17) is still inside.
    for (const auto outside : { juce::Point<float> (15.0f, 12.0f), { 10.0f, 5.5f }, { 10.0f, 8.5f }, { 7.0f, 17.0f },
                                { 4.5f, 4.5f }, { 21.0f, 12.0f } })
        EXPECT_FALSE (undo.contains (outside)) << outside.toString();
}
