#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace kelvarine
{
    // What the randomizer buttons do to one group of sound parameters (the
    // randomizer-group column of the parameter table): every row of the group takes
    // two random steps towards the far end of its range, each written as one host
    // gesture. The amount (0 ... 1) scales the moves.
    struct ParameterRandomizer
    {
        // The next random number in [0, 1).
        using RandomSource = std::function<float()>;

        // The framework's system generator (seeded randomly on first use).
        static RandomSource systemRandom();

        // 0.25 for the rows whose full range is rarely wanted (transpose time, crap,
        // dry mix, sub mix), else 1.
        static float scaleFor (int row) noexcept;

        // One step from the normalised value n: the normalised value sent. The move
        // heads for the farther end of the range (a tie heads up) by the fraction
        // rho, and what is sent is measured from the top of the range, times `scale`.
        static float nextValue (float n, float minValue, float maxValue, float scale, float rho) noexcept;

        // Both steps for every row of `group`, in row order.
        static void randomizeGroup (juce::AudioProcessorValueTreeState&, float amount, int group, const RandomSource&);
    };
}
