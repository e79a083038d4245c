#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace kelvarine
{
    // The sounds the user rated for the generator: name, tag, quality and the
    // normalised parameter vector at rating time.
    class BrainDatabase
    {
    public:
        struct LabelledPreset
        {
            juce::String uuid, name, tag;
            int quality = 1;               // 0 avoid, 1 OK, 2 best
            std::vector<float> params;
        };

        // Weight of an entry in every mean and variance: the best count three times.
        static float entryWeight (const LabelledPreset& e) noexcept { return e.quality == 2 ? 3.0f : 1.0f; }

        std::vector<const LabelledPreset*> getUsable() const;
        std::vector<const LabelledPreset*> getUsableByTag (const juce::String& tag) const;
        juce::StringArray getKnownTags() const;

        // Weighted mean of one position over a tag's usable entries long enough to
        // hold it; 0.5 when none is.
        float tagMean (const juce::String& tag, int index) const;

        // Weighted variance of one position within a tag; 1 for fewer than two entries.
        float intraTagVariance (const juce::String& tag, int index) const;

        // The usable entries of each tag, in order, gathered in one pass, and the same two
        // statistics over such a list: what the weights need for every tag and position
        // without walking the whole database each time.
        using EntryList = std::vector<const LabelledPreset*>;
        std::vector<EntryList> getUsableByTags (const juce::StringArray& tags) const;
        static float meanOf (const EntryList& list, int index);
        static float varianceOf (const EntryList& list, int index);

        std::vector<LabelledPreset> entries;
    };
}
