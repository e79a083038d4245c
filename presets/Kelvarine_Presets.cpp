#include "presets/Kelvarine_Presets.h"

#include "engine/TextNumbers.h"
#include "presets/Kelvarine_Platform.h"

#include <algorithm>
#include <cfloat>

namespace kelvarine
{
    namespace
    {
        const juce::Identifier paramType ("PARAM");
        const juce::Identifier idProperty ("id");
        const juce::Identifier valueProperty ("value");

        // Returns the first child that matches, or null.
        juce::XmlElement* firstChildNamedIgnoringCase (const juce::XmlElement& xml, const juce::String& tag)
        {
            for (auto* child : xml.getChildIterator())
                if (child->getTagName().equalsIgnoreCase (tag))
                    return child;
            return nullptr;
        }
    }

    const juce::String PresetManager::extension (".xml");

    //==============================================================================
    bool Preset::setMetadata (const ProgramMetadata& metadata)
    {
        // The fields are set before the tree is built, so after a false return they hold the new
        // metadata while the XML still has the old.
        name = metadata.name;
        author = metadata.author;
        type = metadata.type;
        text = metadata.text;

        const auto tree = metadata.createUpdatedValueTree (juce::ValueTree::fromXml (*this));
        if (! tree.isValid())
            return false;

        const auto xml = tree.createXml();
        if (xml == nullptr)
            return false;

        // Assigns only the XML part of the preset; the path and the ownership flags stay as they
        // are.
        static_cast<juce::XmlElement&> (*this) = *xml;
        return true;
    }

    bool Preset::saveMetadata (const ProgramMetadata& metadata)
    {
        // setMetadata runs first, so a preset without a path still takes the new metadata in
        // memory although nothing is written.
        if (! setMetadata (metadata) || path.isEmpty())
            return false;

        auto target = juce::File (path);

        // A factory preset's copy goes beside the user's files; whatever already
        // lies at that name is someone else's and must not be replaced.
        if (isFactory && ! ownsPathFile && target.exists())
            target = PresetFileName::uniqueFile (target.getParentDirectory(), target.getFileNameWithoutExtension(), {});

        if (! PresetText::writeXmlFile (*this, target))
            return false;

        // From now on the preset owns this file, so the next save writes to the same place instead
        // of looking for another free name.
        path = target.getFullPathName();
        ownsPathFile = true;
        return true;
    }

    //==============================================================================
    PresetManager::PresetManager (juce::AudioProcessorValueTreeState& state)
        : apvts (state),
          factoryDirectory (Platform::bundleResourcesDirectory().getChildFile ("Presets"))
    {
        // The marker file is created only when the folder was made here; a folder that already
        // exists is left alone.
        const auto dir = Platform::userPresetsDirectory();
        if (! dir.exists() && Platform::createFolder (dir).wasOk())
            dir.getChildFile (".user-presets").create();

        apvts.state.addListener (this);

        // The program must exist before copyState is called: that call may write pending parameter
        // values into the tree, and valueTreePropertyChanged then uses the program.
        program = std::make_unique<Program>();
        program->state = apvts.copyState().createCopy();
        program->metadata = ProgramMetadata (program->state);
    }

    PresetManager::~PresetManager()
    {
        // The tree belongs to the parameter state, which lives on, so it must not keep a pointer
        // to this object.
        apvts.state.removeListener (this);
    }

    // Only chooses a path; nothing is written during the scan. saveMetadata checks again, since a
    // file may have appeared there in the meantime.
    juce::File PresetManager::resolveFactoryCopyPath (const juce::File& userCopy) const
    {
        // The user folder may already hold a different preset under this file name.
        if (! userCopy.exists())
            return userCopy;
        return PresetFileName::uniqueFile (userCopy.getParentDirectory(), userCopy.getFileNameWithoutExtension(), {});
    }

