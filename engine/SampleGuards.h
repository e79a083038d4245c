#pragma once

#include <cmath>

namespace kelvarine
{
    // A non-finite sample would poison every filter state it reaches; the master
    // effects take it as silence instead.
    inline float finiteOrZero (float x) noexcept { return std::isfinite (x) ? x : 0.0f; }
    inline double finiteOrZero (double x) noexcept { return std::isfinite (x) ? x : 0.0; }

    // The last step of the master chain. Unlike std::clamp it never passes NaN:
    // NaN becomes silence and +-inf the nearest limit.
    inline float clampOutputSample (float x, float limit = 0.99f) noexcept
    {
        if (x > limit)
            return limit;
        if (x < -limit)
            return -limit;
        return x == x ? x : 0.0f;
    }
}
