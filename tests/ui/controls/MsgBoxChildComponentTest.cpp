// The in-window message box: layout at its one size, keys, fields and showing.
#include <gtest/gtest.h>

#include "ui/controls/MsgBoxChildComponent.h"
#include "support/DesktopHelpers.h"
#include "ui/theme/GraphicsProbe.h"

#include <optional>

using kelvarine::MsgBoxChildComponent;

namespace
{
    // The main look as the window installs it, a window-sized parent and a box.
    struct BoxFixture : public ::testing::Test
    {
        BoxFixture()
        {
            parent.setLookAndFeel (&look);
            parent.setSize (804, 440);
        }

        ~BoxFixture() override { parent.setLookAndFeel (nullptr); }

        // Returns a box that is already shown and centred in the parent. The caller owns it; as a
        // child, it is not owned by the parent.
        std::unique_ptr<MsgBoxChildComponent> makeBox (int fields, bool cancel = true)
        {
            auto box = std::make_unique<MsgBoxChildComponent> ("Title", "Message", true);
            const char* names[] = { "CC", "Min", "Max" };
            // Takes the first so many names, so fields must lie between 0 and 3; a larger number
            // would read past the array.
            for (int i = 0; i < fields; ++i)
                box->addTextEditor (names[i], {}, {});
            box->setContent ("Title", "Message", cancel);
            // The callback writes into the fixture, so a box must not outlive it. The tests keep
            // their boxes in locals, which go first.
            box->onResult = [this] (int r) { results.push_back (r); };
            box->showCentredIn (parent);
            return box;
        }

        kelvarine::OstrelLookAndFeel_V2 look;
        juce::Component parent;
        std::vector<int> results;
    };
}

TEST_F (BoxFixture, LaysOutAt240By140)
{
    auto box = makeBox (3);
    EXPECT_EQ (box->getBounds(), juce::Rectangle<int> (282, 150, 240, 140));
    EXPECT_EQ (box->getTitleLabel().getBounds(), juce::Rectangle<int> (0, 0, 240, 28));
    // 16.8 is 0.6 of the 28 high title row; the message and the captions use 11.2, which is 0.4 of
    // it.
    EXPECT_FLOAT_EQ (box->getTitleLabel().getFont().getHeight(), 16.8f);
    EXPECT_EQ (box->getTitleLabel().getJustificationType(), juce::Justification::centred);
    EXPECT_EQ (box->getMessageLabel().getBounds(), juce::Rectangle<int> (0, 28, 240, 36));
    EXPECT_FLOAT_EQ (box->getMessageLabel().getFont().getHeight(), 11.2f);
    EXPECT_EQ (box->getMessageLabel().getJustificationType(), juce::Justification::topLeft);
    // Both flags start as true, so the check passes only if the label really reports that it and
    // its children let clicks through.
    bool clicks = true, childClicks = true;
    box->getMessageLabel().getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks || childClicks);

    // Each field is 48 wide with 24 free before it for the caption, so the columns repeat every
    // 72: 24 to 72, 96 to 144, 168 to 216.
    const juce::Rectangle<int> fields[] = { { 24, 64, 48, 28 }, { 96, 64, 48, 28 }, { 168, 64, 48, 28 } };
    const char* names[] = { "CC", "Min", "Max" };
    for (int i = 0; i < 3; ++i)
    {
        auto* editor = box->getTextEditor (names[i]);
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getBounds(), fields[i]) << names[i];
        EXPECT_FLOAT_EQ (editor->getFont().getHeight(), 16.8f);
    }

    EXPECT_EQ (box->getOkButton().getBounds(), juce::Rectangle<int> (54, 125, 38, 14));
    EXPECT_EQ (box->getCancelButton().getBounds(), juce::Rectangle<int> (147, 125, 38, 14));
    EXPECT_TRUE (box->getCancelButton().isVisible());

    // Changing the content of a box already on show must lay the buttons out again at once.
    box->setContent ("Warning", "Text", false);
    // Alone, the OK button is centred: (240 - 38) / 2 = 101.
    EXPECT_EQ (box->getOkButton().getBounds(), juce::Rectangle<int> (101, 125, 38, 14));
    EXPECT_FALSE (box->getCancelButton().isVisible());
    // Hidden is not enough here; the button must be disabled as well.
    EXPECT_FALSE (box->getCancelButton().isEnabled());

    // The captions: left of each field, 11.2 high, from its left edge.
    velloro::test::Probe probe (240, 140);
    // Calling paint directly draws only what the box paints itself. Title, message and fields are
    // child components and add no glyphs, so those recorded belong to the captions.
    box->paint (probe.g);
    const auto& glyphs = probe.renderer.glyphs;
    // Two letters and twice three make eight. The captions therefore start at glyphs 0, 2 and 5.
    ASSERT_EQ (glyphs.size(), 8u);   // "CC", "Min", "Max"
    for (const auto& glyph : glyphs)
        EXPECT_FLOAT_EQ (glyph.fontHeight, 11.2f);
    EXPECT_NEAR (glyphs[0].origin.x, 4.8f, 0.5f);
    EXPECT_NEAR (glyphs[2].origin.x, 76.8f, 0.5f);
    EXPECT_NEAR (glyphs[5].origin.x, 148.8f, 0.5f);
    // Glyph 4 is the last letter of "Min", whose field begins at 96.
    EXPECT_LT (glyphs[4].origin.x, 96.0f);   // each caption ends before its field
}

