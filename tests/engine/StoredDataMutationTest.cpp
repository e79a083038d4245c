// Seeded mutations of what the program's own writers produce, fed to the real entry
// points of every reader of stored data: the plug-in state, the preset library's scan
// and load, the generator database and the controller map. After every input the
// processor must be consistent and play finite audio, and no user file may have been
// changed without a copy of what it held.
#include "presets/PresetFixtures.h"
#include "support/StateBlock.h"
#include "support/StoredDataMutator.h"
#include "support/TestHelpers.h"

#include "engine/MidiCCLearnManager.h"
#include "engine/PluginStateBlock.h"
#include "engine/StoredXmlReader.h"
#include "engine/TextNumbers.h"
#include "presets/Brain.h"
#include "presets/PresetGenerator.h"

#include <fstream>
#include <map>

using velloro::test::PresetFolders;
using velloro::test::StoredDataMutator;

namespace
{
    // Inputs per reader: enough to meet every kind of mutation many times, few enough
    // to stay well within a minute each under the sanitizers.
    constexpr int inputsPerReader = 200;

    std::string bytesOf (const juce::File& file)
    {
        juce::MemoryBlock data;
        file.loadFileAsData (data);
        return { static_cast<const char*> (data.getData()), data.getSize() };
    }

    // A plain write: the library's own writer syncs to disk, which is slow hundreds of times.
    void writeBytes (const juce::File& file, const std::string& bytes)
    {
        std::ofstream out (file.getFullPathName().toStdString(), std::ios::binary | std::ios::trunc);
        out.write (bytes.data(), (std::streamsize) bytes.size());
        ASSERT_TRUE (out.good());
    }

    std::map<juce::String, std::string> snapshot (const juce::File& folder)
    {
        std::map<juce::String, std::string> files;
        for (const auto& f : folder.findChildFiles (juce::File::findFiles, true, "*"))
            files[f.getFullPathName()] = bytesOf (f);
        return files;
    }

    class StoredDataMutation : public PresetFolders
    {
    protected:
        void SetUp() override
        {
            PresetFolders::SetUp();
            processor->presetManager.factoryDirectory = factoryDir;   // empty: only the user's files
            processor->setPlayConfigDetails (0, 2, 44100.0, 512);
            processor->prepareToPlay (44100.0, 512);
        }

        // Every parameter within its range, tempo and root sane.
        ::testing::AssertionResult consistent() const
        {
            for (int row = 0; row < kNumParams; ++row)
            {
                const float v = processor->getRawValue (row);
                if (! (v >= FxParams[row].minValue && v <= FxParams[row].maxValue))
                    return ::testing::AssertionFailure() << FxParams[row].id << " = " << v;
            }
            const float tempo = processor->bpmInternal.load();
            if (! (tempo >= 1.0f && tempo <= 999.0f))
                return ::testing::AssertionFailure() << "tempo " << tempo;
            if (processor->scaleRoot.load() < 0 || processor->scaleRoot.load() > 11)
                return ::testing::AssertionFailure() << "root " << processor->scaleRoot.load();
            return ::testing::AssertionSuccess();
        }

        // Two notes far apart, moved by controllers on the way, played for three blocks and released.
        ::testing::AssertionResult playsFinite (StoredDataMutator& random)
        {
            juce::AudioBuffer<float> buffer (2, 512);
            juce::MidiBuffer midi;
            for (int cc = 0; cc < 128; cc += 1 + random.below (8))
                if (cc != 120 && cc != 121 && cc != 123 && cc != 64)
                    midi.addEvent (juce::MidiMessage::controllerEvent (1, cc, random.below (128)), 0);
            for (int note : { 40, 79 })
                midi.addEvent (juce::MidiMessage::noteOn (1, note, 0.9f), 1);

            for (int i = 0; i < 3; ++i)
            {
                if (i == 2)
                    for (int note : { 40, 79 })
                        midi.addEvent (juce::MidiMessage::noteOff (1, note), 0);
                processor->processBlock (buffer, midi);
                midi.clear();
                if (auto r = velloro::test::allFiniteAndBounded (buffer, 1.0f); ! r)
                    return r << " in block " << i;
            }
            return ::testing::AssertionSuccess();
        }

        void moveEveryParameter (int seed)
        {
            juce::Random random (seed);
            for (auto* p : processor->getParameters())
                p->setValueNotifyingHost (random.nextFloat());
        }
    };
}

