// The MIDI-learn menu of a knob: its texts, learning, the manual dialog, forgetting,
// and what the attachment leaves behind when it goes.
#include <gtest/gtest.h>

#include "engine/PluginProcessor.h"
#include "ui/controls/MidiCCLearnAttachment.h"
#include "support/DesktopHelpers.h"
#include "ui/theme/GraphicsProbe.h"

using kelvarine::MidiCCLearnAttachment;
using kelvarine::MsgBoxChildComponent;
using Map = kelvarine::MidiCCLearnManager;

namespace
{
    // The knob as the window's knobs take a menu press: it neither drags nor jumps.
    struct MenuPressIgnoringKnob : public juce::Slider
    {
        void mouseDown (const juce::MouseEvent& e) override
        {
            // Menu presses stop here, so the base class cannot start a drag or jump to the
            // pointer. Mouse listeners added to the knob are called separately from this method
            // and still receive the press.
            if (! e.mods.isPopupMenu())
                juce::Slider::mouseDown (e);
        }
    };

    // Two knobs, two parameters and two attachments share the processor's single manager and one
    // window, so a test can act through one attachment and check what happens to the other.
    struct LearnFixture : public ::testing::Test
    {
        LearnFixture()
        {
            // Tests may share a process, and with it the map file a processor before wrote.
            map().forgetAll();
            // The knobs, and the dialogs once shown, are children of the window and inherit this
            // look from it.
            window.setLookAndFeel (&look);
            window.setSize (804, 440);
            for (auto* k : { &knobA, &knobB })
            {
                k->setSliderStyle (juce::Slider::LinearVertical);
                // The text box is a child component of the knob. The right-press test fetches it
                // as child 0 of knobB and clicks it directly.
                k->setTextBoxStyle (juce::Slider::TextBoxBelow, false, 40, 14);
                k->setRange (0.0, 1.0);
                window.addAndMakeVisible (*k);
            }
            knobA.setBounds (629, 145, 24, 52);
            knobB.setBounds (100, 100, 48, 48);
            a = std::make_unique<MidiCCLearnAttachment> (map(), knobA, window, param ("attack1"));
            b = std::make_unique<MidiCCLearnAttachment> (map(), knobB, window, param ("decay1"));
        }

        ~LearnFixture() override
        {
            // The attachments go before the window loses its look. A test that already reset one
            // leaves an empty pointer, and resetting that again does nothing.
            a.reset();
            b.reset();
            // JUCE asserts when a LookAndFeel is deleted while something still refers to it, so
            // the reference is dropped while both objects exist.
            window.setLookAndFeel (nullptr);
        }

        Map& map() { return processor.midiCCManager; }

        juce::RangedAudioParameter* param (const char* id)
        {
            auto* p = processor.apvts.getParameter (id);
            // A non-fatal check: an unknown id fails the test and prints the id, but the null
            // pointer is still returned and handed on by the caller.
            EXPECT_NE (p, nullptr) << id;
            return p;
        }

        void sendController (int cc, int value = 64)
        {
            // One controller event on channel 1 at sample 0 goes straight to the manager. No audio
            // block is processed, so any binding it makes is in place when this returns.
            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::controllerEvent (1, cc, value), 0);
            map().handleMidi (midi);
        }

        struct Item
        {
            int id;
            juce::String text;
            bool enabled;
            // The vector comparisons in the menu tests need this operator. Id, text and enabled
            // flag must all match.
            bool operator== (const Item& o) const { return id == o.id && text == o.text && enabled == o.enabled; }
        };

        static std::vector<Item> items (const juce::PopupMenu& menu)
        {
            std::vector<Item> list;
            // The iterator does not descend into submenus unless told to, so the list holds the
            // top level in menu order.
            for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            {
                const auto& item = it.getItem();
                list.push_back ({ item.itemID, item.isSeparator ? juce::String ("---") : item.text, item.isEnabled });
            }
            return list;
        }

        // Fills the manual dialog and answers it with Return.
        void enterManually (MidiCCLearnAttachment& att, const juce::String& cc, const juce::String& min,
                            const juce::String& max)
        {
            // Prompting comes first because it fills the fields from the current binding; text set
            // before it would be overwritten.
            att.promptForManualCC();
            auto* box = att.getManualMsgBox();
            // A fatal check leaves only this helper, not the test that called it. The calling test
            // is marked as failed but carries on.
            ASSERT_NE (box, nullptr);
            // setText does not go through the editor's input filter, so the dialog gets each text
            // exactly as the test wrote it.
            box->getTextEditor ("CC")->setText (cc, false);
            box->getTextEditor ("Min")->setText (min, false);
            box->getTextEditor ("Max")->setText (max, false);
            // The key is passed directly to the box, so neither keyboard focus nor a desktop
            // window is needed, and the answer has been handled when the call returns.
            box->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        }

