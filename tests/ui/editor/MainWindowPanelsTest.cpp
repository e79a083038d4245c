// The main window's preset strip, generator panel and MIDI learn as the window
// wires them: places and looks, the preset-change chain through both panels, the
// knobs' MIDI-learn menus, the bindings' table, and pictures of each.
#include <gtest/gtest.h>

#include "engine/PluginProcessor.h"
#include "presets/PresetFixtures.h"
#include "support/DesktopHelpers.h"
#include "support/TestHelpers.h"
#include "tests/ui/theme/GraphicsProbe.h"
#include "ui/editor/MainWindow.h"
#include "ui/presets/MidiCCMapViewer.h"

#include <algorithm>

using kelvarine::BrainComponent;
using kelvarine::MidiCCLearnAttachment;
using velloro::test::runMessageLoopUntil;

namespace
{
    constexpr int attackRow = paramRow ("attack1");
    // Pins the row in the parameter table: a parameter inserted before attack1 stops the build
    // here instead of quietly moving the rows.
    static_assert (attackRow == 34);

    juce::Rectangle<int> rect (int x, int y, int w, int h) { return { x, y, w, h }; }

    // The window as the editor builds it, on the processor's own preset library; a
    // handler of the test's holds the preset changes before the window is built.
    class WindowPanels : public velloro::test::PresetFolders
    {
    protected:
        void SetUp() override
        {
            VELLORO_REQUIRE_DISPLAY();
            PresetFolders::SetUp();
            // Tests below count bindings from zero, so none may be left from the processor's
            // start.
            map().forgetAll();
            setting.folder = processor->dataFolderPath;
            // Must be set before the window exists. The window's panels keep the handler they find
            // when they are built and pass each change on to it; one set later would replace
            // theirs and cut them off. A null preset is recorded as "(null)" so that it still
            // counts as a call.
            manager().onPresetChange = [this] (const kelvarine::Preset* p) { loads.push_back (p != nullptr ? p->name : "(null)"); };
            // Emptied so that the tag rows come from the test's own entries alone.
            processor->brain.database.entries.clear();
            window = std::make_unique<MainWindow> (*processor, &setting);
            // Gives the window the size its layout is checked at; the bounds in these tests are
            // all in this 804 by 440 space.
            window->setSize (804, 440);
        }

        void TearDown() override
        {
            // The window works on the processor and is chained into its preset manager, so it has
            // to go before the base fixture clears up.
            window.reset();
            PresetFolders::TearDown();
        }

        MainWindow& w() { return *window; }

        // What the window paints itself, where no child draws.
        juce::Image windowOwnPaint()
        {
            // Starts transparent and calls paint() directly, which leaves the children out.
            // Comparing it with a snapshot of the whole window tells whether a child has drawn
            // over a given pixel.
            juce::Image image (juce::Image::ARGB, 804, 440, true);
            juce::Graphics g (image);
            w().paint (g);
            return image;
        }

        kelvarine::PresetManager& manager() { return processor->presetManager; }
        kelvarine::MidiCCLearnManager& map() { return processor->midiCCManager; }
        juce::RangedAudioParameter* param (const char* id) { return processor->apvts.getParameter (id); }

        // The attack slider, as the sound controls place it (when they have not yet).
        kelvarine::SliderKnob& attackKnob()
        {
            if (w().knobs[(size_t) attackRow] == nullptr)
                w().createSlider (attackRow, rect (629, 145, 24, 52), 12);
            // Runs after the slider is certain to exist: one created just above was not there when
            // the window attached its knobs. Knobs that already have an attachment are passed
            // over, so calling this repeatedly is harmless.
            w().attachMidiLearnToKnobs();
            return *w().knobs[(size_t) attackRow];
        }

        MidiCCLearnAttachment* learnOf (juce::RangedAudioParameter* p)
        {
            // Matches by parameter pointer and gives null when there is none. The window keeps
            // ownership, so the result is dead once the window is reset.
            for (auto& a : w().midiLearnAttachments)
                if (a->getParameter() == p)
                    return a.get();
            return nullptr;
        }

        template <typename T>
        T& panelChild (const char* id)
        {
            auto* c = dynamic_cast<T*> (w().brainPanel.findChildWithID (id));
            EXPECT_NE (c, nullptr) << id;
            return *c;
        }

        juce::CallOutBox* callOutBox()
        {
            // The box is looked for among the window's children. Null means none is open, which
            // the tests also use to wait for its closing.
            for (auto* c : w().getChildren())
                if (auto* box = dynamic_cast<juce::CallOutBox*> (c))
                    return box;
            return nullptr;
        }

