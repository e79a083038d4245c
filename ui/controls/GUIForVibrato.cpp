/*
 * Builds, places and paints the three vibrato knobs. The constructor fills this panel's rows in
 * the arrays it was given, and resized() later finds the same knobs and names by row.
 */
#include "ui/controls/GUIForVibrato.h"

#include "engine/PluginProcessor.h"
#include "ui/controls/PanelKnobFactory.h"
#include "ui/controls/ValuePopup.h"
#include "ui/theme/Ostrel_LookAndFeel_V2.h"
#include "ui/theme/SharedUIConstants.h"

namespace kelvarine
{
    namespace
    {
        constexpr int rowDepth = paramRow ("vibdepth"), rowRate = paramRow ("vibrate"), rowAttack = paramRow ("vibatck");
    }

    GUIForVibrato::GUIForVibrato (DrovaneAudioProcessor& p, std::unique_ptr<SliderKnob>* k,
                                  std::unique_ptr<NameDisplay>* l, std::unique_ptr<SliderAttachment>* a)
        : KnobPanel (p, k, l, a)
    {
        // Without arrays the panel stays empty but can still be painted.
        if (! hasArrays())
            return;

        PanelKnobFactory factory (p, knobs, labels, atts);
        for (int row : { rowDepth, rowRate, rowAttack })
            factory.makeKnob (*this, row);

        // The names replace the text of labels that makeKnob() has to create first.
        labels[rowDepth]->setText ("Vibrato", juce::dontSendNotification);
        labels[rowRate]->setText ("Rate", juce::dontSendNotification);
        labels[rowAttack]->setText ("A ms", juce::dontSendNotification);
        setValuePopup (*knobs[rowRate], true, true, 1400);
        setValuePopup (*knobs[rowAttack], true, true, 1400);
    }

    GUIForVibrato::~GUIForVibrato() = default;

    void GUIForVibrato::resized()
    {
        // Each 54 wide name is centred on its 38 wide knob, which puts the first one 3 pixels past
        // the left edge.
        placeKnobPair (knobs, labels, rowDepth, { -3, 5, 54, 12 }, { 5, 17, 38, 38 });
        placeKnobPair (knobs, labels, rowRate, { 40, 5, 54, 12 }, { 48, 17, 38, 38 });
        placeKnobPair (knobs, labels, rowAttack, { 83, 5, 54, 12 }, { 91, 17, 38, 38 });
    }

    void GUIForVibrato::paint (juce::Graphics& g)
    {
        const bool dark = OstrelLookAndFeel_V2::isDarkTheme (getLookAndFeel());
        // Sets the shared panel colours for this theme before BG_MEDIUM and panelLines are read.
        rewritePanelColours (dark);

        g.fillAll (dark ? BG_MEDIUM.darker (0.4f) : BG_MEDIUM);
        g.setColour (panelLines);
        g.fillRect (0, 0, 1, getHeight());
    }
}
