// The drag-to-change number field and its typed entry below it.
#include <gtest/gtest.h>

#include "tests/ui/controls/ControlTestSupport.h"
#include "ui/controls/SliderPanel.h"

#include <cmath>
#include <limits>

using kelvarine::SliderPanel;
using velloro::test::DesktopHost;

namespace
{
    const juce::ModifierKeys leftButton (juce::ModifierKeys::leftButtonModifier);
    const juce::ModifierKeys rightButton (juce::ModifierKeys::rightButtonModifier);

    // A panel of range 0..100 in a window, the entry field opening in that window.
    struct PanelOnDesktop
    {
        PanelOnDesktop()
        {
            panel.setRange (0.0, 100.0, 0.0);
            // An interval of 0 above means that the range has no steps. The start value is set
            // silently, so no listener takes it for an edit.
            panel.setValue (40.0, juce::dontSendNotification);
            // a reader that, like a parameter's, may make NaN of what is typed
            panel.valueFromTextFunction = [] (const juce::String& t)
            {
                return t.trim() == "nan" ? std::numeric_limits<double>::quiet_NaN() : t.getDoubleValue();
            };
        }

        // Types into the open entry field and presses Return.
        void type (const juce::String& text)
        {
            // A failed assertion here returns from type() only, so the checks that follow the call
            // in the test still run.
            ASSERT_TRUE (panel.editor.isShowing());
            // The text editor inside the label exists only while the label is being edited, so
            // editing is started before the pointer is fetched.
            panel.editor.showEditor();
            auto* field = panel.editor.getCurrentTextEditor();
            ASSERT_NE (field, nullptr);
            // The text goes in without a change message, so only the Return key that follows can
            // apply it.
            field->setText (text, false);
            field->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
            // the field reports Return by a posted message
            ASSERT_TRUE (velloro::test::runMessageLoopUntil ([this] { return ! panel.editor.isVisible(); }));
        }

        SliderPanel panel;
        // The host is declared after the panel and so is destroyed first, while the panel it shows
        // still exists. The bounds given here are the base for the expected place of the entry
        // field.
        DesktopHost host { panel, { 10, 10, 40, 12 } };
    };
}

TEST (SliderPanel, RightClickOpensTheEntryBelowAndReturnApplies)
{
    VELLORO_REQUIRE_DISPLAY();
    PanelOnDesktop p;
    // The shown value is set by hand to match the panel, so the 12 expected further down must have
    // come with the typed entry.
    p.panel.shownValue = 40.0f;

    p.host.gesture (p.panel, { 5, 5 }, rightButton);
    EXPECT_EQ (p.panel.getValue(), 40.0) << "opening it changes nothing";
    EXPECT_EQ (p.panel.editor.getParentComponent(), &p.host);
    EXPECT_TRUE (p.panel.editor.isVisible());
    // The field has the panel's x, width and height and begins where the panel ends, at 10 + 12 =
    // 22.
    EXPECT_EQ (p.panel.editor.getBounds(), juce::Rectangle<int> (10, 22, 40, 12));
    EXPECT_EQ (p.panel.editor.getText(), p.panel.getTextFromValue (40.0));
    // JUCE paints children in index order, so the last one lies in front of its siblings.
    EXPECT_EQ (p.host.getIndexOfChildComponent (&p.panel.editor), p.host.getNumChildComponents() - 1) << "on top";
    EXPECT_TRUE (p.panel.editor.hasKeyboardFocus (true)) << "it takes the focus";

    p.type ("12");
    EXPECT_EQ (p.panel.getValue(), 12.0);
    EXPECT_EQ (p.panel.shownValue, 12.0f);
    EXPECT_FALSE (p.panel.editor.isVisible());

    // text that reads as NaN leaves the value, and the message loop runs on
    p.host.gesture (p.panel, { 5, 5 }, rightButton);
    p.type ("nan");
    EXPECT_EQ (p.panel.getValue(), 12.0);
    EXPECT_FALSE (p.panel.editor.isVisible());
    bool ran = false;
    // A message posted after the NaN entry has to be delivered, which shows that the loop was not
    // left stuck. The 50 ms after it let late messages arrive before the value is read once more.
    juce::MessageManager::callAsync ([&] { ran = true; });
    EXPECT_TRUE (velloro::test::runMessageLoopUntil ([&] { return ran; }, 2000));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (p.panel.getValue(), 12.0);
}