        bool warningShows (const juce::String& title, const juce::String& message)
        {
            auto& box = a->getSimpleMsgBox();
            // The attachment uses the same simple box for warnings and for the forget-all
            // question. A hidden Cancel button is what tells a warning from the question.
            return box.isVisible() && box.getParentComponent() == &window
                   && box.getTitleLabel().getText() == title && box.getMessageLabel().getText() == message
                   && ! box.getCancelButton().isVisible();
        }

        // Declaration order matters, since members are destroyed in reverse: attachments, then
        // knobs, window and look, and last the processor with the manager that the attachments
        // use.
        DrovaneAudioProcessor processor;
        kelvarine::OstrelLookAndFeel_V2 look;
        juce::Component window;
        MenuPressIgnoringKnob knobA, knobB;
        std::unique_ptr<MidiCCLearnAttachment> a, b;
    };

    // Google Test finds this through the argument's namespace and prints readable items when a
    // comparison fails, instead of raw bytes.
    std::ostream& operator<< (std::ostream& os, const LearnFixture::Item& i)
    {
        return os << "{" << i.id << ", \"" << i.text << "\", " << i.enabled << "}";
    }
}

TEST_F (LearnFixture, MenuTextsAndEnabledFlagsFollowTheBinding)
{
    using I = Item;
    // With nothing bound, "Forget this" is disabled, while "Forget all" stays enabled even though
    // the map is empty.
    EXPECT_EQ (items (a->buildMenu()), (std::vector<Item> { I { 1, "Learn CC", true }, I { 2, "Edit mapping...", true },
                                                            I { 0, "---", true }, I { 3, "Forget this", false },
                                                            I { 4, "Forget all", true } }));

    // The binding is made behind the attachment's back, directly in the manager. The next
    // buildMenu() must still show it, so the texts come from the map's present state.
    map().bindManually (param ("attack1"), 7, 0.0f, 1.0f);
    EXPECT_EQ (items (a->buildMenu()), (std::vector<Item> { I { 1, "Learn CC", true }, I { 2, "Edit mapping (CC 7)...", true },
                                                            I { 0, "---", true }, I { 3, "Forget this", true },
                                                            I { 4, "Forget all", true } }));

    // Learning changes and disables the first item of this knob's menu alone; the other knob can
    // still start a learn of its own.
    a->handleMenuResult (MidiCCLearnAttachment::learnItem);
    EXPECT_EQ (items (a->buildMenu())[0], (I { 1, "Learning... (move a controller)", false }));
    EXPECT_EQ (items (b->buildMenu())[0], (I { 1, "Learn CC", true }));
}

// At 50 ms a tick, 160 ticks are 8000 ms and the learn is still running; the tick at 8050 ms ends
// it.
TEST_F (LearnFixture, LearningEndsOnThe161stTick)
{
    a->handleMenuResult (MidiCCLearnAttachment::learnItem);
    EXPECT_TRUE (a->isLearning());
    EXPECT_EQ (a->getTimerInterval(), 50);
    EXPECT_EQ (map().getLearnTarget(), param ("attack1"));

    // The ticks are called by hand and no message loop runs, so the real timer cannot add ticks of
    // its own and the count is exact.
    for (int tick = 1; tick <= 160; ++tick)
        a->timerCallback();
    EXPECT_TRUE (a->isLearning());
    EXPECT_EQ (map().getLearnTarget(), param ("attack1"));

    // Running out must also clear the manager's target, or a controller moved later would still be
    // bound to the parameter.
    a->timerCallback();
    EXPECT_FALSE (a->isLearning());
    EXPECT_EQ (map().getLearnTarget(), nullptr);
    EXPECT_EQ (items (a->buildMenu())[0].text, "Learn CC");

    // Learning again counts from zero.
    a->handleMenuResult (MidiCCLearnAttachment::learnItem);
    // Had the count carried over from the first learn, it would already stand at its limit and the
    // first of these ticks would end the second learn.
    for (int tick = 1; tick <= 160; ++tick)
        a->timerCallback();
    EXPECT_TRUE (a->isLearning());
    a.reset();
}