        // Three rated tags and the current sound evaluated, for the status line.
        void trainThreeTags()
        {
            using Entry = kelvarine::BrainDatabase::LabelledPreset;
            auto& entries = processor->brain.database.entries;
            int n = 0;
            // Five sounds under three tags: bass once, lead once and pad three times, with
            // qualities from 0 to 2. Each sound's values are all 0.1 times its number, so sound 3
            // is 0.3 throughout and no two sounds are alike.
            for (const auto& [tag, quality] : { std::pair { "bass", 2 }, { "pad", 1 }, { "pad", 2 }, { "lead", 1 }, { "pad", 0 } })
            {
                const auto name = "sound " + juce::String (++n);
                entries.push_back (Entry { "uuid-" + name, name, tag, quality, std::vector<float> ((size_t) kNumParams, 0.1f * (float) n) });
            }
            // The entries went straight into the database, so the panel has to rebuild its rows
            // before it evaluates the current sound.
            w().brainPanel.refreshTagRows();
            w().brainPanel.evaluateCurrent();
        }

        StructSetting setting;
        std::unique_ptr<MainWindow> window;
        std::vector<juce::String> loads;
    };
}

//==============================================================================
TEST_F (WindowPanels, ThePresetStripLiesAboveTheKeyboardInTheToolbarLook)
{
    auto* toolbarLook = w().toolbarLookAndFeel.get();
    ASSERT_NE (toolbarLook, nullptr);
    EXPECT_NE (w().brandTypeface, nullptr);
    EXPECT_EQ (w().brandTypeface, toolbarLook->cibreoTypeface);

    auto& toolbar = w().presetsToolbar;
    // The strip ends at the window's right edge, 322 + 482 = 804, and its top at 382 is also the
    // height of the browser, which therefore stops exactly where the strip begins.
    EXPECT_EQ (toolbar.getBounds(), rect (322, 382, 482, 24));
    EXPECT_EQ (toolbar.getParentComponent(), &w());
    EXPECT_TRUE (toolbar.isVisible());
    EXPECT_EQ (toolbar.panelsLookAndFeel, toolbarLook);

    // The save panel and the browser: hidden children of the window, in the same look;
    // the browser opens above the strip (it lies below y 121).
    struct Overlay { juce::Component* c; juce::Rectangle<int> bounds; };
    // The toolbar is in the list for its look and parent; its bounds are compared with themselves,
    // having been checked above. The save panel takes the whole window, strip included.
    for (const auto& o : { Overlay { &toolbar, toolbar.getBounds() }, Overlay { &toolbar.savePanel, rect (0, 0, 804, 440) },
                           Overlay { &toolbar.browser, rect (0, 0, 804, 382) } })
    {
        EXPECT_EQ (&o.c->getLookAndFeel(), toolbarLook);
        EXPECT_EQ (o.c->getParentComponent(), &w());
        EXPECT_EQ (o.c->getBounds(), o.bounds);
    }
    EXPECT_FALSE (toolbar.savePanel.isVisible());
    EXPECT_FALSE (toolbar.browser.isVisible());

    // The generator panel's button just left of the strip, in the toolbar look too.
    EXPECT_EQ (w().brainButton.getBounds(), rect (281, 384, 36, 22));
    // The button ends at 281 + 36 = 317, five pixels before the toolbar.
    EXPECT_EQ (&w().brainButton.getLookAndFeel(), toolbarLook);
    EXPECT_EQ (w().brainButton.getButtonText(), "Tindrel");
    EXPECT_TRUE (w().brainButton.isVisible());

    // The window's size decides where the overlays go.
    w().setSize (804, 440);
    EXPECT_EQ (toolbar.browser.getBounds(), rect (0, 0, 804, 382));
}

