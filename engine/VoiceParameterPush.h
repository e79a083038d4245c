#pragma once

#include <array>
#include <string_view>

#include "engine/FxParams.h"
#include "engine/MusicalTables.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

class LFO;
class SynthVoiceMPE;
struct MTSClient;


// The parameter values of one block, read once from the value atomics and then
// pushed into every voice.
struct VoiceParameterValues
{
    std::array<float, kNumParams> raw {};

    float operator[] (int row) const noexcept { return raw[(size_t) row]; }
    float& operator[] (int row) noexcept { return raw[(size_t) row]; }

    // Fills the values from any `float (int row)` reader, such as the processor's
    // getRawValue. Each is brought into its row's range, NaN to the row's default: a
    // value a host or a damaged file put there never reaches a voice.
    template <typename Reader>
    void readFrom (Reader&& rawValueOfRow)
    {
        for (int row = 0; row < kNumParams; ++row)
            raw[(size_t) row] = clampedToRow (row, rawValueOfRow (row));
    }

    static float clampedToRow (int row, float value) noexcept
    {
        const auto& p = FxParams[row];
        if (value >= p.minValue)
            return value <= p.maxValue ? value : p.maxValue;
        return value < p.minValue ? p.minValue : effectiveDefault (row);   // NaN fails both tests
    }

    // Every row at its effective default.
    static VoiceParameterValues defaults() noexcept;
};

// What the block hands the voices besides the parameter values.
struct VoiceBlockContext
{
    double beatSeconds = 0.5;          // 60 / tempo of the block
    int scaleRoot = 0;                 // the microtuner's root
    MTSClient* tuningClient = nullptr;
};

// Writes every parameter-derived member into one voice, sounding or not. Called
// for all voices once per block before the block's notes are handled.
void pushVoiceParameters (SynthVoiceMPE& voice, const VoiceParameterValues& values, const VoiceBlockContext& context) noexcept;

// The voice LFO's rate, free or tempo-synced; the block calls it after the arpeggiator.
void pushVoiceLfoRate (SynthVoiceMPE& voice, const VoiceParameterValues& values, double beatSeconds) noexcept;

// The same rule for any LFO (the display LFO follows the voices' settings).
void pushLfoRate (LFO& lfo, const VoiceParameterValues& values, double beatSeconds) noexcept;

// The same for every SynthVoiceMPE of a synthesiser, after polling the microtuning
// master once (MTS_RefreshTuning); the voice lock is taken only to fetch each voice.
void pushVoiceParameters (juce::MPESynthesiser& synth, const VoiceParameterValues& values, const VoiceBlockContext& context) noexcept;
void pushVoiceLfoRate (juce::MPESynthesiser& synth, const VoiceParameterValues& values, double beatSeconds) noexcept;

// Prepares every SynthVoiceMPE of a synthesiser for a device rate (message thread,
// while no block renders).
void prepareVoices (juce::MPESynthesiser& synth, const juce::dsp::ProcessSpec& processSpec);

