// The generator's data: database file, queries, weights and predictions.
#include "presets/PresetFixtures.h"
#include "presets/Brain.h"

using velloro::test::PresetFolders;
using Entry = kelvarine::BrainDatabase::LabelledPreset;

namespace
{
    // The uuid is derived from the name, so entries made with the same name also share their uuid.
    Entry entry (const juce::String& name, const juce::String& tag, int quality, std::vector<float> params)
    {
        return { "uuid-" + name, name, tag, quality, std::move (params) };
    }

    // Adds a brain on the fixture's processor, not yet initialised, so that a test can put a
    // database file in place first. The brain is built on the processor's parameter state and is
    // therefore destroyed before the base fixture is taken down.
    class BrainFiles : public PresetFolders
    {
    protected:
        void SetUp() override
        {
            PresetFolders::SetUp();
            brain = std::make_unique<kelvarine::Brain> (processor->apvts);
        }
        void TearDown() override
        {
            brain.reset();
            PresetFolders::TearDown();
        }

        // Writes the file before initialise(), which is the call that reads it. Entries, parameter
        // ids and weights can be inspected on the returned brain straight away.
        kelvarine::Brain& loadFile (const juce::String& xml)
        {
            write (brain->dataFile, xml);
            brain->initialise ({ "mwtarget", "pe1", "masterpitch", "microtuner" });
            return *brain;
        }

        std::unique_ptr<kelvarine::Brain> brain;
    };
}

TEST_F (BrainFiles, ReadsEntriesWithTheirEdgeCases)
{
    auto& b = loadFile ("<BRAIN_DATA>"
                        "<ENTRY uuid=\"1\" name=\"Warm Pad\" tag=\"Pad\" quality=\"2\"><PARAMS><P i=\"0\" v=\"0.1\"/></PARAMS></ENTRY>"
                        "<ENTRY uuid=\"2\" name=\"NoQuality\" tag=\"X\"><PARAMS/></ENTRY>"
                        "<ENTRY uuid=\"3\" name=\"Abc\" tag=\"X\" quality=\"abc\"><params><P i=\"0\" v=\"0.25\"/><P i=\"3\"/></params></ENTRY>"
                        "<entry uuid=\"4\" name=\"lower\" tag=\"X\" quality=\"1\"/>"
                        "<ENTRY uuid=\"5\" name=\"Warm Pad\" tag=\"Keys\" quality=\"1\"><PARAMS><P i=\"1\" v=\"0.9\"/></PARAMS></ENTRY>"
                        "<WEIGHTS><W i=\"0\" id=\"ps1\" v=\"0.3\"/></WEIGHTS>"
                        "</BRAIN_DATA>");

    // Five elements leave three entries: the lower-case "entry" is skipped, though lower-case
    // "params" is accepted, and the first "Warm Pad" gives way to the second, which keeps its own
    // later place. A missing quality reads as 1, one that is not a number as 0.
    ASSERT_EQ (b.database.entries.size(), 3u);
    EXPECT_EQ (b.database.entries[0].name, "NoQuality");
    EXPECT_EQ (b.database.entries[0].quality, 1);
    EXPECT_TRUE (b.database.entries[0].params.empty());
    EXPECT_EQ (b.database.entries[1].quality, 0);
    // Positions 1 and 2 are gaps and become 0, while position 3 is present without a value and
    // becomes 0.5.
    EXPECT_EQ (b.database.entries[1].params, (std::vector<float> { 0.25f, 0.0f, 0.0f, 0.5f }));
    EXPECT_EQ (b.database.entries[2].tag, "Keys");   // the last "Warm Pad" wins
    EXPECT_EQ (b.paramIds.size(), (size_t) kNumParams);
    // The weights cover the whole parameter list, although the file holds just one.
    EXPECT_EQ (b.engine.weights.size(), (size_t) kNumParams);
}

// The root's name is compared with its case. On a mismatch the weights stay empty as well, not
// just the entries.
TEST_F (BrainFiles, WrongRootLoadsNothing)
{
    auto& b = loadFile ("<brain_data><ENTRY name=\"a\" tag=\"t\"/></brain_data>");
    EXPECT_TRUE (b.database.entries.empty());
    EXPECT_TRUE (b.engine.weights.empty());
}

