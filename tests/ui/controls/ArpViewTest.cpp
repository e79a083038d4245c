// The arpeggiator panel: its five sliders bound through the window's arrays, the
// value texts of mode and velocity pattern, the grid, its show operation and paint.
#include <gtest/gtest.h>

#include "engine/PluginProcessor.h"
#include "tests/ui/controls/ControlTestSupport.h"
#include "ui/controls/ArpView.h"
#include "ui/theme/SharedUIConstants.h"

using kelvarine::ArpView;

namespace
{
    // Plays the part of the window: it owns the processor and the knob, label and attachment
    // arrays, and the view works on them through plain pointers. The view is declared last, so it
    // is destroyed before what it points to.
    struct ArpViewFixture : ::testing::Test
    {
        // The pointers and the parameter state are in place before makeSliders, which fills the
        // arrays and binds the sliders to the state.
        ArpViewFixture()
        {
            view.setLookAndFeel (&look);
            view.knobs = knobs.data();
            view.labels = labels.data();
            view.atts = atts.data();
            view.state = &processor.apvts;
            view.makeSliders();
        }

        ~ArpViewFixture() override
        {
            // An attachment is tied to a knob and a parameter, so it is released here while both
            // still exist.
            for (auto& a : atts)
                a.reset();
            view.setLookAndFeel (nullptr);
        }

        // Hosts talk in 0..1, so the plain value is converted first. The id must exist, as an
        // unknown one gives a null parameter. On the message thread the attachment passes the
        // change on at once, so a test can read the knob right after this call.
        void setPlain (const char* id, float plain)
        {
            auto* p = processor.apvts.getParameter (id);
            p->setValueNotifyingHost (p->convertTo0to1 (plain));
        }

        // The pointer is followed without a check, so this and label() are for ids whose row the
        // view has built.
        kelvarine::SliderKnob& knob (const char* id) { return *knobs[(size_t) findParamRow (id)]; }
        kelvarine::NameDisplay& label (const char* id) { return *labels[(size_t) findParamRow (id)]; }

        kelvarine::OstrelLookAndFeel_V2 look;
        DrovaneAudioProcessor processor;
        kelvarine::KnobArray knobs;
        kelvarine::AttachmentArray atts;
        kelvarine::LabelArray labels;
        ArpView view;
    };
}

TEST_F (ArpViewFixture, BuildsRows43To47AsBoundHorizontalSliders)
{
    for (int row = 43; row <= 47; ++row)
    {
        // Fatal checks, because the lines below follow these pointers.
        ASSERT_NE (knobs[(size_t) row], nullptr) << row;
        ASSERT_NE (labels[(size_t) row], nullptr) << row;
        ASSERT_NE (atts[(size_t) row], nullptr) << row;
        auto& k = *knobs[(size_t) row];
        EXPECT_EQ (k.getParentComponent(), &view);
        EXPECT_EQ (labels[(size_t) row]->getParentComponent(), &view);
        EXPECT_EQ (k.getComponentID(), FxParams[row].id);
        EXPECT_EQ (k.getSliderStyle(), juce::Slider::LinearHorizontal);
        EXPECT_EQ (labels[(size_t) row]->getText(), FxParams[row].name);
        EXPECT_FLOAT_EQ (labels[(size_t) row]->getMinimumHorizontalScale(), 0.5f);
        EXPECT_EQ (k.findColour (juce::Slider::textBoxOutlineColourId), juce::Colours::transparentBlack);
        EXPECT_DOUBLE_EQ (k.getDoubleClickReturnValue(), (double) effectiveDefault (row));
    }
    // The rows on either side stay empty, so the view fills no more than its own part of the
    // shared array.
    for (int row : { 42, 48 })
        EXPECT_EQ (knobs[(size_t) row], nullptr);

    // Shows that the binding works and not just that an attachment exists: the parameter moves and
    // the knob follows.
    setPlain ("arpjump", -7.0f);
    EXPECT_DOUBLE_EQ (knob ("arpjump").getValue(), -7.0);

    // built again, the old attachments go before their knobs
    view.makeSliders();
    setPlain ("arpjump", 5.0f);
    EXPECT_DOUBLE_EQ (knob ("arpjump").getValue(), 5.0);
    // Five sliders and five labels. Had the second makeSliders left the first set in place, there
    // would be 20 children.
    EXPECT_EQ (view.getNumChildComponents(), 10);
}

