// The window's top bar: the master tuning, microtuner, glide, voice and pitch-bend
// controls with their rules, the own-tempo entry, the 2-D pad's targets and view,
// and the keyboard along the bottom edge.
#include <gtest/gtest.h>

#include "engine/PluginProcessor.h"
#include "support/DesktopHelpers.h"
#include "support/TestHelpers.h"
#include "tests/ui/editor/OpenEditor.h"
#include "ui/editor/MainWindow.h"

#include <climits>

namespace
{
    // Owns the processor, the settings record and the window built on both. Windows made one after
    // another in a test share the record, so a later one opens with what an earlier one wrote when
    // it was destroyed.
    struct TopBar : ::testing::Test
    {
        void SetUp() override
        {
            VELLORO_REQUIRE_DISPLAY();
            processor = std::make_unique<DrovaneAudioProcessor>();
            // The record has to point at the processor's own data folder, so that the file a test
            // writes through getFile() is the one the editor reads.
            setting.folder = processor->dataFolderPath;
        }

        void TearDown() override
        {
            // Menus close through the message loop, so they are dismissed and the loop is run
            // until none is left before anything they may refer to is destroyed. The resets then
            // go from user to used: the desktop holder, the window, the processor.
            juce::PopupMenu::dismissAllActiveMenus();
            velloro::test::runMessageLoopUntil ([] { return ! velloro::test::anyMenuShowing(); }, 2000);
            desktop.reset();
            window.reset();
            processor.reset();
        }

        MainWindow& build()
        {
            // The new window is constructed before the assignment frees an old one. A test that
            // builds twice therefore calls window.reset() in between, so that the first window has
            // written its settings before the second reads them.
            window = std::make_unique<MainWindow> (*processor, &setting);
            window->setBounds (0, 0, 804, 440);
            return *window;
        }

        // On the desktop (with a turn of the display), so that what is shown is showing.
        MainWindow& buildShowing()
        {
            auto& w = build();
            desktop = std::make_unique<velloro::test::DesktopWindow> (w);
            return w;
        }

        // Takes the value in the parameter's own units, such as 432 for hertz, and turns it into
        // the 0 to 1 value the host interface expects. Attachments are told during the call when
        // it is made on the message thread, so controls can be checked right after it. The id must
        // exist, as the pointer is not checked.
        void setPlain (const char* id, float v)
        {
            auto* p = processor->apvts.getParameter (id);
            p->setValueNotifyingHost (p->convertTo0to1 (v));
        }

        // The raw value of the parameter tree is in the parameter's own units, unlike getValue(),
        // so it can be compared directly with what setPlain was given.
        float plain (const char* id) { return processor->apvts.getRawParameterValue (id)->load(); }

        static juce::Rectangle<int> rect (int x, int y, int w, int h) { return { x, y, w, h }; }

        std::unique_ptr<DrovaneAudioProcessor> processor;
        StructSetting setting;
        std::unique_ptr<MainWindow> window;
        std::unique_ptr<velloro::test::DesktopWindow> desktop;
    };

    // Returns the texts and on the way checks that the ids count up from 1 without a gap. A combo
    // box uses id 0 for "nothing selected", so item 0 has to carry id 1.
    juce::StringArray itemTexts (const juce::ComboBox& box)
    {
        juce::StringArray texts;
        for (int i = 0; i < box.getNumItems(); ++i)
        {
            EXPECT_EQ (box.getItemId (i), i + 1);
            texts.add (box.getItemText (i));
        }
        return texts;
    }

    juce::StringArray numbersUpTo (int n)
    {
        juce::StringArray texts;
        for (int i = 1; i <= n; ++i)
            texts.add (juce::String (i));
        return texts;
    }
}

