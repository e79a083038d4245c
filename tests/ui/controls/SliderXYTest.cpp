// The 2-D pad: values from the mouse, the thumb from the values, writing while held
// and following otherwise, its keys and its drawing.
#include <gtest/gtest.h>

#include "engine/PluginProcessor.h"
#include "support/DesktopHelpers.h"
#include "tests/ui/theme/GraphicsProbe.h"
#include "ui/controls/SliderXY.h"

#include <optional>

using kelvarine::SliderXY;

namespace
{
    // Counts what a parameter tells its listeners.
    struct CountingListener : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override { ++values; }
        void parameterGestureChanged (int, bool) override { ++gestures; }
        int values = 0, gestures = 0;
    };

    // Each test gets its own processor and a pad wired to two of that processor's parameters.
    // Handlers such as mouseDown and timerCallback can be called directly, but a test that needs
    // the pad to be showing or really held must call showOnDesktop first.
    struct PadFixture : ::testing::Test
    {
        PadFixture()
        {
            pad.setSize (161, 161);   // its size on the design grid
            // The thumb is 16.1 wide and the margin 8.05, so the thumb's centre can lie anywhere
            // from 8.05 to 152.95 on both axes.
            pad.thumbSize = 0.1f * 161.0f;
            pad.margin = 0.5f * pad.thumbSize;
            pad.xParam = x;
            pad.yParam = y;
            x->addListener (&xCount);
            y->addListener (&yCount);
        }

        // The counters are declared after the processor and so are destroyed before it. Taking
        // them off the parameters here keeps the parameters from holding pointers to dead
        // listeners. The window goes while the pad it shows still exists.
        ~PadFixture() override
        {
            x->removeListener (&xCount);
            y->removeListener (&yCount);
            onScreen.reset();
        }

        // Puts the pad in a window of its own, so it is showing and takes real mouse input.
        void showOnDesktop() { onScreen.emplace (pad); }

        // A real press, move or release through the window, as the system delivers it.
        void mouseThroughPeer (juce::Point<float> p, bool buttonDown)
        {
            onScreen->send (p, buttonDown ? juce::ModifierKeys::leftButtonModifier : juce::ModifierKeys());
        }

        juce::Point<float> thumbCentre() const { return pad.getThumb().getCentre(); }
        // The distance the thumb's centre can travel: 161 - 16.1 = 144.9. A position p along an
        // axis therefore stands for the fraction (p - margin) / span().
        float span() const { return 161.0f - pad.thumbSize; }

        void expectThumbInside() const
        {
            // The right and bottom edges come from a sum of position and size, so they get a small
            // rounding allowance; the left and top edges must not go below zero at all.
            const auto t = pad.getThumb();
            EXPECT_GE (t.getX(), 0.0f);
            EXPECT_GE (t.getY(), 0.0f);
            EXPECT_LE (t.getRight(), 161.0f + 1e-4f);
            EXPECT_LE (t.getBottom(), 161.0f + 1e-4f);
            EXPECT_FLOAT_EQ (t.getWidth(), pad.thumbSize);
        }

        // The processor must stay first: x and y are initialised from it in declaration order, and
        // it must outlive the pad that points at its parameters.
        DrovaneAudioProcessor processor;
        juce::AudioProcessorParameter* x = processor.apvts.getParameter ("wr1");
        juce::AudioProcessorParameter* y = processor.apvts.getParameter ("qt1");
        CountingListener xCount, yCount;
        SliderXY pad;
        std::optional<velloro::test::DesktopWindow> onScreen;
    };
}

