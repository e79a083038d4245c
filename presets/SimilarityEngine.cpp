/*
 * Rates a parameter vector by comparing it with the stored entries of a BrainDatabase.
 * recomputeWeights fills the shared `weights` from the tagged entries, and predict scales each
 * parameter difference by them, so weights should be recomputed after the database changes. Before
 * the first computation every position counts as 1.
 */
#include "presets/SimilarityEngine.h"

#include <algorithm>
#include <cmath>

namespace kelvarine
{
    void SimilarityEngine::recomputeWeights (const BrainDatabase& database, int count)
    {
        if (count < 1)
            return;

        weights.resize ((size_t) count, 1.0f);

        const auto tags = database.getKnownTags();
        // With fewer than two tags there is nothing to tell apart, so all positions count equally.
        if (tags.size() < 2)
        {
            std::fill (weights.begin(), weights.end(), 1.0f);
            return;
        }

        // Each entry belongs to one tag: one pass gathers them, and the statistics of all
        // tags at a position together walk the database once.
        const auto byTag = database.getUsableByTags (tags);
        const auto numTags = (float) tags.size();
        std::vector<float> means ((size_t) tags.size());

        for (int i = 0; i < count; ++i)
        {
            float grand = 0.0f;
            for (size_t t = 0; t < byTag.size(); ++t)
            {
                means[t] = BrainDatabase::meanOf (byTag[t], i);
                grand += means[t];
            }
            // This is the mean of the tag means: a tag with many entries pulls no harder than one
            // with few.
            grand /= numTags;

            float between = 0.0f, within = 0.0f;
            for (size_t t = 0; t < byTag.size(); ++t)
            {
                const auto d = means[t] - grand;
                between += d * d;
                within += BrainDatabase::varianceOf (byTag[t], i);
            }
            between /= numTags;
            within /= numTags;

            // Tag means 0.2 and 0.8 give between 0.09; with within 0.01 the weight is about 9. The
            // small term avoids division by zero when every tag is constant.
            weights[(size_t) i] = between / (within + 1e-6f);
        }

        float max = 0.0f;
        for (auto w : weights)
            max = std::max (max, w);

        // If no position separates the tags, dividing by the maximum would blow up noise or divide
        // by zero.
        if (max > 1e-6f)
            for (auto& w : weights)
                w /= max;
        else
            std::fill (weights.begin(), weights.end(), 1.0f);
    }

    SimilarityEngine::Prediction SimilarityEngine::predict (const std::vector<float>& x, const BrainDatabase& database, int k) const
    {
        if (database.entries.empty())
            return {};

        struct Candidate
        {
            float distance;
            int quality;
            // Points into database.entries, which stays unchanged during the call.
            const juce::String* tag;
        };

        std::vector<Candidate> candidates;
        candidates.reserve (database.entries.size());

        for (const auto& e : database.entries)
        {
            if (e.params.empty())
                continue;

            // Vectors of different lengths are compared over their common positions only.
            const auto n = std::min (x.size(), e.params.size());
            float sum = 0.0f;
            for (size_t i = 0; i < n; ++i)
            {
                const auto w = i < weights.size() ? weights[i] : 1.0f;
                // The weight is squared along with the difference, so 0.5 reduces a position's
                // share to a quarter.
                const auto d = w * (x[i] - e.params[i]);
                sum += d * d;
            }

            // A non-finite distance cannot be ordered; such a vector says nothing.
            const auto distance = std::sqrt (sum);
            if (std::isfinite (distance))
                candidates.push_back ({ distance, e.quality, &e.tag });
        }

        if (candidates.empty())
            return {};

        const auto n = (size_t) std::clamp (k, 0, (int) candidates.size());
        const auto byDistance = [] (const Candidate& a, const Candidate& b) { return a.distance < b.distance; };
        if (n > 0)
            std::partial_sort (candidates.begin(), candidates.begin() + (std::ptrdiff_t) n, candidates.end(), byDistance);
        else
            std::nth_element (candidates.begin(), candidates.begin(), candidates.end(), byDistance);

        float sum = 0.0f, inverseSum = 0.0f;
        for (size_t j = 0; j < n; ++j)
        {
            // Qualities 5 and 1 at distances 1 and 3 give (5 + 1/3) / (1 + 1/3) = 4. The small
            // term keeps an exact match finite yet dominant.
            const auto inverse = 1.0f / (candidates[j].distance + 1e-6f);
            sum += (float) candidates[j].quality * inverse;
            inverseSum += inverse;
        }

        Prediction result;
        result.quality = inverseSum > 0.0f ? sum / inverseSum : 0.0f;
        result.closestTag = *candidates.front().tag;
        result.distance = candidates.front().distance;
        return result;
    }
}
