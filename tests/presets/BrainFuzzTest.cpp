// Damaged database files: whatever the file holds, loading must neither crash
// nor allocate without bound, and must leave a consistent database.
#include "presets/PresetFixtures.h"
#include "presets/Brain.h"

#include <fstream>
#include <random>
#include <sys/resource.h>

using velloro::test::PresetFolders;

namespace
{
    // This is a high-water mark that never falls during the process, so the difference of two
    // readings shows only growth beyond the earlier peak.
    long peakResidentKilobytes()
    {
        rusage usage {};
        getrusage (RUSAGE_SELF, &usage);
        return usage.ru_maxrss;
    }

    // Fills the brain with six entries of 24 values from a fixed seed, saves them and returns the
    // file's text as the source for the damage. Tag and quality run in step (Pad 0, Bass 1, Keys
    // 2), so each quality occurs twice.
    std::string validDatabase (kelvarine::Brain& brain)
    {
        std::mt19937 rng (5);
        std::uniform_real_distribution<float> value (0.0f, 1.0f);
        const char* tags[] = { "Pad", "Bass", "Keys" };
        for (int n = 0; n < 6; ++n)
        {
            kelvarine::BrainDatabase::LabelledPreset e { "id" + juce::String (n), "Sound " + juce::String (n), tags[n % 3], n % 3, {} };
            for (int i = 0; i < 24; ++i)
                e.params.push_back (value (rng));
            brain.database.entries.push_back (e);
        }
        brain.engine.recomputeWeights (brain.database, (int) brain.paramIds.size());
        EXPECT_TRUE (brain.save());
        return brain.dataFile.loadFileAsString().toStdString();
    }

    // Applies one to four random kinds of damage in a row to a copy of the source. Later ones work
    // on what earlier ones left, so a single case can combine, say, a repeated block with a cut in
    // the middle of it.
    std::string mutate (const std::string& source, std::mt19937& rng)
    {
        auto s = source;
        std::uniform_int_distribution<size_t> position (0, s.size() - 1);
        static const char* const replacements[] = {
            "2000000000", "-2147483649", "99999999999999999999", "nan", "inf", "-inf", "1e999", "-0",
            "\"", "<", ">", "/>", "</ENTRY>", "<ENTRY>", "&amp;", "&#0;", "\xff\xfe", "",
        };
        std::uniform_int_distribution<int> kind (0, 6), pick (0, (int) std::size (replacements) - 1);

        const int mutations = 1 + (int) (rng() % 4);
        for (int m = 0; m < mutations && ! s.empty(); ++m)
        {
            // The length changes with each mutation, so the range is set anew. A truncation to
            // nothing ends the loop instead, since size() - 1 would wrap round on an empty string.
            position = std::uniform_int_distribution<size_t> (0, s.size() - 1);
            switch (kind (rng))
            {
                case 0: s.resize (position (rng)); break;                                    // truncation
                case 1: s[position (rng)] ^= (char) (1 << (rng() % 8)); break;               // bit flip
                case 2:                                                                      // a value replaced
                {
                    // The quote found may be a closing one; then the text between two attributes
                    // is replaced, which damages the markup rather than a value.
                    const auto quote = s.find ('"', position (rng));
                    if (quote != std::string::npos)
                    {
                        const auto end = s.find ('"', quote + 1);
                        if (end != std::string::npos)
                            s.replace (quote + 1, end - quote - 1, replacements[pick (rng)]);
                    }
                    break;
                }
                case 3: s.insert (position (rng), replacements[pick (rng)]); break;
                case 4:                                                                      // a block repeated
                {
                    const auto at = position (rng);
                    const auto length = std::min<size_t> (s.size() - at, 1 + rng() % 400);
                    const auto block = s.substr (at, length);
                    // The bound is drawn again on each pass, so long runs are rare: there is at
                    // least one copy and never more than 50.
                    for (int r = 0; r < 1 + (int) (rng() % 50); ++r)
                        s.insert (at, block);
                    break;
                }
                case 5:                                                                      // another root
                {
                    // Only the first occurrence changes, so the opening tag no longer matches the
                    // closing one. An earlier mutation may have removed the name altogether.
                    const auto root = s.find ("BRAIN_DATA");
                    if (root != std::string::npos)
                        s.replace (root, 10, rng() % 2 ? "brain_data" : "ENTRY");
                    break;
                }
                default: s.erase (position (rng), 1 + rng() % 64); break;                   // a cut
            }
        }
        return s;
    }
}

