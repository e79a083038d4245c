// Tooltips: the two tables, the setters and the tree walk, the switchable tooltip
// window, the "?" help widget, and the texts the main window's controls carry.
#include <gtest/gtest.h>

#include "tests/ui/editor/WindowOnProcessor.h"
#include "tests/ui/theme/GraphicsProbe.h"
#include "ui/editor/Tooltips.h"
#include "ui/theme/Ostrel_LookAndFeel_V2.h"

#include <map>

using namespace velloro_tips;

// Compares the parameter table with a written-out list and checks the order of both tables. A
// parameter that is not in the list must have an empty text, so a tooltip added to or changed in
// the table fails here until the list follows. Both tables are read by position, which is why
// every entry's own row or id is compared with its index as well.
TEST (TooltipTables, TheParameterTextsAsTheyStand)
{
    const std::pair<const char*, const char*> texts[] = {
        { "ps1", "Pitch at Note On" },
        { "pt1", "Time to target pitch" },
        { "pe1", "Pitch of the synth voice" },
        { "md1", "Set pitch tracking mode of the modulator" },
        { "oscfix", "Tuning offset of modulator Pitch" },
        { "plv", "MIDI velocity sensitivity MACRO for tone change,\naffects many oscillators parameters and the resonance of the filters" },
        { "wr1", "Target Warp amount" },
        { "wr2", "Warp at note one" },
        { "wr3", "Time to target Warp" },
        { "oscchoice", "Swap oscillators type" },
        { "ss1", "Noise on/off. Right-click to choose where the noise goes:\nNoise+ = before the main filters, +Noise = after them (default)" },
        { "sf1", "Set 'Noise' HP filter frequency" },
        { "keyxtrack", "Reference key for gain reduction curve" },
        { "gainatkey", "Gain reduction per key" },
        { "crap", "Make sound more bright to harsh" },
        { "drymix", "Amount of oscillator signal bypassing the filters" },
        { "monoretrig1", "Retrigger envelope in mono (voices = 1)" },
        { "squaredenv", "To increase the slopes of Decay and Release curves" },
        { "arpmode", "Up: rises through the held keys.\nDown: Velloro's own falling order, from the 3rd-lowest key down to the lowest,\n"
                     "then from the top key down (C E G C' plays G E C C').\nUp&Down, Down&Up: one pass of each, in turn.\n"
                     "The pattern restarts on DAW play, on loops and after all keys are released." },
        { "arpjump", "Transposes every second pass of the pattern, in semitones (0 = off)" },
        { "sweeptrgt1", "Modulation depth of notch filter frequency" },
        { "sweeptrgt2", "Modulation depth of high-shelf filter frequency" },
        { "lim", "Boost and dinamically clip the audio output" },
        { "gliderate", "Active only when voices = 1, mono" },
        { "masterpitch", "Master Tuning, drag mouse or right-click to enter a precise value" },
        { "microtuner", "Microtuner can be disabled, per patch.\n# Transposed Root key is saved only in host project" },
        { "msphaseap", "Time to resonance effect" },
    };
    ASSERT_EQ (std::size (texts), 27u);

    // Keyed by row, so the list above may stand in any order. Two IDs that led to the same row
    // would overwrite each other, and the row left without its entry would then be expected to be
    // empty.
    std::map<int, std::string> expected;
    for (const auto& [id, text] : texts)
        expected[findParamRow (id)] = text;
    for (int row = 0; row < kNumParams; ++row)
    {
        EXPECT_EQ (paramTips[(size_t) row].row, row);
        const auto it = expected.find (row);
        // Both sides become std::string, so the characters are compared and not the pointers. A
        // row without a tooltip therefore needs an empty literal; a null text could not be turned
        // into a string.
        EXPECT_EQ (std::string (paramTips[(size_t) row].text), it == expected.end() ? std::string() : it->second) << FxParams[row].id;
    }

    // An ASSERT, because the lines below index the table with enumerators up to its last entry and
    // must not run on a shorter one.
    ASSERT_EQ (uiTips.size(), 16u);
    for (int id = 0; id < numUiTips; ++id)
        EXPECT_EQ ((int) uiTips[(size_t) id].id, id);
    EXPECT_STREQ (uiTips[attackFast].text, "Helper to quickly set Attack time to the fast, but smooth, 4 ms value.");
    EXPECT_STREQ (uiTips[padView].text, "Show the XY pad");
    // The entry exists although its text is empty. It keeps the later ids on their own positions,
    // and the setter treats the empty text as nothing to set.
    EXPECT_STREQ (uiTips[ccMapView].text, "");
}

