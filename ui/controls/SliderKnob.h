#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

#include "engine/FxParams.h"

namespace kelvarine
{
    // The knob of a continuous parameter: a rotary slider dragged both ways, turned
    // by the mouse wheel, drawn by the look-and-feel and allowed to draw past its
    // bounds. A pop-up-menu press (the controller-learn menu) never moves it: the
    // framework's slider would take such a press as the start of a drag.
    class SliderKnob : public juce::Slider
    {
    public:
        SliderKnob();
        ~SliderKnob() override;

        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void mouseDoubleClick (const juce::MouseEvent&) override;

    private:
        bool ignoringMenuPress = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderKnob)
    };

    // The name above a knob: centred, never squeezed, never edited, and transparent
    // to the mouse so that a click reaches whatever lies behind it.
    class NameDisplay : public juce::Label
    {
    public:
        explicit NameDisplay (const juce::String& text);
        ~NameDisplay() override;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NameDisplay)
    };

    //==============================================================================
    // The binding convention: a control of parameter row i carries the row's ID as
    // its component ID and lives, with its name label and attachment, at index i of
    // the main window's three arrays. The arrays are declared knobs, attachments,
    // labels, so every attachment is destroyed before its knob.
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using KnobArray = std::array<std::unique_ptr<SliderKnob>, kNumParams>;
    using LabelArray = std::array<std::unique_ptr<NameDisplay>, kNumParams>;
    using AttachmentArray = std::array<std::unique_ptr<SliderAttachment>, kNumParams>;

    // True when `row` names a row of the parameter table.
    constexpr bool isParamRow (int row) noexcept { return row >= 0 && row < kNumParams; }

    // Gives a knob the row's ID and the row's stored default as its double-click
    // and Alt-click value; the attachment made afterwards replaces that value with
    // the parameter's own default.
    void bindKnobToRow (SliderKnob& knob, int row);

    // Replaces the row's attachment by a new one on `knob`. The old attachment goes
    // first, so it never outlives the knob it was made for.
    void attachKnob (juce::AudioProcessorValueTreeState& state, std::unique_ptr<SliderAttachment>& entry,
                     juce::Slider& knob, int row);
}