TEST_F (PadFixture, MouseGivesValuesUpIsHigh)
{
    const float m = pad.margin, s = span();
    struct Case
    {
        juce::Point<float> at;
        float x, y;
    };
    // Positions are mapped over the thumb's travel, not over the full pad, and y is turned round.
    // The sixth case lies at (44.275, 116.725): a quarter across gives x = 0.25, and three
    // quarters down gives y = 1 - 0.75 = 0.25. Points in the margin or outside the pad clamp to
    // the nearest end.
    const Case cases[] = {
        { { m, m }, 0.0f, 1.0f },                          // top left corner
        { { m + s, m }, 1.0f, 1.0f },                      // top right
        { { m, m + s }, 0.0f, 0.0f },                      // bottom left
        { { m + s, m + s }, 1.0f, 0.0f },                  // bottom right
        { { 80.5f, 80.5f }, 0.5f, 0.5f },                  // centre
        { { m + 0.25f * s, m + 0.75f * s }, 0.25f, 0.25f },
        { { 0.0f, 0.0f }, 0.0f, 1.0f },                    // inside the margin
        { { 161.0f, 161.0f }, 1.0f, 0.0f },
        { { -40.0f, 300.0f }, 0.0f, 0.0f },                // outside the pad
        { { 500.0f, -90.0f }, 1.0f, 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.at.toString());
        pad.mouseDown (velloro::test::mouseEventOn (pad, c.at));
        EXPECT_NEAR (pad.getXValue(), c.x, 1e-6f);
        EXPECT_NEAR (pad.getYValue(), c.y, 1e-6f);
        // The pad keeps the raw mouse position, even outside its bounds; only the values and the
        // thumb are clamped. For (-40, 300) the thumb's centre is at (8.05, 152.95).
        EXPECT_EQ (pad.getMousePos(), c.at);
        EXPECT_FLOAT_EQ (pad.getPulse(), 0.01f);
        expectThumbInside();
        EXPECT_FLOAT_EQ (thumbCentre().x, juce::jlimit (m, 161.0f - m, c.at.x));
        EXPECT_FLOAT_EQ (thumbCentre().y, juce::jlimit (m, 161.0f - m, c.at.y));

        pad.mouseUp (velloro::test::mouseEventOn (pad, c.at));
        // A press starts the pulse at 0.01 and a release puts it back to exactly zero, without a
        // timer tick in between.
        EXPECT_EQ (pad.getPulse(), 0.0f);
    }

    // Nothing is written by the mouse itself.
    EXPECT_EQ (xCount.values + yCount.values, 0);
}

TEST_F (PadFixture, DragMovesOnlyPastTheThreshold)
{
    pad.mouseDown (velloro::test::mouseEventOn (pad, { 40.0f, 40.0f }));
    const float x0 = pad.getXValue();

    // Two pixels across and one down is too small a move to count as a drag, so the value from the
    // press stays.
    pad.mouseDrag (velloro::test::mouseEventOn (pad, { 42.0f, 41.0f }));
    EXPECT_EQ (pad.getXValue(), x0);

    pad.mouseDrag (velloro::test::mouseEventOn (pad, { 120.0f, 20.0f }, juce::ModifierKeys::leftButtonModifier, 1, true));
    // The long drag gives x = (120 - 8.05) / 144.9, about 0.773, and y = 1 - (20 - 8.05) / 144.9,
    // about 0.918.
    EXPECT_NEAR (pad.getXValue(), (120.0f - pad.margin) / span(), 1e-6f);
    EXPECT_NEAR (pad.getYValue(), 1.0f - (20.0f - pad.margin) / span(), 1e-6f);
    expectThumbInside();
}

TEST_F (PadFixture, TooSmallForItsThumbTakesNoValues)
{
    // At 16 pixels the pad is smaller than its 16.1 thumb, so the travel would be negative and the
    // mapping has no meaning. The press must leave both values at their initial zero.
    pad.setSize (16, 16);
    pad.mouseDown (velloro::test::mouseEventOn (pad, { 3.0f, 3.0f }));
    EXPECT_EQ (pad.getXValue(), 0.0f);
    EXPECT_EQ (pad.getYValue(), 0.0f);
}

