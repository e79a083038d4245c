#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

// The grid the window keeps the Pitch (qt1, normalised 0..1) on: eighths in the
// DWPM model, where it is a multiplier; in the AMFM model elevenths with the pitch
// tracking "xP" (partials), 24ths with "ST" (semitones), and no grid with "off".
// The window snaps to it, and a sound made elsewhere (the generator) is put on it
// before it is applied, so that showing a sound never changes it.
namespace PitchGrid
{
    struct Grid
    {
        bool known = false;   // false for a tracking value outside the three: nothing changes
        int steps = 0;        // per unit of the normalised Pitch; 0 = continuous
    };

    // From the normalised values of oscchoice and md1.
    inline Grid forModel (float oscModel, float tracking) noexcept
    {
        if (oscModel > 0.5f)
            return { true, 8 };

        switch ((int) (tracking * 2.0f + 0.5f))
        {
            case 2: return { true, 11 };
            case 1: return { true, 24 };
            case 0: return { true, 0 };
            default: return {};
        }
    }

    // The point of the grid nearest to the normalised Pitch v; none without a grid.
    inline std::optional<float> nearest (Grid grid, float v) noexcept
    {
        if (! grid.known || grid.steps == 0)
            return std::nullopt;
        // The eighths round halves to even, the others away from zero.
        if (grid.steps == 8)
            return std::nearbyint (v * 8.0f + 0.000000015f) / 8.0f;
        const auto steps = (float) grid.steps;
        return std::round (steps * v + 0.000000015f) / steps;
    }

    // Equal within a float's precision at their magnitude (or both next to zero).
    inline bool sameValue (float a, float b) noexcept
    {
        const float tolerance = std::max (std::numeric_limits<float>::min(),
                                          std::numeric_limits<float>::epsilon() * std::max (std::abs (a), std::abs (b)));
        return std::abs (a - b) <= tolerance;
    }

    // Where the Pitch v must move to lie on the grid; none when it lies on it already
    // or there is no grid.
    inline std::optional<float> moveOntoGrid (Grid grid, float v) noexcept
    {
        const auto target = nearest (grid, v);
        if (! target.has_value() || sameValue (*target, v))
            return std::nullopt;
        return target;
    }

    // Puts the Pitch of a stored state (PARAM children with values in the parameters'
    // own units) on the grid of the state's own model and tracking. True when it moved.
    inline bool snapStoredState (juce::ValueTree& stored, const juce::AudioProcessorValueTreeState& state)
    {
        auto* model = state.getParameter ("oscchoice");
        auto* tracking = state.getParameter ("md1");
        auto* pitch = state.getParameter ("qt1");
        if (model == nullptr || tracking == nullptr || pitch == nullptr)
            return false;

        const auto normalisedOf = [&stored] (const juce::RangedAudioParameter& p) -> std::optional<float>
        {
            const auto node = stored.getChildWithProperty ("id", p.getParameterID());
            if (! node.isValid() || ! node.hasProperty ("value"))
                return std::nullopt;
            return p.convertTo0to1 ((float) (double) node.getProperty ("value"));
        };

        const auto m = normalisedOf (*model), t = normalisedOf (*tracking), v = normalisedOf (*pitch);
        if (! m || ! t || ! v)
            return false;

        const auto target = moveOntoGrid (forModel (*m, *t), *v);
        if (! target.has_value())
            return false;

        stored.getChildWithProperty ("id", pitch->getParameterID())
            .setProperty ("value", (double) pitch->convertFrom0to1 (*target), nullptr);
        return true;
    }
}
