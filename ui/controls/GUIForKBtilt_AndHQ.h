#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>

#include "ui/controls/ClickToggle.h"
#include "ui/controls/PanelKnobFactory.h"

class DrovaneAudioProcessor;

// The keyboard-tilt gain over frequency, drawn from 12 Hz to 4 kHz on a logarithmic
// axis with octave lines and C4 marked. The three tilt parameters may change on the
// audio thread (learnt controllers): their callback only raises a flag, and a
// message-thread timer repaints when it finds it raised.
class KeyTrackCurveView : public juce::Component,
                          public juce::AudioProcessorValueTreeState::Listener,
                          private juce::Timer
{
public:
    static constexpr int pollIntervalMs = 30;

    // The curve's shape from the three parameters' plain values.
    struct Curve
    {
        // knee: "KB Hz", gainAtKnee: "KB Gain", slope: "KB Slope".
        Curve (float kneeHz, float gainAtKnee, float slope) noexcept;

        // 1 up to 12 Hz, a cubic down to the knee gain at the knee, then falling by
        // 10 m dB per octave.
        float gainAt (float hz) const noexcept;

        float knee, g, m, A, B;
    };

    // Without a parameter state the view draws a fixed example curve.
    explicit KeyTrackCurveView (juce::AudioProcessorValueTreeState* state = nullptr);
    ~KeyTrackCurveView() override;

    void paint (juce::Graphics&) override;
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    // The curve the parameters describe now.
    Curve currentCurve() const;

    const juce::String kneeID { "kbhz2" }, gainID { "kbgain" }, slopeID { "kbEndingSp" };
    juce::AudioProcessorValueTreeState* state = nullptr;
    std::atomic<bool> needsRepaint { false };

private:
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyTrackCurveView)
};

namespace kelvarine
{
    // The background of the key-tracking and microtuner panels: the slider thumb
    // colour, much darker, fading a little towards the middle, in a rounded frame.
    void paintTopPanelBackground (juce::Graphics&, const juce::Component& panel);

    // Keyboard tilt: knee frequency, gain at the knee and slope above it, the curve
    // they give, and the "HQ" toggle for the engine's oversampling with a short note
    // on what it costs.
    class GUIForKBtilt_AndHQ : public KnobPanel
    {
    public:
        using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

        GUIForKBtilt_AndHQ (DrovaneAudioProcessor&, std::unique_ptr<SliderKnob>* knobs,
                            std::unique_ptr<NameDisplay>* labels, std::unique_ptr<SliderAttachment>* atts);
        ~GUIForKBtilt_AndHQ() override;

        void paint (juce::Graphics&) override;
        void resized() override;

        static const juce::String hqNote;


        // The knob labels' font, drawn at 9.6 points; the main window gives its own.
        juce::Font labelFont;
        // Released by hand in the destructor, before the toggle it binds.
        std::unique_ptr<ButtonAttachment> hqAttachment;
        ClickToggle hqToggle { "HQ" };
        juce::Rectangle<int> textArea;
        KeyTrackCurveView curveView;

    private:
        int thirdOfWidth() const noexcept { return juce::roundToInt ((float) getWidth() / 3.0f); }

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GUIForKBtilt_AndHQ)
    };
}
