#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "engine/ginNot_Synthesiser.h"

class SynthVoiceMPE;

// Voices in vector lanes: on x86-64, where the lanes' bits are checked against the voice
// alone on every vector width. Elsewhere every voice renders alone.
#if defined(__x86_64__)
 #define VELLORO_VOICE_LANES 1
#else
 #define VELLORO_VOICE_LANES 0
#endif

// Renders voices side by side, one voice per vector lane (four on 128-bit vectors, up to
// eight on 256-bit ones), through the voice's own sample loop (VoiceRenderLoop.h): sample
// for sample the same float and double operations, so the output and every voice's state
// afterwards are bit for bit those of rendering the voices one by one. Both oscillator
// models, every filter mode and every LFO shape share lanes; the random walk keeps drawing
// in voice order.
class VoiceQuad
{
public:
    static constexpr int lanes = 4;
    static constexpr int widestGroup = 8;   // on 256-bit vectors

    // Whether the voice can share lanes for a call of `numSamples`, and whether two voices
    // can share them.
    static bool canRender (const SynthVoiceMPE& voice, int numSamples) noexcept;
    static bool sameSetup (const SynthVoiceMPE& a, const SynthVoiceMPE& b) noexcept;

    // Adds samples startSample .. startSample + numSamples - 1 of numVoices (1 to 8) active
    // voices, in voice order, into `buffer`, as their renderNextBlock calls in turn would:
    // on 256-bit vectors up to eight side by side, else four at a time. `voices` holds
    // eight pointers; lanes beyond numVoices only read (any voice will do).
    static void render (SynthVoiceMPE* const* voices, int numVoices, juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept;

    // The synthesiser's group renderer: runs of voices that can share a quad render
    // together (a quad holds up to four), every other voice alone, all in voice order.
    static void renderActiveVoices (ginNot::SynthesiserVoice* const* activeVoices, int numActive,
                                    juce::AudioBuffer<float>& buffer, int startSample, int numSamples);

    // What the lanes run on: the 128-bit vectors every x86-64 processor has, 256-bit ones
    // (AVX2 with fused multiply-adds), or 256-bit ones whose doubles take one 512-bit
    // vector (AVX-512). All give the same bits; tests switch.
    enum class Vectors { bits128, bits256, bits512 };
    // The widest this processor has.
    static Vectors widestVectors() noexcept;
    // At most the widest; the widest at start.
    static void setVectors (Vectors) noexcept;
};
