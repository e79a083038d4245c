// The knob, its name label, the row binding and the panels' knob factory.
#include <gtest/gtest.h>

#include "engine/PluginProcessor.h"
#include "support/DesktopHelpers.h"
#include "support/TestHelpers.h"
#include "ui/controls/PanelKnobFactory.h"
#include "ui/controls/SliderKnob.h"

using kelvarine::NameDisplay;
using kelvarine::PanelKnobFactory;
using kelvarine::SliderKnob;
using velloro::test::mouseEventOn;

namespace
{
    const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };
    const juce::ModifierKeys rightButton { juce::ModifierKeys::rightButtonModifier };

    // A panel's view of the main window's arrays, on a real processor.
    struct PanelKnobs : ::testing::Test
    {
        DrovaneAudioProcessor processor;
        kelvarine::KnobArray knobs;
        kelvarine::AttachmentArray atts;
        kelvarine::LabelArray labels;
        juce::Component panel;
        // The factory is given plain pointers to the arrays and fills them by row number. The
        // arrays own the knobs, labels and attachments, so they have to outlive its use.
        PanelKnobFactory factory { processor, knobs.data(), labels.data(), atts.data() };

        // An attachment refers to both its knob and the processor's parameter, so all of them are
        // dropped before the members they point to are destroyed.
        ~PanelKnobs() override
        {
            for (auto& a : atts)
                a.reset();
        }

        // The lookup is dereferenced without a check, so the row must name a parameter that the
        // processor has registered.
        juce::RangedAudioParameter& param (int row) { return *processor.apvts.getParameter (FxParams[row].id); }
        // This is the value in the parameter's own units, not the 0..1 that hosts see.
        float plain (int row) { return processor.apvts.getRawParameterValue (FxParams[row].id)->load(); }

        // Takes a value in the parameter's own units and scales it to the 0..1 that
        // setValueNotifyingHost() expects. It opens no gesture, so it stands for a change from
        // outside the knob.
        void setPlain (int row, float v)
        {
            auto& p = param (row);
            p.setValueNotifyingHost (p.convertTo0to1 (v));
        }

        // Lets the parameter state copy its values into the tree (and so into the undo history).
        void flushStateTree (int row)
        {
            // The state copies changed values into its tree from a timer, so the message loop has
            // to run until the tree agrees with the parameter. A timeout is reported as a failure,
            // but it ends this helper only and the calling test goes on.
            const auto tree = processor.apvts.state.getChildWithProperty ("id", FxParams[row].id);
            ASSERT_TRUE (velloro::test::runMessageLoopUntil ([&]
            {
                return std::abs ((float) tree.getProperty ("value") - plain (row)) < 1.0e-5f;
            }));
        }
    };

    // Counts the gestures a parameter reports.
    struct GestureCounter : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override {}
        // Only the beginning of a gesture is counted, so one full press and release adds 1.
        void parameterGestureChanged (int, bool starting) override { starts += starting ? 1 : 0; }
        int starts = 0;
    };
}

