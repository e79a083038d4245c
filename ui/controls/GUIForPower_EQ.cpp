/*
 * Builds the master equaliser's knobs and switches and keeps their greying in step with the
 * parameters, and supplies the background that the other effect panels also paint. A click, or a
 * parameter change passed on by an attachment, ends in one of three handlers that read the switch
 * parameters again and enable the knobs concerned. The section switch refreshes everything through
 * setEnablementState(), while the two filter toggles touch just their own knobs. The knob arrays
 * are shared with other panels, which is how the sweep knobs can be greyed from here.
 */
#include "ui/controls/GUIForPower_EQ.h"

#include "engine/PluginProcessor.h"
#include "ui/controls/PanelKnobFactory.h"
#include "ui/controls/ValuePopup.h"
#include "ui/theme/Ostrel_LookAndFeel_V2.h"
#include "ui/theme/SharedUIConstants.h"

namespace kelvarine
{
    namespace
    {
        constexpr int rowNotchHz = paramRow ("nfhertz"), rowShelfHz = paramRow ("hshertz"), rowShelfQ = paramRow ("hsq");
        constexpr int rowHighPass = paramRow ("hphertz"), rowLowPass = paramRow ("lphertz");
        constexpr int rowSweepRate = paramRow ("sweeprate"), rowNotchSweep = paramRow ("sweeptrgt1"),
                      rowShelfSweep = paramRow ("sweeptrgt2");
    }

    void paintEffectPanelBackground (juce::Graphics& g, const juce::Component& panel)
    {
        // Must come first: the colours read below are the shared ones this call sets for the
        // current theme.
        rewritePanelColours (OstrelLookAndFeel_V2::isDarkTheme (panel.getLookAndFeel()));

        const auto w = (float) panel.getWidth();
        juce::ColourGradient gradient (BG_DARK, 0.0f, 0.0f, BG_DARK, w, 0.0f, false);
        gradient.addColour (0.5, BG_MEDIUM);
        g.setGradientFill (gradient);
        g.fillRect (0, 0, panel.getWidth(), panel.getHeight());

        g.setColour (panelLines);
        g.fillRect (0, 0, panel.getWidth(), 1);
    }

    GUIForPower_EQ::GUIForPower_EQ (DrovaneAudioProcessor& p, std::unique_ptr<SliderKnob>* k,
                                    std::unique_ptr<NameDisplay>* l, std::unique_ptr<SliderAttachment>* a)
        : KnobPanel (p, k, l, a)
    {
        if (hasArrays())
        {
            PanelKnobFactory factory (p, knobs, labels, atts);
            for (int row : { rowNotchHz, rowShelfHz, rowShelfQ, rowHighPass, rowLowPass })
                factory.makeKnob (*this, row);

            // Runs after the knobs are made, because the array entries are dereferenced here. Q is
            // left out, being the one knob of the five that is not a frequency.
            for (int row : { rowNotchHz, rowShelfHz, rowHighPass, rowLowPass })
                setValuePopup (*knobs[row], true, true, 1400);

            labels[rowNotchHz]->setText (sNF + " NF", juce::dontSendNotification);
            labels[rowShelfHz]->setText (sHS + " HS", juce::dontSendNotification);
            labels[rowShelfQ]->setText ("Q", juce::dontSendNotification);
            labels[rowHighPass]->setText (sHP + " HP", juce::dontSendNotification);
            labels[rowLowPass]->setText (sLP + " LP", juce::dontSendNotification);
        }

        // The ID and the button come first, since creating an attachment at once pushes the
        // parameter's current value into its button.
        auto bind = [this] (juce::Button& button, const juce::String& id, std::unique_ptr<ButtonAttachment>& attachment)
        {
            button.setComponentID (id);
            addAndMakeVisible (button);
            attachment = std::make_unique<ButtonAttachment> (processor.apvts, id, button);
        };
        // Binding before the onClick handlers are set means this first push runs none of them. The
        // initial greying therefore needs a call to setEnablementState() once the panel is built.
        bind (nfToggle, "nfon", nfAttachment);
        bind (hsToggle, "hson", hsAttachment);
        bind (eqSwitch, "eqon", eqAttachment);

        // The attachments click the buttons on every change of their parameters too
        // (preset, undo, controller), so the greying always follows the parameters.
        eqSwitch.onClick = [this] { setEnablementState(); };
        nfToggle.onClick = [this] { applyNotchRule(); };
        hsToggle.onClick = [this] { applyShelfRule(); };
    }