TEST_F (TopBar, PlacesEachControlOfTheBar)
{
    auto& w = build();
    const int glide = paramRow ("gliderate");
    // An empty id means that the component's id is not checked; the position, parent and
    // visibility still are.
    struct Place
    {
        juce::Component* c;
        juce::Rectangle<int> r;
        const char* id;
    };
    // Some neighbours meet exactly: the PB label ends at 328 + 26 = 354, where its selector
    // begins, and the Glide label at 126 + 36 = 162, where the knob begins. The Voices label runs
    // to 224 and so overlaps its selector at 218 by six pixels, which is why its text is measured
    // further down.
    for (const auto& p : { Place { w.labels[(size_t) paramRow ("pbrange")].get(), rect (328, 2, 26, 14), "" },
                           Place { &w.pitchBendSelector, rect (354, 2, 32, 14), "pbrange" },
                           Place { &w.masterPitchEntry, rect (18, 1, 44, 16), "" },
                           Place { &w.microtunerToggle, rect (66, 3, 20, 12), "microtuner" },
                           Place { &w.microtunerEditToggle, rect (87, 3, 20, 12), "" },
                           Place { &w.microtunerPanel, rect (2, 18, 194, 56), "" },
                           Place { w.knobs[(size_t) glide].get(), rect (162, 0, 18, 18), "gliderate" },
                           Place { w.labels[(size_t) glide].get(), rect (126, 0, 36, 18), "" },
                           Place { w.labels[(size_t) paramRow ("numvoices")].get(), rect (182, 2, 42, 14), "" },
                           Place { &w.voiceCountSelector, rect (218, 2, 34, 14), "numvoices" },
                           Place { &w.voiceRetrigToggle, rect (254, 3, 46, 12), "monoretrig1" } })
    {
        // Labels and knobs are held by pointer and may not have been made, so this has to stop the
        // test before the pointer is used.
        ASSERT_NE (p.c, nullptr) << p.r.toString();
        EXPECT_EQ (p.c->getBounds(), p.r) << p.id;
        if (*p.id != 0)
        {
            EXPECT_EQ (p.c->getComponentID(), p.id);
        }
        EXPECT_EQ (p.c->getParentComponent(), &w);
        // The microtuner panel is the one entry that starts hidden; its edit toggle opens it.
        EXPECT_EQ (p.c->isVisible(), p.c != &w.microtunerPanel) << p.r.toString();
    }

    EXPECT_EQ (w.labels[(size_t) paramRow ("pbrange")]->getText(), "PB");
    EXPECT_EQ (w.labels[(size_t) paramRow ("numvoices")]->getText(), "Voices");
    EXPECT_EQ (w.labels[(size_t) glide]->getText(), "Glide");
    for (int row : { paramRow ("pbrange"), paramRow ("numvoices"), glide })
    {
        const auto& label = *w.labels[(size_t) row];
        EXPECT_EQ (label.getFont(), w.arvin.font12) << FxParams[row].id;
        // whole, unsqueezed, and (centred) clear of the selector to its right
        const auto room = label.getBorderSize().subtractedFrom (label.getBounds()).toFloat();
        // With a minimum horizontal scale of 1 the label may not squeeze its text, so text wider
        // than the room would be cut short. The real width is therefore measured against the space
        // inside the border.
        const float width = label.getFont().getStringWidthFloat (label.getText());
        EXPECT_LE (width, room.getWidth()) << FxParams[row].id;
        EXPECT_EQ (label.getMinimumHorizontalScale(), 1.0f);
        if (row == paramRow ("numvoices"))
        {
            // The text is centred, so its right end is the middle of the room plus half its width.
            // With equal borders the middle lies at 182 + 21 = 203, which leaves 15 pixels on that
            // side before the selector at 218.
            EXPECT_LE (room.getCentreX() + width / 2, (float) w.voiceCountSelector.getX());
        }
    }

    auto& glideKnob = *w.knobs[(size_t) glide];
    EXPECT_EQ (glideKnob.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_EQ (glideKnob.getTextValueSuffix(), " ms");
    EXPECT_NE (w.atts[(size_t) glide], nullptr);

    // the master tuning is the row's attachment, in the main look, in hertz
    EXPECT_NE (w.atts[(size_t) paramRow ("masterpitch")], nullptr);
    EXPECT_EQ (&w.masterPitchEntry.getLookAndFeel(), w.mainLookAndFeel.get());
    EXPECT_EQ (w.masterPitchEntry.getTextValueSuffix(), " hz");
    EXPECT_DOUBLE_EQ (w.masterPitchEntry.getValue(), 440.0);
    setPlain ("masterpitch", 432.0f);
    // The value passes through a 0 to 1 float on its way to the entry and back to hertz, so it is
    // compared with a small tolerance.
    EXPECT_NEAR (w.masterPitchEntry.getValue(), 432.0, 1e-3);

    // the two switches follow their parameters
    EXPECT_TRUE (w.microtunerToggle.getToggleState());
    setPlain ("microtuner", 0.0f);
    EXPECT_FALSE (w.microtunerToggle.getToggleState());
    // The synchronous notification makes the attachment write the parameter within this call, so
    // the next line can read it without running the message loop.
    w.voiceRetrigToggle.setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (plain ("monoretrig1"), 1.0f);
}

TEST_F (TopBar, SelectorsListEveryWholeValueOfTheirParameter)
{
    auto& w = build();
    EXPECT_EQ (itemTexts (w.pitchBendSelector), numbersUpTo (12));
    EXPECT_EQ (itemTexts (w.voiceCountSelector), numbersUpTo (20));

    // item n stands for the plain value n, both ways
    EXPECT_EQ (w.pitchBendSelector.getSelectedId(), 5);   // the default range
    EXPECT_EQ (w.voiceCountSelector.getSelectedId(), 16);
    // Indices count from 0 and ids from 1, so index 4 is the item "5". That item is already
    // selected, so the parameter has to stay at 5.
    w.pitchBendSelector.setSelectedItemIndex (4, juce::sendNotificationSync);
    EXPECT_EQ (plain ("pbrange"), 5.0f);
    w.pitchBendSelector.setSelectedId (12, juce::sendNotificationSync);
    EXPECT_EQ (plain ("pbrange"), 12.0f);
    setPlain ("numvoices", 7.0f);
    EXPECT_EQ (w.voiceCountSelector.getSelectedId(), 7);
    w.voiceCountSelector.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (plain ("numvoices"), 1.0f);
}

TEST_F (TopBar, GlideAndRetriggerAreOfferedForOneVoiceOnly)
{
    setPlain ("numvoices", 1.0f);   // the rule runs once at build
    auto& w = build();
    auto& glide = *w.knobs[(size_t) paramRow ("gliderate")];
    // The pop-up's flags have to change together with the enablement of the two controls, while
    // its timeout stays at 1400 in both states.
    auto expectOffered = [&] (bool offered)
    {
        EXPECT_EQ (glide.isEnabled(), offered);
        EXPECT_EQ (w.voiceRetrigToggle.isEnabled(), offered);
        EXPECT_EQ ((int) glide.getProperties()[kelvarine::valuePopupIDs::flags], offered ? 3 : 0);
        EXPECT_EQ ((int) glide.getProperties()[kelvarine::valuePopupIDs::timeout], 1400);
    };
    expectOffered (true);

    // from the selector and from the parameter (a preset, an undo, a controller)
    for (auto [voices, mono] : { std::pair { 2, false }, { 1, true }, { 20, false }, { 1, true }, { 16, false } })
    {
        SCOPED_TRACE (voices);
        w.voiceCountSelector.setSelectedId (voices, juce::sendNotificationSync);
        expectOffered (mono);
    }
    setPlain ("numvoices", 1.0f);
    expectOffered (true);
    setPlain ("numvoices", 3.0f);
    expectOffered (false);

    // the pop-up follows the knob's effective enablement, parents included
    setPlain ("numvoices", 1.0f);
    // isEnabled() also looks at the parents, so disabling the window disables the knob without
    // touching its own flag. The number of voices has not changed, so nothing runs the rule by
    // itself and it is called by hand, here and after enabling the window again.
    w.setEnabled (false);
    w.applyVoiceCountRule();
    EXPECT_EQ ((int) glide.getProperties()[kelvarine::valuePopupIDs::flags], 0);
    w.setEnabled (true);
    w.applyVoiceCountRule();
    EXPECT_EQ ((int) glide.getProperties()[kelvarine::valuePopupIDs::flags], 3);
}

// The conversion is a static function, so it is tested without the fixture and needs neither a
// window nor a processor.
TEST (OwnTempo, TextGivesTheStoredTempo)
{
    struct Case
    {
        const char* text;
        float bpm;
    };
    // A positive finite number is held to 1 to 999; anything else gives 120. The test is made on
    // the float: 1e39 is too large for one and 1e-50 becomes 0, so both give 120, while 1e30 still
    // fits and is held to 999. Reading skips leading blanks and stops at the first foreign
    // character, so " 42x" is 42, but "BPM: 90.00" starts with letters and gives 120.
    for (const auto& c : { Case { "90", 90.0f }, { "0.5", 1.0f }, { "5000", 999.0f }, { "1e30", 999.0f },
                           { "-3", 120.0f }, { "0", 120.0f }, { "abc", 120.0f }, { "nan", 120.0f },
                           { "inf", 120.0f }, { "-inf", 120.0f }, { "1e39", 120.0f }, { "-1e39", 120.0f },
                           { "1e400", 120.0f }, { "1e-50", 120.0f }, { " 42x", 42.0f }, { "133.333", 133.333f },
                           { "BPM: 90.00", 120.0f }, { "", 120.0f }, { "+7", 7.0f } })
        EXPECT_EQ (MainWindow::ownTempoFromText (c.text), c.bpm) << '"' << c.text << '"';
}

TEST_F (TopBar, OwnTempoEntryStoresWhatItShows)
{
    // Stored before the window is built, since the label takes its first text from the processor
    // at that point.
    processor->bpmInternal.store (97.5f);
    auto& w = buildShowing();
    auto& label = w.ownTempoLabel;
    EXPECT_EQ (label.getText(), "BPM: 97.50");
    EXPECT_FALSE (label.isEditableOnSingleClick());
    EXPECT_TRUE (label.isEditableOnDoubleClick());
    EXPECT_FALSE (label.doesLossOfFocusDiscardChanges());
    EXPECT_EQ (label.getFont(), w.arvin.font11);
    EXPECT_EQ (label.getJustificationType(), juce::Justification::centredRight);
    EXPECT_EQ (w.hostTempoLabel.getJustificationType(), juce::Justification::centredLeft);
    EXPECT_FALSE (w.arpSummaryLabel.isEditable());
    // Both start as true so that finding them false shows the call has written them.
    bool clicks = true, childClicks = true;
    w.arpSummaryLabel.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks || childClicks);

    struct Case
    {
        const char* typed;
        const char* shown;
    };
    for (const auto& c : { Case { "90", "BPM: 90.00" }, { "5000", "BPM: 999.00" }, { "nan", "BPM: 120.00" },
                           { "0.5", "BPM: 1.00" }, { " 42x", "BPM: 42.00" }, { "1e39", "BPM: 120.00" } })
    {
        SCOPED_TRACE (c.typed);
        // typed into the label's own editor and committed with Return
        label.showEditor();
        // The label owns this editor and deletes it when the entry is committed, so the pointer
        // must not be used after the Return key below.
        auto* editor = label.getCurrentTextEditor();
        ASSERT_NE (editor, nullptr);
        editor->setText (c.typed, false);
        editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        EXPECT_TRUE (velloro::test::runMessageLoopUntil ([&] { return label.getCurrentTextEditor() == nullptr; }, 2000));
        EXPECT_EQ (label.getText(), c.shown);
        // The label has to show the tempo that was stored, not what was typed: "5000" is stored as
        // 999 and shown as "BPM: 999.00". Both sides are compared with two decimals, as the label
        // shows no more.
        EXPECT_EQ (juce::String (processor->bpmInternal.load(), 2), label.getText().fromFirstOccurrenceOf ("BPM: ", false, false));
    }
}

