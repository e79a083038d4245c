#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "ui/controls/CustomHorizontalSlider.h"
#include "ui/controls/SliderKnob.h"

namespace kelvarine
{
    // The phase-distortion panel: the six sliders of the DWPM model's FM and mix
    // rows in three columns of two, shown in the last filter mode.
    class CZView : public juce::Component
    {
    public:
        CZView();
        ~CZView() override;

        void paint (juce::Graphics&) override;
        void resized() override;

        // Builds the sliders of rows 92-97; with `atts` and `state` set, each is
        // bound through the row's entry of the attachment array.
        void makeSliders();

        std::unique_ptr<SliderAttachment>* atts = nullptr;
        juce::AudioProcessorValueTreeState* state = nullptr;
        juce::OwnedArray<CustomHorizontalSlider> sliders;
        int delayIndex = -1;   // position of the mix-delay slider in `sliders`

        static constexpr int firstRow = paramRow ("modstap"), lastRow = paramRow ("mixdecay");

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CZView)
    };
}
