// Cost of formatting parameter values, as knobs and hosts ask for them.
#include <benchmark/benchmark.h>

#include "engine/PluginProcessor.h"

static void BM_ParameterTexts (benchmark::State& state)
{
    DrovaneAudioProcessor processor;
    const auto& params = processor.getParameters();
    float v = 0.0f;
    for (auto _ : state)
    {
        for (auto* p : params)
            benchmark::DoNotOptimize (p->getText (v, 0));
        v = v > 0.99f ? 0.0f : v + 0.01f;
    }
    state.SetItemsProcessed (state.iterations() * params.size());
}
BENCHMARK (BM_ParameterTexts);