TEST_F (BrainFiles, HugeIndicesDoNotSizeTheVector)
{
    auto& b = loadFile ("<BRAIN_DATA><ENTRY name=\"a\" tag=\"t\" quality=\"7\"><PARAMS>"
                        "<P i=\"2000000000\" v=\"1\"/><P i=\"99999999999999999999\" v=\"1\"/><P i=\"-4\" v=\"1\"/>"
                        "<P i=\"2\" v=\"nan\"/><P i=\"1\" v=\"inf\"/><P i=\"0\" v=\"-3\"/>"
                        "</PARAMS></ENTRY></BRAIN_DATA>");
    // Indices that are negative or beyond the parameter list are dropped, so position 2 sets the
    // length of three. The values nan and inf become 0.5, -3 is clamped to 0, and quality 7 to 2.
    ASSERT_EQ (b.database.entries.size(), 1u);
    EXPECT_EQ (b.database.entries[0].params, (std::vector<float> { 0.0f, 0.5f, 0.5f }));
    EXPECT_EQ (b.database.entries[0].quality, 2);
}

TEST_F (BrainFiles, SaveLoadRoundTripAndBackup)
{
    brain->initialise ({ "mwtarget", "pe1", "masterpitch", "microtuner" });
    EXPECT_TRUE (brain->save());   // empty: only WEIGHTS
    {
        auto xml = juce::XmlDocument::parse (brain->dataFile);
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getNumChildElements(), 1);
        EXPECT_EQ (xml->getFirstChildElement()->getTagName(), "WEIGHTS");
        EXPECT_EQ (xml->getFirstChildElement()->getNumChildElements(), 0);
    }

    int changes = 0;
    brain->onDatabaseChanged = [&] { ++changes; };
    brain->database.entries = { entry ("a", "Pad", 2, { 0.1f, 0.2f, 0.3f }), entry ("b", "Bass", 0, { 1.0f / 3.0f }) };
    // A commit recomputes the weights, saves and then tells the listener once; the W elements
    // checked below exist because there are entries now.
    brain->commitDatabaseChange();
    EXPECT_EQ (changes, 1);
    const auto firstContent = brain->dataFile.loadFileAsString();
    EXPECT_TRUE (firstContent.contains ("<W i=\"0\" id=\"ps1\""));

    // Saving leaves the backup alone: only the clear-all copy writes it, and that
    // copy survives every later save.
    EXPECT_EQ (brain->getBackupFile().getFileName(), "brain_data_backup.qbd");
    EXPECT_FALSE (brain->getBackupFile().exists());
    ASSERT_TRUE (brain->copyDataFileToBackup());
    brain->database.entries.pop_back();
    // Two saves in a row, so that a scheme which moved the previous file into the backup would
    // show up as changed content.
    brain->commitDatabaseChange();
    brain->commitDatabaseChange();
    EXPECT_EQ (brain->getBackupFile().loadFileAsString(), firstContent);
    EXPECT_NE (brain->dataFile.loadFileAsString(), firstContent);

    kelvarine::Brain other (processor->apvts);
    // Puts back the entry popped above. One third has no exact decimal form, so the equality below
    // shows that the file carries enough digits to restore the same float.
    brain->database.entries.push_back (entry ("b", "Bass", 0, { 1.0f / 3.0f }));
    ASSERT_TRUE (brain->save());
    // The second brain finds the same data file by itself, and its entries must come back in the
    // saved order.
    other.initialise ({});
    ASSERT_EQ (other.database.entries.size(), 2u);
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ (other.database.entries[i].uuid, brain->database.entries[i].uuid);
        EXPECT_EQ (other.database.entries[i].tag, brain->database.entries[i].tag);
        EXPECT_EQ (other.database.entries[i].quality, brain->database.entries[i].quality);
        EXPECT_EQ (other.database.entries[i].params, brain->database.entries[i].params);   // exact floats
    }

    // A failed save is reported.
    int failures = 0;
    brain->onSaveFailed = [&] { ++failures; };
    // The parent of this path is an ordinary file, so nothing can be created beneath it and the
    // save fails whatever rights the test runs with.
    brain->dataFile = write (userDir.getChildFile ("plain-file"), "x").getChildFile ("brain_data.qbd");
    brain->commitDatabaseChange();
    EXPECT_EQ (failures, 1);
}

