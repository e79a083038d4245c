#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "engine/ginNot_Synthesiser.h"

class SynthVoiceMPE;

// Renders groups of voices side by side, one voice per vector lane (four on 128-bit
// vectors, up to eight on 256-bit ones), through the voice's own sample loop
// (VoiceGroupLoop.h): sample for sample the same float and double operations, so the output
// and every voice's state afterwards are bit for bit those of rendering the voices one by
// one. Both oscillator models, every filter mode and every LFO shape share lanes; the
// random walk keeps drawing in voice order.
class VoiceGroupRenderer
{
public:
    static constexpr int narrowGroup = 4;   // on 128-bit vectors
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

    // The synthesiser's group renderer: runs of voices that can share lanes render together,
    // every other voice alone, all in voice order.
    static void renderActiveVoices (ginNot::SynthesiserVoice* const* activeVoices, int numActive,
                                    juce::AudioBuffer<float>& buffer, int startSample, int numSamples);

    // What renderActiveVoices did with the voices since the counts were last taken (and
    // cleared): voices rendered in lanes, voices rendered alone, and voices the grouping
    // rules (canRender, sameSetup) kept out of a group they could have joined. They tell a
    // comparison with voices rendered alone that the lanes ran.
    struct Counts
    {
        long long inLanes = 0, alone = 0, turnedAway = 0;
    };
    static Counts takeCounts() noexcept;

    // What the lanes run on: the 128-bit vectors every processor here has, 256-bit ones
    // (x86 with AVX2 and fused multiply-adds), or 256-bit ones whose doubles take one
    // 512-bit vector (AVX-512). All give the same bits; tests switch.
    enum class Vectors { bits128, bits256, bits512 };
    // The widest this processor has.
    static Vectors widestVectors() noexcept;
    // At most the widest; the widest at start.
    static void setVectors (Vectors) noexcept;
};
