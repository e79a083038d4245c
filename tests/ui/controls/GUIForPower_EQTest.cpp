// The three effect panels: which controls are greyed for every combination of the
// section and filter switches, however the switches get there; their places, texts
// and painting in both themes.
#include <gtest/gtest.h>

#include "tests/ui/controls/KnobPanelTestSupport.h"
#include "tests/ui/theme/GraphicsProbe.h"
#include "ui/theme/SharedUIConstants.h"

using velloro::test::MixBarFixture;

namespace
{
    // eqon, nfon, hson, ampli, fxon
    struct Switches
    {
        bool e, n, h, a, f;

        // Reads the switches from the top bit down, so counting from 0 to 31 visits each
        // combination once. For example 20 is 10100 in binary: eqon and hson on, the others off.
        static Switches fromBits (int bits)
        {
            return { (bits & 16) != 0, (bits & 8) != 0, (bits & 4) != 0, (bits & 2) != 0, (bits & 1) != 0 };
        }

        std::string describe() const
        {
            return std::string ("eqon ") + (e ? "1" : "0") + " nfon " + (n ? "1" : "0") + " hson " + (h ? "1" : "0")
                   + " ampli " + (a ? "1" : "0") + " fxon " + (f ? "1" : "0");
        }
    };

    // The order must match the values array in set, which pairs the two by index.
    const char* const switchIds[] = { "eqon", "nfon", "hson", "ampli", "fxon" };

    struct EffectPanels : MixBarFixture
    {
        // Writes the switches one after another, from eqon to fxon or the other way round. The
        // order changes which combinations occur on the way, and the final greying must not depend
        // on it.
        void set (const Switches& s, bool reverse)
        {
            const bool values[] = { s.e, s.n, s.h, s.a, s.f };
            for (int i = 0; i < 5; ++i)
            {
                const int k = reverse ? 4 - i : i;
                setSwitch (switchIds[k], values[k]);
            }
        }

        void expectEnablement (const Switches& s, const std::string& where)
        {
            SCOPED_TRACE (where + ": " + s.describe());
            // The rule in one table: a control of the notch or the shelf needs both eqon and its
            // own switch, and the other controls need only the switch of their section. With eqon
            // off and nfon on, nfhertz is therefore grey.
            const std::pair<const char*, bool> rows[] = {
                { "sweeprate", s.e },      { "sweeptrgt1", s.e && s.n }, { "sweeptrgt2", s.e && s.h },
                { "nfhertz", s.e && s.n }, { "hshertz", s.e && s.h },    { "hsq", s.e && s.h },
                { "hphertz", s.e },        { "lphertz", s.e },           { "ampliPunch", s.a },
                { "ampliWet", s.a },       { "delay", s.f },             { "regen", s.f },
                { "mod", s.f },            { "shimmer", s.f },           { "mix", s.f },
            };
            for (const auto& [id, enabled] : rows)
                EXPECT_EQ (knob (id).isEnabled(), enabled) << id;
            EXPECT_EQ (bar->eqPanel.nfToggle.isEnabled(), s.e) << "NF ON";
            EXPECT_EQ (bar->eqPanel.hsToggle.isEnabled(), s.e) << "HS ON";
            EXPECT_EQ (bar->fxPanel.syncToggle.isEnabled(), s.f) << "T";
            // The three section switches stay usable in every state; if one greyed itself, its
            // section could not be turned on again.
            EXPECT_TRUE (bar->eqPanel.eqSwitch.isEnabled());
            EXPECT_TRUE (bar->ampPanel.ampSwitch.isEnabled());
            EXPECT_TRUE (bar->fxPanel.fxSwitch.isEnabled());
            EXPECT_TRUE (knob ("volume2").isEnabled());
            EXPECT_TRUE (bar->limToggle.isEnabled());

            // the buttons show their parameters
            EXPECT_EQ (bar->eqPanel.eqSwitch.getToggleState(), s.e);
            // Compared with the switch alone and not with eqon as well: a greyed button still
            // shows the value of its parameter.
            EXPECT_EQ (bar->eqPanel.nfToggle.getToggleState(), s.n);
            EXPECT_EQ (bar->eqPanel.hsToggle.getToggleState(), s.h);
            EXPECT_EQ (bar->ampPanel.ampSwitch.getToggleState(), s.a);
            EXPECT_EQ (bar->fxPanel.fxSwitch.getToggleState(), s.f);
        }
    };
}