//==============================================================================
TEST_F (PadFixture, FollowsTheParametersWhileShowing)
{
    if (! velloro::test::hasDisplay())
        GTEST_SKIP() << "no display";
    showOnDesktop();

    const float m = pad.margin, s = span();
    for (auto [vx, vy] : { std::pair { 0.0f, 0.0f }, { 1.0f, 1.0f }, { 0.25f, 0.75f }, { 0.9f, 0.1f } })
    {
        // Writing the parameters does not move the pad by itself; the timer tick reads them and
        // places the thumb.
        x->setValueNotifyingHost (vx);
        y->setValueNotifyingHost (vy);
        pad.timerCallback();
        EXPECT_FLOAT_EQ (pad.getXValue(), vx);
        // After following, the pad's y value is counted from the top, so a parameter at 0.75 gives
        // 0.25 here. After a mouse press it is counted from the bottom. Both put a high parameter
        // value near the top edge.
        EXPECT_FLOAT_EQ (pad.getYValue(), 1.0f - vy);
        EXPECT_NEAR (thumbCentre().x, s * vx + m, 1e-4f);
        EXPECT_NEAR (thumbCentre().y, s * (1.0f - vy) + m, 1e-4f);
        expectThumbInside();
    }

    // Hidden, it keeps the old place until shown again.
    const auto shownAt = thumbCentre();
    // Only x is changed while the pad is hidden. If the tick ignored visibility, the thumb would
    // jump to the middle at 80.5 and the comparison would fail.
    pad.setVisible (false);
    x->setValueNotifyingHost (0.5f);
    pad.timerCallback();
    EXPECT_EQ (thumbCentre(), shownAt);

    pad.setVisible (true);
    pad.timerCallback();
    EXPECT_NEAR (thumbCentre().x, s * 0.5f + m, 1e-4f);

    // Without both targets it neither follows nor writes; the mouse still moves the thumb.
    pad.yParam = nullptr;
    // An x of 0 would put the thumb's centre at the margin. It stays at 80.5 because one missing
    // target stops the pad from following the other as well.
    x->setValueNotifyingHost (0.0f);
    pad.timerCallback();
    EXPECT_NEAR (thumbCentre().x, s * 0.5f + m, 1e-4f);
    pad.mouseDown (velloro::test::mouseEventOn (pad, { 30.0f, 30.0f }));
    EXPECT_EQ (thumbCentre(), juce::Point<float> (30.0f, 30.0f));
}

TEST_F (PadFixture, HeldWritesOnEveryTickWithoutGesture)
{
    if (! velloro::test::hasDisplay())
        GTEST_SKIP() << "no display";
    showOnDesktop();

    const float m = pad.margin, s = span();
    // The pointer is first moved to the spot with the button up, then pressed there. The spot is
    // at (37.03, 51.52), which stands for x = 0.2 and y = 1 - 0.3 = 0.7.
    mouseThroughPeer ({ m + 0.2f * s, m + 0.3f * s }, false);
    mouseThroughPeer ({ m + 0.2f * s, m + 0.3f * s }, true);
    // The rest of the test depends on the pad being held: a tick writes to the parameters while it
    // is held and reads from them otherwise.
    ASSERT_TRUE (pad.isHeld());

    constexpr int ticks = 7;
    float pulse = pad.getPulse();
    for (int i = 0; i < ticks; ++i)
    {
        pad.timerCallback();
        EXPECT_GT (pad.getPulse(), pulse);   // rising while below 1
        pulse = pad.getPulse();
    }

    // The mouse rests during these ticks, yet both parameters are notified on each one: the pad
    // writes without checking whether the value changed, and it opens no gesture.
    EXPECT_EQ (xCount.values, ticks);
    EXPECT_EQ (yCount.values, ticks);
    EXPECT_EQ (xCount.gestures + yCount.gestures, 0);
    EXPECT_NEAR (x->getValue(), 0.2f, 1e-5f);
    EXPECT_NEAR (y->getValue(), 0.7f, 1e-5f);

    // The rise turns into a fall once the pulse reaches 1.
    for (int i = 0; i < 6; ++i)
        pad.timerCallback();
    EXPECT_LT (pad.getPulse(), 1.0f);

    // A move after the last tick is not written: released, the thumb returns to the written values.
    mouseThroughPeer ({ m + 0.9f * s, m + 0.9f * s }, true);
    // The pad already shows 0.9, but no tick has run since the move, so the parameters still hold
    // 0.2 and 0.7.
    EXPECT_NEAR (pad.getXValue(), 0.9f, 1e-5f);
    mouseThroughPeer ({ m + 0.9f * s, m + 0.9f * s }, false);
    EXPECT_FALSE (pad.isHeld());
    EXPECT_EQ (pad.getPulse(), 0.0f);

    // By now 7 + 6 = 13 writes have happened. The tick after the release must add none and must
    // bring the thumb back to the parameters.
    const int written = xCount.values;
    pad.timerCallback();
    EXPECT_EQ (xCount.values, written);
    EXPECT_NEAR (pad.getXValue(), 0.2f, 1e-5f);
    EXPECT_NEAR (thumbCentre().x, m + 0.2f * s, 1e-3f);
    EXPECT_NEAR (thumbCentre().y, m + 0.3f * s, 1e-3f);
}

