// The noise-envelope slider: its picture over the values the bound slider holds,
// the reset button, and typed text that is no number.
#include <gtest/gtest.h>

#include "tests/ui/controls/ControlTestSupport.h"
#include "ui/controls/SliderAHD.h"

#include <cmath>
#include <limits>

using kelvarine::SliderAHD;
using velloro::test::ParameterHost;

namespace
{
    // The slider is bound to a real parameter, so a value set through params reaches it by the
    // same route as in the plug-in. The order of the members matters: the attachment needs both
    // the parameter state and the slider, so it is declared after them.
    struct BoundEnvelope
    {
        BoundEnvelope()
        {
            envelope.setLookAndFeel (&look);
            envelope.setBounds (0, 0, 62, 48);
        }
        // The attachment unregisters itself from the slider and the parameter, so it goes while
        // both still exist. The envelope then lets go of the look and feel before that is
        // destroyed.
        ~BoundEnvelope()
        {
            attachment.reset();
            envelope.setLookAndFeel (nullptr);
        }

        // Each call paints on a fresh probe, so text and pixels from an earlier value cannot
        // satisfy a check on a later one.
        std::unique_ptr<velloro::test::Probe> paint()
        {
            auto p = std::make_unique<velloro::test::Probe> (62, 48);
            envelope.paint (p->g);
            return p;
        }

        kelvarine::OstrelLookAndFeel_V2 look;
        juce::Font font { juce::FontOptions (12.0f) };
        ParameterHost params;
        SliderAHD envelope { "noise env", font };
        std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment {
            std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (params.apvts, "noiseenv", envelope.slider)
        };
    };

    // Testing the distance between red and blue, not an exact colour, accepts any shade of the
    // fill. Greys fail because their channels are equal, and faint edge pixels fail on alpha.
    bool bluish (juce::Colour c) { return c.getAlpha() > 100 && c.getBlue() > c.getRed() + 40; }
    bool reddish (juce::Colour c) { return c.getAlpha() > 100 && c.getRed() > c.getBlue() + 40; }
}

TEST (SliderAHD, PictureAndResetOverTheHeldValues)
{
    BoundEnvelope e;
    using Mode = SliderAHD::Mode;
    struct Case { float value; Mode mode; const char* word; };
    const Case cases[] = {
        { 0.0f, Mode::attack, "attack" }, { 0.49f, Mode::attack, "attack" }, { 0.495f, Mode::attack, "attack" },
        { 0.5f, Mode::noEnvelope, "no env" },
        // held as 0.50499999523: still decay, as the engine takes it
        { 0.505f, Mode::decay, "decay" }, { 1.0f, Mode::decay, "decay" },
    };
    for (const auto& c : cases)
    {
        e.params.setPlain ("noiseenv", c.value);
        // The parameter holds floats and scales them to 0..1 and back, while the slider holds
        // doubles, so the two may differ in the last digits.
        EXPECT_NEAR (e.envelope.slider.getValue(), c.value, 1.0e-7);
        // The mode is taken from what the slider holds and not from c.value, because the rounding
        // matters close to a boundary, as with 0.505.
        EXPECT_EQ (SliderAHD::modeFor (e.envelope.slider.getValue()), c.mode) << c.value;
        // The button is on view exactly when there is an envelope to reset, so it is hidden in the
        // middle position.
        EXPECT_EQ (e.envelope.resetButton.isVisible(), c.mode != Mode::noEnvelope) << c.value;

        auto p = e.paint();
        EXPECT_TRUE (velloro::test::drewText (*p, e.font, c.word)) << c.value;
        EXPECT_TRUE (velloro::test::drewText (*p, e.font, "noise env")) << c.value;
        // attack fills the right of the drawing blue, decay the left red (the full ramp at 1)
        EXPECT_EQ (bluish (p->at (58, 15)), c.mode == Mode::attack) << c.value;
        if (c.value == 1.0f)
        {
            EXPECT_TRUE (reddish (p->at (5, 15)));
        }
        if (c.mode == Mode::noEnvelope)
        {
            // the flat line along the top edge (half of its 0.9 width lies outside)
            const auto line = p->at (30, 0);
            // The line reaches 0.45 into row 0, so an opaque line leaves an alpha of about 0.45 x
            // 255 = 115 there, well over 0x40. Setting the alpha to 1 removes that coverage before
            // the colour is compared.
            EXPECT_TRUE (line.getAlpha() > 0x40 && velloro::test::near (line.withAlpha (1.0f), juce::Colour (0xffaaffaa), 4)) << line.toString();
        }
    }
}

