#pragma once

#include "presets/BrainDatabase.h"

namespace kelvarine
{
    // Learns which parameters tell the user's tags apart (between-tag over
    // within-tag variance) and predicts a rating by weighted nearest neighbours.
    class SimilarityEngine
    {
    public:
        struct Prediction
        {
            float quality = 0.0f;
            juce::String closestTag;
            float distance = 0.0f;
        };

        void recomputeWeights (const BrainDatabase& database, int count);
        Prediction predict (const std::vector<float>& x, const BrainDatabase& database, int k) const;

        // One per parameter position, the largest 1; missing positions count as 1.
        std::vector<float> weights;
    };
}
