// The computer keys keep playing: once the on-screen keyboard has the focus, a click
// on any button, toggle, switch, selector, the pad or the toolbar leaves it there;
// the overlays take it while they are open and hand it back when they close.
// Everything is clicked through the editor's window, as the window system delivers it.
#include <gtest/gtest.h>

#include "engine/PluginProcessor.h"
#include "support/DesktopHelpers.h"
#include "support/TestHelpers.h"
#include "tests/ui/editor/OpenEditor.h"
#include "ui/controls/MsgBoxChildComponent.h"
#include "ui/editor/HelpOptionsMenu.h"
#include "ui/editor/MainWindow.h"
#include "ui/editor/PluginEditor.h"

#include <vector>

namespace
{
    struct KeyboardFocus : ::testing::Test
    {
        void SetUp() override
        {
            VELLORO_REQUIRE_DISPLAY();
            processor = std::make_unique<DrovaneAudioProcessor>();
            editor = velloro::test::openEditor (*processor);
            ASSERT_NE (editor, nullptr);
            editor->setTopLeftPosition (0, 0);
            desktop = std::make_unique<velloro::test::DesktopWindow> (*editor);
            ASSERT_TRUE (desktop->takeFocus());
        }

        void TearDown() override
        {
            closeTransients();
            desktop.reset();
            editor.reset();
            processor.reset();
        }

        MainWindow& window() { return *editor->mainWindow; }
        CustomMidiKeys& keys() { return window().keyboard; }

        void click (juce::Component& c, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
        {
            desktop->click (c, c.getLocalBounds().getCentre(), mods);
            settle();
        }

        // A press low on a white key, as a player gives the keyboard the focus.
        void clickKeyboard()
        {
            desktop->click (keys(), { 40, keys().getHeight() - 4 }, juce::ModifierKeys::leftButtonModifier);
            settle();
        }

        static void settle() { velloro::test::runMessageLoopUntil ([] { return false; }, 60); }

        // Menus and call-out boxes that a click opened.
        static void closeTransients()
        {
            juce::PopupMenu::dismissAllActiveMenus();
            auto& modal = *juce::ModalComponentManager::getInstance();
            for (int i = modal.getNumModalComponents(); --i >= 0;)
                if (auto* box = dynamic_cast<juce::CallOutBox*> (modal.getModalComponent (i)))
                    box->dismiss();
            velloro::test::runMessageLoopUntil ([] { return ! velloro::test::anyMenuShowing(); }, 2000);
        }

        std::unique_ptr<DrovaneAudioProcessor> processor;
        velloro::test::OpenEditor editor;
        std::unique_ptr<velloro::test::DesktopWindow> desktop;
    };
}

TEST_F (KeyboardFocus, AClickOnTheKeyboardGivesItTheFocusAndNoControlTakesItAway)
{
    auto& w = window();
    clickKeyboard();
    ASSERT_TRUE (keys().hasKeyboardFocus (false));
    EXPECT_TRUE (desktop->press (juce::KeyPress ('a')));   // the keyboard takes "a"

    // The randomizers and the pad show only on request.
    w.helpOptionsMenuResult (kelvarine::HelpOptionsMenu::showRandomizers);
    click (w.padViewToggle);
    ASSERT_TRUE (w.pad.isShowing());

    // Menus, selectors and call-outs open after the click (some a message later): the
    // case waits for what it opened, so a loaded machine cannot close it before it shows.
    struct Case { const char* kind; juce::Component* control; bool opensOverlay = false; };
    const std::vector<Case> cases {
        { "pad", &w.pad },   // before "Edit", which hides it
        { "toggle \"Hi-Ctrl\"", &w.hiCtrlToggle },
        { "toggle \"Hi-Ctrl\" again", &w.hiCtrlToggle },
        { "toggle \"MT\"", &w.microtunerToggle },
        { "microtuner \"Edit\"", &w.microtunerEditToggle },
        { "toggle \"Arp/Retrig\"", &w.arpOnToggle },
        { "arpeggiator \"Edit\"", &w.arpEditToggle },
        { "toggle \"Noise\"", &w.noiseToggle },
        { "toggle \"8a\"", &w.subOctaveToggle },
        { "attack shortcut", &w.attackShortcut },
        { "selector row button", &w.pitchTrackRow.buttons[1] },
        { "model row button", &w.oscModelRow.buttons[0] },
        { "effect switch", &w.masterMixBar->eqPanel.eqSwitch },
        { "limiter toggle", &w.masterMixBar->limToggle },
        { "randomizer", &w.randomizeFilters },
        { "pad target button (menu)", &w.padXButton, true },
        { "Help and Options (menu)", &w.helpOptionsButton, true },
        { "pitch-bend selector", &w.pitchBendSelector, true },
        { "voice-count selector", &w.voiceCountSelector, true },
        { "signal-flow button", &w.flowButton },
        { "CC Map View", &w.ccMapViewButton, true },
        { "toolbar \"\xc2\xbb\"", &w.presetsToolbar.nextButton },
        { "toolbar \"\xc2\xab\"", &w.presetsToolbar.previousButton },
        { "toolbar undo", &w.presetsToolbar.undoButton },
        { "toolbar original", &w.presetsToolbar.originalButton },
        { "a knob", w.knobs[(size_t) findParamRow ("pt1")].get() },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.kind);
        ASSERT_TRUE (c.control->isShowing());
        click (*c.control);
        if (c.opensOverlay)
        {
            EXPECT_TRUE (velloro::test::runMessageLoopUntil ([] { return velloro::test::anyMenuShowing(); })) << "nothing opened";
        }
        closeTransients();
        EXPECT_TRUE (keys().hasKeyboardFocus (false));
        EXPECT_FALSE (c.control->hasKeyboardFocus (true));
    }
    EXPECT_TRUE (desktop->press (juce::KeyPress ('a')));