TEST_F (TopBar, MasterPitchEntryIgnoresTextThatIsNoFiniteNumber)
{
    auto& w = buildShowing();
    // 432 differs from the default of 440, so an entry that fell back to the default on bad text
    // would be noticed and not taken for one that ignored it.
    setPlain ("masterpitch", 432.0f);
    auto& entry = w.masterPitchEntry;
    // 1e400 is beyond the range of a double and reads as infinity, so it is ignored like the
    // others. 1e39 further down still fits a double, so it counts as a number and is held to the
    // top of the range, 480. The own-tempo entry treats that same text differently and gives 120.
    for (const char* typed : { "nan", "inf", "-inf", "1e400", "NaN hz" })
    {
        SCOPED_TRACE (typed);
        entry.editor.setText (typed, juce::sendNotificationSync);
        EXPECT_NEAR (plain ("masterpitch"), 432.0f, 1e-3f);
        EXPECT_TRUE (std::isfinite (entry.getValue()));
    }
    entry.editor.setText ("445", juce::sendNotificationSync);
    EXPECT_NEAR (plain ("masterpitch"), 445.0f, 1e-3f);
    entry.editor.setText ("1e39", juce::sendNotificationSync);   // a finite number, clamped
    EXPECT_NEAR (plain ("masterpitch"), 480.0f, 1e-3f);
    EXPECT_TRUE (velloro::test::runMessageLoopUntil ([] { return true; }, 100));
}