TEST_F (LearnFixture, ABoundControllerEndsTheLearnAtTheNextTick)
{
    a->handleMenuResult (MidiCCLearnAttachment::learnItem);
    // The manager binds the controller inside handleMidi, but the attachment finds out only when
    // its timer next fires. Until then it still reports that it is learning.
    sendController (21);
    EXPECT_TRUE (a->isLearning());
    a->timerCallback();
    EXPECT_FALSE (a->isLearning());
    EXPECT_EQ (map().getControllerFor (param ("attack1")), 21);
    EXPECT_EQ (items (a->buildMenu())[1].text, "Edit mapping (CC 21)...");
}

TEST_F (LearnFixture, LearningOnAThenBStopsAAndOnlyBIsBound)
{
    a->handleMenuResult (MidiCCLearnAttachment::learnItem);
    b->handleMenuResult (MidiCCLearnAttachment::learnItem);
    // The manager holds one learn target, so the second learn replaced the first. Knob A notices
    // at its own timer tick, and the message loop has to run for that; 2000 ms leaves ample room
    // for a 50 ms interval.
    ASSERT_TRUE (velloro::test::runMessageLoopUntil ([this] { return ! a->isLearning(); }, 2000));
    EXPECT_TRUE (b->isLearning());

    sendController (30);
    EXPECT_EQ (map().getControllerFor (param ("decay1")), 30);
    // A parameter without a binding reports -1, since 0 is a valid controller number.
    EXPECT_EQ (map().getControllerFor (param ("attack1")), -1);
    EXPECT_TRUE (velloro::test::runMessageLoopUntil ([this] { return ! b->isLearning(); }, 2000));
}

TEST_F (LearnFixture, ForgetThisAndTheForgetAllQuestion)
{
    map().bindManually (param ("attack1"), 3, 0.0f, 1.0f);
    map().bindManually (param ("decay1"), 4, 0.0f, 1.0f);
    a->handleMenuResult (MidiCCLearnAttachment::forgetThisItem);
    EXPECT_EQ (map().getControllerFor (param ("attack1")), -1);
    EXPECT_EQ (map().getControllerFor (param ("decay1")), 4);

    // The first binding is restored so that two exist when the question is asked. It is asked
    // through b, yet a yes must remove the binding of a's parameter too.
    map().bindManually (param ("attack1"), 3, 0.0f, 1.0f);
    struct Answer
    {
        juce::KeyPress key;
        bool forgets;
    };
    // Escape has to come first: it leaves both bindings in place, so the Return that follows still
    // has something to remove.
    for (const auto& answer : { Answer { juce::KeyPress (juce::KeyPress::escapeKey), false },
                                Answer { juce::KeyPress (juce::KeyPress::returnKey), true } })
    {
        b->handleMenuResult (MidiCCLearnAttachment::forgetAllItem);
        auto& box = b->getSimpleMsgBox();
        ASSERT_TRUE (box.isVisible());
        EXPECT_EQ (box.getTitleLabel().getText(), "Forget all MIDI CC mappings?");
        EXPECT_EQ (box.getMessageLabel().getText(),
                   "This removes every learned MIDI CC mapping in this plugin instance, not just this control.");
        EXPECT_TRUE (box.getCancelButton().isVisible());
        // The key closes the box and, for Return, empties the map within this call, so both
        // results can be checked at once.
        box.keyPressed (answer.key);
        EXPECT_FALSE (box.isVisible());
        EXPECT_EQ (map().getAllBindings().empty(), answer.forgets);
    }
}