    // A focus that falls to nowhere comes back to the keyboard.
    juce::Component::unfocusAllComponents();
    EXPECT_TRUE (velloro::test::runMessageLoopUntil ([this] { return keys().hasKeyboardFocus (false); }, 1000));
}

TEST_F (KeyboardFocus, OverlaysTakeTheFocusAndGiveItBackToTheKeyboard)
{
    auto& w = window();
    auto& toolbar = w.presetsToolbar;
    clickKeyboard();
    ASSERT_TRUE (keys().hasKeyboardFocus (false));

    struct Case { const char* name; juce::Component* opener; juce::Component* overlay; juce::Component* closer; };
    const Case cases[] = {
        { "save panel", &toolbar.saveButton, &toolbar.savePanel, &toolbar.savePanel.closeButton },
        { "browser", &toolbar.nameButton, &toolbar.browser, &toolbar.browser.closeButton },
        { "generator panel", &w.brainButton, &w.brainPanel, w.brainPanel.findChildWithID (kelvarine::BrainComponent::closeButtonId) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        click (*c.opener);
        ASSERT_TRUE (velloro::test::runMessageLoopUntil ([&c] { return c.overlay->isShowing(); }, 2000));
        EXPECT_TRUE (c.overlay->hasKeyboardFocus (true));
        EXPECT_FALSE (keys().hasKeyboardFocus (false));

        // The browser's help covers it as it opens: its first click closes the help.
        if (c.overlay == &toolbar.browser && toolbar.browser.helpOverlay.isVisible())
            click (toolbar.browser.helpOverlay);
        click (*c.closer);
        ASSERT_TRUE (velloro::test::runMessageLoopUntil ([&c] { return ! c.overlay->isVisible(); }, 2000));
        EXPECT_TRUE (keys().hasKeyboardFocus (false));
    }

    // The in-window message box of the MIDI-learn panels, closed with its button.
    kelvarine::MsgBoxChildComponent box ("MIDI learn", "A message", false);
    box.showCentredIn (w);
    ASSERT_TRUE (box.isShowing());
    EXPECT_TRUE (box.hasKeyboardFocus (true));
    click (box.getOkButton());
    EXPECT_FALSE (box.isVisible());
    EXPECT_TRUE (keys().hasKeyboardFocus (false));

    // A text field: the own-tempo entry takes the focus while it is open and gives it back.
    desktop->send (w.ownTempoLabel.getLocalBounds().getCentre().toFloat(), {});   // the pointer over it first
    auto& tempo = w.ownTempoLabel;
    const auto at = editor->getLocalPoint (&tempo, tempo.getLocalBounds().getCentre());
    for (int i = 0; i < 2; ++i)
    {
        desktop->send (at.toFloat(), juce::ModifierKeys::leftButtonModifier);
        desktop->send (at.toFloat(), {});
    }
    settle();
    ASSERT_NE (tempo.getCurrentTextEditor(), nullptr);
    EXPECT_TRUE (tempo.getCurrentTextEditor()->hasKeyboardFocus (false));
    tempo.getCurrentTextEditor()->setText ("90", false);
    EXPECT_TRUE (desktop->press (juce::KeyPress (juce::KeyPress::returnKey)));
    settle();
    EXPECT_EQ (tempo.getCurrentTextEditor(), nullptr);
    EXPECT_FLOAT_EQ (processor->bpmInternal.load(), 90.0f);
    EXPECT_TRUE (keys().hasKeyboardFocus (false));
}