    void PresetManager::loadAllPresets()
    {
        struct PresetsDir
        {
            juce::File folder;
            bool isUserFolder;
        };

        const auto userDir = Platform::userPresetsDirectory();
        // The user folder must come first: addPresetFromXml drops a factory preset whose name is
        // already taken.
        const PresetsDir dirs[] = { { userDir, true }, { factoryDirectory, false } };

        for (const auto& dir : dirs)
        {
            const bool isFactory = dir.folder != userDir;

            if (! dir.folder.isDirectory())
                continue;

            // A link loop below the folder must not hang the scan.
            auto files = dir.folder.findChildFiles (juce::File::findFiles, true, "*" + extension,
                                                    juce::File::FollowSymlinks::noCycles);
            // Natural order puts "Pad 2" before "Pad 10". It also decides which of two user
            // presets with the same name keeps it and which gets a number.
            if (files.size() >= 2)
            {
                juce::File::NaturalFileComparator comparator { false };
                files.sort (comparator);
            }

            for (const auto& file : files)
            {
                auto document = StoredXmlReader::parseFile (file, presetFileLimits);
                if (document == nullptr)
                    continue;

                // The root takes the type name of the parameter state, so the tree built from it
                // fits that state; a file with another root name is accepted too.
                document->setTagName (apvts.state.getType().toString());

                auto pathFile = isFactory ? resolveFactoryCopyPath (userDir.getChildFile (file.getFileName())) : file;
                // A factory preset may be dropped as a duplicate. Without this count, back() below
                // would then mark some other preset as a factory one.
                const auto countBefore = presets.size();
                addPresetFromXml (*document, pathFile.getFullPathName(), isFactory);

                if (isFactory && presets.size() > countBefore)
                {
                    presets.back()->isFactory = true;
                    presets.back()->ownsPathFile = false;
                }
            }
        }

        // With no preset found, the current program becomes the only entry. It has no path, so
        // saveMetadata will not write it.
        if (presets.empty())
        {
            if (auto xml = program->state.createXml())
                addPresetFromXml (*xml, {}, false);
        }
        else
        {
            // Sorting moves the owning pointers, not the presets, so plain pointers to them stay
            // valid. Positions do not, which is why selectedIndex is looked up again at the end.
            std::stable_sort (presets.begin(), presets.end(),
                              [] (const auto& a, const auto& b) { return a->name < b->name; });

            // The filter outlives a reload but its list of pointers does not, so the list is built
            // again from the new presets.
            if (filter.has_value())
                applyFilter (*filter);

            // Selecting by name checks the index against the count of this scan, not
            // the last one (a preset just saved may sort past the old end).
            visibleCount = visibleSize();
            // This loads the preset again, so the stored sound replaces the current one when a
            // visible preset has the name.
            if (selectedName.isNotEmpty())
                selectPresetNamed (selectedName);
        }

        visibleCount = visibleSize();
        selectedIndex = positionInVisibleList (selected);
    }

    void PresetManager::reloadAllPresets()
    {
        // The program points at a preset that presets.clear() is about to destroy.
        program->preset = nullptr;

        nameCounts.clear();
        byAuthor.clear();
        byType.clear();
        filtered.clear();
        types.clear();
        authors.clear();
        presets.clear();

        selectedIndex.reset();
        removeSelectionProperties();
        // selectedPath and selectedName are kept on purpose: the scan below uses them to find the
        // selected preset among the new objects.
        selected = nullptr;

        loadAllPresets();
    }

