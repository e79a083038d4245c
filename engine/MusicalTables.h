#pragma once

#include <juce_core/juce_core.h>

// Tempo divisions: rounds the index to a row (0..9), writes its label and returns
// the note length as a fraction of a whole note. Other indices: label " ", length 1.
double multfactForRate (float index, juce::String& label);

// The same note length without the label: no allocation, for the audio thread.
double tempoRateFraction (float index) noexcept;

// A tempo every tempo-synced part can use: anything but a positive finite number of
// beats per minute becomes 120; the rest is kept within 1 .. 999.
double sanitisedTempo (double bpm) noexcept;

namespace kelvarine
{
    struct RatioLabel
    {
        double ratio;
        const char* label;
    };

    // Frequency ratios of the pad oscillator's "xP" pitch mode.
    inline constexpr RatioLabel RatiosLbl[12] = {
        { 1.0 / 6.0, "1/6" }, { 0.2, "1/5" }, { 0.25, "1/4" }, { 1.0 / 3.0, "1/3" },
        { 0.5, "1/2" }, { 1.0, "1" }, { 2.0, "2" }, { 3.0, "3" },
        { 4.0, "4" }, { 5.0, "5" }, { 6.0, "6" }, { 7.0, "7" },
    };
}

struct APsPair
{
    const char* label;
    float ratio;
};

// Choices of "cz Mix Ratio"; deliberately not in ascending order.
inline constexpr APsPair APsPairs[11] = {
    { "-2x8va", 0.25f }, { "-Octave", 0.5f }, { "-Fifth", 2.0f / 3.0f }, { "-Fourth", 0.75f },
    { "1:1", 1.0f }, { "+Third", 2.5f }, { "+Fourth", 4.0f / 3.0f }, { "+Fifth", 3.0f },
    { "+Octave", 2.0f }, { "+2x8va", 4.0f }, { "+3x8va", 8.0f },
};

struct MultiLength
{
    const char* label;
    double quarterNotes;
};

// Choices of "cz Mix Delay", lengths in quarter notes exactly as written.
inline constexpr MultiLength Multis[23] = {
    { "zero", 0.0 }, { "1/128", 0.03125 }, { "1/64T", 0.04167 }, { "1/128D", 0.04688 },
    { "1/64", 0.0625 }, { "1/32T", 0.08333 }, { "1/64D", 0.09375 }, { "1/32", 0.125 },
    { "1/16T", 0.16667 }, { "1/32D", 0.1875 }, { "1/16", 0.25 }, { "1/8T", 0.33333 },
    { "1/16D", 0.375 }, { "1/8", 0.5 }, { "1/4T", 0.66667 }, { "1/8D", 0.75 },
    { "1/4", 1.0 }, { "1/2T", 1.33333 }, { "1/4D", 1.5 }, { "1/2", 2.0 },
    { "1/1T", 2.66667 }, { "1/2D", 3.0 }, { "1/1", 4.0 },
};