TEST_F (TopBar, EditAndHiCtrlShowAndHideTheirPanels)
{
    auto& w = buildShowing();
    if (w.keyTrackPanel.getParentComponent() == nullptr)   // the sound-control layout places it
        w.addChildComponent (w.keyTrackPanel);
    for (auto [button, panel] : { std::pair<juce::Button*, juce::Component*> { &w.microtunerEditToggle, &w.microtunerPanel },
                                  { &w.hiCtrlToggle, &w.keyTrackPanel } })
    {
        EXPECT_FALSE (panel->isVisible());
        button->triggerClick();
        velloro::test::runMessageLoopUntil ([p = panel] { return p->isVisible(); }, 1000);
        EXPECT_TRUE (panel->isShowing());
        button->triggerClick();
        velloro::test::runMessageLoopUntil ([p = panel] { return ! p->isVisible(); }, 1000);
        EXPECT_FALSE (panel->isVisible());
    }
}

TEST_F (TopBar, OpeningTheArpeggiatorEditorHidesThePad)
{
    setPlain ("arpon", 1.0f);   // the toggle shows only with the arpeggiator on
    auto& w = buildShowing();
    EXPECT_EQ (w.arpEditToggle.getComponentID(), "arpview");
    EXPECT_TRUE (w.arpEditToggle.isVisible());

    w.padViewToggle.setToggleState (true, juce::sendNotificationSync);
    ASSERT_TRUE (w.pad.isShowing());
    ASSERT_TRUE (w.pad.isEnabled());

    w.arpEditToggle.triggerClick();
    velloro::test::runMessageLoopUntil ([&] { return w.arpEditToggle.getToggleState(); }, 1000);
    EXPECT_TRUE (w.arpEditView);
    EXPECT_TRUE (w.arpView.isVisible());
    EXPECT_FALSE (w.pad.isVisible());

    // it fades in over two seconds, and the toggle's hover does not start the fade again
    auto& animator = juce::Desktop::getInstance().getAnimator();
    EXPECT_TRUE (animator.isAnimating (&w.arpView));
    EXPECT_LT (w.arpView.getAlpha(), 0.5f);
    velloro::test::runMessageLoopUntil ([&] { return w.arpView.getAlpha() > 0.3f; }, 3000);
    const float faded = w.arpView.getAlpha();
    w.arpEditToggle.setState (juce::Button::buttonOver);
    EXPECT_GE (w.arpView.getAlpha(), faded);
    velloro::test::runMessageLoopUntil ([&] { return ! animator.isAnimating (&w.arpView); }, 4000);
    EXPECT_EQ (w.arpView.getAlpha(), 1.0f);
    EXPECT_FALSE (w.pad.isEnabled());
    EXPECT_FALSE (w.padViewToggle.getToggleState());

    // closing the editor leaves the pad hidden
    w.arpEditToggle.triggerClick();
    velloro::test::runMessageLoopUntil ([&] { return ! w.arpEditToggle.getToggleState(); }, 1000);
    EXPECT_FALSE (w.arpEditView);
    EXPECT_FALSE (w.arpView.isVisible());
    EXPECT_FALSE (w.pad.isVisible());
}