TEST (SliderKnob, RotaryBothWaysWheelAndUnclipped)
{
    SliderKnob knob;
    EXPECT_EQ (knob.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_TRUE (knob.isPaintingUnclipped());
    EXPECT_TRUE (knob.isScrollWheelEnabled());
}

TEST (SliderKnob, MenuPressNeverMovesALinearKnob)
{
    SliderKnob knob;
    // A linear slider jumps to the pointer as soon as it is pressed, whereas a rotary one waits
    // for a drag. A press that got through at x 190 of 200 would thus show at once as a value near
    // 0.95.
    knob.setSliderStyle (juce::Slider::LinearHorizontal);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    knob.setRange (0.0, 1.0);
    knob.setValue (0.5);
    knob.setBounds (0, 0, 200, 20);

    int menuPresses = 0;
    struct Listener : juce::MouseListener
    {
        int& n;
        explicit Listener (int& count) : n (count) {}
        void mouseDown (const juce::MouseEvent& e) override { n += e.mods.isPopupMenu() ? 1 : 0; }
    } listener { menuPresses };
    knob.addMouseListener (&listener, false);

    // a right press, drag and release near the right end: the menu press reaches
    // the listeners (the controller-learn menu) but leaves the value
    const juce::Point<float> nearEnd (190.0f, 10.0f);
    knob.mouseDown (mouseEventOn (knob, nearEnd, rightButton));
    knob.mouseDrag (mouseEventOn (knob, { 195.0f, 10.0f }, rightButton));
    knob.mouseUp (mouseEventOn (knob, nearEnd, rightButton));
    knob.mouseDoubleClick (mouseEventOn (knob, nearEnd, rightButton, 2));
    EXPECT_DOUBLE_EQ (knob.getValue(), 0.5);

    // the same press with the left button moves it to the pointer
    knob.mouseDown (mouseEventOn (knob, nearEnd, leftButton));
    knob.mouseUp (mouseEventOn (knob, nearEnd, leftButton));
    // The limit is below 0.95 because the track may keep a margin at its ends. What matters is
    // that the left press moved the value well away from 0.5.
    EXPECT_GT (knob.getValue(), 0.8);
    knob.removeMouseListener (&listener);
}

TEST (NameDisplay, CentredUnsqueezedNotEditableAndClickThrough)
{
    NameDisplay label ("NF hz");
    EXPECT_EQ (label.getText(), "NF hz");
    // The constructor's string becomes the text on show, while the component's own name stays
    // empty.
    EXPECT_TRUE (label.getName().isEmpty());
    EXPECT_EQ (label.getJustificationType(), juce::Justification (juce::Justification::centred));
    // At a minimum scale of 1 JUCE does not squeeze long text horizontally to make it fit.
    EXPECT_FLOAT_EQ (label.getMinimumHorizontalScale(), 1.0f);
    EXPECT_FALSE (label.isEditableOnSingleClick());
    EXPECT_FALSE (label.isEditableOnDoubleClick());
    EXPECT_FALSE (label.getWantsKeyboardFocus());
    EXPECT_TRUE (label.isPaintingUnclipped());

    // Both flags start as true, so the false results must have been written by the call.
    bool self = true, children = true;
    label.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
}

TEST_F (PanelKnobs, FactoryBuildsLabelKnobAndAttachment)
{
    // the rows the panels build, across the panels
    for (int row : { 31, 32, 33, 60, 61, 62, 63, 64, 65, 67, 69, 70, 72, 73, 74, 75, 77, 78, 79, 80, 81, 85 })
    {
        SCOPED_TRACE (FxParams[row].id);
        auto& knob = factory.makeKnob (panel, row);
        // The returned reference is the very knob that the array owns at this row. The two
        // assertions after it guard the dereferences further down.
        ASSERT_EQ (&knob, knobs[(size_t) row].get());
        ASSERT_NE (labels[(size_t) row], nullptr);
        ASSERT_NE (atts[(size_t) row], nullptr);

        const auto& label = *labels[(size_t) row];
        EXPECT_EQ (label.getText(), juce::String (FxParams[row].name));
        EXPECT_EQ (label.getJustificationType(), juce::Justification (juce::Justification::centred));
        EXPECT_EQ (label.getParentComponent(), &panel);
        EXPECT_TRUE (label.isVisible());

        EXPECT_EQ (knob.getComponentID(), juce::String (FxParams[row].id));
        EXPECT_EQ (knob.getParentComponent(), &panel);
        EXPECT_TRUE (knob.isVisible());
        EXPECT_EQ (knob.getTextBoxPosition(), juce::Slider::NoTextBox);
        EXPECT_FALSE (knob.isTextBoxEditable());
        // The factory adds the knob to the panel but gives it no size, so the layout is left to
        // the panel.
        EXPECT_TRUE (knob.getBounds().isEmpty());

        // the attachment gives the knob the parameter's range, value and default
        auto& p = param (row);
        EXPECT_FLOAT_EQ ((float) knob.getMinimum(), p.getNormalisableRange().start);
        EXPECT_FLOAT_EQ ((float) knob.getMaximum(), p.getNormalisableRange().end);
        EXPECT_NEAR (knob.getValue(), plain (row), 1.0e-5);
        EXPECT_TRUE (knob.isDoubleClickReturnEnabled());
        // getDefaultValue() is on the 0..1 scale and the knob works in the parameter's units,
        // hence the conversion.
        EXPECT_NEAR (knob.getDoubleClickReturnValue(), p.convertFrom0to1 (p.getDefaultValue()), 1.0e-5);
    }
}

TEST_F (PanelKnobs, ResetValueIsTheParametersOwnDefault)
{
    // row 61's table default (0) lies below its range (0.5 .. 100)
    const int row = paramRow ("vibrate");
    // The test depends on this row's table default being out of range. Should the table change, it
    // stops here, since it could no longer tell the two defaults apart.
    ASSERT_LT (FxParams[row].defaultValue, FxParams[row].minValue);
    auto& knob = factory.makeKnob (panel, row);
    EXPECT_FLOAT_EQ ((float) knob.getDoubleClickReturnValue(), effectiveDefault (row));

    setPlain (row, 50.0f);
    knob.mouseDoubleClick (mouseEventOn (knob, { 5.0f, 5.0f }, leftButton, 2));
    EXPECT_FLOAT_EQ (plain (row), effectiveDefault (row));
}

TEST_F (PanelKnobs, DoubleClickReturnsTheDefault)
{
    const int row = paramRow ("hsq");
    auto& knob = factory.makeKnob (panel, row);
    knob.setBounds (0, 0, 40, 40);
    setPlain (row, 4.0f);
    // Confirms that the knob has followed the parameter before the double click, so the later
    // checks start from a known value.
    ASSERT_NEAR (knob.getValue(), 4.0, 1.0e-4);

    knob.mouseDoubleClick (mouseEventOn (knob, { 20.0f, 20.0f }, leftButton, 2));
    EXPECT_NEAR (plain (row), FxParams[row].defaultValue, 1.0e-5);
    EXPECT_NEAR (knob.getValue(), FxParams[row].defaultValue, 1.0e-5);
}

TEST_F (PanelKnobs, AltClickResetIsOneUndoTransaction)
{
    const int row = paramRow ("nfhertz");
    auto& knob = factory.makeKnob (panel, row);
    knob.setBounds (0, 0, 40, 40);
    setPlain (row, 3000.0f);
    // The order counts: the 3000 goes into the tree first and the history is cleared after that.
    // Cleared earlier, the history would pick up the 3000 as a step of its own and canUndo() would
    // still be true after one undo.
    flushStateTree (row);
    processor.undoManager.clearUndoHistory();

    auto alt = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
    knob.mouseDown (mouseEventOn (knob, { 20.0f, 20.0f }, alt));
    knob.mouseUp (mouseEventOn (knob, { 20.0f, 20.0f }, alt));
    EXPECT_NEAR (plain (row), FxParams[row].defaultValue, 0.01);
    // The reset enters the undo history only when it is copied into the tree, so this has to come
    // before canUndo() is asked.
    flushStateTree (row);

    ASSERT_TRUE (processor.undoManager.canUndo());
    EXPECT_TRUE (processor.undoManager.undo());
    // Nothing is left after one undo, so the whole reset was a single transaction.
    EXPECT_FALSE (processor.undoManager.canUndo());
    EXPECT_NEAR (plain (row), 3000.0f, 0.01);
    // The undo changes the tree, the tree sets the parameter, and the attachment carries the value
    // on to the knob.
    EXPECT_NEAR (knob.getValue(), 3000.0, 0.01);
}

TEST_F (PanelKnobs, OutsideChangeMovesTheKnobWithoutAGesture)
{
    const int row = paramRow ("delay");
    auto& knob = factory.makeKnob (panel, row);
    GestureCounter gestures;
    param (row).addListener (&gestures);

    setPlain (row, 0.75f);   // a preset load, undo or controller does the same
    // The knob is read without running the message loop, so on the message thread the attachment
    // has to pass the change on at once.
    EXPECT_NEAR (knob.getValue(), 0.75, 1.0e-5);
    // A gesture tells the host that the user is holding the control. A knob that merely follows
    // its parameter must not start one.
    EXPECT_EQ (gestures.starts, 0);
    // The parameter outlives this local counter and would otherwise be left with a dangling
    // listener.
    param (row).removeListener (&gestures);
}

TEST_F (PanelKnobs, ARowBuiltTwiceLeavesNoAttachmentOnTheOldKnob)
{
    // the old attachment goes before the old knob: under the address sanitizer an
    // attachment outliving its knob would touch freed memory here
    const int row = paramRow ("regen");
    factory.makeKnob (panel, row);
    // A SafePointer turns null when its component is deleted, so it can be asked about the first
    // knob after that has gone.
    juce::Component::SafePointer<SliderKnob> first (knobs[(size_t) row].get());
    auto& second = factory.makeKnob (panel, row);
    EXPECT_EQ (first.getComponent(), nullptr);
    // One label and one knob: the pair from the first call is no longer in the panel.
    EXPECT_EQ (panel.getNumChildComponents(), 2);

    // The value has to arrive at the new knob, so the row's attachment must be bound to that one.
    setPlain (row, 0.3f);
    EXPECT_NEAR (second.getValue(), 0.3, 1.0e-5);
}

TEST_F (PanelKnobs, LabelFontWhenGiven)
{
    const juce::Font font (20.0f, juce::Font::bold);
    // The font is an optional last argument passed by address; the other tests leave it out.
    // Height and weight must both arrive at the label.
    factory.makeKnob (panel, paramRow ("volume2"), &font);
    EXPECT_FLOAT_EQ (labels[(size_t) paramRow ("volume2")]->getFont().getHeight(), 20.0f);
    EXPECT_TRUE (labels[(size_t) paramRow ("volume2")]->getFont().isBold());
}
