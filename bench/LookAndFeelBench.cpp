// Cost of painting the knobs the window repaints most: the picture knob of the
// main look and the vector knob of the application look, 64 pixels wide.
#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/theme/Ostrel_LookAndFeel_V2.h"

namespace
{
    template <typename Look>
    void paintKnobs (benchmark::State& state)
    {
        juce::ScopedJuceInitialiser_GUI gui;
        Look look;
        juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
        knob.setLookAndFeel (&look);
        knob.setSize (64, 64);
        juce::Image image (juce::Image::ARGB, 64, 64, true);
        float value = 0.0f;
        for (auto _ : state)
        {
            juce::Graphics g (image);
            look.drawRotarySlider (g, 0, 0, 64, 64, value, 3.7699f, 8.7965f, knob);
            value = value > 0.99f ? 0.0f : value + 0.01f;
        }
        knob.setLookAndFeel (nullptr);
        state.SetItemsProcessed (state.iterations());
    }
}

static void BM_PictureKnob64 (benchmark::State& state) { paintKnobs<kelvarine::OstrelLookAndFeel_V1> (state); }
static void BM_VectorKnob64 (benchmark::State& state) { paintKnobs<kelvarine::OstrelLookAndFeel_V2> (state); }
BENCHMARK (BM_PictureKnob64);
BENCHMARK (BM_VectorKnob64);
