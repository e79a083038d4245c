// The window's one value bubble: marks, discovery, placement and its states.
#include <gtest/gtest.h>

#include "support/DesktopHelpers.h"
#include "support/TestHelpers.h"
#include "support/Tombstone.h"
#include "tests/ui/theme/GraphicsProbe.h"
#include "ui/controls/ValuePopup.h"
#include "ui/theme/Ostrel_LookAndFeel_V2.h"
#include "ui/theme/SharedUIConstants.h"

#include <cmath>

using kelvarine::ValuePopup;
using velloro::test::mouseEventOn;

namespace
{
    const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };

    // The parent only shows the slider and does not own it. The caller must keep the returned
    // pointer and delete it, which the fixture does through its owned array.
    juce::Slider* makeSlider (juce::Component& parent, juce::Rectangle<int> bounds)
    {
        auto* s = new juce::Slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
        s->setRange (0.0, 10.0, 0.01);
        s->setBounds (bounds);
        parent.addAndMakeVisible (s);
        return s;
    }

    // A 400 x 300 window with the bubble as its topmost child, as in the main window.
    struct ValuePopupOnWindow : ::testing::Test
    {
        void SetUp() override
        {
            VELLORO_REQUIRE_DISPLAY();
            window = std::make_unique<juce::Component>();
            window->setSize (400, 300);
            onScreen = std::make_unique<velloro::test::DesktopWindow> (*window, juce::ComponentPeer::windowAppearsOnTaskbar);
        }

        // The order matters. The bubble goes first, while the sliders it listens to still exist;
        // then the sliders, while their window component is alive; then the desktop window; and
        // last the component it shows.
        void TearDown() override
        {
            popup.reset();
            sliders.clear();
            onScreen.reset();
            window.reset();
        }

        // Creates a slider and marks it at once. The bubble finds its sliders in a single walk, so
        // call this before attach for each slider that should be known to it.
        juce::Slider& add (juce::Rectangle<int> bounds, bool drag = true, bool hover = true, int timeout = 2000,
                           juce::Component* parent = nullptr)
        {
            sliders.add (makeSlider (parent != nullptr ? *parent : *window, bounds));
            kelvarine::setValuePopup (*sliders.getLast(), drag, hover, timeout);
            return *sliders.getLast();
        }

        // Call after the sliders are added. The bubble joins the window hidden, and it has its
        // look-and-feel before any hover can measure text with the font.
        ValuePopup& attach()
        {
            popup = std::make_unique<ValuePopup>();
            window->addChildComponent (*popup);
            popup->setLookAndFeel (&lf);
            popup->attachToMarkedSliders (*window);
            return *popup;
        }

        // Hover and leave are handed to the bubble as mouse events that name the slider, while the
        // real pointer stays wherever it is. Press and release go to the slider itself, and the
        // bubble learns of the drag from it.
        void hover (juce::Component& c) { popup->mouseEnter (mouseEventOn (c, { 2.0f, 2.0f }, {})); }
        void leave (juce::Component& c) { popup->mouseExit (mouseEventOn (c, { 2.0f, 2.0f }, {})); }
        void press (juce::Slider& s) { s.mouseDown (mouseEventOn (s, { 5.0f, 5.0f }, leftButton)); }
        void release (juce::Slider& s) { s.mouseUp (mouseEventOn (s, { 5.0f, 5.0f }, leftButton)); }

        int bubbleHeight (juce::Slider& s) { return juce::roundToInt (lf.getSliderPopupFont (s).getHeight() * 1.6f); }

        kelvarine::OstrelLookAndFeel_V2 lf;
        std::unique_ptr<juce::Component> window;
        std::unique_ptr<velloro::test::DesktopWindow> onScreen;
        juce::OwnedArray<juce::Slider> sliders;
        std::unique_ptr<ValuePopup> popup;
    };
}