TEST_F (BrainFiles, UnreadableDatabaseIsLeftAloneAndTheBackupKeepsGoodContent)
{
    const juce::String good = "<BRAIN_DATA><ENTRY name=\"good\" tag=\"t\"/><WEIGHTS/></BRAIN_DATA>";
    write (brain->getBackupFile(), good);
    const juce::String damaged = "<BRAIN_DATA><ENTRY name=\"good\" ta";
    auto& b = loadFile (damaged);
    EXPECT_TRUE (b.database.entries.empty());
    EXPECT_EQ (b.dataFile.loadFileAsString(), damaged);   // reading changes nothing

    // The first commit after an unreadable load replaces the damaged file with the entries in
    // memory, while the backup keeps the good content.
    b.database.entries.push_back (entry ("new", "t", 1, { 0.5f }));
    b.commitDatabaseChange();
    EXPECT_EQ (b.getBackupFile().loadFileAsString(), good);
    EXPECT_TRUE (b.dataFile.loadFileAsString().contains ("name=\"new\""));

    // The clear-all copy.
    EXPECT_TRUE (b.copyDataFileToBackup());
    EXPECT_EQ (b.getBackupFile().loadFileAsString(), b.dataFile.loadFileAsString());
}

// The clear-all copy never puts less over a backup: an empty database is not copied,
// and a backup that holds sounds, or may (it cannot be read), moves to a numbered name.
TEST_F (BrainFiles, TheClearAllCopyReplacesNoBackup)
{
    const juce::String none = "<BRAIN_DATA><WEIGHTS/></BRAIN_DATA>";
    const juce::String one = "<BRAIN_DATA><ENTRY name=\"a\" tag=\"t\"/><WEIGHTS/></BRAIN_DATA>";
    const juce::String two = "<BRAIN_DATA><ENTRY name=\"a\" tag=\"t\"/><ENTRY name=\"b\" tag=\"t\"/><WEIGHTS/></BRAIN_DATA>";
    const juce::String damaged = "<BRAIN_DATA><ENTRY name=\"a\" ta";
    struct Case { juce::String backup, data, backupAfter, numberedAfter; };
    const Case cases[] = {
        { {}, two, two, {} },           // the first backup
        { two, none, two, {} },         // nothing to back up: the backup stays
        { none, one, one, {} },         // a backup without sounds is replaced
        { two, one, one, two },         // the older backup moves aside
        { damaged, one, one, damaged }, // so does one that cannot be read
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ((c.backup + " | " + c.data).toStdString());
        const auto backup = brain->getBackupFile();
        const auto numbered = backup.getSiblingFile ("brain_data_backup(2).qbd");
        backup.deleteFile();
        numbered.deleteFile();
        if (c.backup.isNotEmpty())
            write (backup, c.backup);
        write (brain->dataFile, c.data);

        EXPECT_TRUE (brain->copyDataFileToBackup());
        EXPECT_EQ (backup.loadFileAsString(), c.backupAfter);
        EXPECT_EQ (numbered.existsAsFile() ? numbered.loadFileAsString() : juce::String(), c.numberedAfter);
        EXPECT_EQ (kelvarine::Brain::countEntries (brain->dataFile), c.data == two ? 2 : c.data == one ? 1 : 0);
    }
}

// Files that made the framework's parser overflow its stack or read past its buffer.
TEST_F (BrainFiles, DeepOrCutFilesLoadNothingAndStayAsTheyAre)
{
    // The first nests 100000 elements deep, the second adds stray text at each level, and the
    // third stops after 0xC3, the lead byte of a two-byte UTF-8 character. The complete entry in
    // the third must not be loaded either.
    const std::string files[] = {
        "<BRAIN_DATA>" + juce::String::repeatedString ("<ENTRY>", 100000).toStdString() + "</BRAIN_DATA>",
        "<BRAIN_DATA>" + juce::String::repeatedString ("<ENTRY>/>", 100000).toStdString() + "</BRAIN_DATA>",
        "<BRAIN_DATA><ENTRY name=\"a\" tag=\"t\"/><ENTRY name=\"cut\xC3",
    };
    for (const auto& bytes : files)
    {
        // Written as raw bytes, since the cut character is not valid text and must reach the
        // parser unchanged.
        ASSERT_TRUE (brain->dataFile.replaceWithData (bytes.data(), bytes.size()));
        brain->database.entries.clear();
        brain->load();
        EXPECT_TRUE (brain->database.entries.empty());
        juce::MemoryBlock after;
        ASSERT_TRUE (brain->dataFile.loadFileAsData (after));
        EXPECT_EQ (after.toString().toStdString(), bytes);
    }
}

