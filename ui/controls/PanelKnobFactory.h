#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/controls/SliderKnob.h"

class DrovaneAudioProcessor;

namespace kelvarine
{
    // The knob factory every panel uses (the effect panels, the master mix bar, the
    // key-tracking and vibrato panels). It takes what the panels' constructors take:
    // the processor and the main window's three arrays, which keep owning the knobs,
    // labels and attachments; the panel only shows them as its children.
    class PanelKnobFactory
    {
    public:
        PanelKnobFactory (DrovaneAudioProcessor&, std::unique_ptr<SliderKnob>* knobs,
                          std::unique_ptr<NameDisplay>* labels, std::unique_ptr<SliderAttachment>* atts);

        // Makes row `row`'s name label (display name, centred, no side border;
        // `labelFont` when given),
        // its knob (row ID, reset to the parameter's default on double-click or
        // Alt-click, no text box) and its attachment, and adds label and knob to
        // `panel`. A row built again first loses its old attachment, then its old
        // label and knob. No bounds, tooltip or name is set.
        SliderKnob& makeKnob (juce::Component& panel, int row, const juce::Font* labelFont = nullptr);

    private:
        DrovaneAudioProcessor& processor;
        std::unique_ptr<SliderAttachment>* atts;
        std::unique_ptr<SliderKnob>* knobs;
        std::unique_ptr<NameDisplay>* labels;
    };

    // True when a panel was given all three of the main window's arrays; a panel
    // without them builds no knobs.
    inline bool hasArrays (const std::unique_ptr<SliderKnob>* knobs, const std::unique_ptr<NameDisplay>* labels,
                           const std::unique_ptr<SliderAttachment>* atts) noexcept
    {
        return knobs != nullptr && labels != nullptr && atts != nullptr;
    }

    // The knob of a row, or null when there is none (or no array).
    inline SliderKnob* knobAt (const std::unique_ptr<SliderKnob>* knobs, int row) noexcept
    {
        return knobs != nullptr && isParamRow (row) ? knobs[row].get() : nullptr;
    }

    // What every panel that builds knobs begins with: the processor and the main
    // window's three arrays, which keep owning the knobs the panel shows.
    class KnobPanel : public juce::Component
    {
    public:
        KnobPanel (DrovaneAudioProcessor& p, std::unique_ptr<SliderKnob>* k, std::unique_ptr<NameDisplay>* l,
                   std::unique_ptr<SliderAttachment>* a)
            : processor (p), atts (a), knobs (k), labels (l)
        {
        }
        ~KnobPanel() override = default;

        DrovaneAudioProcessor& processor;
        std::unique_ptr<SliderAttachment>* atts;
        std::unique_ptr<SliderKnob>* knobs;
        std::unique_ptr<NameDisplay>* labels;

    protected:
        // Without all three arrays a panel builds no knobs.
        bool hasArrays() const noexcept { return kelvarine::hasArrays (knobs, labels, atts); }

        JUCE_DECLARE_NON_COPYABLE (KnobPanel)
    };

    // Places a row's label and knob, but only when both exist.
    void placeKnobPair (std::unique_ptr<SliderKnob>* knobs, std::unique_ptr<NameDisplay>* labels, int row,
                        juce::Rectangle<int> labelArea, juce::Rectangle<int> knobArea);

    // Enables or disables a row's knob; a row without a knob is left alone.
    void enableKnob (std::unique_ptr<SliderKnob>* knobs, int row, bool enabled);

    // A switch parameter counts as on from the middle of its range; a missing one as off.
    bool isSwitchOn (juce::AudioProcessorValueTreeState&, const juce::String& parameterID);
}