TEST (SliderAHD, ResetReturnsToTheMiddleAsItsOwnUndoStep)
{
    BoundEnvelope e;
    e.params.setPlain ("noiseenv", 0.8f);
    // The 0.8 has to be in the state tree before anything else happens, because undo restores what
    // the tree held.
    ASSERT_TRUE (e.params.flushToState());

    // This edit of another parameter comes just before the reset. If the reset joined its undo
    // step, the single undo below would take the knob back as well, and the last check would miss
    // its 0.9.
    ASSERT_TRUE (e.params.editAsGesture ("knob", 0.9f));

    ASSERT_TRUE (e.envelope.resetButton.isVisible());
    // The callback is called directly, so the test needs neither a window nor a mouse event.
    e.envelope.resetButton.onClick();
    EXPECT_EQ (e.params.plain ("noiseenv"), 0.5f);
    EXPECT_FALSE (e.envelope.resetButton.isVisible());
    ASSERT_TRUE (e.params.flushToState());

    e.params.undoManager.undo();
    EXPECT_FLOAT_EQ (e.params.plain ("noiseenv"), 0.8f);
    EXPECT_FLOAT_EQ (e.params.plain ("knob"), 0.9f);
}

TEST (SliderAHD, LayoutAndTextBox)
{
    BoundEnvelope e;
    EXPECT_FLOAT_EQ (e.envelope.margin, 1.24f);
    // For a height of 48 the top is 22.08 - 4 = 18.08 and the height 23.328, which rounds to (0,
    // 18, 62, 23). The reset button below is flush with the right edge, as 54 + 8 = 62.
    EXPECT_EQ (e.envelope.slider.getBounds(), juce::Rectangle<float> (0.0f, 48 * 0.46f - 4.0f, 62.0f, 0.54f * 48 * 0.9f).toNearestInt());
    EXPECT_EQ (e.envelope.resetButton.getBounds(), juce::Rectangle<int> (54, 10, 8, 8));
    EXPECT_EQ (e.envelope.slider.getTextBoxPosition(), juce::Slider::TextBoxAbove);
    EXPECT_EQ (e.envelope.slider.getTextBoxHeight(), 12);
    EXPECT_TRUE (e.envelope.slider.isTextBoxEditable());

    // The slider's text box is a Label among its children. Counting the labels makes sure that the
    // font check in the loop has really run, and on one box only.
    int labels = 0;
    for (auto* child : e.envelope.slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
        {
            ++labels;
            EXPECT_FLOAT_EQ (label->getFont().getHeight(), 9.0f);
        }
    EXPECT_EQ (labels, 1);
}

TEST (SliderAHD, TypedTextThatIsNoNumberLeavesTheValue)
{
    BoundEnvelope e;
    e.params.setPlain ("noiseenv", 0.3f);
    // whatever the parameter's reader makes of it, a NaN never reaches the slider
    e.envelope.slider.valueFromTextFunction = [] (const juce::String& t)
    {
        // The test is for "nan" anywhere in the text, so "banana" comes out as NaN too. With "inf"
        // giving infinity, all three rejected texts reach the slider as values that are not
        // finite.
        if (t.contains ("nan"))
            return std::numeric_limits<double>::quiet_NaN();
        return t == "inf" ? std::numeric_limits<double>::infinity() : t.getDoubleValue();
    };
    for (const char* typed : { "nan", "banana", "inf" })
        EXPECT_EQ (e.envelope.slider.getValueFromText (typed), e.envelope.slider.getValue()) << typed;
    // An ordinary number still passes through the same reader, so the slider does not simply
    // refuse whatever is typed.
    EXPECT_EQ (e.envelope.slider.getValueFromText ("0.25"), 0.25);

    juce::Label* box = nullptr;
    for (auto* child : e.envelope.slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            box = label;
    ASSERT_NE (box, nullptr);
    // A synchronous notification makes the slider handle the text as an entry in its box. The loop
    // then runs for 50 ms, so that anything posted meanwhile arrives before the values are read.
    box->setText ("nan", juce::sendNotificationSync);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_FLOAT_EQ (e.params.plain ("noiseenv"), 0.3f);
    EXPECT_TRUE (std::isfinite (e.envelope.slider.getValue()));
}