TEST_F (LearnFixture, TheManualDialogShowsTheBinding)
{
    a->handleMenuResult (MidiCCLearnAttachment::editMappingItem);
    auto* box = a->getManualMsgBox();
    ASSERT_NE (box, nullptr);
    EXPECT_TRUE (box->isVisible());
    EXPECT_EQ (box->getParentComponent(), &window);
    // Centred in the 804 x 440 window: (804 - 240) / 2 = 282 and (440 - 140) / 2 = 150.
    EXPECT_EQ (box->getBounds(), juce::Rectangle<int> (282, 150, 240, 140));
    EXPECT_EQ (box->getTitleLabel().getText(), "Manual CC edit");
    EXPECT_EQ (box->getMessageLabel().getText(),
               "Enter a MIDI CC number (0-127) and the normalized min/max range it should map to. "
               "A reversed range (min > max) sweeps the control backward.");
    EXPECT_EQ (box->getTextEditorContents ("CC"), "");
    // Without a binding the dialog offers the full normalized range, written with three decimals.
    EXPECT_EQ (box->getTextEditorContents ("Min"), "0.000");
    EXPECT_EQ (box->getTextEditorContents ("Max"), "1.000");
    EXPECT_EQ (box->getTextEditor ("CC")->getTextToShowWhenEmpty(), "None");
    EXPECT_EQ (box->getTextEditor ("Max")->getTextToShowWhenEmpty(), "1.0");

    // Escape leaves the dialog without binding anything, although the range fields already hold
    // usable values.
    box->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_TRUE (map().getAllBindings().empty());

    // The minimum is larger than the maximum on purpose. A reversed range must come back in the
    // order it was given, 0.250 then 0.125, not sorted.
    map().bindManually (param ("attack1"), 12, 0.25f, 0.125f);
    a->promptForManualCC();
    // The second prompt refills the existing box. Adding the fields again would give six editors
    // instead of three.
    EXPECT_EQ (a->getManualMsgBox(), box);   // built once
    EXPECT_EQ (box->getNumTextEditors(), 3);
    EXPECT_EQ (box->getTextEditorContents ("CC"), "12");
    EXPECT_EQ (box->getTextEditorContents ("Min"), "0.250");
    EXPECT_EQ (box->getTextEditorContents ("Max"), "0.125");
    // JUCE draws children in index order, so the last index is the front. The dialog must lie
    // above the knobs.
    EXPECT_EQ (window.getIndexOfChildComponent (box), window.getNumChildComponents() - 1);
}

TEST_F (LearnFixture, ManualEntries)
{
    struct Case
    {
        const char* cc;
        const char* min;
        const char* max;
        int boundCC;   // -1: refused with the warning below
        float boundMin, boundMax;
        const char* warningTitle;
        const char* warningMessage;
    };
    // 4294967303 is 2^32 + 7; cut to 32 bits it would become the valid controller 7, so the range
    // check must see the whole number. 127 is the highest controller accepted. Range texts are
    // never refused: "1.5" is limited to 1.0, "1..2" is read as 1.0 and "00.5" as 0.5.
    const Case cases[] = {
        { "200", "0.000", "1.000", -1, 0, 0, "Invalid CC number", "Please enter a value between 0 and 127." },
        { "4294967303", "0.000", "1.000", -1, 0, 0, "Invalid CC number", "Please enter a value between 0 and 127." },
        { "", "0.000", "1.000", 0, 0.0f, 1.0f, nullptr, nullptr },
        { "12", "1.5", "", 12, 1.0f, 0.0f, nullptr, nullptr },
        { "127", "0.25", "0.75", 127, 0.25f, 0.75f, nullptr, nullptr },
        { "5", "1..2", "00.5", 5, 1.0f, 0.5f, nullptr, nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.cc) + " / " + c.min + " / " + c.max);
        map().forgetAll();
        // This binding tells the outcomes apart: a refused entry must leave controller 9 with
        // minimum 0.5, and an accepted one must replace it.
        map().bindManually (param ("attack1"), 9, 0.5f, 0.5f);   // the binding before
        // The box outlives each row. A warning left over from a refused row would fail the check
        // that an accepted row shows none.
        a->getSimpleMsgBox().setVisible (false);

        enterManually (*a, c.cc, c.min, c.max);

        const auto binding = map().findBinding (param ("attack1"));
        // Some binding exists whether the entry was refused or taken. The check is fatal because
        // the value is dereferenced below.
        ASSERT_TRUE (binding.has_value());
        if (c.boundCC < 0)
        {
            EXPECT_TRUE (warningShows (c.warningTitle, c.warningMessage));
            EXPECT_EQ (binding->cc, 9);
            EXPECT_EQ (binding->min, 0.5f);
        }
        else
        {
            EXPECT_FALSE (a->getSimpleMsgBox().isVisible());
            EXPECT_EQ (binding->cc, c.boundCC);
            // Exact comparison works here because 0, 0.25, 0.5, 0.75 and 1 have exact float
            // values.
            EXPECT_EQ (binding->min, c.boundMin);
            EXPECT_EQ (binding->max, c.boundMax);
            // The parameter's old binding is replaced, not joined by a second one.
            EXPECT_EQ (map().getAllBindings().size(), 1u);
        }
    }
}

