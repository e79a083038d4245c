#include "engine/VoiceGroupRenderer.h"

#include "engine/SynthVoice.h"
#include "engine/VoiceGroupBuilds.h"

#include <algorithm>
#include <atomic>

//==============================================================================
namespace
{
    std::atomic<VoiceGroupRenderer::Vectors> vectorsInUse { VoiceGroupRenderer::widestVectors() };
    std::atomic<long long> voicesInLanes { 0 }, voicesAlone { 0 }, voicesTurnedAway { 0 };
}

VoiceGroupRenderer::Vectors VoiceGroupRenderer::widestVectors() noexcept
{
#if defined(__x86_64__)
    if (! kelvarine::lanes::processorHasAvx2Fma())
        return Vectors::bits128;
    return kelvarine::lanes::processorHasAvx512() ? Vectors::bits512 : Vectors::bits256;
#else
    return Vectors::bits128;
#endif
}

void VoiceGroupRenderer::setVectors (Vectors vectors) noexcept
{
    vectorsInUse = std::min (vectors, widestVectors());
}

VoiceGroupRenderer::Counts VoiceGroupRenderer::takeCounts() noexcept
{
    return { voicesInLanes.exchange (0), voicesAlone.exchange (0), voicesTurnedAway.exchange (0) };
}

bool VoiceGroupRenderer::canRender (const SynthVoiceMPE& voice, int numSamples) noexcept
{
    return voice.filter1.s1.size() >= 1 && voice.filter2.s1.size() >= 1 && voice.canRunAhead (numSamples);
}

bool VoiceGroupRenderer::sameSetup (const SynthVoiceMPE& a, const SynthVoiceMPE& b) noexcept
{
    return a.useRawOscillator == b.useRawOscillator && a.oversampling == b.oversampling
        && a.filterMode == b.filterMode && a.pad.mode == b.pad.mode && a.pad.hqOn == b.pad.hqOn
        && a.lfoToPitch == b.lfoToPitch
        && a.filter1.filterType == b.filter1.filterType && a.filter2.filterType == b.filter2.filterType;
}

void VoiceGroupRenderer::renderActiveVoices (ginNot::SynthesiserVoice* const* activeVoices, int numActive,
                                             juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    // Every voice of this synthesiser is a SynthVoiceMPE (the processor adds no other).
    auto voice = [activeVoices] (int i) { return static_cast<SynthVoiceMPE*> (activeVoices[i]); };

    // On 256-bit vectors a group of two costs less than two voices alone and five to eight
    // voices share one group of eight lanes; on 128-bit vectors a group of four costs less
    // than four voices alone.
    const bool wide = vectorsInUse.load (std::memory_order_relaxed) != Vectors::bits128;
    const int fewestInGroup = wide ? 2 : narrowGroup;
    const int largestGroup = wide ? widestGroup : narrowGroup;

    for (int i = 0; i < numActive;)
    {
        int count = 0;
        while (numSamples > 0 && count < largestGroup && i + count < numActive)
        {
            if (! (canRender (*voice (i + count), numSamples) && sameSetup (*voice (i), *voice (i + count))))
            {
                voicesTurnedAway.fetch_add (1, std::memory_order_relaxed);
                break;
            }
            ++count;
        }

        if (count >= fewestInGroup)
        {
            SynthVoiceMPE* group[widestGroup];
            for (int l = 0; l < widestGroup; ++l)
                group[l] = voice (l < count ? i + l : i);
            render (group, count, buffer, startSample, numSamples);
            voicesInLanes.fetch_add (count, std::memory_order_relaxed);
            i += count;
            continue;
        }

        voice (i)->renderNextBlock (buffer, startSample, numSamples);
        voicesAlone.fetch_add (1, std::memory_order_relaxed);
        ++i;
    }
}

void VoiceGroupRenderer::render (SynthVoiceMPE* const* v, int numVoices, juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
{
    using namespace kelvarine::voiceGroupBuilds;
    float* const* channels = buffer.getArrayOfWritePointers();
    const int numChannels = buffer.getNumChannels();

    // The one place that picks a build of the loop.
    const Vectors vectors = vectorsInUse.load (std::memory_order_relaxed);
#if defined(__x86_64__)
    if (vectors == Vectors::bits512 && numVoices > narrowGroup)
        return renderAvx512 (v, numVoices, channels, numChannels, startSample, numSamples);
    if (vectors != Vectors::bits128)
        return renderAvx2 (v, numVoices, channels, numChannels, startSample, numSamples);
#endif
    (void) vectors;
    for (int first = 0; first < numVoices; first += narrowGroup)
        renderPortable4 (v + first, std::min (narrowGroup, numVoices - first), channels, numChannels, startSample, numSamples);
}