namespace
{
    // The smallest component that also accepts a tooltip. The optional ID is what the tree walk
    // matches; the setter tests leave it empty.
    struct Tipped : juce::Component, juce::SettableTooltipClient
    {
        explicit Tipped (const char* id = "") { setComponentID (id); }
    };
}

// The setter asks what kind of component it was given: one that accepts tooltips keeps the text,
// any other passes it to its direct children that accept one. The second argument picks the table,
// a plain int being a parameter row and an enumerator an interface text.
TEST (TooltipSetters, ContainersGiveTheTextToTheirDirectChildren)
{
    // a control that takes tooltips gets the text itself
    Tipped knob;
    setTip (knob, paramRow ("ps1"));
    EXPECT_EQ (knob.getTooltip(), "Pitch at Note On");

    // a container that takes none hands it one level down
    juce::Component container;
    Tipped first, second, grandchild;
    juce::Component plain;
    container.addChildComponent (first);
    container.addChildComponent (second);
    // This child accepts no tooltip, so the container's loop has to pass over it and still serve
    // the others.
    container.addChildComponent (plain);
    first.addChildComponent (grandchild);
    setTip (container, attackFast);
    EXPECT_EQ (first.getTooltip(), uiTips[attackFast].text);
    EXPECT_EQ (second.getTooltip(), uiTips[attackFast].text);
    // The child above it took the text for itself, and the container hands its text down one level
    // only.
    EXPECT_EQ (grandchild.getTooltip(), "");

    // an empty text, an id past the table and a row outside it set nothing
    knob.setTooltip ("kept");
    // This ID has a row, but the row's text is empty. If the setter wrote it anyway, the "kept"
    // tooltip would be wiped.
    setTip (knob, paramRow ("hr1"));
    setTip (knob, ccMapView);
    setTip (knob, (UiTipId) 16);
    // The next two calls use the nearest rows outside the valid range, which runs from 0 to
    // kNumParams - 1.
    setTip (knob, -1);
    setTip (knob, kNumParams);
    EXPECT_EQ (knob.getTooltip(), "kept");
}

