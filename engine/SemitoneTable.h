#pragma once

#include <array>
#include <cmath>

namespace kelvarine
{
    // Frequency ratios for -48..+48 semitones in cent steps: entry i = 2^((0.01 i - 48) / 12).
    // Turning semitones into a ratio by table keeps std::pow out of the sample loops.
    struct SemitoneTable
    {
        static constexpr int size = 9601;
        static constexpr int lastIndex = size - 1;

        SemitoneTable() noexcept
        {
            for (int i = 0; i < size; ++i)
                ratios[(size_t) i] = (float) std::pow (2.0, (0.01 * i - 48.0) / 12.0);
        }

        // Linear interpolation between cent steps; beyond +-48 semitones the ends hold.
        // A NaN input reads the lowest entry instead of an undefined index.
        float ratioFor (float semitones) const noexcept
        {
            const float x = semitones > 48.0f ? (float) lastIndex
                          : (semitones >= -48.0f ? (semitones + 48.0f) / 0.01f : 0.0f);
            const int i = (int) x;
            const float lower = ratios[(size_t) i];
            const float upper = ratios[(size_t) ((i < lastIndex - 1 ? i : lastIndex - 1) + 1)];
            return lower + (x - (float) i) * (upper - lower);
        }

        std::array<float, size> ratios {};

        // The one table every voice and oscillator reads: 38 KB built once instead of per
        // object, so the voices' working set stays in cache.
        static const SemitoneTable& shared() noexcept
        {
            static const SemitoneTable table;
            return table;
        }
    };
}
