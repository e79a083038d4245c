#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace kelvarine
{
    // A square pad that sets two parameters at once: across drives xParam, up drives
    // yParam. While a mouse button is held on it, its 40 ms timer writes both values on
    // every tick and pulses the thumb; otherwise the thumb follows the parameters, so
    // automation, presets and other controls show. Message thread only.
    class SliderXY : public juce::Component, private juce::Timer
    {
    public:
        static constexpr int timerIntervalMs = 40;

        SliderXY();
        ~SliderXY() override;

        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void lookAndFeelChanged() override;
        void paint (juce::Graphics&) override;
        bool keyPressed (const juce::KeyPress&) override;
        void timerCallback() override;

        // True while a mouse button pressed on the pad is down.
        bool isHeld() const;

        juce::Point<float> getMousePos() const noexcept { return mousePos; }
        juce::Rectangle<float> getThumb() const noexcept { return thumb; }
        float getXValue() const noexcept { return xValue; }
        float getYValue() const noexcept { return yValue; }
        float getPulse() const noexcept { return pulse; }
        juce::Colour getThumbColour() const noexcept { return thumbColour; }

        //==============================================================================
        // Set by the main window.
        float thumbSize = 1.0f;                           // edge of the thumb
        float margin = 0.5f;                              // half the thumb
        juce::AudioProcessorParameter* xParam = nullptr;
        juce::AudioProcessorParameter* yParam = nullptr;

    private:
        // Thumb centre at p, kept margin away from every edge.
        void placeThumb (juce::Point<float> p);
        // Values from a pad position; false when the pad is too small for the thumb.
        bool setValuesFrom (juce::Point<float> p);
        void moveTo (juce::Point<float> p);
        void repaintThumb();
        juce::Colour readableThumbColour();

        juce::Point<float> mousePos;
        juce::Rectangle<float> thumb { 0.0f, 0.0f, 10.0f, 10.0f };
        bool pulseFalling = false;
        float xValue = 0.0f, yValue = 0.0f;
        juce::Colour backColour, lineColour, outlineColour, thumbColour;
        juce::Colour heldThumbColour;   // the readable thumb with the look's own alpha, while held
        float pulse = 0.0f;
        float xParamValue = 0.0f, yParamValue = 0.0f;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderXY)
    };
}