TEST_F (WindowPanels, EveryPresetLoadReachesTheGeneratorPanelAndTheToolbarAndTheChainIsRestored)
{
    // The generator panel is built first: the toolbar chains to its handler, which
    // chains to the one found before the window.
    w().brainPanel.toggleVisibility();
    ASSERT_TRUE (manager().loadPresetByName ("Deep Sub"));
    // Exactly one entry, although the change travels through the toolbar and the generator panel
    // first: each passes it on once.
    EXPECT_EQ (loads, std::vector<juce::String> { "Deep Sub" });
    EXPECT_EQ (w().presetsToolbar.nameButton.getButtonText(), "Deep Sub");
    EXPECT_EQ (w().presetsToolbar.typeDisplay.getText(), "Bass");
    EXPECT_EQ (panelChild<juce::TextEditor> (BrainComponent::tagEditorId).getText(), "Bass");

    // A step of the toolbar is a load like any other.
    loads.clear();
    // Called directly, so the step is finished when the call returns. Which preset comes next does
    // not matter; the checks only ask that the recorded name, the toolbar and the panel agree on
    // it.
    w().presetsToolbar.nextButton.onClick();
    ASSERT_EQ (loads.size(), 1u);
    EXPECT_EQ (w().presetsToolbar.nameButton.getButtonText(), loads[0]);
    const auto* stepped = manager().selected;
    ASSERT_NE (stepped, nullptr);
    EXPECT_EQ (panelChild<juce::TextEditor> (BrainComponent::tagEditorId).getText(), stepped->type);

    // Gone with the window: the handler found before it is the only one left.
    window.reset();
    loads.clear();
    // If the window had left its handlers behind, this load would call into panels that no longer
    // exist.
    ASSERT_TRUE (manager().loadPresetByName ("Bell Keys"));
    EXPECT_EQ (loads, std::vector<juce::String> { "Bell Keys" });
}

TEST_F (WindowPanels, PicturesOfTheBottomStripAndTheOpenSavePanel)
{
    ASSERT_TRUE (manager().loadPresetByName ("Deep Sub"));
    const auto background = w().findColour (juce::ResizableWindow::backgroundColourId);
    // Taken before the save panel opens and used twice: for the untouched pixel beside the strip
    // and for measuring how much the panel covers.
    const auto ownPaint = windowOwnPaint();

    // The strip: the Tindrel button and the toolbar draw on the window's colour.
    const auto strip = velloro::test::snapshot (w(), 2.0f, background).getClippedImage (rect (0, 2 * 376, 2 * 804, 2 * 64));
    velloro::test::savePicture (strip, "window-bottom-strip");
    // Areas are given in window pixels counted from the strip's top at y 376, so the button at 384
    // becomes 8 and the toolbar at 382 becomes 6. They are doubled here because the snapshot has
    // scale 2. A pixel counts as drawn when it differs from the background by more than the
    // tolerance of 12.
    const auto drawn = [&] (juce::Rectangle<int> area)
    {
        return velloro::test::countPixels (strip, area * 2, [&] (juce::Colour c) { return ! velloro::test::near (c, background, 12); });
    };
    EXPECT_GT (drawn (rect (281, 8, 36, 22)), 60) << "the Tindrel button";
    EXPECT_GT (drawn (rect (322, 6, 482, 24)), 600) << "the preset toolbar";
    EXPECT_EQ (velloro::test::snapshot (w(), 1.0f).getPixelAt (600, 250), ownPaint.getPixelAt (600, 250))
        << "and nothing beyond them";

    w().presetsToolbar.saveButton.onClick();
    auto& panel = w().presetsToolbar.savePanel;
    // Visible is not enough, as the alpha may still be rising; a picture taken then would let the
    // window show through.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return panel.isVisible() && panel.getAlpha() == 1.0f; }));
    const auto open = velloro::test::snapshot (w(), 1.0f, background);
    velloro::test::savePicture (open, "window-save-panel");
    // Counts the pixels that still equal the window's own painting. Some may match by chance, so
    // the limit is a quarter of the area, 88440 pixels, and not zero.
    int uncovered = 0;
    for (int y = 0; y < 440; ++y)
        for (int x = 0; x < 804; ++x)
            uncovered += open.getPixelAt (x, y) == ownPaint.getPixelAt (x, y) ? 1 : 0;
    EXPECT_LT (uncovered, 804 * 440 / 4) << "the panel covers the window";
}