//==============================================================================
TEST (PadTargets, StringArrayReadsEmptyPastItsEnds)
{
    const juce::StringArray seven { "1", "2", "3", "4", "5", "6", "7" };
    EXPECT_EQ (seven[6], "7");
    EXPECT_EQ (seven[7], juce::String());
    EXPECT_EQ (seven[INT_MAX], juce::String());
    EXPECT_EQ (seven[-1], juce::String());
}

TEST_F (TopBar, EachChoiceBindsItsParameterAndNamesIt)
{
    auto& w = build();
    const juce::String pulseMix = kelvarine::pulseMixLabel, peak = kelvarine::mainPeakLabel;
    struct Case
    {
        bool dwpm;
        int choice;
        const char* id;
        juce::String name;   // without the axis
    };
    // The model changes the names of choices 1 to 3 but not the parameters behind them; 4 to 7 are
    // the same in both. The name comes from position choice - 1, held at 0 from below: choice 0
    // and -7 give the first name, choice 8 gives position 7, one past the end, and so no name.
    // INT_MIN is where choice - 1 would overflow an int.
    const Case cases[] = {
        { false, 1, "qt1", "Pitch" },          { true, 1, "qt1", "Multi1" },
        { false, 2, "hr1", "Width" },          { true, 2, "hr1", "Multi2" },
        { false, 3, "pl1", pulseMix },         { true, 3, "pl1", "Timbre DWPD" },
        { false, 4, "qafilter1", "Filter Q Reso" }, { true, 4, "qafilter1", "Filter Q Reso" },
        { false, 5, "fffilter1", peak },       { true, 5, "fffilter1", peak },
        { false, 6, "wr1", "Warp Mix" },       { true, 6, "wr1", "Warp Mix" },
        { false, 7, "delay", "FX Time" },      { true, 7, "delay", "FX Time" },
        // outside the list: the warp mix, under the first label below it and none above
        { false, 0, "wr1", "Pitch" },          { true, 0, "wr1", "Multi1" },
        { false, 9, "wr1", {} },               { true, 8, "wr1", {} },
        { false, -7, "wr1", "Pitch" },         { false, INT_MIN, "wr1", "Pitch" },
        { true, INT_MAX, "wr1", {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.dwpm ? "DWPM " : "AMFM ") + juce::String (c.choice));
        // The model has to be set before the switch, because the button's text is composed at that
        // moment and does not follow the model afterwards.
        setPlain ("oscchoice", c.dwpm ? 1.0f : 0.0f);
        w.switchToChoiceXFor2DPad (c.choice);
        w.switchToChoiceYFor2DPad (c.choice);
        auto* expected = processor->apvts.getParameter (c.id);
        EXPECT_EQ (w.pad.xParam, expected);
        EXPECT_EQ (w.pad.yParam, expected);
        // Without a name the button is left quite empty; the "X: " in front must not appear alone.
        EXPECT_EQ (w.padXButton.getButtonText(), c.name.isEmpty() ? juce::String() : "X: " + c.name);
        EXPECT_EQ (w.padYButton.getButtonText(), c.name.isEmpty() ? juce::String() : "Y: " + c.name);
    }

    // the lists in choice order, per model
    setPlain ("oscchoice", 0.0f);
    EXPECT_EQ (w.getStringArrayLbsX (false),
               juce::StringArray ("X: Pitch", "X: Width", "X: " + pulseMix, "X: Filter Q Reso", "X: " + peak, "X: Warp Mix", "X: FX Time"));
    EXPECT_EQ (w.getStringArrayLbsY (true),
               juce::StringArray ("Y: Multi1", "Y: Multi2", "Y: Timbre DWPD", "Y: Filter Q Reso", "Y: " + peak, "Y: Warp Mix", "Y: FX Time"));

    // switching never stores the choice
    EXPECT_EQ (setting.value[StructSetting::padTargetX], 1);
    EXPECT_EQ (setting.value[StructSetting::padTargetY], 2);
}