TEST_F (EffectPanels, GreyingFollowsEverySwitchCombinationInEitherOrder)
{
    build();
    // The bar is not rebuilt between steps, so each combination starts from the greying left by
    // the one before. The second pass begins at 0 straight after 31, where all five switches
    // change.
    for (bool reverse : { false, true })
        for (int bits = 0; bits < 32; ++bits)
        {
            const auto s = Switches::fromBits (bits);
            set (s, reverse);
            expectEnablement (s, reverse ? "set fxon first" : "set eqon first");
        }
}

TEST_F (EffectPanels, BarStartsGreyedAsTheSwitchesStand)
{
    for (int bits = 0; bits < 32; ++bits)
    {
        const auto s = Switches::fromBits (bits);
        // The bar is gone while the switches are written, so it hears none of these changes.
        // Whatever is grey afterwards was set while the bar was being built.
        bar.reset();
        set (s, false);
        build();
        expectEnablement (s, "built after");
    }
}

TEST_F (EffectPanels, UndoRestoresTheGreying)
{
    build();
    // Clears what the setup may have recorded, so that the undo steps below are exactly those made
    // in the loop.
    processor.undoManager.clearUndoHistory();

    // One undoable step per combination, then back through all of them.
    for (int bits = 0; bits < 32; ++bits)
    {
        // Starts a new step before the writes, so that all five switches are undone together.
        processor.undoManager.beginNewTransaction();
        set (Switches::fromBits (bits), (bits & 1) != 0);
        // The parameter state reaches the undoable tree later than the parameters themselves.
        // Flushing here records the changes in this transaction, before the next one begins.
        flushStateTree ({ "eqon", "nfon", "hson", "ampli", "fxon" });
    }
    expectEnablement (Switches::fromBits (31), "after the last step");

    // Undoing step n brings back combination n - 1: 31 returns to 30. The loop stops after 0 is
    // restored, because there is no earlier step to compare with.
    for (int bits = 31; bits > 0; --bits)
    {
        ASSERT_TRUE (processor.undoManager.undo());
        expectEnablement (Switches::fromBits (bits - 1), "undone back to " + std::to_string (bits - 1));
    }
}

TEST_F (EffectPanels, SyncToggleKeepsItsStateWhileGreyed)
{
    build();
    setSwitch ("fxsync", true);
    // Turning the section off must only disable the button. If it cleared the state too, the saved
    // sync setting would be lost.
    setSwitch ("fxon", false);
    EXPECT_FALSE (bar->fxPanel.syncToggle.isEnabled());
    EXPECT_TRUE (bar->fxPanel.syncToggle.getToggleState());
    setSwitch ("fxon", true);
    EXPECT_TRUE (bar->fxPanel.syncToggle.isEnabled());
    EXPECT_TRUE (bar->fxPanel.syncToggle.getToggleState());
}

TEST_F (EffectPanels, ClickingASwitchWritesItsParameterAndGreys)
{
    build();
    setSwitch ("ampli", true);
    bar->ampPanel.ampSwitch.triggerClick();
    // The click arrives through the message loop, so the test waits for the parameter before it
    // looks at the knobs. It starts from on, so a single click has to switch off.
    ASSERT_TRUE (velloro::test::runMessageLoopUntil ([this] { return param ("ampli").getValue() < 0.5f; }));
    EXPECT_FALSE (knob ("ampliWet").isEnabled());
    EXPECT_FALSE (knob ("ampliPunch").isEnabled());
}

