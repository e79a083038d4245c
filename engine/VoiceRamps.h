#pragma once

#include <cmath>

// Linear ramp of the voice: a new target starts a ramp over `length` samples (a
// jump when the length is below 1); each advance adds the step and lands exactly
// on the target at the end.
struct LinearRamp
{
    float current = 0.0f, target = 0.0f;
    int countdown = 0;
    float step = 0.0f;
    int length = 0;

    void setLength (int samples) noexcept { length = samples; }

    void jump (float value) noexcept
    {
        current = target = value;
        countdown = 0;
        step = 0.0f;
    }

    void jumpToTarget() noexcept { jump (target); }

    void setTarget (float newTarget) noexcept
    {
        if (newTarget == target)
            return;
        startFrom (current, newTarget);
    }

    // Restarts from `from` towards `to` over the ramp's length.
    void startFrom (float from, float to) noexcept
    {
        if (length < 1)
        {
            jump (to);
            return;
        }
        current = from;
        target = to;
        countdown = length;
        step = (to - from) / (float) length;
    }

    float advance() noexcept
    {
        if (countdown > 0)
        {
            --countdown;
            current = countdown == 0 ? target : current + step;
        }
        return current;
    }

    bool isRunning() const noexcept { return countdown > 0; }
};
