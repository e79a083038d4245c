// Cost of one click on "Generate": up to 64 draws, each predicted against the
// whole database, on a database of 1,000 rated sounds.
#include <benchmark/benchmark.h>

#include "engine/PluginProcessor.h"
#include "presets/PresetGenerator.h"

#include <random>

namespace
{
    // Replaces the database with `count` made-up entries, each holding one random value per
    // parameter id, and then recomputes the engine's weights so that predictions match the new
    // entries.
    void fillDatabase (kelvarine::Brain& brain, int count)
    {
        // The fixed seed gives the same values on each run, so timings can be compared between
        // builds.
        std::mt19937 rng (7);
        std::uniform_real_distribution<float> value (0.0f, 1.0f);
        const char* tags[] = { "Pad", "Lead", "Bass", "Keys", "Pluck", "FX" };
        brain.database.entries.clear();
        for (int n = 0; n < count; ++n)
        {
            // The tag and the number after it depend on n alone: n = 7 gives "Lead" (7 % 6 = 1)
            // and 2 (1 + 7 % 2).
            kelvarine::BrainDatabase::LabelledPreset e { juce::String (n), "Sound " + juce::String (n), tags[n % 6], 1 + n % 2, {} };
            for (size_t i = 0; i < brain.paramIds.size(); ++i)
                e.params.push_back (value (rng));
            brain.database.entries.push_back (std::move (e));
        }
        brain.engine.recomputeWeights (brain.database, (int) brain.paramIds.size());
    }
}

// All but one in 25 sounds are "avoid", so draws are nearly always predicted below 0.5
// and all 64 run: the worst case of one click.
static void BM_BrainGenerate64Draws (benchmark::State& state)
{
    DrovaneAudioProcessor processor;
    auto& brain = processor.brain;
    fillDatabase (brain, 1000);
    // Entries 0, 25, up to 975 get quality 1, which is 40 of the 1,000.
    for (size_t n = 0; n < brain.database.entries.size(); ++n)
        brain.database.entries[n].quality = n % 25 == 0 ? 1 : 0;
    // The weights from fillDatabase() belong to the old ratings, so they are computed again before
    // the timed loop.
    brain.engine.recomputeWeights (brain.database, (int) brain.paramIds.size());

    const std::vector<kelvarine::Brain::TagBlendEntry> blend { { "Pad", 0.5f }, { "Keys", 0.3f } };
    int accepted = 0;
    for (auto _ : state)
    {
        const auto tree = brain.generate (blend, 0.7f);
        // The check below runs a prediction of its own, which must stay out of the measured time.
        state.PauseTiming();
        if (brain.engine.predict (brain.extractParamVector (tree), brain.database, 5).quality >= 0.5f)
            ++accepted;   // ended before the 64th draw
        state.ResumeTiming();
    }
    // A share from 0 to 1: 3 accepted results in 200 iterations show as 0.015. A value near 0
    // confirms the worst case was measured.
    state.counters["accepted"] = benchmark::Counter ((double) accepted / (double) state.iterations());
}
BENCHMARK (BM_BrainGenerate64Draws)->Unit (benchmark::kMillisecond);

static void BM_BrainPredict (benchmark::State& state)
{
    DrovaneAudioProcessor processor;
    auto& brain = processor.brain;
    fillDatabase (brain, 1000);
    // The query needs one value per parameter id, like the entries it is compared with.
    const std::vector<float> x (brain.paramIds.size(), 0.5f);
    for (auto _ : state)
        benchmark::DoNotOptimize (brain.engine.predict (x, brain.database, 5));
}
BENCHMARK (BM_BrainPredict)->Unit (benchmark::kMicrosecond);

static void BM_BrainRecomputeWeights (benchmark::State& state)
{
    DrovaneAudioProcessor processor;
    auto& brain = processor.brain;
    fillDatabase (brain, 1000);
    for (auto _ : state)
        brain.engine.recomputeWeights (brain.database, (int) brain.paramIds.size());
}
BENCHMARK (BM_BrainRecomputeWeights)->Unit (benchmark::kMillisecond);
