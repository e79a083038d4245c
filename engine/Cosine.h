#pragma once

#include "engine/VoiceLanes.h"

#include <cmath>

// The phase-distortion oscillator's cosine: the library's cosf, for a plain float and lane
// by lane for vectors, so the oscillator gives the same bits alone, in vector lanes and as
// it always has. (A cosine of our own in vector form ran several times faster, but it
// rounds differently from the library's for a few arguments in a hundred.)
namespace kelvarine::cosine
{
    VELLORO_LANE_INLINE float cos (float x) noexcept { return std::cos (x); }

    template <typename F>
    VELLORO_LANE_INLINE F cosLanes (const F& x) noexcept
    {
        F y = x;
        for (int l = 0; l < (int) (sizeof (F) / sizeof (float)); ++l)
            y[l] = std::cos (x[l]);
        return y;
    }

    VELLORO_LANE_INLINE lanes::Float4 cos (const lanes::Float4& x) noexcept { return cosLanes (x); }
    VELLORO_LANE_INLINE lanes::Float8 cos (const lanes::Float8& x) noexcept { return cosLanes (x); }
}
