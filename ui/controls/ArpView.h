#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

#include "ui/controls/SliderKnob.h"

namespace kelvarine
{
    // The arpeggiator's editing panel: mode, velocity pattern, rate multiplier,
    // flam or swing and semitone jump as five thin sliders on a three-column grid.
    // The knobs, labels and attachments stay in the main window's arrays; the
    // panel only shows them.
    class ArpView : public juce::Component
    {
    public:
        ArpView();
        ~ArpView() override;

        void paint (juce::Graphics&) override;
        void resized() override;

        // Builds the sliders of rows 43-47 into the arrays (which must be set, as
        // must `state`). A row built again first loses its old attachment.
        void makeSliders();

        // Shows or hides the panel when that changes what it shows: it comes to
        // the front (with the keyboard focus when shown) and takes the current
        // colours. The caller fades it in.
        void setShown (bool shouldBeShown);

        std::function<void()> onValuesChange;
        std::unique_ptr<SliderKnob>* knobs = nullptr;
        std::unique_ptr<NameDisplay>* labels = nullptr;
        std::unique_ptr<SliderAttachment>* atts = nullptr;
        juce::AudioProcessorValueTreeState* state = nullptr;
        bool shown = false;

        static constexpr int firstRow = paramRow ("arpmode"), lastRow = paramRow ("arpjump");

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArpView)
    };
}
