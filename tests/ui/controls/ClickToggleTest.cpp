// The toggles' mouse rules: the tooltip copy click and the right-button gesture
// never press or toggle them; `setupAsync` delivers the parameter's values.
#include <gtest/gtest.h>

#include "tests/ui/controls/ControlTestSupport.h"
#include "ui/controls/ClickToggle.h"

#include <thread>

using kelvarine::ClickToggle;
using kelvarine::IgnoresTooltipCopyClick;
using velloro::test::DesktopHost;
using velloro::test::ParameterHost;
using M = juce::ModifierKeys;

TEST (TooltipCopyClick, ModifierTable)
{
    // The rows take away shift, command and the left button one at a time, and each loss alone
    // makes the answer false. Alt is the one extra modifier tried, and it changes nothing.
    struct Case { int flags; bool copies; const char* what; };
    const Case cases[] = {
        { M::shiftModifier | M::commandModifier | M::leftButtonModifier, true, "shift + command + left" },
        { M::shiftModifier | M::commandModifier | M::leftButtonModifier | M::altModifier, true, "with alt too" },
        { M::commandModifier | M::leftButtonModifier, false, "no shift" },
        { M::shiftModifier | M::leftButtonModifier, false, "no command" },
        { M::shiftModifier | M::commandModifier, false, "no button" },
        { M::shiftModifier | M::commandModifier | M::rightButtonModifier, false, "right button" },
        { M::leftButtonModifier, false, "plain left" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (kelvarine::isTooltipCopyClick (M (c.flags)), c.copies) << c.what;

   #if ! JUCE_MAC
    // Command is Ctrl here: the raw flag 8 of macOS is no command key.
    EXPECT_TRUE (kelvarine::isTooltipCopyClick (M (M::shiftModifier | M::ctrlModifier | M::leftButtonModifier)));
    EXPECT_FALSE (kelvarine::isTooltipCopyClick (M (M::shiftModifier | 8 | M::leftButtonModifier)));
   #endif
}

namespace
{
    const M copyClick { M::shiftModifier | M::commandModifier | M::leftButtonModifier };
    const M leftClick { M::leftButtonModifier };
    const M rightClick { M::rightButtonModifier };

    // A toggle on the desktop that counts its clicks and right clicks.
    struct ToggleOnDesktop
    {
        ToggleOnDesktop()
        {
            // The lambda keeps this object's address, so a ToggleOnDesktop has to stay where it
            // was built.
            toggle.onClick = [this] { ++clicks; };
        }

        ClickToggle toggle { "Edit" };
        // Declared after the toggle, so the host is gone before the toggle it holds is destroyed.
        DesktopHost host { toggle };
        int clicks = 0;
    };
}

TEST (ClickToggle, CopyClickIsSwallowedUpToItsRelease)
{
    VELLORO_REQUIRE_DISPLAY();
    ToggleOnDesktop t;

    // The first pass has no movement, the second drags to (3, 0) and (6, 2). Both use the same
    // toggle, so the second also shows that the first left nothing behind.
    for (const auto& drags : { std::initializer_list<juce::Point<int>> {}, { { 3, 0 }, { 6, 2 } } })
    {
        t.host.gesture (t.toggle, { 10, 10 }, copyClick, drags);
        EXPECT_FALSE (t.toggle.getToggleState());
        EXPECT_FALSE (t.toggle.isDown()) << "a swallowed press leaves the button up";
        // The flag has to be down again once the button is released; if it stayed up, the ordinary
        // click after the loop could be swallowed too.
        EXPECT_FALSE (t.toggle.swallowingClick);
        EXPECT_EQ (t.clicks, 0);
    }

    // the next ordinary click works
    t.host.gesture (t.toggle, { 10, 10 }, leftClick);
    EXPECT_TRUE (t.toggle.getToggleState());
    EXPECT_EQ (t.clicks, 1);
}

TEST (ClickToggle, RightGestureCallsOnRightClickAndNeverToggles)
{
    VELLORO_REQUIRE_DISPLAY();
    ToggleOnDesktop t;
    int rightClicks = 0;
    t.toggle.onRightClick = [&] { ++rightClicks; };

    struct Case { M mods; std::initializer_list<juce::Point<int>> drags; const char* what; };
    // A drag of three moves still counts as one right click. Shift and command with the right
    // button is no copy click, so it has to reach onRightClick like a plain one.
    const Case cases[] = {
        { rightClick, {}, "a right click" },
        { rightClick, { { 2, 0 }, { 4, 1 }, { 5, 2 } }, "a right drag" },
        { M (M::shiftModifier | M::commandModifier | M::rightButtonModifier), { { 1, 1 } }, "shift + command + right" },
    };
    int expected = 0;
    for (const auto& c : cases)
    {
        t.host.gesture (t.toggle, { 10, 10 }, c.mods, c.drags);
        // The count grows by exactly one per case and ends at 3, so a handler called on both press
        // and release, or on each move, would fail here.
        EXPECT_EQ (rightClicks, ++expected) << c.what;
        EXPECT_FALSE (t.toggle.getToggleState()) << c.what;
        EXPECT_FALSE (t.toggle.isDown()) << c.what;
        EXPECT_EQ (t.clicks, 0) << c.what;
    }

    // without a handler a right click does nothing at all
    t.toggle.onRightClick = nullptr;
    // With the handler cleared, the toggle must check for an empty function before calling it.
    t.host.gesture (t.toggle, { 10, 10 }, rightClick, { { 3, 3 } });
    EXPECT_FALSE (t.toggle.getToggleState());
    EXPECT_EQ (t.clicks, 0);

    // A left click that slips by one pixel still toggles, and the earlier right gestures have left
    // no state that blocks it.
    t.host.gesture (t.toggle, { 10, 10 }, leftClick, { { 1, 0 } });
    EXPECT_TRUE (t.toggle.getToggleState());
    EXPECT_EQ (t.clicks, 1);
}

TEST (IgnoresTooltipCopyClick, RowButtonIgnoresTheCopyClickOnly)
{
    VELLORO_REQUIRE_DISPLAY();
    IgnoresTooltipCopyClick<juce::TextButton> button { "AMFM" };
    // A TextButton does not change its toggle state on a click unless told to. Without this the
    // first check would pass for the wrong reason and the last would fail.
    button.setClickingTogglesState (true);
    int clicks = 0;
    button.onClick = [&] { ++clicks; };
    DesktopHost host { button };

    host.gesture (button, { 8, 8 }, copyClick, { { 2, 0 } });
    EXPECT_FALSE (button.getToggleState());
    EXPECT_FALSE (button.isDown());
    EXPECT_EQ (clicks, 0);

    host.gesture (button, { 8, 8 }, leftClick);
    EXPECT_TRUE (button.getToggleState());
    EXPECT_EQ (clicks, 1);
}

TEST (ClickToggle, SetupAsyncDeliversEveryValue)
{
    // Declared first so that it outlives the toggle, whose attachment stays registered with one of
    // its parameters.
    ParameterHost params;
    ClickToggle toggle { "Noise" };
    std::vector<float> seen;
    toggle.onValueChanged = [&] (float v) { seen.push_back (v); };

    // Set before the setup and different from the default of 0.25, so the first delivery is known
    // to be the current value.
    params.setPlain ("knob", 0.75f);
    toggle.setupAsync (params.param ("knob"), &params.undoManager);
    ASSERT_EQ (seen, std::vector<float> { 0.75f }) << "the first update at once";

    params.setPlain ("knob", 0.5f);
    ASSERT_EQ (seen.size(), 2u) << "a change on the message thread at once";
    EXPECT_EQ (seen.back(), 0.5f);

    std::thread audio ([&] { params.setPlain ("knob", 1.0f); });
    // Joining makes sure the parameter has already changed when the next line looks. This thread
    // runs no message loop until the wait below, so the third value cannot slip in early.
    audio.join();
    EXPECT_EQ (seen.size(), 2u) << "a change on another thread waits for the message loop";
    ASSERT_TRUE (velloro::test::runMessageLoopUntil ([&] { return seen.size() == 3; }));
    EXPECT_EQ (seen.back(), 1.0f);
    EXPECT_EQ (toggle.lastValue, 1.0f);
    EXPECT_FALSE (toggle.getToggleState()) << "the toggle itself never follows the parameter";

    // a write through the attachment is one undoable gesture
    params.flushToState();
    // The flush before this write puts 1.0 into the state tree, which gives the undo a value to
    // return to.
    toggle.attachment->setValueAsCompleteGesture (0.0f);
    EXPECT_EQ (params.plain ("knob"), 0.0f);
    // The undo history records changes of the state tree, not of the parameter. Until this flush
    // it does not hold the step from 1.0 to 0.0, and undo would have nothing of this write to take
    // back.
    params.flushToState();
    params.undoManager.undo();
    EXPECT_EQ (params.plain ("knob"), 1.0f);
}