//==============================================================================
TEST_F (WindowPanels, EveryLearnableKnobHasOneMidiLearnAttachment)
{
    // The four knobs that must not learn are created as well, so that their missing attachments
    // come from the rule and not from a missing knob. Where they stand is of no importance.
    for (int row : { 0, attackRow, paramRow ("pbrange"), paramRow ("numvoices"), paramRow ("masterpitch"), paramRow ("microtuner") })
        if (w().knobs[(size_t) row] == nullptr)
            w().createSlider (row, rect (10 * row, 300, 20, 20), 0);
    w().attachMidiLearnToKnobs();
    w().attachMidiLearnToKnobs();   // a knob that has one gets no second

    // Goes through the whole table, so a row without a knob is also checked to have no attachment.
    for (int row = 0; row < kNumParams; ++row)
    {
        SCOPED_TRACE (FxParams[row].id);
        const auto* p = param (FxParams[row].id);
        const auto count = std::count_if (w().midiLearnAttachments.begin(), w().midiLearnAttachments.end(),
                                          [p] (const auto& a) { return a->getParameter() == p; });
        const bool learns = w().knobs[(size_t) row] != nullptr
                            && row != paramRow ("pbrange") && row != paramRow ("numvoices")
                            && row != paramRow ("masterpitch") && row != paramRow ("microtuner");
        EXPECT_EQ (count, learns ? 1 : 0);
    }

    // The controller-map button and the waiting hint, which takes no clicks.
    EXPECT_EQ (w().ccMapViewButton.getParentComponent(), &w());
    EXPECT_TRUE (w().ccMapViewButton.isVisible());
    EXPECT_EQ (w().ccWaitingLabel.getParentComponent(), &w());
    // Both start as true, so the false results below can only have been written by the call.
    bool clicks = true, childClicks = true;
    w().ccWaitingLabel.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);
    EXPECT_FALSE (childClicks);
}

TEST_F (WindowPanels, ARightPressOnTheAttackSliderOpensItsMenuAndLeavesTheValue)
{
    auto& knob = attackKnob();
    ASSERT_NE (learnOf (param ("attack1")), nullptr);
    param ("attack1")->setValueNotifyingHost (0.3f);
    // The knob's value and the parameter's 0 to 1 value are kept apart, because either one could
    // move without the other.
    const auto value = knob.getValue();

    velloro::test::DesktopWindow onScreen (w());
    EXPECT_FALSE (velloro::test::anyMenuShowing());
    // The point is near the top of a slider 52 high whose parameter is at 0.3, so a press handled
    // as an ordinary one would be likely to show as a jump in the value.
    onScreen.click (knob, { 12, 10 }, juce::ModifierKeys::rightButtonModifier);
    EXPECT_TRUE (velloro::test::anyMenuShowing());
    EXPECT_EQ (knob.getValue(), value);
    EXPECT_FLOAT_EQ (param ("attack1")->getValue(), 0.3f);
    juce::PopupMenu::dismissAllActiveMenus();
    // Menus close through the message loop; without the wait this one could still be open when the
    // next test asks for menus.
    EXPECT_TRUE (runMessageLoopUntil ([] { return ! velloro::test::anyMenuShowing(); }, 2000));
}

TEST_F (WindowPanels, ClosingTheWindowWhileAKnobLearnsLeavesNoLearnTarget)
{
    attackKnob();
    auto* learn = learnOf (param ("attack1"));
    ASSERT_NE (learn, nullptr);
    learn->handleMenuResult (MidiCCLearnAttachment::learnItem);
    ASSERT_TRUE (learn->isLearning());
    // The learn target is kept by the manager, which belongs to the processor and outlives the
    // window. That is why closing the window has to clear it.
    EXPECT_EQ (map().getLearnTarget(), param ("attack1"));

    window.reset();
    EXPECT_EQ (map().getLearnTarget(), nullptr);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 40, 64), 0);
    // Fed to the manager by hand, with no audio running. With a target still set, controller 40
    // would have been bound to the attack.
    map().handleMidi (midi);
    EXPECT_TRUE (map().getAllBindings().empty()) << "a controller moved later binds nothing";
}

TEST_F (WindowPanels, CCMapViewShowsTheBindingsOfThatMoment)
{
    ASSERT_EQ (map().bindManually (param ("attack1"), 7, 0.0f, 1.0f), kelvarine::MidiCCLearnManager::BindResult::bound);
    w().pitchBendSelector.setBounds (354, 2, 32, 14);
    // Moving a child does not call the window's resized(), so the layout is run again by hand
    // after the selector has been placed.
    w().resized();

    w().ccMapViewButton.onClick();
    auto* box = callOutBox();
    ASSERT_NE (box, nullptr);
    EXPECT_TRUE (box->isCurrentlyModal());
    // The table sits two levels down: the box holds a viewport, and the viewport shows the viewer.
    // Each cast is checked before the next one uses it.
    auto* frame = dynamic_cast<juce::Viewport*> (box->getChildComponent (0));
    ASSERT_NE (frame, nullptr);
    auto* viewer = dynamic_cast<kelvarine::MidiCCMapViewer*> (frame->getViewedComponent());
    ASSERT_NE (viewer, nullptr);
    ASSERT_EQ (viewer->bindings.size(), 1u);
    EXPECT_EQ (viewer->bindings[0].cc, 7);
    EXPECT_EQ (viewer->bindings[0].parameterID, "attack1");
    EXPECT_GT (box->getBounds().getCentreY(), w().ccMapViewButton.getBottom()) << "below the button";

    box->exitModalState (0);
    // Leaving the modal state does not remove the box at once; it goes while the message loop
    // runs.
    EXPECT_TRUE (runMessageLoopUntil ([this] { return callOutBox() == nullptr; }, 2000));
}

