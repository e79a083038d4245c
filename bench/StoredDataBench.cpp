// Loading a 1 MB plug-in state block, and the copy the processor writes back of it.
// The block is a valid state whose preset notes fill it: `range(0)` 0 writes them as
// character references (which the framework's parser decoded in quadratic time), 1 as
// raw UTF-8 text (which the framework's writer turns into references on the way back).
#include <benchmark/benchmark.h>

#include "engine/PluginProcessor.h"
#include "tests/support/StateBlock.h"

namespace
{
    juce::MemoryBlock megabyteStateBlock (DrovaneAudioProcessor& processor, bool asReferences)
    {
        juce::MemoryBlock base;
        processor.getStateInformation (base);
        std::string text (static_cast<const char*> (base.getData()) + 8, base.getSize() - 9);

        const std::string character = asReferences ? "&#233;" : "\xC3\xA9";
        std::string notes = "<PROGRAM NAME=\"Long notes\"/><NOTES TEXT=\"";
        while (text.size() + notes.size() < (1u << 20) - 8)
            notes += character;
        notes += "\"/>";
        text.insert (text.find ("<PARAM"), notes);

        return velloro::test::stateBlockFromText (text);
    }

    juce::MemoryBlock writtenBack (DrovaneAudioProcessor& processor, const juce::MemoryBlock& block)
    {
        processor.setStateInformation (block.getData(), (int) block.getSize());
        juce::MemoryBlock copy;
        processor.getStateInformation (copy);
        return copy;
    }

    juce::String xmlTextOf (const juce::MemoryBlock& block)
    {
        return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) block.getSize() - 9);
    }

    void parseRepeatedly (benchmark::State& state, const juce::MemoryBlock& block)
    {
        const auto text = xmlTextOf (block);
        for (auto _ : state)
            benchmark::DoNotOptimize (juce::parseXML (text));
        state.SetBytesProcessed (state.iterations() * (int64_t) block.getSize());
    }

    void restoreRepeatedly (benchmark::State& state, const juce::MemoryBlock& block, DrovaneAudioProcessor& processor)
    {
        for (auto _ : state)
            processor.setStateInformation (block.getData(), (int) block.getSize());
        state.SetBytesProcessed (state.iterations() * (int64_t) block.getSize());
        state.counters["block_bytes"] = (double) block.getSize();
    }
}

static void BM_RestoreMegabyteState (benchmark::State& state)
{
    DrovaneAudioProcessor processor;
    const auto block = megabyteStateBlock (processor, state.range (0) == 0);
    restoreRepeatedly (state, block, processor);
}
BENCHMARK (BM_RestoreMegabyteState)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);

static void BM_RestoreMegabyteStateWrittenBack (benchmark::State& state)
{
    DrovaneAudioProcessor processor;
    const auto copy = writtenBack (processor, megabyteStateBlock (processor, state.range (0) == 0));
    restoreRepeatedly (state, copy, processor);
}
BENCHMARK (BM_RestoreMegabyteStateWrittenBack)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);

// The same text through the framework's own parser, which the stored-data reader replaced.
static void BM_FrameworkParserMegabyteState (benchmark::State& state)
{
    DrovaneAudioProcessor processor;
    parseRepeatedly (state, megabyteStateBlock (processor, state.range (0) == 0));
}
BENCHMARK (BM_FrameworkParserMegabyteState)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);

static void BM_FrameworkParserMegabyteStateWrittenBack (benchmark::State& state)
{
    DrovaneAudioProcessor processor;
    parseRepeatedly (state, writtenBack (processor, megabyteStateBlock (processor, state.range (0) == 0)));
}
BENCHMARK (BM_FrameworkParserMegabyteStateWrittenBack)->Arg (0)->Arg (1)->Iterations (2)->Unit (benchmark::kMillisecond);