TEST_F (TopBar, StoredTargetsAreBoundAtBuild)
{
    {
        auto& w = build();   // fresh settings, AMFM
        EXPECT_EQ (w.pad.xParam, processor->apvts.getParameter ("qt1"));
        EXPECT_EQ (w.pad.yParam, processor->apvts.getParameter ("hr1"));
        EXPECT_EQ (w.padXButton.getButtonText(), "X: Pitch");
        EXPECT_EQ (w.padYButton.getButtonText(), "Y: Width");
        EXPECT_FALSE (w.pad.isVisible());

        // a later model switch leaves the labels as they were
        setPlain ("oscchoice", 1.0f);
        EXPECT_EQ (w.padXButton.getButtonText(), "X: Pitch");
        // The reference w is dead from here on. The block ends with it, so that the name can be
        // used for the next window.
        window.reset();
    }

    auto& w = build();   // DWPM
    EXPECT_EQ (w.padXButton.getButtonText(), "X: Multi1");
    EXPECT_EQ (w.padYButton.getButtonText(), "Y: Multi2");
    window.reset();

    // Written after the reset, since the window that just went has put its own targets into the
    // record.
    setting.value[StructSetting::padTargetX] = 0;
    setting.value[StructSetting::padTargetY] = 9;
    setPlain ("oscchoice", 0.0f);
    auto& outside = build();
    EXPECT_EQ (outside.pad.xParam, processor->apvts.getParameter ("wr1"));
    EXPECT_EQ (outside.pad.yParam, processor->apvts.getParameter ("wr1"));
    EXPECT_EQ (outside.padXButton.getButtonText(), "X: Pitch");
    EXPECT_EQ (outside.padYButton.getButtonText(), "");
    window.reset();
    EXPECT_EQ (setting.value[StructSetting::padTargetX], 0);   // kept as stored
    EXPECT_EQ (setting.value[StructSetting::padTargetY], 9);
}

