/*
 * Moves the parameters of one group by two random steps each and reports every step to the host.
 * randomizeGroup walks the table in row order and draws one number per step, while scaleFor and
 * nextValue do the arithmetic without keeping state. The caller supplies the random source, so a
 * fixed sequence makes the draws repeatable.
 */
#include "ui/editor/ParameterRandomizer.h"

#include "engine/FxParams.h"

#include <cmath>

namespace kelvarine
{
    ParameterRandomizer::RandomSource ParameterRandomizer::systemRandom()
    {
        return [] { return juce::Random::getSystemRandom().nextFloat(); };
    }

    float ParameterRandomizer::scaleFor (int row) noexcept
    {
        return row == paramRow ("pt1") || row == paramRow ("crap") || row == paramRow ("drymix") || row == paramRow ("submix")
                   ? 0.25f
                   : 1.0f;
    }

    float ParameterRandomizer::nextValue (float n, float minValue, float maxValue, float scale, float rho) noexcept
    {
        const float span = maxValue - minValue;
        // An empty, reversed or NaN range leaves no span to divide by, so only the scale is
        // applied.
        if (! (span > 0.0f))
            return juce::jlimit (0.0f, scale, n * scale);

        const float current = n * span + minValue;
        const float up = std::abs (maxValue - current);
        const float down = std::abs (current - minValue);
        // With n 0.25 on a range of 0 to 1, scale 1 and rho 0.5, up is 0.75, so moved becomes
        // 0.625 and 0.375 is returned.
        const float move = up < down ? -down : up;
        const float moved = current + move * rho;
        // Rounding at the ends of a range may step a hair outside it.
        return juce::jlimit (0.0f, scale, scale * (maxValue - moved) / span);
    }

    void ParameterRandomizer::randomizeGroup (juce::AudioProcessorValueTreeState& state, float amount, int group,
                                              const RandomSource& nextRandom)
    {
        for (int row = 0; row < kNumParams; ++row)
        {
            const auto& info = FxParams[row];
            if (info.randomGroup != group)
                continue;
            auto* param = state.getParameter (info.id);
            if (param == nullptr)
                continue;

            const float scale = scaleFor (row);
            for (int step = 0; step < 2; ++step)
            {
                const float r = nextRandom ? nextRandom() : 0.0f;
                const float rho = std::min (r, 0.9999999f) * amount;
                // The value is read anew, so the second step starts from what the first one set.
                const float value = nextValue (param->getValue(), info.minValue, info.maxValue, scale, rho);
                param->beginChangeGesture();
                param->setValueNotifyingHost (value);
                param->endChangeGesture();
            }
        }
    }
}
