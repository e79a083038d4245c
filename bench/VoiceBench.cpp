// One voice's cost per second of audio at 44.1 kHz, for each oscillator model with
// HQ off and on. One iteration renders one second in 512-sample blocks, with the
// per-voice push before every block as the processor's block does.
#include <benchmark/benchmark.h>

#include "engine/SynthVoice.h"
#include "engine/VoiceParameterPush.h"
#include "engine/VoiceQuad.h"

#include <array>

namespace
{
    // Takes a note the way the synthesiser hands one over.
    struct BenchVoice : SynthVoiceMPE
    {
        void setCurrentNote (const juce::MPENote& note) noexcept { currentlyPlayingNote = note; }
    };

    void renderOneVoice (benchmark::State& state, float oscChoice, float hq, float filterMode, float noise)
    {
        constexpr double rate = 44100.0;
        constexpr int block = 512;

        BenchVoice voice;
        voice.prepare ({ rate, (juce::uint32) block, 2 });
        auto values = VoiceParameterValues::defaults();
        values[paramRow ("oscchoice")] = oscChoice;
        values[paramRow ("oversmpld")] = hq;
        values[paramRow ("bpfilter1")] = filterMode;
        values[paramRow ("ss1")] = noise;
        values[paramRow ("sustain1")] = 1.0f;
        values[paramRow ("submix")] = 0.5f;
        values[paramRow ("lfowave")] = 0.25f;
        values[paramRow ("lfoquantize")] = 0.5f;
        const VoiceBlockContext context;
        pushVoiceParameters (voice, values, context);
        pushVoiceLfoRate (voice, values, context.beatSeconds);

        juce::MPENote note (1, 57, juce::MPEValue::from7BitInt (100), juce::MPEValue::centreValue(),
                            juce::MPEValue::centreValue(), juce::MPEValue::centreValue(), juce::MPENote::keyDown);
        voice.setCurrentNote (note);
        voice.noteStarted();

        juce::AudioBuffer<float> buffer (2, block);
        for (auto _ : state)
        {
            for (int pos = 0; pos < (int) rate; pos += block)
            {
                buffer.clear();
                pushVoiceParameters (voice, values, context);
                pushVoiceLfoRate (voice, values, context.beatSeconds);
                voice.renderNextBlock (buffer, 0, std::min (block, (int) rate - pos));
            }
            benchmark::DoNotOptimize (buffer.getReadPointer (0)[0]);
            if (! voice.isActive())
                state.SkipWithError ("the note ended");
        }
        state.counters["audio_s_per_s"] = benchmark::Counter ((double) state.iterations(), benchmark::Counter::kIsRate);
    }

    enum class Render { oneByOne, quadNarrow, quadWide };

    // Four HQ pad voices (filter mode 1, LFO, vibrato) of a chord, one by one or side by side.
    void renderFourVoices (benchmark::State& state, Render how)
    {
        constexpr double rate = 44100.0;
        constexpr int block = 512;
        if (how == Render::quadWide && ! VoiceQuad::wideVectorsAvailable())
        {
            state.SkipWithError ("no AVX2 here");
            return;
        }
        VoiceQuad::setWideVectors (how == Render::quadWide);

        std::array<BenchVoice, 4> voices;
        auto values = VoiceParameterValues::defaults();
        values[paramRow ("oversmpld")] = 1.0f;
        values[paramRow ("bpfilter1")] = 0.25f;
        values[paramRow ("sustain1")] = 1.0f;
        values[paramRow ("submix")] = 0.5f;
        values[paramRow ("lfowave")] = 0.25f;
        values[paramRow ("lfoquantize")] = 0.5f;
        values[paramRow ("lfomix")] = 0.3f;
        values[paramRow ("vibdepth")] = 0.1f;
        const VoiceBlockContext context;
        const int keys[] = { 45, 52, 57, 64 };
        SynthVoiceMPE* pointers[4];
        for (int i = 0; i < 4; ++i)
        {
            auto& voice = voices[(size_t) i];
            voice.prepare ({ rate, (juce::uint32) block, 2 });
            pushVoiceParameters (voice, values, context);
            pushVoiceLfoRate (voice, values, context.beatSeconds);
            voice.setCurrentNote (juce::MPENote (1, keys[i], juce::MPEValue::from7BitInt (100), juce::MPEValue::centreValue(),
                                                 juce::MPEValue::centreValue(), juce::MPEValue::centreValue(), juce::MPENote::keyDown));
            voice.noteStarted();
            pointers[i] = &voice;
        }

        juce::AudioBuffer<float> buffer (2, block);
        for (auto _ : state)
        {
            for (int pos = 0; pos < (int) rate; pos += block)
            {
                const int n = std::min (block, (int) rate - pos);
                buffer.clear();
                for (auto& voice : voices)
                {
                    pushVoiceParameters (voice, values, context);
                    pushVoiceLfoRate (voice, values, context.beatSeconds);
                }
                if (how == Render::oneByOne)
                    for (auto& voice : voices)
                        voice.renderNextBlock (buffer, 0, n);
                else
                    VoiceQuad::render (pointers, 4, buffer, 0, n);
            }
            benchmark::DoNotOptimize (buffer.getReadPointer (0)[0]);
        }
        VoiceQuad::setWideVectors (true);
    }
}

// Oscillator model (pad "AMFM", raw "DWPM"), HQ off and on; filter mode 1 and no noise.
static void BM_VoicePad (benchmark::State& s)        { renderOneVoice (s, 0.0f, 0.0f, 0.25f, 0.0f); }
static void BM_VoicePadHQ (benchmark::State& s)      { renderOneVoice (s, 0.0f, 1.0f, 0.25f, 0.0f); }
static void BM_VoiceRaw (benchmark::State& s)        { renderOneVoice (s, 1.0f, 0.0f, 0.25f, 0.0f); }
static void BM_VoiceRawHQ (benchmark::State& s)      { renderOneVoice (s, 1.0f, 1.0f, 0.25f, 0.0f); }
// The heaviest path: blender filter mode with the noise layer on.
static void BM_VoiceRawHQBlenderNoise (benchmark::State& s) { renderOneVoice (s, 1.0f, 1.0f, 1.5f, 1.0f); }

// Four voices per second of audio: one by one, and side by side on 128- and 256-bit vectors.
static void BM_FourVoicesOneByOne (benchmark::State& s) { renderFourVoices (s, Render::oneByOne); }
static void BM_FourVoicesQuad128 (benchmark::State& s)  { renderFourVoices (s, Render::quadNarrow); }
static void BM_FourVoicesQuad256 (benchmark::State& s)  { renderFourVoices (s, Render::quadWide); }

BENCHMARK (BM_VoicePad)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_VoicePadHQ)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_VoiceRaw)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_VoiceRawHQ)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_VoiceRawHQBlenderNoise)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_FourVoicesOneByOne)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_FourVoicesQuad128)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_FourVoicesQuad256)->Unit (benchmark::kMillisecond);
