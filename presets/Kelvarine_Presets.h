#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "engine/StoredXmlReader.h"
#include "presets/PresetFileName.h"
#include "presets/ProgramMetadata.h"

namespace kelvarine
{
    namespace PropertyID
    {
        inline const juce::Identifier indexId ("index");
        inline const juce::Identifier nameId ("name");
    }

    // One preset of the library: its (normalised) document plus the texts the
    // browser shows and the file a save of it writes.
    class Preset : public juce::XmlElement
    {
    public:
        explicit Preset (const juce::XmlElement& document) : juce::XmlElement (document) {}

        // Stores the metadata in memory and rewrites the preset's file. Returns
        // false when nothing could be written (the metadata in memory changes anyway).
        // A factory preset writes a user copy, and never over a file that is not
        // its own copy: then it takes the next free name beside it.
        bool saveMetadata (const ProgramMetadata& metadata);

        // Stores the metadata in memory only: the texts and the document (false when
        // the document could not take it).
        bool setMetadata (const ProgramMetadata& metadata);

        juce::String name, author, type, text, path;

        // Set for presets from the factory folder: their `path` names a user copy,
        // which they own only once they wrote it.
        bool isFactory = false;
        bool ownsPathFile = true;
    };

    // The current program: what the next save writes and whether the sound changed.
    struct Program
    {
        const Preset* preset = nullptr;
        juce::String path;
        juce::ValueTree state;
        ProgramMetadata metadata;
        bool modified = false;
    };

    // An empty set does not restrict.
    struct PresetFilter
    {
        std::set<juce::String> types, authors;
    };

    // The preset library: scans the user and factory folders, keeps the presets
    // unique by name, filters and selects them and loads them into the parameter
    // state. Message thread only.
    class PresetManager : public juce::ValueTree::Listener
    {
    public:
        struct Edits
        {
            juce::String name, type, author, notes;
        };

        explicit PresetManager (juce::AudioProcessorValueTreeState& state);
        ~PresetManager() override;

        void loadAllPresets();
        void reloadAllPresets();
        void addPresetFromXml (juce::XmlElement& xml, const juce::String& path, bool isFactory);

        void applyFilter (const PresetFilter& f);
        void clearFilter();
        std::vector<Preset*> getFilteredPresets() const;

        void selectPreset (size_t index);
        void selectPresetNamed (const juce::String& name);
        void loadPreset (Preset* preset);
        void reapplySelection();

        // Loads the preset of exactly this name, visible or hidden by the filter;
        // false (and nothing changes) when the library has none.
        bool loadPresetByName (const juce::String& name);

        juce::String getProgramName() const;
        juce::File renamePresetFileToMatch (const juce::File& file, const ProgramMetadata& metadata) const;
        juce::ValueTree cleanStateForSaving (const juce::ValueTree& state);
        void adoptRestoredState (juce::ValueTree restored);

        // Sets a parameter as part of the load just made, as when the window puts a
        // loaded value onto the grid it shows: the state takes it at once and without
        // the undo manager, and the program is not marked modified.
        void amendLoadedState (juce::RangedAudioParameter&, float normalisedValue);

        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;

        static const juce::String extension;

        // A preset is a few kilobytes and nests two deep; files far beyond are not read.
        static constexpr StoredXmlReader::Limits presetFileLimits { 1u << 20, 32, 4096 };

        std::function<void (const Preset*)> onPresetChange = [] (const Preset*) {};
        juce::AudioProcessorValueTreeState& apvts;
        std::vector<std::unique_ptr<Preset>> presets;
        std::set<juce::String> types;
        std::set<juce::String> authors;
        std::map<juce::String, size_t> nameCounts;
        std::multimap<juce::String, Preset*> byAuthor;
        std::multimap<juce::String, Preset*> byType;
        std::vector<Preset*> filtered;
        size_t visibleCount = 0;
        std::optional<size_t> selectedIndex;
        Preset* selected = nullptr;
        juce::String selectedPath;
        juce::String selectedName;
        std::unique_ptr<Program> program;
        std::optional<PresetFilter> filter;
        juce::ValueTree selection { "selection" };
        bool modifiedLatch = false;

        // The read-only factory presets; tests point it at a fixture folder.
        juce::File factoryDirectory;

    private:
        size_t visibleSize() const;
        Preset* visibleAt (size_t index) const;
        std::optional<size_t> positionInVisibleList (const Preset* p) const;
        juce::File resolveFactoryCopyPath (const juce::File& userCopy) const;
        void removeSelectionProperties();

        bool loadingState = false;

        JUCE_DECLARE_NON_COPYABLE (PresetManager)
    };
}