TEST (SliderPanel, LeftClickClosesTheEntryAndARightDragNeverMovesTheValue)
{
    VELLORO_REQUIRE_DISPLAY();
    PanelOnDesktop p;

    p.host.gesture (p.panel, { 5, 5 }, rightButton);
    ASSERT_EQ (p.panel.editor.getParentComponent(), &p.host);
    p.host.gesture (p.panel, { 5, 5 }, leftButton);
    // The left click takes the field out of the window altogether, so it has no parent any more
    // and is not just hidden.
    EXPECT_EQ (p.panel.editor.getParentComponent(), nullptr);

    // a left drag moves the value; a right drag after it does not
    p.host.gesture (p.panel, { 5, 5 }, leftButton, { { 10, 0 }, { 30, 0 } });
    const double dragged = p.panel.getValue();
    EXPECT_GT (dragged, 40.0);
    // The right drag goes further to the right than the left one did, yet the value must stay
    // exactly where it was.
    p.host.gesture (p.panel, { 5, 5 }, rightButton, { { 20, 0 }, { 40, 0 } });
    EXPECT_EQ (p.panel.getValue(), dragged);
}

TEST (SliderPanel, TypedValueIsItsOwnUndoStep)
{
    VELLORO_REQUIRE_DISPLAY();
    velloro::test::ParameterHost params;
    PanelOnDesktop p;
    // Binding replaces the range, the value and the text reader that the fixture gave the panel
    // with those of the parameter. That is why the undo below leads back to 50 and not to the
    // fixture's 40. Being declared last, the attachment is also destroyed first.
    juce::AudioProcessorValueTreeState::SliderAttachment attachment (params.apvts, "pitch", p.panel);

    // This edit is there to be left alone: if the typed value shared its undo step, undoing would
    // also take the knob back from 0.9.
    ASSERT_TRUE (params.editAsGesture ("knob", 0.9f));

    p.host.gesture (p.panel, { 5, 5 }, rightButton);
    p.type ("12");
    EXPECT_FLOAT_EQ (params.plain ("pitch"), 12.0f);
    // The typed value must be in the tree before undo is called, because the undo manager only
    // knows of changes made there.
    ASSERT_TRUE (params.flushToState());

    params.undoManager.undo();
    EXPECT_FLOAT_EQ (params.plain ("pitch"), 50.0f);
    EXPECT_FLOAT_EQ (params.plain ("knob"), 0.9f);
}

TEST (SliderPanel, PaintsTheValueTextCentred)
{
    kelvarine::OstrelLookAndFeel_V2 look;
    SliderPanel panel;
    panel.setLookAndFeel (&look);
    panel.setRange (410.0, 480.0, 0.1);
    panel.setValue (441.5, juce::dontSendNotification);
    panel.setColour (juce::Slider::backgroundColourId, juce::Colour (0xff202030));
    panel.setSize (40, 10);

    velloro::test::Probe probe (40, 10);
    panel.paint (probe.g);
    // The value was set without a notification, so it is paint() that brings shownValue up to
    // date. It is a float, and 441.5 fits one exactly, so plain equality will do.
    EXPECT_EQ (panel.shownValue, 441.5f);
    EXPECT_EQ (probe.at (0, 0), juce::Colour (0xff202030));
    EXPECT_TRUE (velloro::test::drewText (probe, look.getPopupMenuFont().withHeight (6.84f), panel.getTextFromValue (441.5)));
    // Calling front() on an empty list is undefined, so the test ends here if no glyph was drawn.
    ASSERT_FALSE (probe.renderer.glyphs.empty());
    EXPECT_NEAR (probe.renderer.glyphs.front().fontHeight, 6.84f, 1e-3f);
    panel.setLookAndFeel (nullptr);
}
