#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <optional>
#include <random>
#include <vector>

#include "presets/BrainDatabase.h"
#include "presets/SimilarityEngine.h"

namespace kelvarine
{
    // The data of the "Tindrel" preset generator: the rated sounds, the parameter
    // weights, the random source of generation and the database file. Message
    // thread only.
    class Brain
    {
    public:
        struct TagBlendEntry
        {
            juce::String tag;
            float weight = 0.0f;
        };

        explicit Brain (juce::AudioProcessorValueTreeState& state);

        // Once: remembers the IDs generation never writes, collects the parameter
        // IDs and reads the database file.
        void initialise (const juce::StringArray& excluded);

        // Reads the database file. Any content is safe: what cannot be read leaves
        // the database empty and the file as it is.
        void load();

        std::vector<float> extractParamVector (const juce::ValueTree& state) const;

        // Writes the database over the data file; the backup stays as it is. True
        // when written.
        bool save() const;

        // After a change of `database.entries`: weights, notification, save.
        void commitDatabaseChange();

        // The backup beside the data file, and the copy the clear-all action makes of
        // the data file right before it empties the database. No backup is ever
        // replaced by less: a data file without entries is not copied (the backup keeps
        // what it holds), and a backup that holds entries first moves to the next
        // numbered name beside it ("brain_data_backup(2).qbd"). False when the copy or
        // the move failed.
        juce::File getBackupFile() const;
        bool copyDataFileToBackup() const;

        // How many rated sounds a database file holds: 0 for none and for a file that
        // is missing or cannot be read.
        static int countEntries (const juce::File&);

        // A copy of the parameter state with a generated sound, or an invalid tree.
        juce::ValueTree generate (const std::vector<TagBlendEntry>& blend, float randomness);

        const juce::StringArray& getExcludedIds() const noexcept { return excludedIds; }

        // Database files above this size are not read (ten thousand entries fit).
        static constexpr juce::int64 maxDataFileBytes = 32 << 20;
        // Without a parameter list, vector indices are bounded by this.
        static constexpr int maxVectorLength = 4096;

        static constexpr int generationAttempts = 64;
        static constexpr float acceptedQuality = 0.5f;
        static constexpr int neighbours = 5;
        static constexpr float minimumBlendWeight = 0.001f;

        std::function<void()> onDatabaseChanged = [] {};
        std::function<void()> onSaveFailed = [] {};
        std::function<void()> onTagLimitReached = [] {};
        juce::AudioProcessorValueTreeState& apvts;
        juce::File dataFile;
        BrainDatabase database;
        SimilarityEngine engine;
        std::mt19937 rng;
        std::normal_distribution<float> normal { 0.0f, 1.0f };
        std::vector<juce::String> paramIds;
        bool initialised = false;
        juce::StringArray excludedIds;

    private:
        // None for a file that is missing or cannot be read.
        static std::optional<int> entriesIn (const juce::File&);

        JUCE_DECLARE_NON_COPYABLE (Brain)
    };
}
