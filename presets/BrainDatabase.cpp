/*
 * Selects the rated entries that count, those with a quality above 0, and computes weighted means
 * and variances over them. The lists hold pointers into `entries`, so they are valid only until
 * that vector changes. tagMean and intraTagVariance gather their list on every call, while
 * getUsableByTags builds the lists of many tags at once for meanOf and varianceOf.
 */
#include "presets/BrainDatabase.h"

#include <unordered_map>
#include <unordered_set>

namespace kelvarine
{
    namespace
    {
        // Weighted mean of position `index` over `list`; false when no entry holds it.
        bool weightedMean (const std::vector<const BrainDatabase::LabelledPreset*>& list, int index, float& mean)
        {
            float sum = 0.0f, weights = 0.0f;
            for (const auto* e : list)
            {
                if (index < 0 || (size_t) index >= e->params.size())
                    continue;
                const auto w = BrainDatabase::entryWeight (*e);
                sum += w * e->params[(size_t) index];
                weights += w;
            }
            // No entry reaches this position, so mean is left as the caller set it. Otherwise a
            // best entry of 0.8 and an OK entry of 0.4 give (2.4 + 0.4) / 4 = 0.7.
            if (weights <= 0.0f)
                return false;
            mean = sum / weights;
            return true;
        }
    }

    std::vector<const BrainDatabase::LabelledPreset*> BrainDatabase::getUsable() const
    {
        std::vector<const LabelledPreset*> list;
        for (const auto& e : entries)
            if (e.quality > 0)
                list.push_back (&e);
        return list;
    }

    std::vector<const BrainDatabase::LabelledPreset*> BrainDatabase::getUsableByTag (const juce::String& tag) const
    {
        std::vector<const LabelledPreset*> list;
        for (const auto& e : entries)
            if (e.quality > 0 && e.tag == tag)
                list.push_back (&e);
        return list;
    }

    juce::StringArray BrainDatabase::getKnownTags() const
    {
        juce::StringArray tags;
        std::unordered_set<juce::String> seen;   // compares exactly
        for (const auto& e : entries)
            if (e.quality > 0 && seen.insert (e.tag).second)
                tags.add (e.tag);
        // Sorts without regard to case, though tags that differ only in case stay separate.
        tags.sort (true);
        return tags;
    }

    std::vector<BrainDatabase::EntryList> BrainDatabase::getUsableByTags (const juce::StringArray& tags) const
    {
        std::unordered_map<juce::String, size_t> position;
        // emplace keeps the first position of a repeated tag, so the list of a later repeat stays
        // empty.
        for (int t = 0; t < tags.size(); ++t)
            position.emplace (tags[t], (size_t) t);

        std::vector<EntryList> lists ((size_t) tags.size());
        for (const auto& e : entries)
            if (e.quality > 0)
                if (const auto found = position.find (e.tag); found != position.end())
                    lists[found->second].push_back (&e);
        return lists;
    }

    float BrainDatabase::tagMean (const juce::String& tag, int index) const
    {
        return meanOf (getUsableByTag (tag), index);
    }

    float BrainDatabase::intraTagVariance (const juce::String& tag, int index) const
    {
        return varianceOf (getUsableByTag (tag), index);
    }

    float BrainDatabase::meanOf (const EntryList& list, int index)
    {
        // Stays as the result when weightedMean finds no entry.
        float mean = 0.5f;
        weightedMean (list, index, mean);
        return mean;
    }

    float BrainDatabase::varianceOf (const EntryList& list, int index)
    {
        if (list.size() < 2)
            return 1.0f;

        float mean = 0.5f;
        // Also turns away a negative index, which the loop below does not check, and guarantees a
        // divisor above 0.
        if (! weightedMean (list, index, mean))
            return 1.0f;

        float sum = 0.0f, weights = 0.0f;
        for (const auto* e : list)
        {
            if ((size_t) index >= e->params.size())
                continue;
            // Deviations carry the same weights as the mean. For a best entry of 0.8 and an OK
            // entry of 0.4 the mean is 0.7, and the variance is (3 * 0.01 + 0.09) / 4 = 0.03.
            const auto w = entryWeight (*e);
            const auto d = e->params[(size_t) index] - mean;
            sum += w * d * d;
            weights += w;
        }
        return sum / weights;
    }
}