TEST_F (StoredDataMutation, PluginState)
{
    moveEveryParameter (3);
    processor->bpmInternal = 97.5f;
    processor->scaleRoot = 4;
    processor->apvts.state.appendChild (juce::ValueTree::fromXml (R"(<PROGRAM NAME="Mine" TYPE="Pad" AUTHOR="me"/>)"), nullptr);
    processor->apvts.state.appendChild (juce::ValueTree::fromXml (R"(<NOTES TEXT="caf&#233; &amp; more"/>)"), nullptr);
    processor->filterTreeState.appendChild (juce::ValueTree::fromXml (R"(<FilterTree><OPEN id="Types"><OPEN id="Pad"/></OPEN></FilterTree>)"), nullptr);
    // A child of a later version, holding values of its own.
    processor->apvts.state.appendChild (juce::ValueTree::fromXml (R"(<Later><PARAM id="ps1" value="0.25"/><X id="pt1" value="1"/></Later>)"), nullptr);

    juce::MemoryBlock valid;
    processor->getStateInformation (valid);
    const std::string validText (static_cast<const char*> (valid.getData()) + 8, valid.getSize() - 9);

    StoredDataMutator random (15001);
    for (int i = 0; i < inputsPerReader; ++i)
    {
        auto block = velloro::test::stateBlockFromText (random.mutate (validText));
        if (random.below (20) == 0)   // a damaged header or a cut block now and then
            static_cast<char*> (block.getData())[random.below (8)] ^= (char) (1 << random.below (8));
        if (random.below (20) == 0)
            block.setSize ((size_t) random.below ((int) block.getSize() + 1));

        processor->setStateInformation (block.getData(), (int) block.getSize());
        ASSERT_TRUE (consistent()) << "input " << i;

        // Everything else that reads numbers of the restored state: the generator's
        // vector and its tree walk, and the preset save.
        for (auto v : processor->brain.extractParamVector (processor->apvts.copyState()))
            ASSERT_TRUE (v >= 0.0f && v <= 1.0f) << "input " << i;
        kelvarine::PresetGenerator::applyParameterTree (processor->apvts.copyState(), processor->apvts);
        ASSERT_TRUE (consistent()) << "input " << i;
        const auto cleaned = processor->presetManager.cleanStateForSaving (processor->apvts.copyState());
        ASSERT_EQ (cleaned.getNumChildren() >= kNumParams, true) << "input " << i;
        ASSERT_TRUE (playsFinite (random)) << "input " << i;

        // What the program writes back is read again, to the same values.
        std::vector<float> values;
        for (int row = 0; row < kNumParams; ++row)
            values.push_back (processor->getRawValue (row));
        juce::MemoryBlock copy;
        processor->getStateInformation (copy);
        ASSERT_NE (PluginStateBlock::readXml (copy.getData(), (int) copy.getSize()), nullptr) << "input " << i;
        processor->setStateInformation (copy.getData(), (int) copy.getSize());
        for (int row = 0; row < kNumParams; ++row)
            ASSERT_EQ (processor->getRawValue (row), values[(size_t) row]) << FxParams[row].id << ", input " << i;
    }
}

TEST_F (StoredDataMutation, PresetScanAndLoad)
{
    auto& library = processor->presetManager;

    // Written the way the save panel writes a preset; a second file of the same name
    // makes every scan rename one of them.
    moveEveryParameter (5);
    const kelvarine::ProgramMetadata metadata { "Mutant", "me", "Pad", "notes with \"quotes\" & caf\xC3\xA9" };
    const auto tree = metadata.createUpdatedValueTree (library.cleanStateForSaving (processor->apvts.copyState()));
    const auto file = userDir.getChildFile ("Pad - Mutant.xml");
    ASSERT_TRUE (kelvarine::PresetText::writeXmlFile (*tree.createXml(), file));
    const auto valid = bytesOf (file);
    writeBytes (userDir.getChildFile ("Pad - Mutant_2.xml"), valid);

    StoredDataMutator random (15002);
    for (int i = 0; i < inputsPerReader; ++i)
    {
        writeBytes (file, random.mutate (valid));
        const auto before = snapshot (userDir);

        library.reloadAllPresets();
        for (const auto& preset : library.presets)
        {
            if (preset->path != file.getFullPathName())
                continue;
            library.loadPreset (preset.get());
            ASSERT_TRUE (consistent()) << "input " << i;
            ASSERT_TRUE (playsFinite (random)) << "input " << i;
        }

        ASSERT_EQ (snapshot (userDir), before) << "input " << i;
    }
}

TEST_F (StoredDataMutation, GeneratorDatabase)
{
    auto& brain = processor->brain;
    juce::Random values (7);
    const char* tags[] = { "Pad", "Bass", "Keys" };
    for (int n = 0; n < 6; ++n)
    {
        kelvarine::BrainDatabase::LabelledPreset e { "id-" + juce::String (n), "Sound \"" + juce::String (n) + "\"", tags[n % 3], n % 3, {} };
        for (size_t k = 0; k < brain.paramIds.size(); ++k)
            e.params.push_back (values.nextFloat());
        brain.database.entries.push_back (e);
    }
    brain.engine.recomputeWeights (brain.database, (int) brain.paramIds.size());
    ASSERT_TRUE (brain.save());
    const auto valid = bytesOf (brain.dataFile);

    StoredDataMutator random (15003);
    for (int i = 0; i < inputsPerReader; ++i)
    {
        writeBytes (brain.dataFile, random.mutate (valid));
        const auto before = snapshot (userDir);

        brain.database.entries.clear();
        brain.load();
        for (const auto& e : brain.database.entries)
        {
            ASSERT_TRUE (e.quality >= 0 && e.quality <= 2) << "input " << i;
            ASSERT_LE (e.params.size(), brain.paramIds.size()) << "input " << i;
            for (auto v : e.params)
                ASSERT_TRUE (v >= 0.0f && v <= 1.0f) << "input " << i;
        }
        for (auto w : brain.engine.weights)
            ASSERT_TRUE (std::isfinite (w)) << "input " << i;

        // Generate from what was read and apply it as the generator panel does.
        std::vector<kelvarine::PresetGenerator::TagRow> rows;
        for (const auto& tag : brain.database.getKnownTags())
            rows.push_back ({ tag, 1.0 });
        kelvarine::PresetGenerator::generateAndApply (brain, processor->apvts, &processor->undoManager, 0.5, rows);

        ASSERT_TRUE (consistent()) << "input " << i;
        ASSERT_TRUE (playsFinite (random)) << "input " << i;
        ASSERT_EQ (snapshot (userDir), before) << "input " << i;
    }
}

TEST_F (StoredDataMutation, ControllerMap)
{
    auto& map = processor->midiCCManager;
    for (int n = 0; n < 24; ++n)
        map.bindManually (processor->apvts.getParameter (FxParams[n * 4].id), n % 7, n % 2 == 0 ? 0.1f : 0.9f, n % 2 == 0 ? 0.8f : 0.2f);
    map.saveToFile (map.mapFile);
    const auto valid = bytesOf (map.mapFile);

    StoredDataMutator random (15004);
    for (int i = 0; i < inputsPerReader; ++i)
    {
        const auto bytes = random.mutate (valid);
        writeBytes (map.mapFile, bytes);

        // The processor's own map drives the parameters of the next blocks.
        map.loadFromFile();
        ASSERT_TRUE (playsFinite (random)) << "input " << i;
        ASSERT_TRUE (consistent()) << "input " << i;

        // A map that reads the file and goes writes it back: whatever it would drop of
        // the file is in a copy first.
        {
            kelvarine::MidiCCLearnManager reader;
            reader.mapFile = map.mapFile;
            reader.valueTreeState = &processor->apvts;
            reader.loadFromFile();
        }
        bool kept = false;
        for (const auto& f : userDir.findChildFiles (juce::File::findFiles, false, "*.bak"))
            kept = kept || bytesOf (f) == bytes;
        if (! kept && bytesOf (map.mapFile) != bytes)
        {
            // Rewritten without a copy: only its form may have changed. It was a map, and
            // every element it listed is a binding of the rewritten file.
            constexpr StoredXmlReader::Limits generous { 64u << 20, 1 << 20, 1 << 24, 1 << 20, 1 << 24 };
            const auto original = StoredXmlReader::parse (bytes.data(), bytes.size(), generous);
            const auto rewritten = StoredXmlReader::parseFile (map.mapFile, generous);
            ASSERT_NE (original, nullptr) << "input " << i;
            ASSERT_NE (rewritten, nullptr) << "input " << i;
            ASSERT_TRUE (original->getTagName().equalsIgnoreCase ("MIDICCMap")) << "input " << i;
            ASSERT_EQ (original->getNumChildElements(), rewritten->getNumChildElements()) << "input " << i;
        }
        for (const auto& f : userDir.findChildFiles (juce::File::findFiles, false, "*.bak"))
            f.deleteFile();
    }
}