TEST (ValuePopupMark, SetsBothPropertiesAndSwitchesTheOwnPopupOff)
{
    juce::Slider s;
    s.setPopupDisplayEnabled (true, true, nullptr);
    // The flags combine as bits: 1 for dragging and 2 for hovering, so both together give 3.
    // Marking again replaces the earlier flags.
    kelvarine::setValuePopup (s, true, false, 1400);
    EXPECT_EQ ((int) s.getProperties()[kelvarine::valuePopupIDs::flags], 1);
    EXPECT_EQ ((int) s.getProperties()[kelvarine::valuePopupIDs::timeout], 1400);
    kelvarine::setValuePopup (s, false, true, 0);
    EXPECT_EQ ((int) s.getProperties()[kelvarine::valuePopupIDs::flags], 2);
    kelvarine::setValuePopup (s, true, true, 5);
    EXPECT_EQ ((int) s.getProperties()[kelvarine::valuePopupIDs::flags], 3);
}

TEST (ValuePopupSetup, HiddenClickThroughAlwaysOnTop)
{
    ValuePopup popup;
    EXPECT_FALSE (popup.isVisible());
    EXPECT_TRUE (popup.isAlwaysOnTop());
    EXPECT_FALSE (popup.isOpaque());
    // Both start as true, so a false result can only come from the bubble.
    bool self = true, children = true;
    popup.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
}

TEST_F (ValuePopupOnWindow, FindsMarkedSlidersDepthFirstOnlyOnce)
{
    auto& a = add ({ 10, 10, 100, 20 });
    juce::Component panel;
    panel.setBounds (0, 150, 400, 100);
    window->addAndMakeVisible (panel);
    // This slider asks for neither drag nor hover, so its flags are 0. It must still be
    // registered, because the walk looks for the mark and not for its content.
    auto& nested = add ({ 10, 10, 100, 20 }, false, false, 2000, &panel);
    sliders.add (makeSlider (*window, { 10, 60, 100, 20 }));   // not marked
    auto& b = add ({ 10, 100, 100, 20 });

    attach();
    ASSERT_EQ (popup->entries.size(), 3u);
    EXPECT_EQ (popup->entries[0].slider.get(), &a);
    EXPECT_EQ (popup->entries[1].slider.get(), &nested);
    EXPECT_EQ (popup->entries[2].slider.get(), &b);

    // a slider marked afterwards is not found; a second walk registers again
    add ({ 200, 10, 100, 20 });
    // Four sliders are marked by now, and the second walk adds all four without looking for
    // existing entries: 3 + 4 = 7. Walking the same window twice thus registers a slider twice.
    popup->attachToMarkedSliders (*window);
    EXPECT_EQ (popup->entries.size(), 7u);
    window->removeChildComponent (&panel);
}

TEST_F (ValuePopupOnWindow, AboveBelowAndInsideTheWindow)
{
    auto& middle = add ({ 150, 100, 100, 20 });
    auto& top = add ({ 150, 5, 100, 20 });
    auto& left = add ({ 0, 200, 20, 20 });
    auto& right = add ({ 380, 200, 20, 20 });
    attach();

    hover (middle);
    ASSERT_TRUE (popup->isVisible());
    // The width is known only after the first hover, so it is read here and not before.
    const int w = popup->entries[0].cachedWidth, h = bubbleHeight (middle);
    // The bubble is centred on the slider, whose middle is at 150 + 50 = 200, and its lower edge
    // is 2 pixels above the slider's top at 100.
    EXPECT_EQ (popup->getBounds(), juce::Rectangle<int> (200 - w / 2, 100 - h - 2, w, h));
    EXPECT_EQ (popup->text, middle.getTextFromValue (middle.getValue()));

    // Above this slider there are only 5 pixels, so the bubble goes under it, with the same 2
    // pixel gap: 5 + 20 + 2 = 27. Each hover here moves the bubble directly, with no leave in
    // between.
    hover (top);   // no room above: below the slider
    EXPECT_EQ (popup->getY(), 5 + 20 + 2);
    hover (left);   // pushed right to the left edge
    EXPECT_EQ (popup->getX(), 0);
    hover (right);   // pushed left to the right edge
    EXPECT_EQ (popup->getRight(), 400);
    EXPECT_EQ (popup->current.get(), &right);
}

