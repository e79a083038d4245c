// The tooltip copy gesture through the real editor on the desktop: its listener
// sees a Ctrl+Shift+click on a knob deep inside the scaled main window, copies
// the knob's tooltip (to a stand-in clipboard) and offers the translator in a box
// inside the editor; the window's randomizer buttons take their amount from
// where they are clicked.
#include <gtest/gtest.h>

#include "engine/PluginProcessor.h"
#include "tests/ui/controls/ControlTestSupport.h"
#include "tests/ui/editor/OpenEditor.h"
#include "ui/editor/BuildInfo.h"
#include "ui/editor/HelpOptionsMenu.h"
#include "ui/editor/MainWindow.h"

#include <memory>
#include <vector>

namespace
{
    struct EditorOnDesktop : ::testing::Test
    {
        void SetUp() override
        {
            VELLORO_SKIP_WITHOUT_DISPLAY();
            ASSERT_TRUE (velloro::test::displayPointerLock().enter (60000));
            locked = true;
            processor = std::make_unique<DrovaneAudioProcessor>();
            editor = velloro::test::openEditor (*processor);
            ASSERT_NE (editor, nullptr);
            editor->setTopLeftPosition (40, 40);
            editor->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
            editor->setVisible (true);
            velloro::test::runMessageLoopUntil ([this] { return editor->isShowing(); }, 3000);

            CContextCall::Services stub;
            stub.copyToClipboard = [this] (const juce::String& t) { clipboard.add (t); };
            stub.openAddress = [this] (const juce::String& a) { opened.add (a); };
            stub.environment = [] (const char* variable) { return juce::String (variable) == "LANG" ? "de_DE.UTF-8" : ""; };
            editor->contextCall.setServices (stub);
        }

        void TearDown() override
        {
            if (editor != nullptr)
            {
                juce::ModifierKeys::currentModifiers = {};
                send ({ -10.0f, -10.0f }, {});
                editor->removeFromDesktop();
            }
            editor.reset();
            processor.reset();
            if (locked)
                velloro::test::displayPointerLock().exit();
        }

        MainWindow& window() { return *editor->mainWindow; }

        void send (juce::Point<float> inEditor, juce::ModifierKeys mods)
        {
            if (auto* peer = editor->getPeer())
            {
                juce::Desktop::setMousePosition (editor->localPointToGlobal (inEditor).roundToInt());
                juce::ModifierKeys::currentModifiers = mods.withoutMouseButtons();
                peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inEditor, mods,
                                        juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                        juce::Time::currentTimeMillis());
            }
        }

        // Move there, press, release, at a point of `target` in its own (design) units.
        void click (juce::Component& target, juce::Point<float> at, juce::ModifierKeys keys)
        {
            const auto p = editor->getLocalPoint (&target, at);
            send (p, keys);
            send (p, keys.withFlags (juce::ModifierKeys::leftButtonModifier));
            send (p, keys);
        }

        kelvarine::SliderKnob& knobWithTip (const char* id, const juce::String& tip)
        {
            const int row = findParamRow (id);
            auto* knob = window().knobs[(size_t) row].get();
            if (knob == nullptr)
                knob = window().createSlider (row, { 300, 100, 40, 40 }, 12);
            knob->setTooltip (tip);
            return *knob;
        }

        bool locked = false;
        std::unique_ptr<DrovaneAudioProcessor> processor;
        velloro::test::OpenEditor editor;
        juce::StringArray clipboard, opened;
    };
}

TEST_F (EditorOnDesktop, CtrlShiftClickOnAKnobCopiesItsTooltipAndOffersTheTranslator)
{
    auto& knob = knobWithTip ("hr1", "Width of the pad/harmonics");
    auto* param = processor->apvts.getParameter ("hr1");
    const float before = param->getValue();

    const auto copyKeys = juce::ModifierKeys (juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier);
    click (knob, knob.getLocalBounds().getCentre().toFloat(), copyKeys);

    ASSERT_EQ (clipboard.size(), 1);
    EXPECT_EQ (clipboard[0], "Width of the pad/harmonics");
    EXPECT_EQ (param->getValue(), before);   // the click changed nothing

    auto* box = editor->contextCall.getMessageBox();
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getParentComponent(), editor.get());   // inside the window, not a window of its own
    EXPECT_TRUE (box->isVisible());
    EXPECT_EQ (box->getName(), CContextCall::boxTitle());

    box->triggerButtonClick ("OK");
    ASSERT_TRUE (velloro::test::runMessageLoopUntil ([this] { return opened.size() == 1; }, 3000));
    EXPECT_EQ (opened[0], kelvarine::BuildInfo::translatorPage() + "#en/de/Width%20of%20the%20pad%5C%2Fharmonics");
    EXPECT_TRUE (velloro::test::runMessageLoopUntil ([this] { return editor->contextCall.getMessageBox() == nullptr; }, 3000));

    // A plain click copies nothing.
    click (knob, { 5.0f, 5.0f }, {});
    EXPECT_EQ (clipboard.size(), 1);
}

TEST_F (EditorOnDesktop, ClosingTheEditorWithTheBoxOpenClosesIt)
{
    auto& knob = knobWithTip ("ps1", "Start");
    click (knob, { 10.0f, 10.0f }, juce::ModifierKeys (juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier));
    juce::Component::SafePointer<juce::Component> box (editor->contextCall.getMessageBox());
    ASSERT_NE (box, nullptr);

    editor->removeFromDesktop();
    editor.reset();
    EXPECT_EQ (box, nullptr);
    velloro::test::runMessageLoopUntil ([] { return false; }, 100);
    EXPECT_TRUE (opened.isEmpty());
}

TEST_F (EditorOnDesktop, RandomizerButtonsTakeTheirAmountFromTheClick)
{
    auto& w = window();
    w.helpOptionsMenuResult (kelvarine::HelpOptionsMenu::showRandomizers);
    ASSERT_TRUE (w.randomizeFilters.isShowing());

    // Every draw 0.5, so the amount alone decides where each parameter goes.
    w.randomSource = [] { return 0.5f; };
    DrovaneAudioProcessor reference;
    for (float at : { 23.0f, 69.0f })
    {
        click (w.randomizeFilters, { at, 6.0f }, {});
        kelvarine::ParameterRandomizer::randomizeGroup (reference.apvts, juce::roundToInt (at) / 92.0f, 2,
                                                         [] { return 0.5f; });
        for (int row = 0; row < kNumParams; ++row)
            EXPECT_NEAR (processor->apvts.getParameter (FxParams[row].id)->getValue(),
                         reference.apvts.getParameter (FxParams[row].id)->getValue(), 1e-4f)
                << FxParams[row].id << " clicked at " << at;
    }
}