TEST_F (TopBar, TargetMenuOffersTheModelsListAndStoresTheChoice)
{
    auto& w = buildShowing();

    // a click opens the menu below the button; dismissing it changes nothing
    w.padYButton.triggerClick();
    ASSERT_TRUE (velloro::test::runMessageLoopUntil (velloro::test::anyMenuShowing, 2000));
    juce::PopupMenu::dismissAllActiveMenus();
    velloro::test::runMessageLoopUntil ([] { return ! velloro::test::anyMenuShowing(); }, 2000);
    EXPECT_EQ (w.pad.yParam, processor->apvts.getParameter ("hr1"));
    EXPECT_EQ (setting.value[StructSetting::padTargetY], 2);

    // what the menu holds
    setPlain ("oscchoice", 1.0f);
    const auto menu = w.padTargetMenu (true);
    juce::StringArray texts;
    juce::Array<int> ids;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        // The list of texts must still be empty when the header turns up, which proves that it is
        // the first entry and, as the texts fill up afterwards, that there is no second one below.
        if (item.isSectionHeader)
        {
            EXPECT_TRUE (texts.isEmpty());
            EXPECT_EQ (item.text, "Choose the target for X value in 2D Pad:");
            continue;
        }
        EXPECT_TRUE (item.isEnabled);
        EXPECT_FALSE (item.isTicked);
        texts.add (item.text);
        ids.add (item.itemID);
    }
    EXPECT_EQ (texts, w.getStringArrayLbsX (true));
    EXPECT_EQ (ids, juce::Array<int> ({ 1, 2, 3, 4, 5, 6, 7 }));
    // The seven choices and the header, which getNumItems counts as well.
    EXPECT_EQ (w.padTargetMenu (false).getNumItems(), 8);

    // a choice binds, relabels and is stored; 0 (dismissed) does nothing
    w.padXChoiceHandler (4);
    EXPECT_EQ (w.pad.xParam, processor->apvts.getParameter ("qafilter1"));
    EXPECT_EQ (w.padXButton.getButtonText(), "X: Filter Q Reso");
    EXPECT_EQ (setting.value[StructSetting::padTargetX], 4);
    w.padYChoiceHandler (4);   // both axes on one parameter is allowed
    EXPECT_EQ (w.pad.yParam, w.pad.xParam);
    EXPECT_EQ (setting.value[StructSetting::padTargetY], 4);
    // A pop-up menu reports 0 when it is dismissed. The target stored just before, 4, and the
    // button's text have to stay.
    w.padYChoiceHandler (0);
    EXPECT_EQ (setting.value[StructSetting::padTargetY], 4);
    EXPECT_EQ (w.padYButton.getButtonText(), "Y: Filter Q Reso");

    // The desktop holder was made from a reference to the window, so it has to go first.
    desktop.reset();
    window.reset();   // written back with the rest of the record
    EXPECT_EQ (setting.value[StructSetting::padTargetX], 4);
}

TEST_F (TopBar, ViewToggleShowsThePad)
{
    auto& w = buildShowing();
    EXPECT_FALSE (w.pad.isVisible());
    w.padViewToggle.triggerClick();
    velloro::test::runMessageLoopUntil ([&] { return w.padViewToggle.getToggleState(); }, 1000);
    EXPECT_TRUE (w.pad.isShowing());
    EXPECT_TRUE (w.pad.isEnabled());
    w.padViewToggle.setToggleState (false, juce::sendNotificationSync);
    EXPECT_FALSE (w.pad.isVisible());
    // The pad is disabled along with being hidden, and enabled again when it is shown; the two
    // states are kept in step by the toggle.
    EXPECT_FALSE (w.pad.isEnabled());

    // the pad's picture cursor is made but left unused
    EXPECT_NE (w.padImageCursor, juce::MouseCursor());
    EXPECT_EQ (w.pad.getMouseCursor(), juce::MouseCursor());
}

