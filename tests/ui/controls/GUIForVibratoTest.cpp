// The vibrato panel: its knobs, texts, places and background in both themes.
#include <gtest/gtest.h>

#include "tests/ui/controls/KnobPanelTestSupport.h"

#include "engine/PluginProcessor.h"
#include "support/DesktopHelpers.h"
#include "tests/ui/theme/GraphicsProbe.h"
#include "ui/controls/GUIForVibrato.h"
#include "ui/theme/Ostrel_LookAndFeel_V2.h"
#include "ui/theme/SharedUIConstants.h"

// Builds the vibrato panel on a real processor and checks how it fills the caller's knob, label
// and attachment arrays at rows 60 to 62, then what it paints. The arrays belong to the rig and
// the panel only places their contents as its children, so the panel lives in an inner scope and
// goes first. The second half repaints the background under each theme.
TEST (VibratoPanel, KnobsTextsPlacesAndBackground)
{
    velloro::test::PanelArrays rig;
    // The bindings follow the member order of PanelArrays, with attachments before labels; the
    // panel's constructor takes labels before attachments.
    auto& [processor, knobs, atts, labels] = rig;
    {
        kelvarine::GUIForVibrato panel (processor, knobs.data(), labels.data(), atts.data());
        panel.setBounds (0, 219, 134, 56);

        // Columns are 43 apart. Each label is 54 wide and centred over its 38-wide knob: -3 + 27 =
        // 5 + 19 = 24. This is why the first label starts left of the panel.
        struct Case { int row; const char* text; juce::Rectangle<int> label, knob; bool popup; };
        for (const auto& c : { Case { 60, "Vibrato", { -3, 5, 54, 12 }, { 5, 17, 38, 38 }, false },
                               Case { 61, "Rate", { 40, 5, 54, 12 }, { 48, 17, 38, 38 }, true },
                               Case { 62, "A ms", { 83, 5, 54, 12 }, { 91, 17, 38, 38 }, true } })
        {
            auto& knob = *knobs[(size_t) c.row];
            auto& label = *labels[(size_t) c.row];
            EXPECT_EQ (label.getText(), c.text);
            EXPECT_EQ (label.getBounds(), c.label) << c.row;
            EXPECT_EQ (knob.getBounds(), c.knob) << c.row;
            EXPECT_EQ (knob.getComponentID(), FxParams[c.row].id);
            EXPECT_EQ (knob.getParentComponent(), &panel);
            EXPECT_EQ (knob.getProperties().contains (kelvarine::valuePopupIDs::flags), c.popup) << c.row;
        }
        // the rate knob resets to the parameter's own default, inside its range
        EXPECT_GE (knobs[61]->getDoubleClickReturnValue(), 0.5);

        for (bool dark : { true, false })
        {
            kelvarine::OstrelLookAndFeel_V2 look;
            velloro::test::applyTheme (look, dark);
            panel.setLookAndFeel (&look);
            kelvarine::rewritePanelColours (! dark);
            velloro::test::Probe probe (134, 56);
            // Calling paint directly leaves out the children, so the pixel at (60, 50), which lies
            // under the Rate knob, shows the bare background.
            panel.paint (probe.g);
            const auto medium = juce::Colour (0xff3a3a45).contrasting (dark ? 0.0f : 0.35f);
            EXPECT_EQ (probe.at (60, 50), dark ? medium.darker (0.4f) : medium) << (dark ? "dark" : "light");
            EXPECT_EQ (probe.at (0, 30), kelvarine::panelLines);
            velloro::test::savePicture (velloro::test::snapshot (panel, 2.0f), juce::String ("vibrato-panel-") + (dark ? "dark" : "light"));
            panel.setLookAndFeel (nullptr);
        }
        kelvarine::rewritePanelColours (true);
    }
}