TEST_F (BrainFiles, ExtractsTheNormalisedVector)
{
    brain->initialise ({});
    // A copy, so the edits below leave the processor alone and a value found in the vector can be
    // traced to the state or to the live parameter.
    auto state = processor->apvts.copyState();
    // The state holds plain values, here 475, and the extraction converts them to 0..1 with the
    // parameter's own range.
    state.getChildWithProperty ("id", "masterpitch").setProperty ("value", 475.0, nullptr);
    // A parameter that is in the state without a value counts as plain 0, unlike one missing from
    // it, which takes the live value.
    state.getChildWithProperty ("id", "volume2").removeProperty ("value", nullptr);
    state.removeChild (state.getChildWithProperty ("id", "hr1"), nullptr);
    processor->apvts.getParameter ("hr1")->setValueNotifyingHost (0.75f);

    const auto v = brain->extractParamVector (state);
    ASSERT_EQ (v.size(), (size_t) kNumParams);
    // Looks a value up by its id's place in paramIds; the id must be in that list, as the result
    // is not checked.
    auto at = [&] (const char* id) { return v[(size_t) std::distance (brain->paramIds.begin(), std::find (brain->paramIds.begin(), brain->paramIds.end(), juce::String (id)))]; };
    EXPECT_FLOAT_EQ (at ("masterpitch"), processor->apvts.getParameter ("masterpitch")->convertTo0to1 (475.0f));
    EXPECT_FLOAT_EQ (at ("volume2"), processor->apvts.getParameter ("volume2")->convertTo0to1 (0.0f));
    EXPECT_FLOAT_EQ (at ("hr1"), 0.75f);   // not in the state: its current value
}

TEST (BrainDatabaseTest, Queries)
{
    kelvarine::BrainDatabase db;
    db.entries = { entry ("1", "b", 1, { 0.2f }), entry ("2", "A", 2, { 0.6f }), entry ("3", "a", 1, {}),
                   entry ("4", "Z", 0, { 0.0f }), entry ("5", "b", 2, { 0.6f }) };
    // Tags are sorted without regard to case but kept apart by it, so "A" and "a" both appear. "Z"
    // is missing because its only entry has quality 0.
    const auto tags = db.getKnownTags();
    ASSERT_EQ (tags.size(), 3);
    EXPECT_TRUE (tags[0].equalsIgnoreCase ("a") && tags[1].equalsIgnoreCase ("a") && tags[0] != tags[1]);
    EXPECT_EQ (tags[2], "b");
    // Quality 0 alone rules an entry out; entry 3 counts although it has no values.
    EXPECT_EQ (db.getUsable().size(), 4u);
    EXPECT_EQ (db.getUsableByTag ("b").size(), 2u);

    // Quality 2 weighs three times as much as quality 1: (0.2 + 3 * 0.6) / 4 = 0.5. The variance
    // uses the same weights: (0.09 + 3 * 0.01) / 4 = 0.03.
    EXPECT_FLOAT_EQ (db.tagMean ("b", 0), 0.5f);
    EXPECT_NEAR (db.intraTagVariance ("b", 0), 0.03f, 1e-7f);
    EXPECT_FLOAT_EQ (db.intraTagVariance ("A", 0), 1.0f);   // one entry
    EXPECT_FLOAT_EQ (db.intraTagVariance ("b", 5), 1.0f);   // nobody holds the position
    // With no values to average, the mean falls back to the middle of the range.
    EXPECT_FLOAT_EQ (db.tagMean ("b", 5), 0.5f);
}

