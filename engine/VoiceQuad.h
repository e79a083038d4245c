#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "engine/ginNot_Synthesiser.h"

class SynthVoiceMPE;

// Renders four voices side by side, one voice per vector lane, sample for sample the
// same float and double operations as SynthVoiceMPE::renderNextBlock, so the output and
// every voice's state afterwards are bit for bit those of rendering the voices one by
// one. The arithmetic runs in lanes; the per-voice state machines (envelope, LFO, ramps,
// noise, saturation switch) step lane by lane on the voices themselves.
//
// It covers the pad oscillator with filter modes 0 to 5. Voices on the phase-distortion
// oscillator or the blender, and LFOs on the random walk (whose draws come from one
// stream in voice order), render alone.
class VoiceQuad
{
public:
    static constexpr int lanes = 4;

    // Whether the voice can share a quad, and whether two voices can share one.
    static bool canRender (const SynthVoiceMPE& voice) noexcept;
    static bool sameSetup (const SynthVoiceMPE& a, const SynthVoiceMPE& b) noexcept;

    // Adds samples startSample .. startSample + numSamples - 1 of numVoices (1 to 4) active
    // voices, in voice order, into `buffer`, as their renderNextBlock calls in turn would.
    // `voices` holds four pointers; lanes beyond numVoices only read (any voice will do).
    static void render (SynthVoiceMPE* const* voices, int numVoices, juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept;

    // The synthesiser's group renderer: runs of voices that can share a quad render
    // together (a quad holds up to four), every other voice alone, all in voice order.
    static void renderActiveVoices (ginNot::SynthesiserVoice* const* activeVoices, int numActive,
                                    juce::AudioBuffer<float>& buffer, int startSample, int numSamples);

    // Whether the lanes run on 256-bit vectors (where the processor has AVX2) or on the
    // 128-bit ones every x86-64 processor has. Both give the same bits; tests switch.
    static bool wideVectorsAvailable() noexcept;
    static void setWideVectors (bool shouldUseWideVectors) noexcept;
};