// The walk visits the whole tree below its root and looks each component up by its own ID. A
// missing ID, or a component that accepts no tooltip, does not stop it from going deeper.
TEST (TooltipSetters, TheWalkMatchesEveryComponentByItsOwnID)
{
    Tipped parent ("ps1");   // the walk's root itself is not compared
    Tipped start ("ps1"), alsoStart ("ps1"), width ("hr1"), wrongCase ("PS1");
    juce::Component container;
    // The container has a matching ID but accepts no tooltip, so its text goes to its direct
    // child, inContainer, which has no ID of its own.
    container.setComponentID ("plv");
    Tipped inContainer, deeper ("crap"), deepest;
    juce::Component unnamed;
    Tipped underUnnamed ("lim");

    // The casts give all the list's elements one type; a braced list that mixes Tipped and
    // Component pointers would not compile in a range-for.
    for (auto* c : { (juce::Component*) &start, (juce::Component*) &alsoStart, (juce::Component*) &width,
                     (juce::Component*) &wrongCase, &container, &unnamed })
        parent.addChildComponent (c);
    container.addChildComponent (inContainer);
    inContainer.addChildComponent (deeper);
    deeper.addChildComponent (deepest);
    unnamed.addChildComponent (underUnnamed);
    width.setTooltip ("kept");

    applyParamTooltipsByComponentID (parent);
    EXPECT_EQ (parent.getTooltip(), "");
    EXPECT_EQ (start.getTooltip(), "Pitch at Note On");
    EXPECT_EQ (alsoStart.getTooltip(), "Pitch at Note On");
    EXPECT_EQ (width.getTooltip(), "kept") << "a row without text leaves the tooltip it had";
    // IDs are matched with their letter case: "PS1" does not find "ps1".
    EXPECT_EQ (wrongCase.getTooltip(), "");
    EXPECT_EQ (inContainer.getTooltip(), juce::String (paramTips[(size_t) paramRow ("plv")].text));
    EXPECT_EQ (deeper.getTooltip(), "Make sound more bright to harsh") << "a grandchild by its own ID";
    // It has no ID, and its parent kept the text for itself, so nothing reaches it.
    EXPECT_EQ (deepest.getTooltip(), "");
    EXPECT_EQ (underUnnamed.getTooltip(), "Boost and dinamically clip the audio output");
}

TEST (TooltipWindowSwitch, OffMeansNoTipAnywhere)
{
    juce::Component parent;
    myToolTipWindow tips (&parent, 260);
    // A stock window serves as the reference. The framework returns no tip while the process is in
    // the background or a mouse button is down, so a comparison with the literal text would depend
    // on the desktop.
    juce::TooltipWindow framework;
    Tipped knob;
    knob.setTooltip ("Pitch at Note On");

    EXPECT_TRUE (tips.tipsEnabled);
    EXPECT_EQ (tips.getTipFor (knob), framework.getTipFor (knob));
    tips.tipsEnabled = false;
    EXPECT_EQ (tips.getTipFor (knob), "");
    EXPECT_EQ (tips.getParentComponent(), &parent);
}

// Checks the widget's fixed properties, then paints it in three mouse states. The look is declared
// before the widget so that it outlives it, and it is detached at the end.
TEST (HelpWidget, AQuestionMarkOnAFilledSquare)
{
    kelvarine::OstrelLookAndFeel_V2 look;
    kelvarine::HelpWidget help;
    help.setLookAndFeel (&look);
    EXPECT_EQ (help.getButtonText(), "?");
    EXPECT_EQ (help.getName(), "");
    // Unclipped painting skips the framework's clipping to the bounds, so the widget's own drawing
    // has to stay inside them.
    EXPECT_TRUE (help.isPaintingUnclipped());
   #if ! JUCE_MAC
    EXPECT_TRUE (help.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::NormalCursor)) << "no busy watch";
   #endif

    help.setBounds (0, 0, 48, 48);
    const auto fill = look.findColour (juce::TextButton::buttonColourId);
    for (auto [over, down] : { std::pair { false, false }, std::pair { true, false }, std::pair { true, true } })
    {
        help.setState (down ? juce::Button::buttonDown : over ? juce::Button::buttonOver : juce::Button::buttonNormal);
        juce::Image image (juce::Image::ARGB, 48, 48, true);
        {
            // The inner scope ends the Graphics before any pixel is read, so that the drawing is
            // complete in the image.
            juce::Graphics g (image);
            help.paint (g);
        }
        // the same fill however the mouse stands, and the caption in its contrast
        EXPECT_TRUE (velloro::test::near (image.getPixelAt (3, 44), fill, 2)) << over << down;
        // Only pixels close to the contrast colour count, so the blended edges of the glyph mostly
        // drop out. The low threshold below shows that a caption is there without fixing the
        // font's exact shape.
        const int caption = velloro::test::countPixels (image, image.getBounds(), [&] (juce::Colour c)
                                                        { return velloro::test::near (c, fill.contrasting (0.98f), 24); });
        EXPECT_GT (caption, 20);
        // The image starts out transparent, so an alpha below 0xff means that the fill does not
        // fully cover this pixel.
        EXPECT_LT (image.getPixelAt (0, 0).getAlpha(), 0xff) << "the corner is rounded off";
    }
    help.setLookAndFeel (nullptr);
}

