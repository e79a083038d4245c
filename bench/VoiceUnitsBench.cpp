// Per-sample cost of the voice building blocks at 44.1 kHz. Each iteration renders
// one block; the "per_sample" counter is the time of one sample.
#include <benchmark/benchmark.h>

#include "engine/BestADSR.h"
#include "engine/LFO.h"
#include "engine/Noise_Gen.h"
#include "engine/juce_TPTFilter_Modified.h"

#include <cmath>

namespace
{
    constexpr int blockSize = 512;
    constexpr float rate = 44100.0f;

    // Call this after the timed loop, when the iteration count is final. A rate counter divides by
    // time, and inverting it gives seconds per sample: 1,000 iterations are 512,000 samples, so
    // 5.12 ms of run time shows as 10 ns.
    void countSamples (benchmark::State& state)
    {
        state.SetItemsProcessed ((int64_t) state.iterations() * blockSize);
        state.counters["per_sample"] = benchmark::Counter ((double) state.iterations() * blockSize,
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }
}

// Notes of 40 ms attack-decay with a 20 ms release, so every stage is visited.
static void BM_BestADSR (benchmark::State& state)
{
    BestADSR env;
    env.attackTime = 0.01f;
    env.decayTime = 0.03f;
    env.sustainLevel = 0.5f;
    env.releaseTime = 0.02f;
    env.setSampleRate (rate);
    // Runs on across blocks, because a note of 4,410 samples is longer than a block of 512.
    int position = 0;
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int i = 0; i < blockSize; ++i, ++position)
        {
            // A note starts every 4,410 samples (100 ms) and is released after 2,205 (50 ms). With
            // the times set above, attack and decay take 1,764 samples, sustain fills the next
            // 441, release takes 882, and the last 1,323 are idle. The first argument runs from
            // 100 to 126 and then starts over.
            if (position % 4410 == 0)
                env.keyOn (100 + (position / 4410) % 27, 60);
            else if (position % 4410 == 2205)
                env.noteOff();
            sum += env.tick();
        }
        // Using the sum once per block keeps the ticks from being optimised away, without a
        // barrier on each sample.
        benchmark::DoNotOptimize (sum);
    }
    countSamples (state);
}
BENCHMARK (BM_BestADSR);

// Argument: the waveform control 1..8; slewed shapes include the slew limiter.
static void BM_LFO (benchmark::State& state)
{
    LFO lfo (rate);
    lfo.prepare (rate);
    lfo.setRate (5.0f);
    lfo.setSlope (0.05f);
    lfo.setWaveformCtrl ((int) state.range (0));
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int i = 0; i < blockSize; ++i)
        {
            const auto v = lfo.tick();
            // The test is made per sample, so its cost is in the figure for all eight controls.
            sum += lfo.usesSlew() ? lfo.slew (v) : v;
        }
        benchmark::DoNotOptimize (sum);
    }
    countSamples (state);
}
BENCHMARK (BM_LFO)->DenseRange (1, 8)->ArgName ("control");

static void BM_PinkNoise (benchmark::State& state)
{
    PinkNoise<8> pink;
    for (auto _ : state)
    {
        double sum = 0.0;
        for (int i = 0; i < blockSize; ++i)
            sum += pink.next();
        benchmark::DoNotOptimize (sum);
    }
    countSamples (state);
}
BENCHMARK (BM_PinkNoise);

// As the voice calls it: carrier gliding, high-pass coefficient set every sample.
static void BM_Noise_Gen (benchmark::State& state)
{
    Noise_Gen noise;
    noise.prepare (rate);
    noise.on = true;
    noise.gain = 1.0f;
    // Restarted once, before the loop, so later iterations measure the envelope wherever it has
    // got to.
    NoiseLevelEnvelope envelope;
    envelope.setFromParameter (0.2f, rate);
    envelope.restart();
    float carrier = 220.0f;
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int i = 0; i < blockSize; ++i)
        {
            // Climbs from 220 to 4,000 in about 29,000 samples, or 0.66 s, and then drops back, so
            // the carrier differs from sample to sample but stays in range.
            carrier = carrier > 4000.0f ? 220.0f : carrier * 1.0001f;
            // Replaces the gain of 1 set above before the first tick.
            noise.gain = 2.0f * envelope.nextShape();
            noise.setHighPassFrequency (312.5f);
            sum += noise.tick (0.0f, carrier, 0.8f);
        }
        benchmark::DoNotOptimize (sum);
    }
    countSamples (state);
}
BENCHMARK (BM_Noise_Gen);

// One filter: cutoff update and one sample. Argument 1: the target moves every sample
// (an envelope sweep, one tangent per sample); 0: a settled cutoff.
static void BM_TPTFilter (benchmark::State& state)
{
    kelvarine::StateVariableTPTFilter<float> filter;
    filter.prepare ({ rate, (juce::uint32) blockSize, 1 });
    filter.stateLimit = 6.4f;
    filter.setType (kelvarine::StateVariableTPTFilter<float>::bandpass);
    filter.setResonance (2.0f, 0.5f);
    // Read once here, so the inner loop tests a plain bool and not the benchmark's argument.
    const bool sweeping = state.range (0) != 0;
    float target = 1000.0f, input = 0.1f;
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int i = 0; i < blockSize; ++i)
        {
            // The sweep takes about 2,080 samples from 1,000 to 8,000 the first time, then
            // restarts at 200 and takes about 3,690.
            if (sweeping)
                target = target > 8000.0f ? 200.0f : target * 1.001f;
            // Called in both cases, so the settled figure still includes the cost of an update
            // with an unchanged target.
            filter.updateCutoff (target);
            // The input alternates between -0.1 and 0.1, so the filter is never fed plain silence.
            input = -input;
            sum += filter.processSample (input);
        }
        benchmark::DoNotOptimize (sum);
    }
    countSamples (state);
}
BENCHMARK (BM_TPTFilter)->Arg (0)->Arg (1)->ArgName ("sweeping");

static void BM_MultiplicativeRamp (benchmark::State& state)
{
    kelvarine::MultiplicativeRamp ramp;
    ramp.setLength (441);
    int position = 0;
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int i = 0; i < blockSize; ++i, ++position)
        {
            // A new target arrives every 882 samples, twice the ramp length of 441, so the figure
            // mixes moving and settled stretches. Targets alternate: position 0 sets 0.5, 882 sets
            // 2, 1,764 sets 0.5 again.
            if (position % 882 == 0)
                ramp.setTarget ((position / 882) % 2 ? 2.0f : 0.5f);
            sum += ramp.advance();
        }
        benchmark::DoNotOptimize (sum);
    }
    countSamples (state);
}
BENCHMARK (BM_MultiplicativeRamp);