TEST_F (PresetFolders, DamagedDatabasesLoadSafely)
{
    kelvarine::Brain brain (processor->apvts);
    brain.initialise ({ "mwtarget", "pe1", "masterpitch", "microtuner" });
    const auto valid = validDatabase (brain);

    // The fixed seed makes the run repeatable, so the case number in a failure message leads back
    // to the same bytes.
    std::mt19937 rng (424242);
    for (int n = 0; n < 10000; ++n)
    {
        // Each case starts from the valid text again, so damage does not pile up from case to
        // case.
        const auto bytes = mutate (valid, rng);
        {
            // A plain write: the library's own writer syncs to disk, which is slow ten thousand times.
            std::ofstream out (brain.dataFile.getFullPathName().toStdString(), std::ios::binary | std::ios::trunc);
            // The surrounding block closes the stream, and so flushes it, before load() reads the
            // file.
            out.write (bytes.data(), (std::streamsize) bytes.size());
            ASSERT_TRUE (out.good());
        }
        // Emptied first, so that the entries checked below come from this load and not from the
        // case before.
        brain.database.entries.clear();
        brain.load();

        for (const auto& e : brain.database.entries)
        {
            ASSERT_LE (e.params.size(), brain.paramIds.size()) << "case " << n;
            ASSERT_TRUE (e.quality >= 0 && e.quality <= 2) << "case " << n;
            for (auto v : e.params)
                ASSERT_TRUE (v >= 0.0f && v <= 1.0f) << "case " << n;
        }
        for (auto w : brain.engine.weights)
            ASSERT_TRUE (std::isfinite (w)) << "case " << n;

        // The query sits in the middle of each parameter's range. The prediction has to stay
        // within the quality scale of 0 to 2 even when the damage left no entries at all.
        const auto p = brain.engine.predict (std::vector<float> (brain.paramIds.size(), 0.5f), brain.database, 5);
        ASSERT_TRUE (std::isfinite (p.quality) && p.quality >= 0.0f && p.quality <= 2.0f) << "case " << n;
    }
}

TEST_F (PresetFolders, HugeIndicesStaySmallAndTheProcessorStillStarts)
{
    // The file has to be in place before the processor is built, because the processor's own brain
    // loads it during construction.
    const auto file = kelvarine::Platform::userPresetsDirectory().getChildFile ("brain_data.qbd");
    juce::String xml = "<BRAIN_DATA>";
    // Each entry has its own name, since entries that share one collapse into the last of them and
    // the count of 50 would not hold.
    for (int n = 0; n < 50; ++n)
        xml << "<ENTRY name=\"e" << n << "\" tag=\"t\" quality=\"2000000000\"><PARAMS><P i=\"2000000000\" v=\"1\"/>"
            << "<P i=\"2147483647\" v=\"nan\"/><P i=\"5\" v=\"0.5\"/></PARAMS></ENTRY>";
    xml << "</BRAIN_DATA>";
    ASSERT_TRUE (file.replaceWithText (xml));
    const auto text = file.loadFileAsString();

    // The old processor goes first, so the two are never alive together and the growth measured
    // belongs to the new one.
    processor.reset();
    const auto before = peakResidentKilobytes();
    processor = std::make_unique<DrovaneAudioProcessor>();
    // The limit is 100 MB. A single vector of floats sized by index 2000000000 would take about 8
    // GB.
    EXPECT_LT (peakResidentKilobytes() - before, 100 * 1024);

    ASSERT_EQ (processor->brain.database.entries.size(), 50u);
    // The highest index that counts is 5, which makes six positions; the two huge ones are
    // dropped.
    for (const auto& e : processor->brain.database.entries)
        EXPECT_EQ (e.params.size(), 6u);
    EXPECT_EQ (file.loadFileAsString(), text);   // reading wrote nothing
}