TEST_F (BoxFixture, WithoutFieldsTheButtonsStayAndNoCaptionIsDrawn)
{
    auto box = makeBox (0);
    // The same place as with three fields, so the button row does not move up when the fields are
    // missing.
    EXPECT_EQ (box->getOkButton().getBounds(), juce::Rectangle<int> (54, 125, 38, 14));

    velloro::test::Probe probe (240, 140);
    box->paint (probe.g);
    // The title and message still exist, but they are labels that paint themselves and do not show
    // up in this probe.
    EXPECT_TRUE (probe.renderer.glyphs.empty());
}

TEST_F (BoxFixture, FillsWithItsColourOrTheWindowBackgroundAndDrawsAnEdge)
{
    auto box = makeBox (0);
    {
        velloro::test::Probe probe (240, 140);
        box->paint (probe.g);
        // With no colour of its own the box derives its fill from the look's window background,
        // slightly darkened and with its hue turned. The tolerance of 1 allows for rounding.
        const auto fill = look.findColour (juce::ResizableWindow::backgroundColourId).darker (0.1f).withRotatedHue (0.9f);
        EXPECT_TRUE (velloro::test::near (probe.at (120, 100), fill, 1));
        // The pixel lies in the leftmost column, halfway down, where only the edge is drawn.
        EXPECT_TRUE (velloro::test::near (probe.at (0, 70), fill.darker (0.9f), 1));
    }

    // A colour that was set is used as it is, without the darkening and hue change above, so the
    // comparison can be exact.
    box->setBackgroundColour (juce::Colour (0xff484857));
    velloro::test::Probe probe (240, 140);
    box->paint (probe.g);
    EXPECT_EQ (probe.at (120, 100), juce::Colour (0xff484857));
    EXPECT_EQ (probe.at (239, 70), juce::Colour (0xff484857).darker (0.9f));
}

TEST_F (BoxFixture, TextsTakeTheThemesLabelColourUnlessItVanishesOnTheFill)
{
    auto box = makeBox (1);
    box->setBackgroundColour (juce::Colour (0xff484857));
    const auto darkText = look.findColour (juce::Label::textColourId);
    EXPECT_EQ (box->getTitleLabel().findColour (juce::Label::textColourId), darkText);

    velloro::test::applyTheme (look, false);
    box->setContent ("Title", "Message", true);
    // This checks the premise of the test. The contrasting colour is expected because the theme's
    // label colour is within 0.4 of the fill in perceived brightness; if a changed theme broke
    // that, the checks below would mean nothing.
    ASSERT_LT (std::abs (look.findColour (juce::Label::textColourId).getPerceivedBrightness()
                         - juce::Colour (0xff484857).getPerceivedBrightness()), 0.4f);
    // The fill is dark, so full contrast against it is white.
    EXPECT_EQ (box->getMessageLabel().findColour (juce::Label::textColourId), juce::Colour (0xff484857).contrasting (1.0f));
    EXPECT_EQ (box->getTextColour(), juce::Colour (0xff484857).contrasting (1.0f));
    velloro::test::applyTheme (look, true);
}

TEST_F (BoxFixture, ReturnConfirmsAndEscapeCancelsOnlyWithoutModifiers)
{
    struct Case
    {
        int key;
        juce::ModifierKeys mods;
        bool cancelShown;
        // No value means that the key is not used: keyPressed returns false, no callback runs and
        // the box stays open for whoever handles the key next.
        std::optional<int> result;
    };
    const Case cases[] = {
        { juce::KeyPress::returnKey, {}, true, 1 },
        { juce::KeyPress::escapeKey, {}, true, 0 },
        { juce::KeyPress::escapeKey, {}, false, 0 },   // Cancel hidden: Escape still answers 0
        { juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier, true, std::nullopt },
        { juce::KeyPress::escapeKey, juce::ModifierKeys::ctrlModifier, true, std::nullopt },
        { juce::KeyPress::returnKey, juce::ModifierKeys::altModifier, true, std::nullopt },
        { 'a', {}, true, std::nullopt },
    };

    for (const auto& c : cases)
    {
        results.clear();
        // An answered box hides itself, so each case starts with a fresh one that is visible
        // again.
        auto box = makeBox (1, c.cancelShown);
        const bool used = box->keyPressed (juce::KeyPress (c.key, c.mods, 0));
        EXPECT_EQ (used, c.result.has_value()) << c.key;
        // Visibility must be the opposite of having a result: answering closes the box, and an
        // unused key leaves it open.
        EXPECT_EQ (box->isVisible(), ! c.result.has_value()) << c.key;
        if (c.result)
            EXPECT_EQ (results, std::vector<int> { *c.result }) << c.key;
        else
            EXPECT_TRUE (results.empty()) << c.key;
    }
}

