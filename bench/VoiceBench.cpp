// One voice's cost per second of audio at 44.1 kHz, for each oscillator model with
// HQ off and on. One iteration renders one second in 512-sample blocks, with the
// per-voice push before every block as the processor's block does.
#include <benchmark/benchmark.h>

#include "engine/SynthVoice.h"
#include "engine/VoiceParameterPush.h"
#include "engine/VoiceGroupRenderer.h"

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

    enum class Render { oneByOne, lanes128, lanes256, lanes512 };

    // `count` voices of a chord (filter mode 1, LFO, vibrato, HQ on) on the pad or the
    // phase-distortion oscillator, one by one or side by side in vector lanes. The time per
    // iteration is one second of all of them; per_voice is its share of one voice (seconds).
    void renderVoices (benchmark::State& state, Render how, int count, bool phaseDistortion)
    {
        constexpr double rate = 44100.0;
        constexpr int block = 512;
        const auto vectors = how == Render::lanes512 ? VoiceGroupRenderer::Vectors::bits512
                           : how == Render::lanes256 ? VoiceGroupRenderer::Vectors::bits256 : VoiceGroupRenderer::Vectors::bits128;
        if (vectors > VoiceGroupRenderer::widestVectors())
        {
            state.SkipWithError (vectors == VoiceGroupRenderer::Vectors::bits512 ? "no AVX-512 here" : "no AVX2 here");
            return;
        }
        VoiceGroupRenderer::setVectors (vectors);

        std::array<BenchVoice, 8> voices;
        auto values = VoiceParameterValues::defaults();
        values[paramRow ("oscchoice")] = phaseDistortion ? 1.0f : 0.0f;
        values[paramRow ("oversmpld")] = 1.0f;
        values[paramRow ("bpfilter1")] = 0.25f;
        values[paramRow ("sustain1")] = 1.0f;
        values[paramRow ("submix")] = 0.5f;
        values[paramRow ("lfowave")] = 0.25f;
        values[paramRow ("lfoquantize")] = 0.5f;
        values[paramRow ("lfomix")] = 0.3f;
        values[paramRow ("vibdepth")] = 0.1f;
        const VoiceBlockContext context;
        const int keys[] = { 45, 52, 57, 64, 69, 72, 76, 79 };
        SynthVoiceMPE* pointers[8];
        for (int i = 0; i < 8; ++i)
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
                for (int i = 0; i < count; ++i)
                {
                    pushVoiceParameters (voices[(size_t) i], values, context);
                    pushVoiceLfoRate (voices[(size_t) i], values, context.beatSeconds);
                }
                if (how == Render::oneByOne)
                    for (int i = 0; i < count; ++i)
                        voices[(size_t) i].renderNextBlock (buffer, 0, n);
                else
                    VoiceGroupRenderer::render (pointers, count, buffer, 0, n);
            }
            benchmark::DoNotOptimize (buffer.getReadPointer (0)[0]);
        }
        state.counters["per_voice"] = benchmark::Counter ((double) count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
        VoiceGroupRenderer::setVectors (VoiceGroupRenderer::widestVectors());
    }
}

// Oscillator model (pad "AMFM", raw "DWPM"), HQ off and on; filter mode 1 and no noise.
static void BM_VoicePad (benchmark::State& s)        { renderOneVoice (s, 0.0f, 0.0f, 0.25f, 0.0f); }
static void BM_VoicePadHQ (benchmark::State& s)      { renderOneVoice (s, 0.0f, 1.0f, 0.25f, 0.0f); }
static void BM_VoiceRaw (benchmark::State& s)        { renderOneVoice (s, 1.0f, 0.0f, 0.25f, 0.0f); }
static void BM_VoiceRawHQ (benchmark::State& s)      { renderOneVoice (s, 1.0f, 1.0f, 0.25f, 0.0f); }
// The heaviest path: blender filter mode with the noise layer on.
static void BM_VoiceRawHQBlenderNoise (benchmark::State& s) { renderOneVoice (s, 1.0f, 1.0f, 1.5f, 1.0f); }

BENCHMARK (BM_VoicePad)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_VoicePadHQ)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_VoiceRaw)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_VoiceRawHQ)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_VoiceRawHQBlenderNoise)->Unit (benchmark::kMillisecond);

// Four and eight voices of each model per second of audio: one by one, and side by side
// on 128-bit vectors (groups of four), on 256-bit vectors (of four, or of eight) and with the
// eight lanes' doubles in 512-bit vectors (a group of eight).
static void BM_VoicesOneByOne (benchmark::State& s) { renderVoices (s, Render::oneByOne, (int) s.range (0), s.range (1) != 0); }
static void BM_VoicesLanes128 (benchmark::State& s) { renderVoices (s, Render::lanes128, (int) s.range (0), s.range (1) != 0); }
static void BM_VoicesLanes256 (benchmark::State& s) { renderVoices (s, Render::lanes256, (int) s.range (0), s.range (1) != 0); }
static void BM_VoicesLanes512 (benchmark::State& s) { renderVoices (s, Render::lanes512, (int) s.range (0), s.range (1) != 0); }

BENCHMARK (BM_VoicesOneByOne)->ArgNames ({ "voices", "pd" })->ArgsProduct ({ { 4, 8 }, { 0, 1 } })->Unit (benchmark::kMillisecond);
BENCHMARK (BM_VoicesLanes128)->ArgNames ({ "voices", "pd" })->ArgsProduct ({ { 4, 8 }, { 0, 1 } })->Unit (benchmark::kMillisecond);
BENCHMARK (BM_VoicesLanes256)->ArgNames ({ "voices", "pd" })->ArgsProduct ({ { 4, 8 }, { 0, 1 } })->Unit (benchmark::kMillisecond);
BENCHMARK (BM_VoicesLanes512)->ArgNames ({ "voices", "pd" })->ArgsProduct ({ { 8 }, { 0, 1 } })->Unit (benchmark::kMillisecond);