TEST_F (PadFixture, ArrowKeysMoveAndWriteAsOneEdit)
{
    // The arrow keys start from the last mouse position, so a click in the centre fixes the
    // starting point for the numbers below.
    pad.mouseDown (velloro::test::mouseEventOn (pad, { 80.5f, 80.5f }));
    pad.mouseUp (velloro::test::mouseEventOn (pad, { 80.5f, 80.5f }));

    EXPECT_TRUE (pad.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));
    // Up moves by a fifth of the travel, 28.98 pixels, and right by a twenty-fourth, 6.0375
    // pixels. The steps differ on purpose between the axes, so a change to one must not touch the
    // other.
    EXPECT_FLOAT_EQ (pad.getMousePos().y, 80.5f - span() / 5.0f);
    EXPECT_TRUE (pad.keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));
    EXPECT_FLOAT_EQ (pad.getMousePos().x, 80.5f + span() / 24.0f);
    EXPECT_NEAR (x->getValue(), 0.5f + 1.0f / 24.0f, 1e-5f);
    EXPECT_NEAR (y->getValue(), 0.7f, 1e-5f);
    // The pad was pressed twice and each key press wrote both axes, so x is also notified for the
    // up key. Unlike the mouse, the keys write at once, without waiting for a tick.
    EXPECT_EQ (xCount.values, 2);
    EXPECT_EQ (xCount.gestures, 4);   // begin and end around each move

    // From 51.52 one more step reaches 22.54 and the next would leave the travel, so the position
    // stops at the margin and the remaining presses keep it there.
    for (int i = 0; i < 10; ++i)
        pad.keyPressed (juce::KeyPress (juce::KeyPress::upKey));
    EXPECT_FLOAT_EQ (pad.getMousePos().y, pad.margin);
    EXPECT_FLOAT_EQ (y->getValue(), 1.0f);
    expectThumbInside();

    // Returning false leaves the key to other components. An arrow with a modifier is therefore
    // not taken, and neither is a letter.
    EXPECT_FALSE (pad.keyPressed (juce::KeyPress (juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_FALSE (pad.keyPressed (juce::KeyPress ('a')));
    EXPECT_FALSE (pad.getWantsKeyboardFocus());
}

TEST_F (PadFixture, DrawsInBothThemes)
{
    kelvarine::OstrelLookAndFeel_V2 look;
    pad.setLookAndFeel (&look);
    pad.mouseDown (velloro::test::mouseEventOn (pad, { 52.0f, 61.0f }));

    for (bool dark : { true, false })
    {
        velloro::test::applyTheme (look, dark);
        pad.sendLookAndFeelChange();
        const auto image = velloro::test::snapshot (pad, 3.0f);
        velloro::test::savePicture (image, juce::String ("pad-") + (dark ? "dark" : "light"));

        // The background is the track colour at 5/7, opaque.
        const auto track = look.findColour (juce::Slider::trackColourId);
        const auto expected = juce::Colour ((juce::uint8) (track.getRed() * 0.71428573f), (juce::uint8) (track.getGreen() * 0.71428573f),
                                            (juce::uint8) (track.getBlue() * 0.71428573f));
        const auto one = velloro::test::snapshot (pad);
        EXPECT_EQ (one.getPixelAt (3, 40), expected);
        EXPECT_EQ (one.getPixelAt (0, 80), juce::Colour (0xff111111));

        // The thumb: its colour from the look-and-feel, brightened by the pulse. The
        // light look's lavender would hardly show on the pad's: it is lightened, same hue,
        // until it stands out by 3:1.
        const auto thumb = look.findColour (juce::Slider::thumbColourId);
        const auto inner = one.getPixelAt (52, 61);
        if (dark)
            EXPECT_TRUE (velloro::test::near (inner, thumb.withAlpha (1.0f), 3)) << inner.toDisplayString (true);
        else
        {
            EXPECT_GT (inner.getLightness(), thumb.getLightness());
            EXPECT_NEAR (inner.getHue(), thumb.getHue(), 0.02f);
        }
        EXPECT_GE (velloro::test::contrastRatio (inner, expected), 2.99) << inner.toDisplayString (true);
    }
    kelvarine::rewritePanelColours (true);
    pad.setLookAndFeel (nullptr);
}