TEST_F (BoxFixture, FieldsPassReturnAndEscapeOnAndFilterTheirInput)
{
    MsgBoxChildComponent box ("t", "m", true);
    box.addTextEditor ("CC", "12", "0123456789");
    box.addTextEditor ("Min", "", "0123456789.");
    box.addTextEditor ("Any", "", "");
    auto* cc = box.getTextEditor ("CC");
    EXPECT_EQ (cc->getText(), "12");
    // Returning false tells JUCE that the field did not use the key, which then travels up to the
    // box. A field that kept Return would leave the box unanswered.
    EXPECT_FALSE (cc->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_FALSE (cc->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));

    cc->setText ({}, false);
    // insertTextAtCaret applies the input filter as typing does. Characters outside the allowed
    // set are dropped one by one and the rest is kept: "a-1.5x9" becomes "159".
    cc->insertTextAtCaret ("a-1.5x9");
    EXPECT_EQ (cc->getText(), "159");
    // The dot is allowed here but the minus is not, so a negative number cannot be typed.
    box.getTextEditor ("Min")->insertTextAtCaret ("a-1.5");
    EXPECT_EQ (box.getTextEditorContents ("Min"), "1.5");
    box.getTextEditor ("Any")->insertTextAtCaret ("a-1.5");
    EXPECT_EQ (box.getTextEditorContents ("Any"), "a-1.5");
    // An unknown name yields a null pointer, so callers have to check before using the editor.
    EXPECT_EQ (box.getTextEditor ("none"), nullptr);
    EXPECT_EQ (box.getTextEditorContents ("none"), "");
}

TEST_F (BoxFixture, ButtonsAnswerAndCloseAndWithoutACallbackOnlyClose)
{
    auto box = makeBox (0);
    box->getOkButton().onClick();
    // The OK click closed the box, so it is shown again before Cancel is tried.
    box->showCentredIn (parent);
    box->getCancelButton().onClick();
    EXPECT_EQ (results, (std::vector<int> { 1, 0 }));
    EXPECT_FALSE (box->isVisible());

    // The callback is optional. The buttons must test for it, since calling an empty std::function
    // throws.
    box->onResult = nullptr;
    box->showCentredIn (parent);
    box->getOkButton().onClick();
    EXPECT_FALSE (box->isVisible());
    box->showCentredIn (parent);
    box->getCancelButton().onClick();
    EXPECT_FALSE (box->isVisible());
    // Still the two answers from before; the clicks without a callback added none.
    EXPECT_EQ (results.size(), 2u);
}

TEST_F (BoxFixture, ShowingAgainRecentresAndComesToTheFrontOnce)
{
    auto box = makeBox (0);
    juce::Component other;
    parent.addAndMakeVisible (other);
    // The box was added first and has index 0, so the new component lies in front of it.
    EXPECT_EQ (parent.getIndexOfChildComponent (&other), 1);

    parent.setSize (600, 300);
    box->showCentredIn (parent);
    // Showing a box that is already a child must move it to the front, not add it a second time.
    EXPECT_EQ (parent.getNumChildComponents(), 2);
    EXPECT_EQ (parent.getIndexOfChildComponent (box.get()), 1);
    // Centred in the new parent size: (600 - 240) / 2 = 180 and (300 - 140) / 2 = 80.
    EXPECT_EQ (box->getBounds(), juce::Rectangle<int> (180, 80, 240, 140));
    EXPECT_TRUE (box->isVisible());
    // Without this the box could not take the focus itself, and its keys would reach it only by
    // way of a focused field.
    EXPECT_TRUE (box->getWantsKeyboardFocus());
}

TEST_F (BoxFixture, ReturnInAFocusedFieldConfirmsTheBox)
{
    VELLORO_REQUIRE_DISPLAY();

    auto box = makeBox (1);
    velloro::test::DesktopWindow window (parent);
    auto* field = box->getTextEditor ("CC");
    field->grabKeyboardFocus();
    // The focus may arrive only after the message loop has run, and a key pressed before that
    // would not go to the field.
    ASSERT_TRUE (velloro::test::runMessageLoopUntil ([field] { return field->hasKeyboardFocus (false); }, 2000));

    // With Shift neither the field nor the box uses the key, and the box stays open for the plain
    // Return that follows.
    EXPECT_FALSE (window.press (juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_TRUE (results.empty());
    // The whole path is used here: the field gets Return first, declines it, and the box above it
    // answers with 1.
    EXPECT_TRUE (window.press (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (results, std::vector<int> { 1 });
    EXPECT_FALSE (box->isVisible());
}