TEST_F (EffectPanels, PanelsPlaceTheirControlsAndNameThem)
{
    auto& b = build();
    struct Place { juce::Component* c; juce::Rectangle<int> r; };
    auto& eq = b.eqPanel;
    auto& fx = b.fxPanel;
    // Places are relative to each control's own panel, which is why the three section switches
    // share the same bounds. The labels listed are 40 wide and start 4 pixels left of and 12 above
    // their 32 pixel knobs.
    for (const auto& p : { Place { &eq.eqSwitch, { 0, 0, 24, 20 } }, Place { &eq.nfToggle, { 6, 36, 12, 12 } },
                           Place { &eq.hsToggle, { 68, 36, 12, 12 } }, Place { &knob ("nfhertz"), { 24, 20, 32, 32 } },
                           Place { &label ("nfhertz"), { 20, 8, 40, 12 } }, Place { &knob ("hshertz"), { 86, 20, 32, 32 } },
                           Place { &knob ("hsq"), { 124, 20, 32, 32 } }, Place { &knob ("hphertz"), { 168, 20, 32, 32 } },
                           Place { &label ("lphertz"), { 202, 8, 40, 12 } }, Place { &knob ("lphertz"), { 206, 20, 32, 32 } },
                           Place { &b.ampPanel.ampSwitch, { 0, 0, 24, 20 } }, Place { &knob ("ampliWet"), { 12, 20, 32, 32 } },
                           Place { &label ("ampliPunch"), { 46, 8, 40, 12 } }, Place { &knob ("ampliPunch"), { 50, 20, 32, 32 } },
                           Place { &fx.fxSwitch, { 0, 0, 24, 20 } }, Place { &fx.syncToggle, { 6, 36, 12, 12 } },
                           Place { &knob ("delay"), { 24, 20, 32, 32 } }, Place { &label ("mix"), { 172, 8, 40, 12 } },
                           Place { &knob ("mix"), { 176, 20, 32, 32 } } })
        EXPECT_EQ (p.c->getBounds(), p.r) << p.c->getComponentID();

    EXPECT_EQ (knob ("nfhertz").getParentComponent(), &eq);
    EXPECT_EQ (knob ("ampliWet").getParentComponent(), &b.ampPanel);
    EXPECT_EQ (knob ("shimmer").getParentComponent(), &fx);

    using kelvarine::sNF, kelvarine::sHS, kelvarine::sHP, kelvarine::sLP;
    const std::pair<const char*, juce::String> texts[] = {
        { "nfhertz", sNF + " NF" }, { "hshertz", sHS + " HS" }, { "hsq", "Q" },     { "hphertz", sHP + " HP" },
        { "lphertz", sLP + " LP" }, { "ampliWet", "Mix" },      { "ampliPunch", "Phase" }, { "delay", "Time" },
        { "regen", "Feed" },        { "mod", "Mod" },           { "shimmer", "Shim" },     { "mix", "Mix" },
    };
    for (const auto& [id, text] : texts)
    {
        EXPECT_EQ (label (id).getText(), text) << id;
        EXPECT_FLOAT_EQ (label (id).getFont().getHeight(), 12.0f) << id;
    }

    // findChildWithID looks at direct children only, so this checks both the parameter ID and the
    // panel that holds the button.
    for (auto* id : { "nfon", "hson", "eqon" })
        EXPECT_NE (eq.findChildWithID (id), nullptr) << id;
    EXPECT_NE (b.ampPanel.findChildWithID ("ampli"), nullptr);
    EXPECT_NE (fx.findChildWithID ("fxon"), nullptr);
    EXPECT_NE (fx.findChildWithID ("fxsync"), nullptr);

    // the value pop-up marks: the frequency knobs and the delay time only
    auto marked = [this] (const char* id) { return knob (id).getProperties().contains (kelvarine::valuePopupIDs::flags); };
    for (auto* id : { "nfhertz", "hshertz", "hphertz", "lphertz", "delay" })
        EXPECT_TRUE (marked (id)) << id;
    for (auto* id : { "hsq", "ampliWet", "ampliPunch", "regen", "mod", "shimmer", "mix" })
        EXPECT_FALSE (marked (id)) << id;
}

