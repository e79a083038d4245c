// The selector row: layout, the lit button following its parameter through a
// posted message, clicks as their own undo steps, and a row gone before its message.
#include <gtest/gtest.h>

#include "tests/ui/controls/ControlTestSupport.h"
#include "ui/controls/ButtonsSetN.h"

#include <thread>

using kelvarine::ButtonsSetN;
using velloro::test::DesktopHost;
using velloro::test::ParameterHost;
using velloro::test::runMessageLoopUntil;

namespace
{
    void addItems (ButtonsSetN& row, int n)
    {
        for (int i = 0; i < n; ++i)
            row.addItem (juce::String (i));
    }

    // Gives -1 when no button is lit. Two lit buttons are recorded as a failure and the later
    // index is returned.
    int litButton (const ButtonsSetN& row)
    {
        int lit = -1;
        for (int i = 0; i < row.numItems; ++i)
            if (row.buttons[(size_t) i].getToggleState())
            {
                EXPECT_EQ (lit, -1) << "one button lit at most";
                lit = i;
            }
        return lit;
    }

    // Lets the posted messages run.
    void settle() { juce::MessageManager::getInstance()->runDispatchLoopUntil (30); }

    // A three-item row on the desktop, bound to the continuous "choice" (0..4).
    struct BoundRow
    {
        // The handler is set before setupAsync, so the message with the starting value reaches it
        // too. That message is run and its entry cleared here, and tests begin with an empty list.
        BoundRow()
        {
            addItems (row, 3);
            row.onChange = [this] (int i) { changes.push_back (i); };
            row.setupAsync (params.param ("choice"), &params.undoManager);
            settle();
            changes.clear();
        }

        // The order matters on the way out: the host goes before the row it shows, and the row
        // before the parameters it is bound to.
        ParameterHost params;
        ButtonsSetN row;
        DesktopHost host { row, { 0, 0, 42, 14 } };
        std::vector<int> changes;
    };
}

TEST (ButtonsSetN, ItemWidthsAndTheTwelveItemLimit)
{
    // The width is divided in whole units: 44 / 3 gives 14, and the two left over stay empty at
    // the right edge.
    struct Case { int items, width, itemWidth; };
    for (const auto c : { Case { 3, 42, 14 }, Case { 2, 58, 29 }, Case { 3, 44, 14 } })
    {
        ButtonsSetN row;
        addItems (row, c.items);
        row.setSize (c.width, 12);
        for (int i = 0; i < c.items; ++i)
            EXPECT_EQ (row.buttons[(size_t) i].getBounds(), juce::Rectangle<int> (i * c.itemWidth, 0, c.itemWidth, 12)) << c.items << "/" << c.width;
        EXPECT_EQ (row.getNumChildComponents(), c.items);
    }

    ButtonsSetN row;
    // The thirteenth item is dropped without an error, and no child is added for it.
    addItems (row, 13);
    EXPECT_EQ (row.numItems, 12);
    EXPECT_EQ (row.getNumChildComponents(), 12);

    // the tooltip reaches the buttons that exist now
    ButtonsSetN tipped;
    addItems (tipped, 2);
    tipped.setTooltip ("pitch track");
    tipped.addItem ("late");
    EXPECT_EQ (tipped.getTooltip(), "pitch track");
    EXPECT_EQ (tipped.buttons[1].getTooltip(), "pitch track");
    EXPECT_EQ (tipped.buttons[2].getTooltip(), "");
}

TEST (ButtonsSetN, ValueLightsTheNearestButtonAfterThePostedMessage)
{
    VELLORO_REQUIRE_DISPLAY();
    BoundRow r;
    EXPECT_EQ (litButton (r.row), 0);

    // `lit` is the button expected to be on and `told` the index the handler should get; they
    // differ only where no button has that index.
    struct Case { float value; int lit; int told; };
    // Halves go to the even neighbour: 1.5 and 2.5 both give 2, and 0.5 gives 0. The order counts,
    // because each value must change the index to be reported, and the last case relies on button
    // 1 being lit by the one before.
    const Case cases[] = {
        { 1.5f, 2, 2 }, { 0.4f, 0, 0 }, { 2.5f, 2, 2 }, { 0.5f, 0, 0 }, { 1.0f, 1, 1 },
        // an index no button has: the lit button stays, the handler still hears it
        { 3.0f, 1, 3 },
    };
    for (const auto c : cases)
    {
        r.changes.clear();
        r.params.setPlain ("choice", c.value);
        EXPECT_TRUE (r.changes.empty()) << "never inside the change itself";
        settle();
        EXPECT_EQ (litButton (r.row), c.lit) << c.value;
        // Compares the whole list, so a second call for the same change would fail as well.
        EXPECT_EQ (r.changes, std::vector<int> { c.told }) << c.value;
    }

    // hidden: the lit button moves, the handler hears nothing
    r.row.setVisible (false);
    r.changes.clear();
    r.params.setPlain ("choice", 0.0f);
    settle();
    EXPECT_EQ (litButton (r.row), 0);
    EXPECT_TRUE (r.changes.empty());
}

