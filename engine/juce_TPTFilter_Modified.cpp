/*
 * Retargets the ramp by precomputing the constant factor that advance() multiplies in each step,
 * and instantiates the filter for float.
 */
#include "engine/juce_TPTFilter_Modified.h"

#include <limits>

namespace kelvarine
{
    void MultiplicativeRamp::setTarget (float newTarget) noexcept
    {
        // Equal within single-precision rounding: leave a running ramp alone.
        if (std::abs (newTarget - target) <= std::numeric_limits<float>::epsilon() * std::max (std::abs (newTarget), std::abs (target)))
            return;

        target = newTarget;
        if (length < 1 || current == 0.0f || newTarget == 0.0f)
        {
            // Zero has no finite logarithm, so no constant factor could leave or reach it.
            jumpToTarget();
            return;
        }

        countdown = length;
        // From 1 to 2 over 12 steps: exp (ln 2 / 12), about 1.0595 per step.
        stepFactor = (float) std::exp ((std::log (std::abs ((double) target)) - std::log (std::abs ((double) current))) / (double) length);
    }

    template class StateVariableTPTFilter<float>;
}