namespace
{
    using WindowTips = velloro::test::WindowOnProcessor;

    // Reads the text stored in the control, not the one a tooltip window would show, so the
    // tooltip switch has no influence on it.
    juce::String tipOf (juce::SettableTooltipClient& c) { return c.getTooltip(); }
}

TEST_F (WindowTips, ControlsCarryTheirTexts)
{
    auto& w = build();
    EXPECT_EQ (tipOf (*w.knobs[(size_t) paramRow ("ps1")]), "Pitch at Note On");
    EXPECT_EQ (tipOf (*w.knobs[(size_t) paramRow ("crap")]), "Make sound more bright to harsh");
    EXPECT_EQ (tipOf (*w.knobs[(size_t) paramRow ("hr1")]), "");
    EXPECT_EQ (tipOf (w.pitchTrackRow), "Set pitch tracking mode of the modulator");
    // The row and its buttons both carry the text, so it shows whichever of them the mouse is
    // over.
    EXPECT_EQ (tipOf (w.pitchTrackRow.buttons[2]), "Set pitch tracking mode of the modulator");
    EXPECT_EQ (tipOf (w.oscModelRow.buttons[0]), "Swap oscillators type");

    EXPECT_EQ (tipOf (w.helpWidget1), uiTips[oscHelpAmfm].text);
    EXPECT_EQ (tipOf (w.helpWidget2), uiTips[warpHelp].text);
    EXPECT_EQ (tipOf (w.attackShortcut), uiTips[attackFast].text);
    EXPECT_EQ (tipOf (w.hiCtrlToggle), uiTips[hiCtrl].text);
    EXPECT_EQ (tipOf (w.arpEditToggle), uiTips[arpEdit].text);
    EXPECT_EQ (tipOf (w.hostTempoLabel), uiTips[hostState].text);
    EXPECT_EQ (tipOf (w.ownTempoLabel), uiTips[ownBpm].text);
    EXPECT_EQ (tipOf (w.padViewToggle), uiTips[padView].text);
    EXPECT_EQ (tipOf (w.ccMapViewButton), "");
    EXPECT_EQ (tipOf (w.noiseHighPassEntry), "Set 'Noise' HP filter frequency");
    EXPECT_EQ (tipOf (w.masterPitchEntry), "Master Tuning, drag mouse or right-click to enter a precise value");
    if (w.beatingSlider != nullptr)   // the top strip comes with its own sliders
    {
        EXPECT_EQ (tipOf (w.beatingSlider->slider), "Tuning offset of modulator Pitch");
    }

    // the tooltip window follows the setting
    EXPECT_TRUE (w.tooltipWindow.tipsEnabled);
    EXPECT_EQ (w.tooltipWindow.getTipFor (*w.knobs[0]), juce::TooltipWindow().getTipFor (*w.knobs[0]));
}

TEST_F (WindowTips, HelpWidgetOneExplainsTheModelItOpensIn)
{
    // Set before build(), because the help text is checked as the window opens. The normalised
    // value 1.0 is the top of the parameter's range; with the default, the test above finds the
    // other model's text.
    processor->apvts.getParameter ("oscchoice")->setValueNotifyingHost (1.0f);
    // build() hands the window a pointer to this record, so the switch has to be off before the
    // window is constructed.
    setting.value[StructSetting::showTooltips] = 0;
    auto& w = build();
    EXPECT_EQ (tipOf (w.helpWidget1), uiTips[oscHelpDwpm].text);
    EXPECT_FALSE (w.tooltipWindow.tipsEnabled);
    EXPECT_EQ (w.tooltipWindow.getTipFor (*w.knobs[0]), "");
}