TEST (ButtonsSetN, SetupAsyncAndChangesFromEveryThreadArriveByMessage)
{
    VELLORO_REQUIRE_DISPLAY();
    ParameterHost params;
    // Set before the row is bound, so the row has to fetch the value itself and cannot rely on
    // hearing a change.
    params.setPlain ("choice", 2.0f);
    ButtonsSetN row;
    addItems (row, 3);
    DesktopHost host { row, { 0, 0, 42, 14 } };
    std::vector<int> changes;
    row.onChange = [&] (int i) { changes.push_back (i); };

    row.setupAsync (params.param ("choice"), &params.undoManager);
    EXPECT_EQ (litButton (row), -1) << "the current value arrives by the same posted route";
    ASSERT_TRUE (runMessageLoopUntil ([&] { return litButton (row) == 2; }));
    EXPECT_EQ (changes, std::vector<int> { 2 });

    // Joined before the loop runs, so the posted message is handled on this thread afterwards, and
    // `changes` is not touched by two threads at once.
    std::thread audio ([&] { params.setPlain ("choice", 1.0f); });
    audio.join();
    ASSERT_TRUE (runMessageLoopUntil ([&] { return litButton (row) == 1; }));
    EXPECT_EQ (changes.back(), 1);
}

TEST (ButtonsSetN, ClickSetsTheParameterAsItsOwnUndoStep)
{
    VELLORO_REQUIRE_DISPLAY();
    BoundRow r;
    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);

    // an edit before the click, as a knob drag makes it
    ASSERT_TRUE (r.params.editAsGesture ("knob", 0.8f));

    r.host.gesture (r.row.buttons[1], { 5, 5 }, left);
    EXPECT_EQ (litButton (r.row), 1) << "lit at once by its own toggle";
    // Read before settle(): the click sets the parameter directly, and only the handler waits for
    // a message.
    EXPECT_EQ (r.params.plain ("choice"), 1.0f);
    settle();
    EXPECT_EQ (r.changes, std::vector<int> { 1 });
    ASSERT_TRUE (r.params.flushToState());

    // clicking the lit button again changes nothing
    r.changes.clear();
    r.host.gesture (r.row.buttons[1], { 5, 5 }, left);
    settle();
    EXPECT_EQ (litButton (r.row), 1);
    // The button stays on rather than toggling off, and with no change of index there is nothing
    // to report.
    EXPECT_TRUE (r.changes.empty());

    // one undo takes back the click only
    r.params.undoManager.undo();
    EXPECT_EQ (r.params.plain ("choice"), 0.0f);
    // The knob edit came first and survives the undo. Had the click joined its undo step, both
    // would have gone back together.
    EXPECT_FLOAT_EQ (r.params.plain ("knob"), 0.8f);
    settle();
    EXPECT_EQ (litButton (r.row), 0);

    // the copy click neither lights a button nor sets the parameter
    r.host.gesture (r.row.buttons[2], { 5, 5 },
                    juce::ModifierKeys (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::commandModifier | juce::ModifierKeys::leftButtonModifier));
    // Button 0 was lit by the undo, so it must still be the lit one after this click on button 2.
    settle();
    EXPECT_EQ (litButton (r.row), 0);
    EXPECT_EQ (r.params.plain ("choice"), 0.0f);
}

TEST (ButtonsSetN, RowDestroyedWithAMessagePending)
{
    ParameterHost params;
    // Held by pointer so that the row can be destroyed in the middle of the test.
    auto row = std::make_unique<ButtonsSetN>();
    addItems (*row, 3);
    // Lives outside the row, so it can still be read once the row is gone.
    int told = 0;
    row->onChange = [&] (int) { ++told; };
    row->setupAsync (params.param ("choice"), &params.undoManager);
    params.setPlain ("choice", 2.0f);
    // The message loop has not run since setupAsync, so what was posted for the row is still
    // waiting when it is destroyed.
    row.reset();
    // A change after the row's end, from another thread: it must find no listener left behind.
    std::thread audio ([&] { params.setPlain ("choice", 1.0f); });
    audio.join();
    settle();
    EXPECT_EQ (told, 0);
}
