// The tooltip copy gesture through the real editor on the desktop: its listener
// sees a Ctrl+Shift+click on a knob deep inside the scaled main window, copies
// the knob's tooltip (to a stand-in clipboard) and offers the translator in a box
// inside the editor; the window's randomizer buttons take their amount from
// where they are clicked.
#include <gtest/gtest.h>

#include "engine/PluginProcessor.h"
#include "support/DesktopHelpers.h"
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
            VELLORO_REQUIRE_DISPLAY();
            processor = std::make_unique<DrovaneAudioProcessor>();
            editor = velloro::test::openEditor (*processor);
            ASSERT_NE (editor, nullptr);
            editor->setTopLeftPosition (40, 40);
            desktop = std::make_unique<velloro::test::DesktopWindow> (*editor, juce::ComponentPeer::windowAppearsOnTaskbar);

            CContextCall::Services stub;
            stub.copyToClipboard = [this] (const juce::String& t) { clipboard.add (t); };
            stub.openAddress = [this] (const juce::String& a) { opened.add (a); };
            stub.environment = [] (const char* variable) { return juce::String (variable) == "LANG" ? "de_DE.UTF-8" : ""; };
            editor->contextCall.setServices (stub);
        }

        void TearDown() override
        {
            desktop.reset();
            editor.reset();
            processor.reset();
        }

        MainWindow& window() { return *editor->mainWindow; }

        // Move there, press, release, at a point of `target` in its own (design) units.
        void click (juce::Component& target, juce::Point<int> at, juce::ModifierKeys keys)
        {
            desktop->click (target, at, keys.withFlags (juce::ModifierKeys::leftButtonModifier));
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

        std::unique_ptr<DrovaneAudioProcessor> processor;
        velloro::test::OpenEditor editor;
        std::unique_ptr<velloro::test::DesktopWindow> desktop;
        juce::StringArray clipboard, opened;
    };
}

TEST_F (EditorOnDesktop, CtrlShiftClickOnAKnobCopiesItsTooltipAndOffersTheTranslator)
{
    auto& knob = knobWithTip ("hr1", "Width of the pad/harmonics");
    auto* param = processor->apvts.getParameter ("hr1");
    const float before = param->getValue();

    const auto copyKeys = juce::ModifierKeys (juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier);
    click (knob, knob.getLocalBounds().getCentre(), copyKeys);

    ASSERT_EQ (clipboard.size(), 1);
    EXPECT_EQ (clipboard[0], "Width of the pad/harmonics");
    EXPECT_EQ (param->getValue(), before);   // the click changed nothing

    auto* box = editor->contextCall.getMessageBox();
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getParentComponent(), editor.get());   // inside the window, not a window of its own
    EXPECT_TRUE (box->isVisible());
    EXPECT_EQ (box->getName(), CContextCall::boxTitle());

    box->triggerButtonClick ("OK");
    ASSERT_TRUE (velloro::test::runMessageLoopUntil ([this] { return opened.size() == 1; }));
    EXPECT_EQ (opened[0], kelvarine::BuildInfo::translatorPage() + "#en/de/Width%20of%20the%20pad%5C%2Fharmonics");
    EXPECT_TRUE (velloro::test::runMessageLoopUntil ([this] { return editor->contextCall.getMessageBox() == nullptr; }));

    // A plain click copies nothing.
    click (knob, { 5, 5 }, {});
    EXPECT_EQ (clipboard.size(), 1);
}

TEST_F (EditorOnDesktop, ClosingTheEditorWithTheBoxOpenClosesIt)
{
    auto& knob = knobWithTip ("ps1", "Start");
    click (knob, { 10, 10 }, juce::ModifierKeys (juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier));
    juce::Component::SafePointer<juce::Component> box (editor->contextCall.getMessageBox());
    ASSERT_NE (box, nullptr);

    desktop.reset();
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
    for (int at : { 23, 69 })
    {
        click (w.randomizeFilters, { at, 6 }, {});
        kelvarine::ParameterRandomizer::randomizeGroup (reference.apvts, (float) at / 92.0f, 2,
                                                         [] { return 0.5f; });
        for (int row = 0; row < kNumParams; ++row)
            EXPECT_NEAR (processor->apvts.getParameter (FxParams[row].id)->getValue(),
                         reference.apvts.getParameter (FxParams[row].id)->getValue(), 1e-4f)
                << FxParams[row].id << " clicked at " << at;
    }
}