TEST (SimilarityEngineTest, Weights)
{
    kelvarine::SimilarityEngine engine;
    kelvarine::BrainDatabase db;
    db.entries = { entry ("1", "Pad", 1, { 0.1f, 0.9f }), entry ("2", "Pad", 1, { 0.3f, 0.2f }) };
    // A single tag gives nothing to tell apart, so the weights are all 1 however much its entries
    // differ.
    engine.recomputeWeights (db, 6);
    EXPECT_EQ (engine.weights, std::vector<float> (6, 1.0f));

    // A count of 0 leaves the earlier six weights standing.
    engine.recomputeWeights (db, 0);
    EXPECT_EQ (engine.weights.size(), 6u);

    // Position 3 agrees across the tags, position 5 separates them.
    db.entries = {
        entry ("1", "Pad", 1, { 0.5f, 0.5f, 0.5f, 0.4f, 0.5f, 0.1f }),
        entry ("2", "Pad", 1, { 0.5f, 0.5f, 0.5f, 0.4f, 0.5f, 0.12f }),
        entry ("3", "Bass", 1, { 0.5f, 0.5f, 0.5f, 0.4f, 0.5f, 0.9f }),
        entry ("4", "Bass", 1, { 0.5f, 0.5f, 0.5f, 0.4f, 0.5f, 0.88f }),
    };
    // At position 5 the tag means are 0.11 and 0.89, while the entries within a tag lie only 0.02
    // apart, which earns the full weight. At position 3 the means are equal, which gives 0.
    engine.recomputeWeights (db, 6);
    EXPECT_FLOAT_EQ (engine.weights[3], 0.0f);
    EXPECT_FLOAT_EQ (engine.weights[5], 1.0f);
}

TEST (SimilarityEngineTest, Predictions)
{
    kelvarine::SimilarityEngine engine;
    kelvarine::BrainDatabase db;
    EXPECT_EQ (engine.predict ({ 0.5f }, db, 5).quality, 0.0f);

    // An entry without values has no position in common with the query, so it is passed over and
    // the result is that of an empty database.
    db.entries = { entry ("e", "Pad", 2, {}) };
    const auto empty = engine.predict ({ 0.5f }, db, 5);
    EXPECT_EQ (empty.quality, 0.0f);
    EXPECT_EQ (empty.closestTag, "");

    db.entries = { entry ("1", "Pad", 2, { 0.0f, 0.0f }), entry ("2", "Bass", 1, { 1.0f, 0.0f }),
                   entry ("3", "Keys", 2, { 0.0f, 1.0f }) };
    // k beyond the entries: all three count.
    const auto p = engine.predict ({ 0.5f, 0.5f, 0.9f }, db, 5);   // longer query: common positions only
    // Each entry differs from the query by 0.5 at two positions, so the distance is sqrt(0.25 +
    // 0.25), a sum and not a mean. Equal distances cancel the weights and leave (2 + 1 + 2) / 3,
    // about 1.67.
    const float d1 = std::sqrt (0.5f), w = 1.0f / (d1 + 1e-6f);
    EXPECT_NEAR (p.quality, (2.0f * w + 1.0f * w + 2.0f * w) / (3.0f * w), 1e-5f);
    EXPECT_NEAR (p.distance, d1, 1e-6f);

    // An avoid entry at distance 0 all but fixes the prediction.
    db.entries.push_back (entry ("avoid", "Pad", 0, { 0.3f, 0.3f }));
    // The exact match weighs 1 / 1e-6 = 1000000, the other three about 5 together, so the quality
    // falls to roughly 0.00001. Entries of quality 0 thus take part in predictions although
    // getUsable() leaves them out.
    const auto avoided = engine.predict ({ 0.3f, 0.3f }, db, 5);
    EXPECT_LT (avoided.quality, 1e-4f);
    EXPECT_EQ (avoided.closestTag, "Pad");
    EXPECT_EQ (avoided.distance, 0.0f);

    // Positions beyond the weights count with 1.
    engine.weights = { 0.0f };
    // Weight 0 hides the difference of 0.7 at position 0, and position 1 matches the avoid entry
    // exactly. With k = 1 that entry alone decides the distance.
    const auto weighted = engine.predict ({ 1.0f, 0.3f }, db, 1);
    EXPECT_EQ (weighted.distance, 0.0f);
}