TEST_F (ValuePopupOnWindow, WidthIsMeasuredOnceOverTheWholeRange)
{
    auto& s = add ({ 150, 100, 100, 20 });
    attach();
    // With the value at its lowest, a bubble sized to the current text alone could come out too
    // narrow for the widest one.
    s.setValue (0.0, juce::dontSendNotification);

    hover (s);
    const auto font = lf.getSliderPopupFont (s);
    int widest = 0;
    // The same 101 evenly spaced values that fit the range from 0 to 10: 0.0, 0.1 and so on up to
    // 10.0. The widest text, rounded up, plus 18 pixels of padding is the expected width.
    for (int k = 0; k <= 100; ++k)
        widest = std::max (widest, (int) std::ceil (font.getStringWidthFloat (s.getTextFromValue (k / 10.0))));
    EXPECT_EQ (popup->entries[0].cachedWidth, widest + 18);
    EXPECT_EQ (popup->getWidth(), widest + 18);

    // a later, far wider range does not resize the bubble
    s.setRange (0.0, 1.0e7, 1.0);
    // The text is now far longer than any measured before. Leaving and hovering again shows the
    // bubble anew, which would reveal a second measurement.
    s.setValue (1.0e7);
    leave (s);
    hover (s);
    EXPECT_EQ (popup->getWidth(), widest + 18);
}

TEST_F (ValuePopupOnWindow, UnmarkedFlagsAndDisabledSlidersShowNothing)
{
    auto& silent = add ({ 10, 100, 100, 20 }, false, false);
    auto& disabled = add ({ 150, 100, 100, 20 });
    juce::Component panel;
    panel.setBounds (0, 150, 400, 100);
    window->addAndMakeVisible (panel);
    auto& inDisabledPanel = add ({ 10, 10, 100, 20 }, true, true, 2000, &panel);
    attach();
    // Both are disabled after the bubble has attached, so the enabled state has to be checked when
    // it is about to show. Disabling the panel also disables the slider inside it.
    disabled.setEnabled (false);
    panel.setEnabled (false);

    for (auto* s : { &silent, &disabled, &inDisabledPanel })
    {
        hover (*s);
        press (*s);
        EXPECT_FALSE (popup->isVisible());
        release (*s);
    }
    EXPECT_EQ (popup->entries.size(), 3u);   // registered all the same
    window->removeChildComponent (&panel);
}

TEST_F (ValuePopupOnWindow, DragHoldsTheBubbleUntilItEnds)
{
    auto& dragged = add ({ 150, 100, 100, 20 });
    auto& other = add ({ 150, 200, 100, 20 });
    attach();

    press (dragged);
    ASSERT_TRUE (popup->isVisible());
    EXPECT_TRUE (popup->dragging);

    // The hover event for the other slider arrives while the drag is still on. Taking it would
    // move the bubble away from the value being changed.
    hover (other);   // nothing while a drag holds the bubble
    EXPECT_EQ (popup->current.get(), &dragged);
    leave (dragged);
    EXPECT_TRUE (popup->isVisible());

    // The notification is sent synchronously, so the new text is in place before the next line
    // without running the message loop.
    dragged.setValue (7.5, juce::sendNotificationSync);   // the text follows the value
    EXPECT_EQ (popup->text, dragged.getTextFromValue (7.5));

    // Ending the drag hides the bubble unless the pointer is over the slider, and it also clears
    // the current slider so that a later hover starts afresh.
    release (dragged);   // the mouse is not over the slider: hidden at once
    EXPECT_FALSE (popup->isVisible());
    EXPECT_FALSE (popup->dragging);
    EXPECT_EQ (popup->current.get(), nullptr);
}

