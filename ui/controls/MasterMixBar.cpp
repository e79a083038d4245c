/*
 * Assembles the master strip from knobs, labels and attachments kept in three arrays that the
 * caller owns and the bar only points to. The effect panels are constructed first from the same
 * arrays; the constructor then adds the bar's own controls and gives the panels' labels the bar
 * font. A row number from paramRow picks the same control in the knob and label arrays. Layout
 * runs left to right, with later positions derived from earlier bounds, so the order of steps in
 * resized matters.
 */
#include "ui/controls/MasterMixBar.h"

#include "engine/PluginProcessor.h"
#include "ui/controls/PanelKnobFactory.h"
#include "ui/controls/ValuePopup.h"
#include "ui/theme/SharedUIConstants.h"

using kelvarine::enableKnob;
using kelvarine::isSwitchOn;

namespace
{
    // Rows are fixed at compile time. The modulation knobs are reached by counting up from
    // rowSweepRate, so their three rows must stay consecutive.
    constexpr int rowSweepRate = paramRow ("sweeprate"), rowMasterGain = paramRow ("volume2");
    constexpr int rowAmpPhase = paramRow ("ampliPunch"), rowAmpMix = paramRow ("ampliWet");
}

MasterMixBar::MasterMixBar (DrovaneAudioProcessor& p, std::unique_ptr<kelvarine::SliderKnob>* k,
                            std::unique_ptr<kelvarine::NameDisplay>* l, std::unique_ptr<kelvarine::SliderAttachment>* a)
    : eqPanel (p, k, l, a),
      ampPanel (p, k, l, a),
      fxPanel (p, k, l, a),
      meter (&p),
      knobs (k),
      labels (l),
      atts (a),
      state (&p.apvts),
      arvin (this)
{
    // Clicks on the bare strip pass to whatever lies behind it, while the child controls still
    // receive theirs.
    setInterceptsMouseClicks (false, true);
    setPaintingIsUnclipped (true);

    if (! kelvarine::hasArrays (knobs, labels, atts))
        return;

    kelvarine::PanelKnobFactory factory (p, knobs, labels, atts);
    auto withBarFont = [this] (int first, int last)
    {
        // Both ends are included, so the rows between the two named parameters must belong to the
        // same panel. Empty label slots are skipped.
        for (int row = first; row <= last; ++row)
            if (labels[row] != nullptr)
                labels[row]->setFont (arvin.font12);
    };

    for (int row = rowSweepRate; row < rowSweepRate + 3; ++row)
        factory.makeKnob (*this, row, &arvin.font12);

    withBarFont (paramRow ("eqon"), paramRow ("lphertz"));
    addAndMakeVisible (eqPanel);
    eqPanel.setEnablementState();

    withBarFont (rowAmpPhase, rowAmpMix);
    addAndMakeVisible (ampPanel);
    const bool ampOn = isSwitchOn (*state, "ampli");
    enableKnob (knobs, rowAmpMix, ampOn);
    enableKnob (knobs, rowAmpPhase, ampOn);

    withBarFont (paramRow ("delay"), paramRow ("mix"));
    addAndMakeVisible (fxPanel);
    fxPanel.setEnablementState();

    auto& gain = factory.makeKnob (*this, rowMasterGain, &arvin.font12);
    kelvarine::setValuePopup (gain, true, true, 1400);
    gain.setSliderStyle (juce::Slider::LinearHorizontal);
    gain.setTextValueSuffix (" dB");

    limToggle.setComponentID ("lim");
    addAndMakeVisible (limToggle);
    limAttachment = std::make_unique<ButtonAttachment> (*state, "lim", limToggle);

    addAndMakeVisible (meter);
}

MasterMixBar::~MasterMixBar()
{
    // Members die in reverse order of declaration, so without this the toggle would go first and
    // the attachment would then detach from a dead button.
    limAttachment.reset();
}

void MasterMixBar::resized()
{
    if (! kelvarine::hasArrays (knobs, labels, atts))
        return;

    for (int i = 0; i < 3; ++i)
    {
        const int row = rowSweepRate + i;
        // The step is 38 pixels: the third pair starts at x 78 and 82 and ends at 118 and 114,
        // just short of the equaliser at 120.
        kelvarine::placeKnobPair (knobs, labels, row, { 2 + 38 * i, 8, 40, 12 }, { 6 + 38 * i, 20, 32, 32 });
        if (auto* label = labels[row].get())
        {
            // Wider than the knob, so "NF fm" and "HS fm" fit in the bar's font.
            label->setBounds (label->getBounds().expanded (8, 0));
            label->setFont (arvin.font12);
        }
    }

    if (auto* rate = knobs[rowSweepRate].get())
        kelvarine::setValuePopup (*rate, true, true, 1400);
    if (auto* rateLabel = labels[rowSweepRate].get())
        rateLabel->setText ("Rate", juce::dontSendNotification);

    // The chain gives the equaliser 120 to 364, the amplifier 366 to 460 and the effects 462 to
    // 676, which puts the gain slider at 682.
    eqPanel.setBounds (120, 0, 244, 51);
    ampPanel.setBounds (eqPanel.getRight() + 2, 0, 94, 51);
    fxPanel.setBounds (ampPanel.getRight() + 2, 0, 214, 51);

    if (auto* gain = knobs[rowMasterGain].get())
    {
        gain->setBounds (fxPanel.getRight() + 6, 20, 80, 24);
        if (auto* gainLabel = labels[rowMasterGain].get())
            gainLabel->setBounds (gain->getX(), gain->getY() - 12, gain->getWidth(), 12);
        limToggle.setBounds (gain->getRight() + 4, 10, 26, 12);
    }

    // Must come after the toggle is placed: bounds of 766, 10, 26, 12 put the meter at y 24 with a
    // height of 16.
    meter.setBounds (limToggle.getX(), limToggle.getY() + 14, limToggle.getWidth(), limToggle.getHeight() + 4);
}

void MasterMixBar::paint (juce::Graphics& g)
{
    // The modulation knobs and the equaliser they modulate are framed together.
    g.setColour (kelvarine::panelLines);
    g.drawRect (juce::Rectangle<int> (0, eqPanel.getY(), eqPanel.getRight(), eqPanel.getHeight()).toFloat(), 1.0f);
}
