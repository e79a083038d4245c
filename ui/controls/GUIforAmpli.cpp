/*
 * Builds the amplifier section: two knobs in the shared arrays and a switch whose parameter
 * decides whether they are enabled. The switch's attachment carries changes both ways, and the
 * click handler then greys or enables the knobs. The background comes from the equaliser's file.
 */
#include "ui/controls/GUIforAmpli.h"

#include "engine/PluginProcessor.h"
#include "ui/controls/GUIForPower_EQ.h"
#include "ui/controls/PanelKnobFactory.h"
#include "ui/theme/SharedUIConstants.h"

namespace kelvarine
{
    namespace
    {
        // The IDs differ from the names on screen: "ampliPunch" is shown as Phase and "ampliWet"
        // as Mix.
        constexpr int rowPhase = paramRow ("ampliPunch"), rowMix = paramRow ("ampliWet");
    }

    GUIforAmpli::GUIforAmpli (DrovaneAudioProcessor& p, std::unique_ptr<SliderKnob>* k, std::unique_ptr<NameDisplay>* l,
                              std::unique_ptr<SliderAttachment>* a)
        : KnobPanel (p, k, l, a)
    {
        if (hasArrays())
        {
            PanelKnobFactory factory (p, knobs, labels, atts);
            factory.makeKnob (*this, rowPhase);
            factory.makeKnob (*this, rowMix);
            labels[rowMix]->setText ("Mix", juce::dontSendNotification);
            labels[rowPhase]->setText ("Phase", juce::dontSendNotification);
        }

        ampSwitch.setComponentID ("ampli");
        addAndMakeVisible (ampSwitch);
        ampAttachment = std::make_unique<ButtonAttachment> (processor.apvts, "ampli", ampSwitch);

        // The master mix bar applies this once after building the panel; the attachment
        // clicks the switch on every later change of the parameter.
        ampSwitch.onClick = [this]
        {
            // Reads the parameter, which the attachment has already updated by the time onClick
            // runs.
            const bool on = isSwitchOn (processor.apvts, "ampli");
            enableKnob (knobs, rowMix, on);
            enableKnob (knobs, rowPhase, on);
        };
    }

    GUIforAmpli::~GUIforAmpli()
    {
        // Released while the switch still exists, as it is declared first and would otherwise be
        // destroyed last.
        ampAttachment.reset();
    }

    void GUIforAmpli::resized()
    {
        ampSwitch.setBounds (0, 0, 24, 20);
        placeKnobPair (knobs, labels, rowMix, { 8, 8, 40, 12 }, { 12, 20, 32, 32 });
        placeKnobPair (knobs, labels, rowPhase, { 46, 8, 40, 12 }, { 50, 20, 32, 32 });
    }

    void GUIforAmpli::paint (juce::Graphics& g)
    {
        paintEffectPanelBackground (g, *this);

        // The two ends of the Phase knob's travel.
        if (auto* phase = knobAt (knobs, rowPhase))
        {
            const auto k = phase->getBounds();
            // The signs share a strip at the knob's foot, at most 8 high: a knob at y = 20 and 32
            // high gives y = 44. The knob is a child and paints over them, so they show where it
            // leaves its corners bare.
            const int s = std::min (k.getHeight(), 8);
            const juce::Rectangle<int> ends (k.getX(), k.getBottom() - s, k.getWidth(), s);
            // Derived from the background just painted, so the signs stand out in either theme.
            g.setColour (BG_DARK.contrasting (0.5f));
            g.drawText ("-", ends, juce::Justification::bottomLeft, true);
            g.drawText ("+", ends, juce::Justification::bottomRight, true);
        }
    }
}