TEST_F (ArpViewFixture, ModeAndVelocityPatternShowTheirNames)
{
    for (int m = 0; m <= 5; ++m)
    {
        // The text is asked for with the knob's own value, so the step covers the way from
        // parameter to knob as well as the name lookup.
        setPlain ("arpmode", (float) m);
        EXPECT_EQ (knob ("arpmode").getTextFromValue (knob ("arpmode").getValue()), kelvarine::arpsName[m]);
    }
    // Written out in full, since the loop above compares with the same table the names come from
    // and would not notice a wrong entry in it.
    EXPECT_EQ (knob ("arpmode").getTextFromValue (5.0), "chord");
    EXPECT_EQ (knob ("arpVelo").getTextFromValue (4.0), "random");
    EXPECT_EQ (knob ("arpVelo").getTextFromValue (2.0), "odd");
    EXPECT_EQ (knob ("arpVelo").getTextFromValue (0.0), "off");

    // the others keep the parameter's own text
    auto* mult = processor.apvts.getParameter ("arpmult");
    // getText expects the 0..1 value while the slider's text function gets the plain one, so 3 is
    // converted before the comparison.
    EXPECT_EQ (knob ("arpmult").getTextFromValue (3.0), mult->getText (mult->convertTo0to1 (3.0f), 0));
}

