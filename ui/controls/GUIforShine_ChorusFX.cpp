/*
 * Builds the chorus section: five knobs from adjacent parameter rows, a section switch and a sync
 * toggle. The switch's handler runs setEnablementState(), which reads the "fxon" parameter and
 * greys everything else in the section. Because the rows are adjacent, building, greying and
 * placing are plain loops from firstRow to lastRow.
 */
#include "ui/controls/GUIforShine_ChorusFX.h"

#include "engine/PluginProcessor.h"
#include "ui/controls/GUIForPower_EQ.h"
#include "ui/controls/PanelKnobFactory.h"
#include "ui/controls/ValuePopup.h"

namespace kelvarine
{
    namespace
    {
        constexpr int firstRow = paramRow ("delay"), lastRow = paramRow ("mix");
        static_assert (lastRow - firstRow == 4, "Time, Feed, Mod, Shim and Mix are adjacent rows");
    }

    GUIforShine_ChorusFX::GUIforShine_ChorusFX (DrovaneAudioProcessor& p, std::unique_ptr<SliderKnob>* k,
                                                std::unique_ptr<NameDisplay>* l, std::unique_ptr<SliderAttachment>* a)
        : KnobPanel (p, k, l, a)
    {
        if (hasArrays())
        {
            PanelKnobFactory factory (p, knobs, labels, atts);
            for (int row = firstRow; row <= lastRow; ++row)
                factory.makeKnob (*this, row);
            // The first row is the Time knob, the one of the five that gets a value popup.
            setValuePopup (*knobs[firstRow], true, true, 1400);
        }

        fxSwitch.setComponentID ("fxon");
        addAndMakeVisible (fxSwitch);
        // The attachment sets the switch from the parameter before the handler exists, so the
        // first greying needs its own call to setEnablementState().
        fxAttachment = std::make_unique<ButtonAttachment> (processor.apvts, "fxon", fxSwitch);
        fxSwitch.onClick = [this] { setEnablementState(); };

        syncToggle.setComponentID ("fxsync");
        addAndMakeVisible (syncToggle);
        syncAttachment = std::make_unique<ButtonAttachment> (processor.apvts, "fxsync", syncToggle);
    }

    GUIforShine_ChorusFX::~GUIforShine_ChorusFX()
    {
        // Both attachments let go of their buttons while those still exist.
        fxAttachment.reset();
        syncAttachment.reset();
    }

    void GUIforShine_ChorusFX::setEnablementState()
    {
        const bool on = isSwitchOn (processor.apvts, "fxon");
        for (int row = firstRow; row <= lastRow; ++row)
            enableKnob (knobs, row, on);
        syncToggle.setEnabled (on);
    }

    void GUIforShine_ChorusFX::resized()
    {
        fxSwitch.setBounds (0, 0, 24, 20);
        syncToggle.setBounds (6, 36, 12, 12);
        // Knobs sit 38 apart: the first at x = 24, the fifth at 24 + 38 * 4 = 176. Neighbouring 40
        // wide names overlap by 2.
        for (int i = 0; i <= lastRow - firstRow; ++i)
            placeKnobPair (knobs, labels, firstRow + i, { 20 + 38 * i, 8, 40, 12 }, { 24 + 38 * i, 20, 32, 32 });
    }

    void GUIforShine_ChorusFX::paint (juce::Graphics& g)
    {
        paintEffectPanelBackground (g, *this);
    }
}