    GUIForPower_EQ::~GUIForPower_EQ()
    {
        // The attachments are declared before their buttons and would be destroyed after them, so
        // they are released while the buttons still exist.
        nfAttachment.reset();
        hsAttachment.reset();
        eqAttachment.reset();
    }

    void GUIForPower_EQ::setEnablementState()
    {
        // The parameters are read rather than the buttons. On a click JUCE calls the attachment, a
        // button listener, before onClick, so the parameter already holds the new state.
        auto& state = processor.apvts;
        const bool eq = isSwitchOn (state, "eqon");
        const bool notch = eq && isSwitchOn (state, "nfon");
        const bool shelf = eq && isSwitchOn (state, "hson");

        // With EQ and the shelf on but the notch off, the notch frequency and its sweep are greyed
        // and the rest stays usable.
        enableKnob (knobs, rowNotchHz, notch);
        enableKnob (knobs, rowShelfHz, shelf);
        enableKnob (knobs, rowShelfQ, shelf);
        enableKnob (knobs, rowHighPass, eq);
        enableKnob (knobs, rowLowPass, eq);
        // The toggles follow EQ alone; if they followed their own filter, a filter switched off
        // could not be switched on again.
        nfToggle.setEnabled (eq);
        hsToggle.setEnabled (eq);
        enableKnob (knobs, rowSweepRate, eq);
        enableKnob (knobs, rowNotchSweep, notch);
        enableKnob (knobs, rowShelfSweep, shelf);
    }

    void GUIForPower_EQ::applyNotchRule()
    {
        // EQ counts here too, because a preset can change the notch parameter, and so click its
        // toggle, while the section is off.
        const bool on = isSwitchOn (processor.apvts, "nfon") && isSwitchOn (processor.apvts, "eqon");
        enableKnob (knobs, rowNotchHz, on);
        enableKnob (knobs, rowNotchSweep, on);
    }

    void GUIForPower_EQ::applyShelfRule()
    {
        const bool on = isSwitchOn (processor.apvts, "hson") && isSwitchOn (processor.apvts, "eqon");
        enableKnob (knobs, rowShelfHz, on);
        enableKnob (knobs, rowShelfQ, on);
        enableKnob (knobs, rowShelfSweep, on);
    }

    void GUIForPower_EQ::resized()
    {
        // Fixed pixels, independent of the panel's size. Each 40 wide name starts 4 left of its 32
        // wide knob, so both share a centre: the notch pair has it at x = 40.
        eqSwitch.setBounds (0, 0, 24, 20);
        nfToggle.setBounds (6, 36, 12, 12);
        placeKnobPair (knobs, labels, rowNotchHz, { 20, 8, 40, 12 }, { 24, 20, 32, 32 });
        hsToggle.setBounds (68, 36, 12, 12);
        placeKnobPair (knobs, labels, rowShelfHz, { 82, 8, 40, 12 }, { 86, 20, 32, 32 });
        placeKnobPair (knobs, labels, rowShelfQ, { 120, 8, 40, 12 }, { 124, 20, 32, 32 });
        placeKnobPair (knobs, labels, rowHighPass, { 164, 8, 40, 12 }, { 168, 20, 32, 32 });
        placeKnobPair (knobs, labels, rowLowPass, { 202, 8, 40, 12 }, { 206, 20, 32, 32 });
    }

    void GUIForPower_EQ::paint (juce::Graphics& g)
    {
        paintEffectPanelBackground (g, *this);

        // Separators after the notch and after the shelf.
        g.setColour (panelLines);
        // The lines follow the knobs' actual bounds: in this layout the notch ends at 56 and Q at
        // 156, giving lines at x = 61 and 161. A knob that was not built gets no line.
        for (int row : { rowNotchHz, rowShelfQ })
            if (auto* knob = knobAt (knobs, row))
                g.fillRect (knob->getRight() + 5, 0, 1, getHeight());
    }
}
