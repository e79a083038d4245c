// Four-lane double vectors are two registers each without AVX; they only pass between
// functions of this file, all built alike, so the ABI note does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

#include "engine/VoiceQuad.h"

#include "engine/Log2Exp2.h"
#include "engine/SynthVoice.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <immintrin.h>

#define VOICE_QUAD_LANES narrowLanes
#include "engine/VoiceQuadLanes.h"
#undef VOICE_QUAD_LANES

// The same loop where the processor has AVX2: the double-precision lanes then fit one
// register. Fused multiply-adds stay off, so both copies round every operation as the
// voice's own loop does.
#pragma GCC push_options
#pragma GCC target ("avx2")
#define VOICE_QUAD_LANES wideLanes
#include "engine/VoiceQuadLanes.h"
#undef VOICE_QUAD_LANES
#pragma GCC pop_options

//==============================================================================
namespace
{
    std::atomic<bool> useWideVectors { VoiceQuad::wideVectorsAvailable() };
}

bool VoiceQuad::wideVectorsAvailable() noexcept
{
    // Also asked from a static initialiser, possibly before the library's own set-up.
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2");
}

void VoiceQuad::setWideVectors (bool shouldUseWideVectors) noexcept
{
    useWideVectors = shouldUseWideVectors && wideVectorsAvailable();
}

bool VoiceQuad::canRender (const SynthVoiceMPE& voice) noexcept
{
    return ! voice.useRawOscillator
        && voice.filterMode >= 0 && voice.filterMode <= 5
        && voice.pad.mode >= 0 && voice.pad.mode <= 2
        && ! (voice.lfoOn && voice.lfo.usesRandomStream())
        && voice.filter1.s1.size() >= 1 && voice.filter2.s1.size() >= 1;
}

bool VoiceQuad::sameSetup (const SynthVoiceMPE& a, const SynthVoiceMPE& b) noexcept
{
    return a.filterMode == b.filterMode && a.pad.mode == b.pad.mode && a.pad.hqOn == b.pad.hqOn
        && a.lfoToPitch == b.lfoToPitch
        && a.filter1.filterType == b.filter1.filterType && a.filter2.filterType == b.filter2.filterType;
}

void VoiceQuad::renderActiveVoices (ginNot::SynthesiserVoice* const* activeVoices, int numActive,
                                    juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    // Every voice of this synthesiser is a SynthVoiceMPE (the processor adds no other).
    auto voice = [activeVoices] (int i) { return static_cast<SynthVoiceMPE*> (activeVoices[i]); };

    // On 256-bit vectors a quad costs less than two voices alone, on 128-bit ones than four.
    const int fewestInQuad = useWideVectors.load (std::memory_order_relaxed) ? 2 : lanes;

    for (int i = 0; i < numActive;)
    {
        int count = 0;
        while (numSamples > 0 && count < lanes && i + count < numActive
               && canRender (*voice (i + count)) && sameSetup (*voice (i), *voice (i + count)))
            ++count;

        if (count >= fewestInQuad)
        {
            SynthVoiceMPE* quad[lanes] = { voice (i), voice (i), voice (i), voice (i) };
            for (int l = 1; l < count; ++l)
                quad[l] = voice (i + l);
            render (quad, count, buffer, startSample, numSamples);
            i += count;
            continue;
        }

        voice (i)->renderNextBlock (buffer, startSample, numSamples);
        ++i;
    }
}

void VoiceQuad::render (SynthVoiceMPE* const* v, int numVoices, juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
{
    // The set-up is the same for all four voices; the sample loop is compiled for each.
    const int padMode = v[0]->pad.mode;
    const bool hq = v[0]->pad.hqOn;
    const int filterMode = v[0]->filterMode;

    const bool wide = useWideVectors.load (std::memory_order_relaxed);
    auto forFilterMode = [&] (auto padModeConstant, auto hqConstant)
    {
        constexpr int m = decltype (padModeConstant)::value;
        constexpr bool h = decltype (hqConstant)::value;
        auto run = [&] (auto filterModeConstant)
        {
            constexpr int f = decltype (filterModeConstant)::value;
            if (wide)
                wideLanes::QuadLoop::render<m, h, f> (v, numVoices, buffer, startSample, numSamples);
            else
                narrowLanes::QuadLoop::render<m, h, f> (v, numVoices, buffer, startSample, numSamples);
        };
        switch (filterMode)
        {
            case 0:  run (std::integral_constant<int, 0> {}); break;
            case 1:  run (std::integral_constant<int, 1> {}); break;
            case 2:  run (std::integral_constant<int, 2> {}); break;
            case 3:  run (std::integral_constant<int, 3> {}); break;
            case 4:  run (std::integral_constant<int, 4> {}); break;
            default: run (std::integral_constant<int, 5> {}); break;
        }
    };
    auto forHq = [&] (auto padModeConstant)
    {
        if (hq)
            forFilterMode (padModeConstant, std::true_type {});
        else
            forFilterMode (padModeConstant, std::false_type {});
    };

    switch (padMode)
    {
        case 0:  forHq (std::integral_constant<int, 0> {}); break;
        case 1:  forHq (std::integral_constant<int, 1> {}); break;
        default: forHq (std::integral_constant<int, 2> {}); break;
    }
}