    // Repairs the XML in place, then makes a preset of it. The passes build on each other: unknown
    // parameters go first, then values are cleaned, then missing values and missing elements are
    // filled in. Nothing is added when a factory preset's name is taken.
    void PresetManager::addPresetFromXml (juce::XmlElement& xml, const juce::String& path, bool isFactory)
    {
        if (xml.getNumChildElements() > 0)
        {
            for (auto* child = xml.getFirstChildElement(); child != nullptr;)
            {
                // Fetched before the removal, which deletes the child and its link to the next
                // one.
                auto* next = child->getNextElement();
                if (child->getTagName() == paramType.toString())
                {
                    const auto id = child->getStringAttribute (idProperty);
                    // Drops parameters the processor does not know. An element without an ID is
                    // kept.
                    if (id.isNotEmpty() && apvts.getParameter (id) == nullptr)
                        xml.removeChildElement (child, true);
                }
                child = next;
            }

            // The parameter state reads the value of every child carrying a parameter's
            // ID, whatever the child is called: each becomes the sanitised number.
            for (auto* child : xml.getChildIterator())
            {
                if (! child->hasAttribute (valueProperty))
                    continue;
                if (auto* param = apvts.getParameter (child->getStringAttribute (idProperty)))
                {
                    const auto stored = child->getStringAttribute (valueProperty);
                    const auto range = storedRangeOf (*param);
                    // Text that passes the check stays as it was written; only the rest is
                    // replaced by a newly formatted number.
                    if (! keepsStoredText (stored, range))
                        child->setAttribute (valueProperty, PresetText::formatSignificant (sanitisedNumber (stored, range)));
                }
            }

            for (auto* child : xml.getChildWithTagNameIterator (paramType.toString()))
            {
                if (child->hasAttribute (valueProperty))
                    continue;
                if (auto* param = apvts.getParameter (child->getStringAttribute (idProperty)))
                    child->setAttribute (valueProperty,
                                         PresetText::formatFixed (param->convertFrom0to1 (param->getDefaultValue())));
            }
        }

        // Collected after the removal above. The tag is compared without regard to case, so an
        // element named "param" counts as present and gets no second one.
        std::set<juce::String> present;
        for (auto* child : xml.getChildIterator())
            if (child->getTagName().equalsIgnoreCase (paramType.toString()))
                present.insert (child->getStringAttribute (idProperty));

        for (auto* p : apvts.processor.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
            if (ranged == nullptr || present.count (ranged->getParameterID()) > 0)
                continue;

            // The default is held in 0..1 and stored in real units: 0.25 in a linear range of 20
            // to 220 is written as 70.
            auto* child = xml.createNewChildElement (paramType.toString());
            child->setAttribute (idProperty, ranged->getParameterID());
            child->setAttribute (valueProperty,
                                 PresetText::formatSignificant (ranged->convertFrom0to1 (ranged->getDefaultValue())));
        }

        // Made only now, so that the preset holds the repaired elements and not the ones read from
        // the file.
        auto preset = std::make_unique<Preset> (xml);

        if (auto* programXml = firstChildNamedIgnoringCase (xml, ProgramMetadata::programElement.toString()))
        {
            // The default name replaces a missing attribute only; an attribute that is present but
            // empty gives an empty name.
            preset->name = programXml->getStringAttribute (ProgramMetadata::nameAttribute, ProgramMetadata::defaultName);
            preset->type = programXml->getStringAttribute (ProgramMetadata::typeAttribute);
            preset->author = programXml->getStringAttribute (ProgramMetadata::authorAttribute);
        }
        else
        {
            preset->name = ProgramMetadata::defaultName;
        }

        if (auto* notes = firstChildNamedIgnoringCase (xml, ProgramMetadata::notesElement.toString()))
            preset->text = notes->getStringAttribute (ProgramMetadata::textAttribute);

        preset->path = path;

        if (nameCounts.find (preset->name) == nameCounts.end())
        {
            nameCounts[preset->name] = 1;
        }
        else if (isFactory)
        {
            return;   // user presets were scanned first: the user's one wins
        }
        else
        {
            // Counts up until the name is free. A second "Bass" becomes "Bass (2)" and a third
            // "Bass (3)"; if "Bass (2)" is already taken, the second one goes on to "Bass (3)".
            auto& count = nameCounts[preset->name];
            juce::String candidate;
            do
            {
                ++count;
                candidate = preset->name + " (" + juce::String ((juce::uint64) count) + ")";
            } while (nameCounts.find (candidate) != nameCounts.end());

            // Renamed in the list only: the user's file stays as it is until they save it.
            preset->setMetadata ({ candidate, preset->author, preset->type, preset->text });
            // The new name is taken as well: a later user preset that is itself called "Bass (2)"
            // becomes "Bass (2) (2)".
            nameCounts[candidate] = 1;
        }

        types.insert (preset->type);
        authors.insert (preset->author);

        // The list takes ownership on the next line, so the indexes use this pointer. They must be
        // cleared whenever the list is.
        auto* raw = preset.get();
        presets.push_back (std::move (preset));
        byAuthor.emplace (raw->author, raw);
        byType.emplace (raw->type, raw);

        // Finds the selection again by path after a reload, when the old pointer is gone. The
        // index counts in the unsorted list and holds only until the scan ends.
        if (raw->path == selectedPath)
        {
            selected = raw;
            selectedIndex = presets.size() - 1;
        }
    }

    //==============================================================================
    size_t PresetManager::visibleSize() const
    {
        // Asks whether a filter is set, not whether it found something: a filter without matches
        // shows an empty list, not all presets.
        return filter.has_value() ? filtered.size() : presets.size();
    }

    Preset* PresetManager::visibleAt (size_t index) const
    {
        if (filter.has_value())
            return index < filtered.size() ? filtered[index] : nullptr;
        return index < presets.size() ? presets[index].get() : nullptr;
    }

    std::optional<size_t> PresetManager::positionInVisibleList (const Preset* p) const
    {
        if (p == nullptr)
            return std::nullopt;

        for (size_t i = 0, n = visibleSize(); i < n; ++i)
            if (visibleAt (i) == p)
                return i;

        return std::nullopt;
    }

    void PresetManager::removeSelectionProperties()
    {
        selection.removeProperty (PropertyID::indexId, nullptr);
        selection.removeProperty (PropertyID::nameId, nullptr);
    }

