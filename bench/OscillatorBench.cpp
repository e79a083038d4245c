// Per-sample cost of the voice oscillators at 44.1 kHz, driven the way the voice drives
// them: every control written and the frequency moving (a slow vibrato) on every sample,
// with denormals flushed as on the audio thread.
#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include "engine/Quarn_Pad.h"
#include "engine/RawOscillatorHybrid.h"

#include <cmath>
#include <memory>

namespace
{
    constexpr double deviceRate = 44100.0;
    constexpr int blockSize = 512;

    // Args: mode, HQ (0/1), warp (0/1).
    void BM_QuarnPad (benchmark::State& state)
    {
        juce::ScopedNoDenormals noDenormals;
        auto pad = std::make_unique<qpOscillators::Quarn_Pad>();
        pad->prepare (deviceRate);
        pad->setHqOn (state.range (1) != 0);
        pad->mode = (int) state.range (0);
        pad->pitch = 0.6f;
        pad->width = 0.3f;
        // Derived from `width`, so the two must change together: 0.3 gives 0.548 x 0.4 + 0.6 =
        // about 0.82, and widths from 0 to 1 give 0.6 to 1.
        pad->widthShape = std::sqrt (pad->width) * 0.4f + 0.6f;
        pad->pulseMix = 0.4f;
        pad->warp = state.range (2) != 0 ? 1.3f : 0.0f;
        pad->startSemitones = 12.0f;
        pad->sweepStep = 1.0f / 4096.0f;
        pad->beatingHz = 1.5f;
        // Called after the controls are written, so the pad starts from these settings.
        pad->reset();

        float vibrato = 0.0f;
        for (auto _ : state)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                // The phase moves 0.0004 radians per sample, about 2.8 cycles per second at 44.1
                // kHz; one cycle spans about 31 blocks.
                vibrato += 0.0004f;
                // Wrapping at two pi keeps the phase small, so the step is not lost to float
                // rounding in long runs.
                if (vibrato > 6.2831853f)
                    vibrato -= 6.2831853f;
                // Both calls are part of the measured cost of a sample.
                pad->updateModes();
                pad->updateModes();
                // Moves the frequency by about 1 percent either way, roughly 217.8 to 222.2 Hz.
                pad->setHz (220.0f * (1.0f + 0.01f * qpOscillators::sineApproximation (vibrato)));
                benchmark::DoNotOptimize (pad->processSample());
            }
            // Tested between blocks, so the position can pass 1 inside a block before the pad is
            // reset.
            if (pad->sweepPosition > 1.0f)
                pad->reset();
        }
        state.SetItemsProcessed (state.iterations() * blockSize);
    }

    // Args: oversampling (1, or 4 with HQ).
    void BM_RawOscillatorHybrid (benchmark::State& state)
    {
        juce::ScopedNoDenormals noDenormals;
        const int oversampling = (int) state.range (0);
        RawOscillatorHybrid osc;
        RawOscillatorHQFilter filter;
        // The oscillator and its filter must agree on the raised rate: 4 x 44,100 = 176,400 Hz.
        osc.prepare ((float) (deviceRate * oversampling));
        filter.prepare ((float) (deviceRate * oversampling));
        osc.resetToNote (220.0f);

        float vibrato = 0.0f;
        for (auto _ : state)
        {
            float sum = 0.0f;
            for (int i = 0; i < blockSize; ++i)
            {
                vibrato += 0.0004f;
                if (vibrato > 6.2831853f)
                    vibrato -= 6.2831853f;
                const float wobble = qpOscillators::sineApproximation (vibrato);
                // One call gives one output sample at the device rate, whatever the oversampling.
                // The same wobble moves the frequency around 110 Hz and the next argument between
                // about 0.3 and 0.7.
                sum += osc.renderSample (filter, oversampling, 110.0f * (1.0f + 0.01f * wobble), 0.5f + 0.2f * wobble, 6, 0.7f);
            }
            benchmark::DoNotOptimize (sum);
        }
        state.SetItemsProcessed (state.iterations() * blockSize);
    }
}

// Modes 0, 1 and 2 run with HQ off and on; warp is added for mode 2 alone, which makes eight runs.
BENCHMARK (BM_QuarnPad)
    ->ArgNames ({ "mode", "hq", "warp" })
    ->Args ({ 0, 0, 0 })->Args ({ 1, 0, 0 })->Args ({ 2, 0, 0 })->Args ({ 2, 0, 1 })
    ->Args ({ 0, 1, 0 })->Args ({ 1, 1, 0 })->Args ({ 2, 1, 0 })->Args ({ 2, 1, 1 });

BENCHMARK (BM_RawOscillatorHybrid)->ArgNames ({ "oversampling" })->Arg (1)->Arg (4);