//==============================================================================
TEST_F (TopBar, KeyboardRunsAlongTheBottomEdge)
{
    auto& w = buildShowing();
    auto& keys = w.keyboard;
    // The keyboard ends at x 14 + 776 = 790 and at y 408 + 28 = 436, which leaves four pixels
    // below it in a window 440 high.
    EXPECT_EQ (keys.getBounds(), rect (14, 408, 776, 28));
    EXPECT_EQ (keys.getParentComponent(), &w);
    EXPECT_TRUE (keys.isVisible());
    EXPECT_EQ (keys.getRangeStart(), 24);
    EXPECT_EQ (keys.getRangeEnd(), 110);
    EXPECT_EQ (keys.getLowestVisibleKey(), 24);
    // Notes 24 to 110 hold 51 white keys: seven octaves of seven, plus the C and D at the top. 51
    // times 15.22 is 776.22, so the range just fills the width of 776 and needs no scrolling.
    // Changing the range or the width means working this out again.
    EXPECT_FLOAT_EQ (keys.getKeyWidth(), 15.22f);
    EXPECT_TRUE (keys.getWantsKeyboardFocus());
    EXPECT_TRUE (keys.getMouseClickGrabsKeyboardFocus());
    EXPECT_TRUE (keys.isOpaque());
    EXPECT_EQ (keys.findColour (juce::MidiKeyboardComponent::blackNoteColourId), juce::Colour (0xff242424));
    EXPECT_EQ (keys.findColour (juce::MidiKeyboardComponent::whiteNoteColourId), juce::Colour (0xfff2f2f2));
    EXPECT_EQ (keys.findColour (juce::MidiKeyboardComponent::upDownButtonBackgroundColourId), juce::Colours::transparentBlack);

    // no scroll buttons: the first and last keys are on the keyboard itself
    for (auto* child : keys.getChildren())
        EXPECT_FALSE (child->isVisible());
    // y 27 is the last pixel row, below the black keys, so a white key is hit. The last white key
    // begins at 50 times 15.22 = 761, so x 774 lies on note 110.
    EXPECT_EQ (keys.getNoteAndVelocityAtPosition ({ 1.0f, 27.0f }).note, 24);
    EXPECT_EQ (keys.getNoteAndVelocityAtPosition ({ 774.0f, 27.0f }).note, 110);
}

TEST_F (TopBar, AClickOnAKeyPlaysItAndGivesTheKeyboardTheFocus)
{
    auto& w = buildShowing();
    auto& keys = w.keyboard;
    auto& state = processor->keyboardState;

    // through the window, as the system delivers a press (the app test plays the computer keys)
    const auto at = w.getLocalPoint (&keys, keys.getRectangleForKey (64).getCentre().withY (25.0f));
    // Sent without a button first, to bring the pointer over the key. The press and the release
    // then differ from it in the button state alone.
    desktop->send (at, {});
    desktop->send (at, juce::ModifierKeys::leftButtonModifier);
    EXPECT_TRUE (state.isNoteOn (1, 64));
    EXPECT_TRUE (keys.hasKeyboardFocus (false));
    desktop->send (at, {});
    EXPECT_FALSE (state.isNoteOn (1, 64));
    EXPECT_TRUE (keys.keyPressed (juce::KeyPress ('a')));   // a key of the computer-key mapping
}

TEST_F (TopBar, ASettingsFileWithTargetsOutsideTheListBindsTheWarpMix)
{
    // The values are kept as text because 99999999999 does not fit an int; the reader has to cope
    // with it. Each pair puts one value below the list and one above it, or the other way round.
    for (auto [x, y] : { std::pair { "0", "9" }, { "9", "0" }, { "-2147483648", "99999999999" } })
    {
        SCOPED_TRACE (juce::String (x) + " " + y);
        const auto file = setting.getFile();
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithText (juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<ALLSETTINGS>\r\n")
                                           + "  <SETTING ID=\"glb_xdo\" Value=\"" + x + "\">Set X Pad Target</SETTING>\r\n"
                                           + "  <SETTING ID=\"glb_ydo\" Value=\"" + y + "\">Set Y Pad Target</SETTING>\r\n"
                                           + "</ALLSETTINGS>\r\n"));

        // the editor reads the file and the window binds what it holds
        auto editor = velloro::test::openEditor (*processor);
        ASSERT_NE (editor, nullptr);
        auto& w = *editor->mainWindow;
        const auto* warpMix = processor->apvts.getParameter ("wr1");
        EXPECT_EQ (w.pad.xParam, warpMix);
        EXPECT_EQ (w.pad.yParam, warpMix);
        // Zero and negative values show the first name, values above the list none. The y column
        // holds no negative value, so the line after this one asks about "0" alone.
        EXPECT_EQ (w.padXButton.getButtonText(), juce::String (x) == "0" || juce::String (x).startsWith ("-") ? "X: Pitch" : "");
        EXPECT_EQ (w.padYButton.getButtonText(), juce::String (y) == "0" ? "Y: Pitch" : "");
    }
}
