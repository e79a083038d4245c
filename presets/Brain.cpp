#include "presets/Brain.h"

#include "engine/StoredXmlReader.h"
#include "engine/TextNumbers.h"

#include "presets/Kelvarine_Platform.h"
#include "presets/ProgramMetadata.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <map>
#include <unordered_set>

namespace kelvarine
{
    namespace
    {
        // The database nests four deep and holds about a hundred elements per rated
        // sound; a file far beyond that is damaged.
        constexpr StoredXmlReader::Limits dataFileLimits { (size_t) Brain::maxDataFileBytes, 16, 1 << 20 };

        // A stored vector value: normalised, so a damaged one is pulled into 0..1,
        // and one that is missing or no number at all stands in the middle.
        float readVectorValue (const juce::XmlElement& p)
        {
            // The three numbers are the lowest value, the highest value and the fallback; a
            // missing attribute is read as the text 0.5, which gives the same middle.
            return (float) sanitisedNumber (p.getStringAttribute ("v", "0.5"), { 0.0, 1.0, 0.5 });
        }

        // Returns the first match, so a second PARAMS element in one entry is ignored; null when
        // there is none.
        const juce::XmlElement* firstChildIgnoringCase (const juce::XmlElement& xml, const char* tag)
        {
            for (auto* child : xml.getChildIterator())
                if (child->getTagName().equalsIgnoreCase (tag))
                    return child;
            return nullptr;
        }

        juce::uint32 clockSeed()
        {
            // The low 32 bits of the millisecond clock are enough for a seed. They wrap after
            // about 49.7 days, which does not matter here.
            return (juce::uint32) (juce::Time::currentTimeMillis() & 0xffffffff);
        }
    }

    // Sets up the path and the seed but reads nothing; the database stays empty until initialise
    // runs.
    Brain::Brain (juce::AudioProcessorValueTreeState& state)
        : apvts (state),
          dataFile (Platform::userPresetsDirectory().getChildFile ("brain_data.qbd")),
          rng (clockSeed())
    {
    }