TEST_F (WindowPanels, PictureOfTheManualCCDialogOverTheWindow)
{
    attackKnob();
    // Bound first, so that the dialog has a mapping to edit and its CC field can be checked for
    // 74.
    ASSERT_EQ (map().bindManually (param ("attack1"), 74, 0.0f, 0.8f), kelvarine::MidiCCLearnManager::BindResult::bound);
    auto* learn = learnOf (param ("attack1"));
    ASSERT_NE (learn, nullptr);
    learn->handleMenuResult (MidiCCLearnAttachment::editMappingItem);

    auto* box = learn->getManualMsgBox();
    ASSERT_NE (box, nullptr);
    // Being a child of the window, and not a window of its own, is what puts the dialog into the
    // snapshot below.
    EXPECT_EQ (box->getParentComponent(), &w());
    EXPECT_TRUE (box->isVisible());
    EXPECT_EQ (box->getBounds().getCentre(), w().getLocalBounds().getCentre());
    EXPECT_EQ (box->getTextEditor ("CC")->getText(), "74");

    const auto image = velloro::test::snapshot (w(), 2.0f);
    velloro::test::savePicture (image, "window-manual-cc-dialog");
    // The box's position is in window pixels and the picture has scale 2, hence the doubled
    // coordinates. The point is 120 across and 100 down inside the box.
    EXPECT_TRUE (velloro::test::near (image.getPixelAt (2 * (box->getX() + 120), 2 * (box->getY() + 100)), juce::Colour (0xff484857), 2));
}

//==============================================================================
TEST_F (WindowPanels, TheTindrelButtonOpensAndClosesTheGeneratorPanel)
{
    auto& panel = w().brainPanel;
    EXPECT_EQ (panel.getParentComponent(), &w());
    EXPECT_EQ (panel.getBounds(), rect (0, 0, 345, 378));
    EXPECT_FALSE (panel.isVisible());

    w().brainButton.onClick();
    EXPECT_TRUE (panel.isVisible());
    // Children that are always on top stay above the others whatever is brought to the front, so
    // they are left out of the count. With 40 children and 2 of them on top, the panel belongs at
    // index 40 - 1 - 2 = 37.
    const auto onTop = std::count_if (w().getChildren().begin(), w().getChildren().end(),
                                      [] (const juce::Component* c) { return c->isAlwaysOnTop(); });
    EXPECT_EQ (w().getIndexOfChildComponent (&panel), w().getNumChildComponents() - 1 - (int) onTop) << "above the controls";
    w().brainButton.onClick();
    EXPECT_FALSE (panel.isVisible());
}