TEST_F (LearnFixture, AFullControllerIsRefusedAndTheOldBindingKept)
{
    // Four parameters fill controller 5. The knob's own parameter sits on 9, so moving it to 5
    // would make a fifth there.
    for (auto* id : { "ps1", "pt1", "pe1", "hr1" })
        map().bindManually (param (id), 5, 0.0f, 1.0f);
    map().bindManually (param ("attack1"), 9, 0.2f, 0.4f);

    enterManually (*a, "5", "0", "1");
    EXPECT_TRUE (warningShows ("CC already full",
                               "CC 5 already has 4 parameters assigned to it. Forget one of them first."));
    const auto binding = map().findBinding (param ("attack1"));
    ASSERT_TRUE (binding.has_value());
    // The refusal must come before the old binding is given up; otherwise the parameter would end
    // with no controller at all.
    EXPECT_EQ (binding->cc, 9);
    EXPECT_EQ (binding->min, 0.2f);
    // Four on controller 5 and one on 9, the same five as before the attempt.
    EXPECT_EQ (map().getAllBindings().size(), 5u);

    // OK closes the warning.
    a->getSimpleMsgBox().getOkButton().onClick();
    EXPECT_FALSE (a->getSimpleMsgBox().isVisible());
}

TEST_F (LearnFixture, DestroyingWhileLearningLeavesNoLearnTarget)
{
    a->handleMenuResult (MidiCCLearnAttachment::learnItem);
    // The attachment goes in the middle of a learn. Its destructor has to withdraw the target, or
    // the controller sent below would be bound for a knob that has no attachment any more.
    a.reset();
    EXPECT_EQ (map().getLearnTarget(), nullptr);
    sendController (40);
    EXPECT_TRUE (map().getAllBindings().empty());

    // One that lost the target to another knob leaves that knob's learn alone.
    a = std::make_unique<MidiCCLearnAttachment> (map(), knobA, window, param ("attack1"));
    a->handleMenuResult (MidiCCLearnAttachment::learnItem);
    b->handleMenuResult (MidiCCLearnAttachment::learnItem);
    // No message loop has run, so a has had no tick to notice that b took the target. Its
    // destructor must compare the target with its own parameter before clearing it.
    a.reset();
    EXPECT_EQ (map().getLearnTarget(), param ("decay1"));
}

TEST_F (LearnFixture, DestroyingWithDialogsOpenIsClean)
{
    map().bindManually (param ("attack1"), 1, 0.0f, 1.0f);
    a->promptForManualCC();
    a->showWarning ("t", "m");
    b->confirmForgetAll();
    // Two knobs, a's manual dialog, a's warning and b's question make five children. Destroying a
    // takes its two boxes out and leaves three.
    ASSERT_EQ (window.getNumChildComponents(), 5);

    // The attachment first, as the window does, and one after its window.
    a.reset();
    EXPECT_EQ (window.getNumChildComponents(), 3);
    auto orphan = std::make_unique<juce::Component>();
    orphan->setSize (300, 300);
    // The new attachment is built before the assignment destroys the old one, so for a moment two
    // of them are attached to knobB. The old one takes its open question out of the window as it
    // goes.
    b = std::make_unique<MidiCCLearnAttachment> (map(), knobB, *orphan, param ("decay1"));
    b->promptForManualCC();
    b->confirmForgetAll();
    // A deleted component detaches its children without deleting them, so b's two open boxes lose
    // their parent here and b lives on without a window.
    orphan.reset();
    b->handleMenuResult (MidiCCLearnAttachment::editMappingItem);   // no window: nothing
    b.reset();
    // Tearing down attachments and dialogs is not forgetting: the binding made at the start is
    // still in the manager.
    EXPECT_EQ (map().getControllerFor (param ("attack1")), 1);
}

