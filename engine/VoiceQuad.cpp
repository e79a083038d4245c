// Four-lane double vectors are two registers each without AVX; they only pass between
// functions of this file, all built alike, so the ABI note does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

#include "engine/VoiceQuad.h"

#include "engine/SynthVoice.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>

#if VELLORO_VOICE_LANES
 #define VOICE_LOOP_NAMESPACE voiceLoopNarrow
 #include "engine/VoiceRenderLoop.h"
 #undef VOICE_LOOP_NAMESPACE

 // The same loop where the processor has AVX2 and fused multiply-adds: the double-precision
 // lanes then fit one register. The compiler fuses nothing itself (the build turns
 // contraction off), so both copies round every operation as the voice's own loop does;
 // only the cosine asks for fused steps, which round alike wherever they run.
 #pragma GCC push_options
 #pragma GCC target ("avx2,fma")
 #define VOICE_LOOP_NAMESPACE voiceLoopWide
 #include "engine/VoiceRenderLoop.h"
 #undef VOICE_LOOP_NAMESPACE
 #pragma GCC pop_options

 // Eight lanes whose doubles take one 512-bit vector where the processor has AVX-512:
 // half the instructions for the double-precision steps (the oscillator's cosine above all).
 #pragma GCC push_options
 #pragma GCC target ("avx2,fma,avx512f,avx512vl,avx512dq")
 #define VOICE_LOOP_NAMESPACE voiceLoopWidest
 #include "engine/VoiceRenderLoop.h"
 #undef VOICE_LOOP_NAMESPACE
 #pragma GCC pop_options
#endif

//==============================================================================
namespace
{
    std::atomic<VoiceQuad::Vectors> vectorsInUse { VoiceQuad::widestVectors() };
}

VoiceQuad::Vectors VoiceQuad::widestVectors() noexcept
{
#if VELLORO_VOICE_LANES
    if (! kelvarine::lanes::processorHasAvx2Fma())
        return Vectors::bits128;
    return kelvarine::lanes::processorHasAvx512() ? Vectors::bits512 : Vectors::bits256;
#else
    return Vectors::bits128;
#endif
}

void VoiceQuad::setVectors (Vectors vectors) noexcept
{
    vectorsInUse = std::min (vectors, widestVectors());
}

bool VoiceQuad::canRender (const SynthVoiceMPE& voice, int numSamples) noexcept
{
    return VELLORO_VOICE_LANES
        && voice.filter1.s1.size() >= 1 && voice.filter2.s1.size() >= 1
        && voice.canRunAhead (numSamples);
}

bool VoiceQuad::sameSetup (const SynthVoiceMPE& a, const SynthVoiceMPE& b) noexcept
{
    return a.useRawOscillator == b.useRawOscillator && a.oversampling == b.oversampling
        && a.filterMode == b.filterMode && a.pad.mode == b.pad.mode && a.pad.hqOn == b.pad.hqOn
        && a.lfoToPitch == b.lfoToPitch
        && a.filter1.filterType == b.filter1.filterType && a.filter2.filterType == b.filter2.filterType;
}

void VoiceQuad::renderActiveVoices (ginNot::SynthesiserVoice* const* activeVoices, int numActive,
                                    juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    // Every voice of this synthesiser is a SynthVoiceMPE (the processor adds no other).
    auto voice = [activeVoices] (int i) { return static_cast<SynthVoiceMPE*> (activeVoices[i]); };

    // On 256-bit vectors a quad costs less than two voices alone and five to eight voices
    // share one group of eight lanes; on 128-bit vectors a quad costs less than four alone.
    const bool wide = vectorsInUse.load (std::memory_order_relaxed) != Vectors::bits128;
    const int fewestInQuad = wide ? 2 : lanes;
    const int largestGroup = wide ? widestGroup : lanes;

    for (int i = 0; i < numActive;)
    {
        int count = 0;
        while (numSamples > 0 && count < largestGroup && i + count < numActive
               && canRender (*voice (i + count), numSamples) && sameSetup (*voice (i), *voice (i + count)))
            ++count;

        if (count >= fewestInQuad)
        {
            SynthVoiceMPE* group[widestGroup];
            for (int l = 0; l < widestGroup; ++l)
                group[l] = voice (l < count ? i + l : i);
            render (group, count, buffer, startSample, numSamples);
            i += count;
            continue;
        }

        voice (i)->renderNextBlock (buffer, startSample, numSamples);
        ++i;
    }
}

void VoiceQuad::render (SynthVoiceMPE* const* v, int numVoices, juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
{
#if VELLORO_VOICE_LANES
    using Four = kelvarine::lanes::Pack<4>;
    using Eight = kelvarine::lanes::Pack<8>;
    const Vectors vectors = vectorsInUse.load (std::memory_order_relaxed);
    if (vectors == Vectors::bits128)
    {
        for (int first = 0; first < numVoices; first += lanes)
            voiceLoopNarrow::VoiceRenderLoop<Four>::render (v + first, std::min (lanes, numVoices - first), buffer, startSample, numSamples);
    }
    else if (numVoices > lanes && vectors == Vectors::bits512)
    {
        voiceLoopWidest::VoiceRenderLoop<kelvarine::lanes::Pack8Full>::render (v, numVoices, buffer, startSample, numSamples);
    }
    else if (numVoices > lanes)
    {
        voiceLoopWide::VoiceRenderLoop<Eight>::render (v, numVoices, buffer, startSample, numSamples);
    }
    else
    {
        voiceLoopWide::VoiceRenderLoop<Four>::render (v, numVoices, buffer, startSample, numSamples);
    }
#else
    for (int l = 0; l < numVoices; ++l)
        v[l]->renderNextBlock (buffer, startSample, numSamples);
#endif
}