    void PresetManager::applyFilter (const PresetFilter& f)
    {
        // A filter that asks for nothing is the same as no filter.
        if (f.types.empty() && f.authors.empty())
        {
            clearFilter();
            return;
        }

        // Both sets are ordered by address, which is the common order set_intersection needs.
        std::set<const Preset*> typeMatches, authorMatches;
        for (const auto& t : f.types)
            for (auto [it, end] = byType.equal_range (t); it != end; ++it)
                typeMatches.insert (it->second);
        for (const auto& a : f.authors)
            for (auto [it, end] = byAuthor.equal_range (a); it != end; ++it)
                authorMatches.insert (it->second);

        std::set<const Preset*> result;
        // When both sides have matches, a preset must be in both. A side without matches does not
        // narrow the result, whether nothing was asked of it or nothing was found: three type
        // matches and no author match give those three.
        if (! typeMatches.empty() && ! authorMatches.empty())
            std::set_intersection (typeMatches.begin(), typeMatches.end(), authorMatches.begin(), authorMatches.end(),
                                   std::inserter (result, result.begin()));
        else if (! authorMatches.empty())
            result = authorMatches;
        else
            result = typeMatches;

        selectedIndex.reset();
        removeSelectionProperties();

        filtered.clear();
        // Walks the full list and not the result, because the result is ordered by address and the
        // visible list must stay sorted by name.
        for (const auto& p : presets)
            if (result.count (p.get()) > 0)
                filtered.push_back (p.get());

        // A selected preset that the filter hides stays selected and loaded; it just has no index.
        for (size_t i = 0; i < filtered.size(); ++i)
            if (filtered[i] == selected && selected != nullptr)
                selectedIndex = i;

        // f may be the stored filter itself, as when loadAllPresets calls, and the assignment then
        // changes nothing.
        filter = f;
        visibleCount = filtered.size();
    }

    void PresetManager::clearFilter()
    {
        visibleCount = presets.size();
        selectedIndex.reset();
        removeSelectionProperties();
        // Must come before the search below, which would otherwise count positions in the filtered
        // list.
        filter.reset();
        selectedIndex = positionInVisibleList (selected);
    }

    std::vector<Preset*> PresetManager::getFilteredPresets() const
    {
        std::vector<Preset*> list;
        for (size_t i = 0, n = visibleSize(); i < n; ++i)
            list.push_back (visibleAt (i));
        return list;
    }

    void PresetManager::selectPreset (size_t index)
    {
        // visibleCount is the size noted at the last scan or filter change, so it must be kept up
        // to date wherever the list changes.
        if (index >= visibleCount)
            return;

        auto* preset = visibleAt (index);
        if (preset == nullptr)
            return;

        selectedIndex = index;
        // Set before the load, so listeners of the selection hear of the new index before the
        // sound changes.
        selection.setProperty (PropertyID::indexId, (int) index, nullptr);
        loadPreset (preset);
    }

    void PresetManager::selectPresetNamed (const juce::String& name)
    {
        for (size_t i = 0, n = visibleSize(); i < n; ++i)
        {
            if (visibleAt (i)->name == name)
            {
                if (i < visibleCount)
                    selectPreset (i);
                // Ends at the first match, even if the check above kept it from being selected.
                return;
            }
        }
    }

    bool PresetManager::loadPresetByName (const juce::String& name)
    {
        // Searches all presets, not just the visible ones. One that the filter hides has no
        // position to select and is loaded directly. True means the name was found.
        if (auto visible = std::find_if (presets.begin(), presets.end(), [&] (const auto& p) { return p->name == name; });
            visible != presets.end())
        {
            if (auto position = positionInVisibleList (visible->get()))
                selectPreset (*position);
            else
                loadPreset (visible->get());
            return true;
        }
        return false;
    }

    void PresetManager::loadPreset (Preset* p)
    {
        if (p == nullptr)
            return;

        // The path and name are kept as strings beside the pointer because they survive a reload,
        // which destroys the preset itself.
        selected = p;
        selectedPath = p->path;
        selectedName = p->name;

        // The new program is completed before it replaces the old one, so the parameter state is
        // changed only once the matching program is in place.
        auto next = std::make_unique<Program>();
        next->preset = p;
        next->path = p->path;
        next->state = juce::ValueTree::fromXml (*p);
        next->metadata = { p->name, p->author, p->type, p->text };
        program = std::move (next);

        {
            // The parameter state writes the loaded values back into its tree while it
            // takes them over; that is the load itself, not a change of the sound.
            const juce::ScopedValueSetter<bool> loading (loadingState, true);
            apvts.replaceState (juce::ValueTree::fromXml (*p));
        }

        onPresetChange (selected);
        // Comes after the load and the callback, so that the next change of the tree marks the new
        // program as modified.
        modifiedLatch = false;
    }

