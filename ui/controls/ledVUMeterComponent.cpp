/*
 * Polls the processor's output level on a timer and shows it as a coloured lamp with a label. A
 * tick goes through setValue, which applies rise or fall to the held level and derives text and
 * colour from it; paint then draws from those two without reading the level. Ticks come even
 * without a processor, and the level then stays as it was.
 */
#include "ui/controls/ledVUMeterComponent.h"

#include "engine/PluginProcessor.h"
#include "ui/theme/SharedUIConstants.h"

#include <cmath>

ledVUMeterComponent::ledVUMeterComponent (DrovaneAudioProcessor* p) : processor (p)
{
    startTimer (timerIntervalMs);
}

ledVUMeterComponent::~ledVUMeterComponent()
{
    stopTimer();
}

float ledVUMeterComponent::decibelsOf (float x) noexcept
{
    // The logarithm has no finite value at zero or below, so such input takes the floor directly.
    if (x <= 0.0f)
        return -100.0f;
    return std::max (-100.0f, 20.0f * std::log10 (x));
}

void ledVUMeterComponent::setValue (float x)
{
    // NaN would pass the clamp and then stay in the level for good.
    if (! std::isfinite (x))
        x = 0.0f;
    x = juce::jlimit (0.0f, 1.0f, x);

    if (x > level)
    {
        level = x;
    }
    else
    {
        // Slow linear fall near full scale, fast exponential fall below.
        level = level >= 0.81f ? level - 0.0025f : level * 0.82f;
        // The fall stops at the present input: from 0.5 with x at 0.45 the decay gives 0.41, and
        // the meter holds 0.45.
        level = std::max (level, x);
    }

    const float dB = decibelsOf (level);
    if (dB <= -60.0f)
        text = "-" + kelvarine::infinitySign;
    else
        text = (dB >= 0.0f ? "+" : "") + juce::String (juce::roundToInt (dB));

    if (level <= 0.0f || dB <= -60.0f)
    {
        colour = juce::Colour (0.33f, 0.2f, 0.2f, 1.0f);
    }
    else if (dB < -6.0f)
    {
        // Maps -60..-6 dB to 0..1; squaring it below makes the lamp brighten slowly at first: -33
        // dB gives t 0.5 and m 0.4.
        const float t = juce::jlimit (0.0f, 1.0f, (dB + 60.0f) / 54.0f);
        const float m = 0.8f * t * t + 0.2f;
        colour = juce::Colour (0.33f, m, m, 1.0f);
    }
    else if (dB < -0.9f)
    {
        colour = juce::Colour (0.33f - 0.17f * (dB + 6.0f) / 5.0f, 0.8f, 0.8f, 1.0f);
    }
    else
    {
        colour = juce::Colour (0.0f, 1.0f, 1.0f, 1.0f);
    }
}

void ledVUMeterComponent::timerCallback()
{
    if (processor != nullptr)
        setValue (processor->outputLevel.load());
    repaint();
}

void ledVUMeterComponent::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();

    g.setColour (colour);
    g.fillRoundedRectangle (1.0f, 1.0f, (float) std::max (0, w - 2), (float) std::max (0, h - 2), 4.0f);

    // The outline turns blue while the level is within half a decibel of full scale.
    const auto red = colour.getRed();
    g.setColour (juce::Colour (red, red, (juce::uint8) (text == "0" ? 255 : 4)));
    g.drawRoundedRectangle (0.0f, 0.0f, (float) w, (float) h, 4.0f, 1.0f);

    g.setFont (getLookAndFeel().getPopupMenuFont().withHeight (0.682f * (float) h));
    g.setColour (colour.contrasting (juce::Colours::white, 0.9f));
    g.drawText (text, 0, 0, w, h, juce::Justification::centred, false);
}