    void Brain::initialise (const juce::StringArray& excluded)
    {
        // A second call does nothing, even with another exclusion list. The flag is set before the
        // work, so a call made from onDatabaseChanged during the load below also ends here.
        if (initialised)
            return;
        initialised = true;

        excludedIds = excluded;

        paramIds.clear();
        for (auto* p : apvts.processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
                paramIds.push_back (ranged->getParameterID());

        // With no ranged parameter in the processor, the IDs come from the PARAM nodes of the
        // state tree, parents before children and in tree order.
        if (paramIds.empty())
        {
            std::function<void (const juce::ValueTree&)> collect = [&] (const juce::ValueTree& node)
            {
                if (node.hasType ("PARAM") && node.hasProperty ("id"))
                    if (auto id = node.getProperty ("id").toString(); id.isNotEmpty())
                        paramIds.push_back (id);
                for (const auto& child : node)
                    collect (child);
            };
            collect (apvts.copyState());
        }

        // Must come last: load bounds the vector indices and sizes the weights by the number of
        // IDs.
        load();
    }

    void Brain::load()
    {
        if (! dataFile.existsAsFile())
            return;

        const auto xml = StoredXmlReader::parseFile (dataFile, dataFileLimits);
        // Leaving before the clear below keeps the entries already in memory when the file cannot
        // be parsed or has another root; neither weights nor listeners are touched then.
        if (xml == nullptr || xml->getTagName() != "BRAIN_DATA")
            return;

        // Indices past the parameter list cannot mean anything; they must not size a vector.
        const int indexLimit = paramIds.empty() ? maxVectorLength : (int) paramIds.size();

        database.entries.clear();

        for (auto* entryXml : xml->getChildIterator())
        {
            // This also passes over the WEIGHTS element that save writes; the weights are computed
            // from the entries instead.
            if (entryXml->getTagName() != "ENTRY")
                continue;

            BrainDatabase::LabelledPreset entry;
            entry.uuid = entryXml->getStringAttribute ("uuid");
            entry.name = entryXml->getStringAttribute ("name");
            entry.tag = entryXml->getStringAttribute ("tag");
            // A rating outside the scale is pulled to its nearest end, so 7 becomes 2 and -3
            // becomes 0; without a rating the entry counts as 1.
            entry.quality = entryXml->hasAttribute ("quality")
                ? juce::jlimit (0, 2, parseIntSaturating (entryXml->getStringAttribute ("quality")))
                : 1;

            if (const auto* params = firstChildIgnoringCase (*entryXml, "PARAMS"))
            {
                // The first pass finds the highest index below the limit, the second fills a
                // vector of that size. With a limit of 100 and the indices 0, 2 and 5000, max is
                // 2: three positions are made, position 1 stays 0 and 5000 is skipped.
                int max = -1;
                for (auto* p : params->getChildIterator())
                    if (p->hasAttribute ("i"))
                        if (const auto i = parseIntSaturating (p->getStringAttribute ("i")); i < indexLimit)
                            max = std::max (max, i);

                if (max >= 0)
                {
                    entry.params.assign ((size_t) max + 1, 0.0f);
                    for (auto* p : params->getChildIterator())
                    {
                        if (! p->hasAttribute ("i"))
                            continue;
                        const auto i = parseIntSaturating (p->getStringAttribute ("i"));
                        // A negative index would turn into a huge one in the cast. When an index
                        // occurs twice, the later element wins.
                        if (i >= 0 && i <= max)
                            entry.params[(size_t) i] = readVectorValue (*p);
                    }
                }
            }

            database.entries.push_back (std::move (entry));
        }

        // One entry per name: the last one in the file wins; unnamed entries all stay.
        std::unordered_set<juce::String> seen;
        // Walking backwards makes the last entry of a name the first one seen. From A, B, A the
        // walk keeps the second A and then B, and the reversed copy below restores file order: B,
        // A.
        std::vector<BrainDatabase::LabelledPreset> kept;
        for (auto it = database.entries.rbegin(); it != database.entries.rend(); ++it)
            if (it->name.isEmpty() || seen.insert (it->name).second)
                kept.push_back (std::move (*it));
        database.entries.assign (std::make_move_iterator (kept.rbegin()), std::make_move_iterator (kept.rend()));

        // Runs after the duplicates are gone, so they do not count in the weights, and before the
        // notification, so listeners find weights that match the entries.
        engine.recomputeWeights (database, (int) paramIds.size());
        onDatabaseChanged();
    }

    // Gives one value in 0..1 per ID, in the order of paramIds, whatever the order of nodes in the
    // tree. A parameter that the tree does not hold contributes its current value.
    std::vector<float> Brain::extractParamVector (const juce::ValueTree& state) const
    {
        std::vector<float> vector;
        vector.reserve (paramIds.size());

        for (const auto& id : paramIds)
        {
            auto* param = apvts.getParameter (id);
            if (param == nullptr)
            {
                // An unknown ID still takes a place, or the values after it would move to the
                // wrong positions.
                vector.push_back (0.5f);
                continue;
            }

            juce::ValueTree found;
            // Searches depth first and stops at the first node with this ID, whatever the node's
            // type.
            std::function<bool (const juce::ValueTree&)> search = [&] (const juce::ValueTree& node)
            {
                if (node.getProperty ("id").toString() == id)
                {
                    found = node;
                    return true;
                }
                for (const auto& child : node)
                    if (search (child))
                        return true;
                return false;
            };

            // The value is brought into the parameter's range before it is normalised. In a linear
            // range of 20 to 220, a stored 70 becomes 0.25.
            if (search (state))
                vector.push_back (param->convertTo0to1 ((float) sanitisedNumber (found.getProperty ("value", 0.0), storedRangeOf (*param))));
            else
                vector.push_back (param->getValue());
        }

        return vector;
    }

    bool Brain::save() const
    {
        juce::XmlElement root ("BRAIN_DATA");

        for (const auto& e : database.entries)
        {
            auto* entry = root.createNewChildElement ("ENTRY");
            entry->setAttribute ("uuid", e.uuid);
            entry->setAttribute ("name", e.name);
            entry->setAttribute ("tag", e.tag);
            entry->setAttribute ("quality", e.quality);
            auto* params = entry->createNewChildElement ("PARAMS");
            for (size_t i = 0; i < e.params.size(); ++i)
            {
                auto* p = params->createNewChildElement ("P");
                p->setAttribute ("i", (int) i);
                p->setAttribute ("v", (double) e.params[i]);
            }
        }

        auto* weights = root.createNewChildElement ("WEIGHTS");
        // Stops at the shorter list, since the weights and the IDs need not be equally long.
        for (size_t i = 0; i < paramIds.size() && i < engine.weights.size(); ++i)
        {
            auto* w = weights->createNewChildElement ("W");
            w->setAttribute ("i", (int) i);
            w->setAttribute ("id", paramIds[i]);
            w->setAttribute ("v", (double) engine.weights[i]);
        }

        // The backup is not touched here: it is the copy clear-all made, and must
        // outlive the saves that follow. The write itself replaces the file atomically.
        return PresetText::writeXmlFile (root, dataFile);
    }

    // The weights come first because both the listeners and save use them. A failed write leaves
    // the change in memory and is only reported.
    void Brain::commitDatabaseChange()
    {
        engine.recomputeWeights (database, (int) paramIds.size());
        onDatabaseChanged();
        if (! save())
            onSaveFailed();
    }

    juce::File Brain::getBackupFile() const
    {
        // For brain_data.qbd this gives brain_data_backup.qbd in the same folder.
        return dataFile.getSiblingFile (dataFile.getFileNameWithoutExtension() + "_backup.qbd");
    }

    bool Brain::copyDataFileToBackup() const
    {
        const auto backup = getBackupFile();
        if (! dataFile.existsAsFile() || backup.getFullPathName().equalsIgnoreCase (dataFile.getFullPathName()))
            return false;

        // Clearing an empty database twice must not cost the backup of the full one.
        if (entriesIn (dataFile) == 0)
            return true;

        // What an older backup holds (or may hold, when it cannot be read) stays too.
        if (backup.existsAsFile() && entriesIn (backup) != 0 && ! backup.moveFileTo (backup.getNonexistentSibling (true)))
            return false;

        return dataFile.copyFileTo (backup);
    }

    std::optional<int> Brain::entriesIn (const juce::File& file)
    {
        if (! file.existsAsFile())
            return std::nullopt;

        const auto xml = StoredXmlReader::parseFile (file, dataFileLimits);
        if (xml == nullptr || xml->getTagName() != "BRAIN_DATA")
            return std::nullopt;

        int n = 0;
        for ([[maybe_unused]] auto* entry : xml->getChildWithTagNameIterator ("ENTRY"))
            ++n;
        return n;
    }

    int Brain::countEntries (const juce::File& file)
    {
        return entriesIn (file).value_or (0);
    }

    juce::ValueTree Brain::generate (const std::vector<TagBlendEntry>& blend, float randomness)
    {
        // A tag listed twice counts once, with the weight of its last mention.
        std::map<juce::String, float> tagWeight;
        for (const auto& b : blend)
            tagWeight[b.tag] = b.weight;

        const auto usable = database.getUsable();
        if (usable.empty())
            return {};

        // The first usable entry sets the length of the result. Shorter entries are left out of
        // the statistics at positions they lack, and extra positions of longer ones are not used.
        const auto dims = usable.front()->params.size();
        if (dims == 0)
            return {};

        float sum = 0.0f;
        for (const auto& [tag, weight] : tagWeight)
            sum += std::max (weight, 0.0f);
        // Written as a negated test so that a NaN sum ends here too, before it becomes a divisor.
        if (! (sum > 0.0f))
            return {};

        // The per-position statistics are the same for every attempt.
        std::vector<float> mu (dims, 0.0f), sigma (dims, 0.0f);
        for (const auto& [tag, weight] : tagWeight)
        {
            // A tag's share of the blend; negative weights count as 0. Weights 3 and 1 give 0.75
            // and 0.25, and with tag means of 0.2 and 0.6 mu becomes 0.15 + 0.15 = 0.3.
            const auto nw = std::max (weight, 0.0f) / sum;
            for (size_t i = 0; i < dims; ++i)
            {
                mu[i] += nw * database.tagMean (tag, (int) i);
                // Standard deviations are blended, not variances: 0.04 and 0.16 at equal shares
                // give 0.5 * 0.2 + 0.5 * 0.4 = 0.3. A tag with a single entry has variance 1 and
                // so spreads its draws widely.
                sigma[i] += nw * std::sqrt (std::max (database.intraTagVariance (tag, (int) i), 0.0f));
            }
        }

        float best = -1.0f;
        std::vector<float> bestVector, chosen, v (dims);

        for (int attempt = 0; attempt < generationAttempts; ++attempt)
        {
            for (size_t i = 0; i < dims; ++i)
            {
                const auto z = normal (rng);
                // randomness scales the spread, and 0 yields the blended mean itself. With mu 0.3,
                // sigma 0.3 and z 1.5, a randomness of 0.5 gives 0.525; at z 3 and randomness 1
                // the sum is 1.2 and is cut to 1.
                v[i] = juce::jlimit (0.0f, 1.0f, mu[i] + sigma[i] * z * randomness);
            }

            const auto q = engine.predict (v, database, neighbours).quality;
            // The first candidate that reaches acceptedQuality ends the search; until then the
            // best one so far is kept, the earlier one on a tie.
            if (q >= acceptedQuality)
            {
                chosen = v;
                break;
            }
            if (q > best)
            {
                best = q;
                bestVector = v;
            }
        }

        if (chosen.empty())
            chosen = bestVector;
        // Still empty when no prediction compared greater than -1, as with NaN.
        if (chosen.empty())
            return {};

        // Works on a copy, so the live parameters do not change. Excluded and unknown parameters
        // keep the value they have in it.
        auto state = apvts.copyState().createCopy();
        for (size_t u = 0; u < paramIds.size() && u < chosen.size(); ++u)
        {
            const auto& id = paramIds[u];
            if (excludedIds.contains (id))   // exact comparison
                continue;
            auto* param = apvts.getParameter (id);
            if (param == nullptr)
                continue;
            const auto value = (double) param->convertFrom0to1 (chosen[u]);
            // Looks at direct children only, and a parameter without a node there is not added.
            if (auto node = state.getChildWithProperty ("id", id); node.isValid())
                node.setProperty ("value", value, nullptr);
        }
        return state;
    }
}