    void PresetManager::reapplySelection()
    {
        if (! selectedIndex.has_value())
            return;

        selection.setProperty (PropertyID::indexId, (int) *selectedIndex, nullptr);
        // Setting a property to the value it already has notifies nobody, so the message is sent
        // by hand.
        selection.sendPropertyChangeMessage (PropertyID::indexId);
    }

    juce::String PresetManager::getProgramName() const
    {
        return program->metadata.name;
    }

    // Returns where the file is afterwards. If the name already fits or the move fails, that is
    // the old place, so the caller can use the result without asking which case it was.
    juce::File PresetManager::renamePresetFileToMatch (const juce::File& file, const ProgramMetadata& metadata) const
    {
        const auto stem = PresetFileName::makeStem (metadata.name, metadata.type);
        if (file.getFileNameWithoutExtension() == stem)
            return file;

        // The file itself is passed along, and when its own path comes back there is nothing to
        // move.
        const auto target = PresetFileName::uniqueFile (file.getParentDirectory(), stem, file);
        if (target.getFullPathName() == file.getFullPathName())
            return file;

        return file.moveFileTo (target) ? target : file;
    }

    // Builds a new tree with one PARAM per ranged parameter, in the processor's order, so
    // parameters the processor does not know are left out. The properties of the root are kept.
    juce::ValueTree PresetManager::cleanStateForSaving (const juce::ValueTree& state)
    {
        // When an ID occurs twice in the state, the later value wins.
        std::map<juce::String, juce::var> values;
        for (const auto& child : state)
            if (child.getType() == paramType)
                values[child.getProperty (idProperty).toString()] = child.getProperty (valueProperty);

        juce::ValueTree cleaned (state.getType());
        cleaned.copyPropertiesFrom (state, nullptr);

        for (auto* p : apvts.processor.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
            if (ranged == nullptr)
                continue;

            const auto& id = ranged->getParameterID();
            const auto found = values.find (id);
            const bool held = found != values.end() && ! found->second.isVoid();
            // Read safely, but not clamped: this only changes the form of a state.
            const StoredRange anyValue { -DBL_MAX, DBL_MAX, storedRangeOf (*ranged).fallback };
            // A 500 in a range that ends at 100 is therefore written as 500. A parameter for which
            // the state holds no value is written as 0.
            const auto value = held ? sanitisedNumber (found->second, anyValue) : 0.0;

            juce::ValueTree param (paramType);
            param.setProperty (idProperty, id, nullptr);
            param.setProperty (valueProperty, PresetText::formatSignificant (value), nullptr);
            cleaned.appendChild (param, nullptr);
        }

        // Of the other children only the program and notes elements are taken over. They are
        // copied because a tree node can have only one parent.
        for (const auto& child : state)
            for (const auto& keep : { ProgramMetadata::programElement, ProgramMetadata::notesElement })
                if (child.getType() == keep)
                    cleaned.appendChild (child.createCopy(), nullptr);

        return cleaned;
    }

    // Makes a restored state the current program, which belongs to no preset in the list. Only the
    // records kept here change; the parameter state is not written.
    void PresetManager::adoptRestoredState (juce::ValueTree restored)
    {
        selectedIndex.reset();
        removeSelectionProperties();
        selected = nullptr;
        modifiedLatch = false;

        auto next = std::make_unique<Program>();
        // A ValueTree is a handle to shared data, so without the copy later changes to the
        // restored tree would show up in the program.
        next->state = restored.createCopy();
        next->metadata = ProgramMetadata (restored);
        program = std::move (next);

        // The next scan looks for a visible preset of this name and loads it if there is one.
        selectedName = program->metadata.name;
    }

    void PresetManager::amendLoadedState (juce::RangedAudioParameter& parameter, float normalisedValue)
    {
        const juce::ScopedValueSetter<bool> loading (loadingState, true);
        parameter.setValueNotifyingHost (normalisedValue);

        // Left to the parameter state's timer, the value would reach the tree through
        // the undo manager, as an edit.
        auto node = apvts.state.getChildWithProperty (idProperty, parameter.getParameterID());
        if (node.isValid())
            node.setProperty (valueProperty, parameter.convertFrom0to1 (parameter.getValue()), nullptr);
    }

    void PresetManager::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&)
    {
        // Ignores the writes made by a load itself. After the first real change the latch makes
        // further calls return at once, until a load or a restored state resets it.
        if (loadingState || modifiedLatch)
            return;

        program->modified = true;
        modifiedLatch = true;
    }
}