TEST_F (EffectPanels, PaintInTheLookAndFeelsThemeEvenBeforeTheThemeSwitchRan)
{
    auto& b = build();
    for (bool dark : { true, false })
    {
        SCOPED_TRACE (dark ? "dark" : "light");
        kelvarine::OstrelLookAndFeel_V2 look;
        look.dark = dark;
        b.setLookAndFeel (&look);
        // The shared colours are set against the look-and-feel on purpose. A panel that painted
        // with them as they stand would show the wrong theme and fail the checks below.
        kelvarine::rewritePanelColours (! dark);   // as if the other theme were on

        // The casts give the three panels one common pointer type, which the braced list needs.
        for (juce::Component* panel : { (juce::Component*) &b.eqPanel, (juce::Component*) &b.ampPanel, (juce::Component*) &b.fxPanel })
        {
            velloro::test::Probe probe (panel->getWidth(), panel->getHeight());
            panel->paint (probe.g);
            // contrasting (0) leaves a colour as it is, so the literals are the dark theme's
            // colours. The light theme's are derived from them with 0.35.
            const float amount = dark ? 0.0f : 0.35f;
            const auto edgeColour = juce::Colour (0xff2d2d35).contrasting (amount);
            const auto middleColour = juce::Colour (0xff3a3a45).contrasting (amount);
            const auto lineColour = juce::Colour (0xff50504d).contrasting (amount);
            const int w = panel->getWidth(), h = panel->getHeight();
            // Along the bottom row the background changes from the edge colour at the left to the
            // middle colour at half width; the top row carries the line.
            EXPECT_TRUE (velloro::test::near (probe.at (0, h - 1), edgeColour, 3));
            EXPECT_TRUE (velloro::test::near (probe.at (w / 2, h - 1), middleColour, 3));
            EXPECT_TRUE (velloro::test::near (probe.at (w / 2, 0), lineColour, 1));
        }

        // the equaliser's separators after the notch and after the shelf
        velloro::test::Probe probe (b.eqPanel.getWidth(), b.eqPanel.getHeight());
        b.eqPanel.paint (probe.g);
        // Column 61 lies between the NF knob, which ends at 56, and the HS button at 68. Column
        // 161 lies between the Q knob, which ends at 156, and the HP knob at 168. Column 62 shows
        // that the line is one pixel wide.
        for (int x : { 61, 161 })
            EXPECT_EQ (probe.at (x, 30), kelvarine::panelLines) << x;
        EXPECT_NE (probe.at (62, 30), kelvarine::panelLines);

        // The bar lives in the fixture and outlasts this look-and-feel, which ends with the loop
        // pass, so it must be detached each time.
        b.setLookAndFeel (nullptr);
    }
    kelvarine::rewritePanelColours (true);
}

TEST_F (EffectPanels, PhaseKnobShowsTheEndsOfItsTravel)
{
    auto& b = build();
    kelvarine::OstrelLookAndFeel_V2 look;
    b.setLookAndFeel (&look);
    velloro::test::Probe probe (b.ampPanel.getWidth(), b.ampPanel.getHeight());
    b.ampPanel.paint (probe.g);
    b.setLookAndFeel (nullptr);

    // "-" at the bottom left and "+" at the bottom right of the Phase knob (50, 20, 32, 32)
    for (const auto& glyph : probe.renderer.glyphs)
    {
        // The knob covers rows 20 to 52, so these limits keep both signs in its lowest part.
        EXPECT_GE (glyph.origin.y, 44.0f);
        EXPECT_LE (glyph.origin.y, 52.5f);
    }
    // Exactly two glyphs, drawn in order from left to right. The knob spans x from 50 to 82 with
    // its centre at 66, so the first sign sits at its left end and the second in its right half.
    ASSERT_EQ (probe.renderer.glyphs.size(), 2u);
    EXPECT_LT (probe.renderer.glyphs[0].origin.x, 56.0f);
    EXPECT_GT (probe.renderer.glyphs[1].origin.x, 66.0f);
}