TEST_F (ArpViewFixture, GridOfThreeColumnsFollowsTheWidth)
{
    // `g` is the gap around the columns. Three columns of 84 take 252: a width of 300 leaves 48,
    // or four gaps of 12, while 250 leaves nothing and the gap is 0, not negative.
    struct Case { int width, g; };
    for (const auto c : { Case { 250, 0 }, Case { 300, 12 } })
    {
        view.setSize (c.width, 92);
        // With a gap of 12 the columns start at 12, 108 and 204, and the last ends at 288, again
        // 12 from the edge. With no gap they start at 0, 84 and 168.
        const int col[] = { c.g, 2 * c.g + 84, 3 * c.g + 168 };
        // A cell is a label of 14 with a knob of 27 right under it. The upper row covers y 4 to 45
        // and the lower one 49 to 90, inside the height of 92.
        EXPECT_EQ (label ("arpmode").getBounds(), juce::Rectangle<int> (col[0], 4, 84, 14)) << c.width;
        EXPECT_EQ (knob ("arpmode").getBounds(), juce::Rectangle<int> (col[0], 18, 84, 27)) << c.width;
        EXPECT_EQ (label ("arpVelo").getBounds(), juce::Rectangle<int> (col[1], 4, 84, 14)) << c.width;
        EXPECT_EQ (knob ("arpVelo").getBounds(), juce::Rectangle<int> (col[1], 18, 84, 27)) << c.width;
        EXPECT_EQ (label ("arpmult").getBounds(), juce::Rectangle<int> (col[2], 4, 84, 14)) << c.width;
        EXPECT_EQ (knob ("arpmult").getBounds(), juce::Rectangle<int> (col[2], 18, 84, 27)) << c.width;
        EXPECT_EQ (label ("arpshift").getBounds(), juce::Rectangle<int> (col[2], 49, 84, 14)) << c.width;
        EXPECT_EQ (knob ("arpshift").getBounds(), juce::Rectangle<int> (col[2], 63, 84, 27)) << c.width;
        EXPECT_EQ (label ("arpjump").getBounds(), juce::Rectangle<int> (col[0], 49, 84, 14)) << c.width;
        EXPECT_EQ (knob ("arpjump").getBounds(), juce::Rectangle<int> (col[0], 63, 84, 27)) << c.width;
    }
    for (const char* id : { "arpmode", "arpVelo", "arpmult", "arpjump" })
    {
        EXPECT_EQ (knob (id).getTextBoxPosition(), juce::Slider::TextBoxBelow) << id;
        EXPECT_TRUE (knob (id).isTextBoxEditable() == false) << id;
        EXPECT_EQ (knob (id).getTextBoxWidth(), 84) << id;
        EXPECT_EQ (knob (id).getTextBoxHeight(), 14) << id;
    }
    // The one slider of the five without a value text.
    EXPECT_EQ (knob ("arpshift").getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_EQ (label ("arpmode").getFont().getHeight(), look.getPopupMenuFont().getHeight());
}

TEST_F (ArpViewFixture, EverySliderReportsItsChange)
{
    int calls = 0;
    setPlain ("arpmode", 1.0f);   // before the callback is set: nothing to call
    view.onValuesChange = [&] { ++calls; };
    for (const char* id : { "arpmode", "arpVelo", "arpmult", "arpshift", "arpjump" })
    {
        auto& k = knob (id);
        // JUCE notifies only when the value really changes, so a slider must not already stand at
        // its maximum here. The synchronous notification makes the callback run before setValue
        // returns.
        k.setValue (k.getMaximum(), juce::sendNotificationSync);
    }
    // One call for each slider: a missing binding would give fewer, a doubled one more.
    EXPECT_EQ (calls, 5);
}

TEST_F (ArpViewFixture, ShowOperationActsOnlyOnAChange)
{
    juce::Component parent, sibling;
    parent.addAndMakeVisible (view);
    parent.addAndMakeVisible (sibling);
    view.setVisible (false);

    view.setShown (true);
    EXPECT_TRUE (view.shown);
    EXPECT_TRUE (view.isVisible());
    EXPECT_EQ (parent.getIndexOfChildComponent (&view), 1) << "brought to the front";

    // Children with a higher index lie in front. Moving the sibling up puts the view at 0, where a
    // second setShown that did act would bring it back to 1.
    sibling.toFront (false);
    view.setShown (true);   // the same: nothing happens
    EXPECT_EQ (parent.getIndexOfChildComponent (&view), 0);

    view.setShown (false);
    EXPECT_FALSE (view.shown);
    EXPECT_FALSE (view.isVisible());
    parent.removeAllChildren();
}

TEST_F (ArpViewFixture, PaintsAGradientWithALineAcrossTheMiddle)
{
    view.setSize (250, 92);
    view.setColour (juce::Slider::thumbColourId, juce::Colour (0xff4080c0));
    view.setColour (juce::Label::textColourId, juce::Colour (0xffffffff));
    // The probe has the size of the view, so its pixel positions are the view's own coordinates.
    velloro::test::Probe p (250, 92);
    view.paint (p.g);

    // 0x40, 0x80, 0xc0 times 1 / 1.9, truncated
    const auto top = juce::Colour (0xff4080c0).darker (0.9f);
    // Worked out by channel: 64 / 1.9 = 33.7 gives 0x21, 128 / 1.9 = 67.4 gives 0x43 and 192 / 1.9
    // = 101.05 gives 0x65. This checks the expected colour itself before the painted pixel is
    // compared with it.
    EXPECT_EQ (top, juce::Colour (0xff214365));
    EXPECT_TRUE (velloro::test::near (p.at (125, 1), top, 2)) << p.at (125, 1).toString();
    EXPECT_EQ (p.at (0, 0).getAlpha(), 0) << "rounded corner";
    // below the middle the fill is at alpha 0xcc
    EXPECT_NEAR (p.at (125, 70).getAlpha(), 0xcc, 2);
    // the line at y 46: white at alpha 0x80 over the fill
    const auto line = p.at (125, 46);
    // Half-covering white lifts red above 0x80, while the fill one row higher stays below 0x40, so
    // the line does not spread upward.
    EXPECT_GT (line.getRed(), 0x80);
    EXPECT_LT (p.at (125, 45).getRed(), 0x40);
}