TEST_F (ValuePopupOnWindow, HoverBubbleHidesAfterItsTimeout)
{
    auto& s = add ({ 150, 100, 100, 20 }, true, true, 60);
    attach();
    hover (s);
    ASSERT_TRUE (popup->isVisible());
    // The timeout of 60 milliseconds can only fire while messages are being handled, so the test
    // runs the loop until the bubble has gone.
    EXPECT_TRUE (velloro::test::runMessageLoopUntil ([&] { return ! popup->isVisible(); }));
    EXPECT_EQ (popup->current.get(), nullptr);
}

TEST_F (ValuePopupOnWindow, ReenteringKeepsTheText)
{
    auto& s = add ({ 150, 100, 100, 20 });
    attach();
    s.setValue (1.0, juce::dontSendNotification);
    hover (s);
    const auto shown = popup->text;
    s.setValue (9.0, juce::dontSendNotification);   // no value callback reaches the bubble
    // The slider is already the current one, so this second hover changes nothing: the text still
    // shows 1 although the value is 9. A leave in between would give a new text.
    hover (s);
    EXPECT_EQ (popup->text, shown);
}

TEST_F (ValuePopupOnWindow, HoverOverATextBoxFindsItsSlider)
{
    auto& s = add ({ 150, 100, 100, 40 });
    s.setTextBoxStyle (juce::Slider::TextBoxBelow, true, 100, 20);
    attach();
    ASSERT_GT (s.getNumChildComponents(), 0);
    // The mouse event names the text box, a child of the slider, so the bubble has to look up
    // through the parents to reach the registered slider.
    hover (*s.getChildComponent (0));
    EXPECT_EQ (popup->current.get(), &s);
}

TEST_F (ValuePopupOnWindow, PaintsAnOpaqueBubble)
{
    auto& s = add ({ 150, 100, 100, 20 });
    attach();
    hover (s);
    // The bubble is painted into an image of its own size. The pixel near the top edge lies above
    // the text, so it tests the background alone.
    velloro::test::Probe probe (popup->getWidth(), popup->getHeight());
    popup->paint (probe.g);
    EXPECT_EQ (probe.at (popup->getWidth() / 2, 2).getAlpha(), 0xff);
    EXPECT_FALSE (probe.renderer.glyphs.empty());
}

TEST_F (ValuePopupOnWindow, GoesQuietlyBeforeOrAfterItsSliders)
{
    auto& kept = add ({ 150, 100, 100, 20 });
    add ({ 150, 200, 100, 20 });
    velloro::test::Tombstone<ValuePopup> bubble;
    window->addChildComponent (*bubble);
    bubble->setLookAndFeel (&lf);
    bubble->attachToMarkedSliders (*window);
    ASSERT_EQ (bubble->entries.size(), 2u);
    bubble->mouseEnter (mouseEventOn (kept, { 2.0f, 2.0f }, {}));
    EXPECT_EQ (bubble->current.get(), &kept);

    sliders.remove (1);   // a slider gone first: the bubble keeps no pointer to it
    EXPECT_EQ (bubble->entries[1].slider.get(), nullptr);
    kept.setValue (7.0, juce::sendNotificationSync);
    onScreen->gesture (kept, { 5, 5 }, leftButton);   // the bubble follows the press
    EXPECT_NE (kept.getValue(), 7.0);
    EXPECT_EQ (bubble->text, kept.getTextFromValue (kept.getValue()));

    // Then the bubble: it lets go of the slider that is left. The slider's value and
    // mouse listeners are still called (the press moves the value), and one that had
    // kept the bubble would reach its cleared memory.
    bubble.bury();
    kept.setValue (3.0, juce::sendNotificationSync);
    onScreen->gesture (kept, { 5, 5 }, leftButton);
    EXPECT_NE (kept.getValue(), 3.0);
}