TEST_F (WindowPanels, TheTindrelButtonIsAFrameAroundItsWord)
{
    auto& button = w().brainButton;
    // Paints the button by itself with the hover state passed in, so neither a mouse nor a window
    // is needed.
    const auto frame = [&] (bool hovered)
    {
        velloro::test::Probe probe (36, 22);
        button.paintButton (probe.g, hovered, false);
        return probe.pixels();
    };
    const auto resting = frame (false), hovered = frame (true);
    const auto on = button.findColour (juce::TextButton::buttonOnColourId);
    const auto off = button.findColour (juce::TextButton::buttonColourId);

    // The 1-px frame in the button colour, over the half-pixel line in the button-on
    // colour; under the mouse the frame takes the button-on colour too.
    EXPECT_TRUE (velloro::test::near (hovered.at (0, 11), on, 2)) << hovered.at (0, 11).toString();
    EXPECT_TRUE (velloro::test::near (hovered.at (35, 11), on, 2)) << hovered.at (35, 11).toString();
    // The half-pixel line fills half of the edge pixel, so its colour counts at half alpha before
    // the frame's colour is laid over it.
    EXPECT_TRUE (velloro::test::near (resting.at (0, 11), on.withMultipliedAlpha (0.5f).overlaidWith (off), 4))
        << resting.at (0, 11).toString();
    EXPECT_FALSE (velloro::test::near (resting.at (0, 11), hovered.at (0, 11), 4));

    // The word in a font half the height, with a little extra spacing.
    velloro::test::Probe probe (36, 22);
    button.paintButton (probe.g, false, false);
    ASSERT_FALSE (probe.renderer.fonts.empty());
    const auto& font = probe.renderer.fonts.back();
    // Half of the button's height of 22.
    EXPECT_FLOAT_EQ (font.getHeight(), 11.0f);
    EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), 0.04f);
    EXPECT_FALSE (font.isBold());
    // One glyph for each of the seven letters of "Tindrel": the word fits and nothing is added to
    // it.
    EXPECT_EQ (probe.renderer.glyphs.size(), 7u);

    const auto textPixels = [] (const velloro::test::Pixels& p, juce::Colour c)
    {
        // Keeps 2 pixels away from each edge so that the frame, which uses similar colours, is not
        // counted as text. The wide tolerance of 40 takes in softened letter edges.
        return velloro::test::countPixels (p.image, rect (2, 2, 32, 18), [c] (juce::Colour x) { return velloro::test::near (x, c, 40); });
    };
    const auto textOff = button.findColour (juce::TextButton::textColourOffId);
    const auto textOn = button.findColour (juce::TextButton::textColourOnId);
    // With equal colours both counts would be the same and the comparison would say nothing.
    if (textOff != textOn)
    {
        EXPECT_GT (textPixels (resting, textOff), textPixels (resting, textOn));
        EXPECT_GT (textPixels (hovered, textOn), textPixels (hovered, textOff));
    }
}

TEST_F (WindowPanels, TheGeneratorPanelStaysDarkInTheLightTheme)
{
    w().brainButton.onClick();
    ASSERT_TRUE (runMessageLoopUntil ([this] { return w().brainPanel.getAlpha() == 1.0f; }));
    trainThreeTags();
    // Stops here if the rows are missing, because rows 0 and 2 are used next.
    ASSERT_EQ (w().brainPanel.getTagRows().size(), 3u);
    w().brainPanel.getTagRows()[0]->slider.setValue (0.6, juce::sendNotificationSync);
    w().brainPanel.getTagRows()[2]->slider.setValue (0.4, juce::sendNotificationSync);
    // The address is kept so that the loop can tell that the panel still uses this very look after
    // each theme change.
    auto* ownLook = &w().brainPanel.getLookAndFeel();
    EXPECT_NE (ownLook, w().mainLookAndFeel.get());
    EXPECT_NE (ownLook, w().toolbarLookAndFeel.get());

    for (const bool dark : { true, false })
    {
        SCOPED_TRACE (dark ? "dark" : "light");
        // The theme as the menu switches it: the main look's scheme and the window's flag.
        velloro::test::applyTheme (*w().mainLookAndFeel, dark);
        w().darkTheme = dark;
        w().updateTextBoxColourAndLookAndFeelChange();
        // Passes the change on to the children, which is the moment when the panel could lose its
        // dark colours.
        w().sendLookAndFeelChange();

        const auto image = velloro::test::snapshot (w(), 1.0f);
        velloro::test::savePicture (velloro::test::snapshot (w(), 2.0f), juce::String ("window-generator-panel-") + (dark ? "dark" : "light"));

        EXPECT_EQ (&w().brainPanel.getLookAndFeel(), ownLook) << "the panel keeps its own look";
        EXPECT_EQ (ownLook->findColour (juce::ResizableWindow::backgroundColourId), juce::Colour (0xff1a1a1e));
        EXPECT_EQ (w().mainLookAndFeel->dark, dark);
        EXPECT_LT (image.getPixelAt (40, 250).getBrightness(), 0.3f) << "inside the panel";
        // The window's own painting is made anew in each round, since it changes with the theme.
        // At x 600 the point is well outside the panel, which is 345 wide.
        EXPECT_EQ (image.getPixelAt (600, 250), windowOwnPaint().getPixelAt (600, 250))
            << "the window beside it, in its theme";
        // The maximum of 2.0 is the highest quality among the trained sounds.
        EXPECT_TRUE (panelChild<juce::Label> (BrainComponent::statusLineId).getText().startsWith ("Quality (max 2.0): "));
    }
    // The loop ends in the light theme; the dark one is put back for whatever runs next.
    velloro::test::applyTheme (*w().mainLookAndFeel, true);
}
