// Cost of each master effect for one second of stereo audio at 44.1 kHz in
// 512-sample blocks: the reported time per iteration is the time the effect
// takes for one second of sound (divide by 1 s for its share of a core).
#include <benchmark/benchmark.h>

#include "engine/Amp_Convo_Hi.h"
#include "engine/Autogain_Eq.h"
#include "engine/FxSwitchFade.h"
#include "engine/Shine_Chorus.h"
#include "engine/TransparentLimiter.h"

#include <memory>

namespace
{
    constexpr double rate = 44100.0;
    // One second does not divide evenly: 86 full blocks cover 44,032 samples, and an 87th holds
    // the remaining 68.
    constexpr int blockSize = 512;

    // One second of a mono test signal (a chord of saw-like partials) in blocks.
    struct Signal
    {
        // Computes the signal once, outside the timed loops. The partials of one note add up to at
        // most 2.45 / 16, so the four notes stay below about 0.62 in level. The highest partial is
        // 6 x 220 = 1,320 Hz.
        Signal()
        {
            source.setSize (2, (int) rate);
            for (int i = 0; i < (int) rate; ++i)
            {
                double x = 0.0;
                for (const double f : { 110.0, 138.6, 164.8, 220.0 })
                    for (int h = 1; h <= 6; ++h)
                        x += std::sin (juce::MathConstants<double>::twoPi * f * h * i / rate) / (h * 16.0);
                source.setSample (0, i, (float) x);
                source.setSample (1, i, (float) x);
            }
        }

        // Hands the second to `processBlock` block by block, from sample 0 on each call. The
        // effects keep their state between calls, so they see a jump in the waveform at the
        // restart: 138.6 Hz, for one, does not end on a whole cycle.
        template <typename Fn>
        void runSecond (Fn&& processBlock)
        {
            for (int start = 0; start < (int) rate; start += blockSize)
            {
                const int n = juce::jmin (blockSize, (int) rate - start);
                // The last argument keeps the existing allocation, so going down to 68 samples and
                // back to 512 causes no memory allocation in the measured time.
                block.setSize (2, n, false, false, true);
                // A fresh copy for each block: the effects may write into `block`, and without the
                // copy the next iteration would process their output again.
                block.copyFrom (0, 0, source, 0, start, n);
                block.copyFrom (1, 0, source, 1, start, n);
                processBlock (block);
                // Keeps the compiler from dropping the work as unused, which matters most for the
                // empty callback of BM_BlockCopyOnly.
                benchmark::DoNotOptimize (block.getReadPointer (0));
            }
        }

        juce::AudioBuffer<float> source, block { 2, blockSize };
    };

    void reportPerSecond (benchmark::State& state)
    {
        // Counts sample frames, not channels: one iteration adds 44,100 items.
        state.SetItemsProcessed (state.iterations() * (int64_t) rate);
    }
}

static void BM_PowerEqualiser (benchmark::State& state)
{
    // Stays in force until the function returns, so the whole timed loop runs with denormals
    // flushed.
    juce::ScopedNoDenormals noDenormals;
    Signal signal;
    kelvarine::Autogain_Eq eq;
    eq.prepareFilters (rate, blockSize);
    kelvarine::Autogain_Eq::Parameters p;
    // The notch, the shelf and the equaliser itself are all switched on, and both sweep depths are
    // above zero, so the figure covers them together.
    p.eqOn = 1.0f;
    p.notchHz = 900.0f;
    p.notchOn = 1.0f;
    p.shelfHz = 3000.0f;
    p.shelfQ = 1.0f;
    p.shelfOn = 1.0f;
    p.highPassHz = 120.0f;
    p.lowPassHz = 9000.0f;
    p.highPassNormalised = 0.2f;
    p.shelfNormalised = 0.5f;
    p.sweepRate = 1.5f;
    p.sweepNotch = 0.5f;
    p.sweepShelf = 0.5f;
    for (auto _ : state)
        signal.runSecond ([&] (juce::AudioBuffer<float>& b) { eq.process (b, p); });
    reportPerSecond (state);
}
BENCHMARK (BM_PowerEqualiser)->Unit (benchmark::kMillisecond);

static void BM_AmplifierWetHalf (benchmark::State& state)
{
    juce::ScopedNoDenormals noDenormals;
    Signal signal;
    auto amp = std::make_unique<kelvarine::Amp_Convo_Hi>();
    FxSwitchFade fade;
    amp->prepare ({ rate, (juce::uint32) blockSize, 2 });
    fade.prepare (rate, blockSize);
    const kelvarine::Amp_Convo_Hi::Parameters p { 0.002f, 0.5f, 1.0f };
    // The timed loop goes on with the same `amp` and `fade` objects, so this untimed second also
    // leaves their internal state filled.
    signal.runSecond ([&] (juce::AudioBuffer<float>& b) { amp->process (b, p, fade); });   // past the switch fade
    for (auto _ : state)
        signal.runSecond ([&] (juce::AudioBuffer<float>& b) { amp->process (b, p, fade); });
    reportPerSecond (state);
}
BENCHMARK (BM_AmplifierWetHalf)->Unit (benchmark::kMillisecond);

static void BM_ChorusMixHalfShimmerHalf (benchmark::State& state)
{
    juce::ScopedNoDenormals noDenormals;
    Signal signal;
    auto chorus = std::make_unique<Shine_Chorus> (44100.0);
    FxSwitchFade fade;
    chorus->initProcess ((float) rate);
    fade.prepare (rate, blockSize);
    Shine_Chorus::Parameters p;
    p.delay = 0.3f;
    p.regen = 0.5f;
    p.mod = 0.5f;
    p.shimmer = 0.5f;
    p.mix = 0.5f;
    p.fxOn = 1.0f;
    // One untimed second first, as for the amplifier, so that the timed loop starts with a chorus
    // and a fade that have already run.
    signal.runSecond ([&] (juce::AudioBuffer<float>& b) { chorus->process (b, p, fade); });
    for (auto _ : state)
        signal.runSecond ([&] (juce::AudioBuffer<float>& b) { chorus->process (b, p, fade); });
    reportPerSecond (state);
}
BENCHMARK (BM_ChorusMixHalfShimmerHalf)->Unit (benchmark::kMillisecond);

static void BM_Limiter (benchmark::State& state)
{
    juce::ScopedNoDenormals noDenormals;
    Signal signal;
    TransparentLimiter<float> limiter;
    limiter.prepare (rate);
    // 10 to the power 0.3 is about 1.995, or +6 dB. The test signal, below 0.62 before it, can
    // then reach at most about 1.23.
    const float makeup = (float) std::pow (10.0, 0.3);
    for (auto _ : state)
        signal.runSecond ([&] (juce::AudioBuffer<float>& b)
        {
            auto* l = b.getWritePointer (0);
            auto* r = b.getWritePointer (1);
            // The limiter works on one stereo pair at a time, so the figure includes 44,100 calls
            // per iteration.
            for (int i = 0; i < b.getNumSamples(); ++i)
                limiter.processSample (l[i], r[i], true, makeup);
        });
    reportPerSecond (state);
}
BENCHMARK (BM_Limiter)->Unit (benchmark::kMillisecond);

// The signal copy alone, to subtract from the figures above.
static void BM_BlockCopyOnly (benchmark::State& state)
{
    Signal signal;
    // The empty callback leaves the loop, the resizing and the two channel copies, which the
    // effect figures also contain.
    for (auto _ : state)
        signal.runSecond ([] (juce::AudioBuffer<float>&) {});
    reportPerSecond (state);
}
BENCHMARK (BM_BlockCopyOnly)->Unit (benchmark::kMillisecond);