TEST_F (LearnFixture, AnAttachmentWithoutParameterOrKnobDoesNothing)
{
    // The fixture's own attachment is on knobA as well; this second one has no parameter to learn
    // or forget for.
    MidiCCLearnAttachment none (map(), knobA, window, nullptr);
    none.handleMenuResult (MidiCCLearnAttachment::learnItem);
    none.handleMenuResult (MidiCCLearnAttachment::forgetAllItem);
    EXPECT_FALSE (none.isLearning());
    EXPECT_EQ (map().getLearnTarget(), nullptr);

    auto knob = std::make_unique<juce::Slider>();
    MidiCCLearnAttachment orphan (map(), *knob, window, param ("sustain1"));
    // From here the attachment outlives its knob. Neither menu choice may start a learn, and the
    // manual dialog is not even built, so its pointer stays null.
    knob.reset();
    orphan.handleMenuResult (MidiCCLearnAttachment::learnItem);
    orphan.handleMenuResult (MidiCCLearnAttachment::editMappingItem);
    EXPECT_FALSE (orphan.isLearning());
    EXPECT_EQ (orphan.getManualMsgBox(), nullptr);
}

TEST_F (LearnFixture, ARightPressOpensTheMenuAndLeavesTheValue)
{
    VELLORO_REQUIRE_DISPLAY();

    velloro::test::DesktopWindow desktop (window);
    knobA.setValue (0.3, juce::dontSendNotification);

    desktop.click (knobA, { 12, 10 }, juce::ModifierKeys::leftButtonModifier);
    EXPECT_FALSE (velloro::test::anyMenuShowing());
    // The left click went to the slider and may have moved it, so the value is set again before
    // the right click is judged.
    knobA.setValue (0.3, juce::dontSendNotification);

    desktop.click (knobA, { 12, 10 }, juce::ModifierKeys::rightButtonModifier);
    EXPECT_TRUE (velloro::test::anyMenuShowing());
    // The range has no step, so 0.3 is stored unrounded, and an untouched value compares exactly
    // equal.
    EXPECT_EQ (knobA.getValue(), 0.3);
    juce::PopupMenu::dismissAllActiveMenus();
    // Dismissing a menu finishes through the message loop. Waiting for it keeps this menu from
    // being taken for one opened by the next click.
    ASSERT_TRUE (velloro::test::runMessageLoopUntil ([] { return ! velloro::test::anyMenuShowing(); }, 2000));

    // Ctrl with a left click is the copy gesture's key off macOS, not a menu press.
#if ! JUCE_MAC
    desktop.click (knobB, { 20, 20 }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier
                                                          | juce::ModifierKeys::ctrlModifier));
    EXPECT_FALSE (velloro::test::anyMenuShowing());
#endif

    // The knob's text box counts as the knob.
    auto* textBox = knobB.getChildComponent (0);
    ASSERT_NE (textBox, nullptr);
    desktop.click (*textBox, { 2, 2 }, juce::ModifierKeys::rightButtonModifier);
    EXPECT_TRUE (velloro::test::anyMenuShowing());
    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE (velloro::test::runMessageLoopUntil ([] { return ! velloro::test::anyMenuShowing(); }, 2000));

    // Gone, it listens no more.
    b.reset();
    // The knob itself is still there and gets the press; only the attachment that opened the menu
    // is gone.
    desktop.click (knobB, { 20, 20 }, juce::ModifierKeys::rightButtonModifier);
    EXPECT_FALSE (velloro::test::anyMenuShowing());
}

TEST_F (LearnFixture, PicturesOfTheManualDialog)
{
    for (const bool dark : { true, false })
    {
        velloro::test::applyTheme (look, dark);
        map().bindManually (param ("attack1"), 74, 0.0f, 0.8f);
        a->promptForManualCC();
        auto* box = a->getManualMsgBox();
        // At scale 3 the 240 x 140 box becomes a 720 x 420 picture, so positions in the box are
        // multiplied by 3 below.
        const auto image = velloro::test::snapshot (*box, 3);
        velloro::test::savePicture (image, juce::String ("manual-cc-dialog-") + (dark ? "dark" : "light"));

        // The box keeps its own colour in both themes and its texts are drawn.
        EXPECT_TRUE (velloro::test::near (image.getPixelAt (3 * 120, 3 * 100), juce::Colour (0xff484857), 2));
        // The area is the top 80 of 420 rows, about 26 units of the box, which lies within the 28
        // high title.
        const auto textPixels = velloro::test::countPixels (image, { 0, 0, 720, 80 }, [] (juce::Colour c)
        {
            // The fill's brightest channel is 0x57, a brightness of about 0.34, so only the
            // lighter text pixels pass 0.6.
            return c.getBrightness() > 0.6f;
        });
        EXPECT_GT (textPixels, 100);
    }
    velloro::test::applyTheme (look, true);
}
