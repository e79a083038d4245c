#include <gtest/gtest.h>

#include "engine/SynthVoice.h"
#include "engine/VoiceGroupRenderer.h"
#include "engine/VoiceTestRig.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

// Voices rendered side by side in lanes must give, bit for bit, what they give rendered
// one by one: the same output and the same state to carry on from. Two synthesisers play
// the same notes with the same settings, one with its voices in groups and one without.
namespace
{
    struct Settings
    {
        const char* name;
        std::vector<std::pair<const char*, float>> values;
        double rate = 44100.0;
        // Of the voices' renders, at least this share in lanes (voices left over from a
        // group render alone); 0: every voice renders alone.
        double fewestInLanes = 0.5;
    };

    // The values of the sound the processor starts with, from its factory preset file.
    void setStartUpSound (velloro::test::SynthRig& rig)
    {
        const juce::File file (juce::String (VELLORO_SOURCE_DIR) + "/resources/Presets/Pad - Velloro Space.xml");
        const auto xml = juce::XmlDocument::parse (file);
        ASSERT_NE (xml, nullptr) << file.getFullPathName();
        for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
            rig.set (param->getStringAttribute ("id").toRawUTF8(), (float) param->getDoubleAttribute ("value"));
    }

    struct GroupRig : velloro::test::SynthRig
    {
        GroupRig (const Settings& setup, bool inGroups) : SynthRig (setup.rate, 512)
        {
            synth.setVoiceGroupRenderer (inGroups ? &VoiceGroupRenderer::renderActiveVoices : nullptr);
            setStartUpSound (*this);
            set ("release1", 0.3f);
            for (const auto& [id, value] : setup.values)
                set (id, value);
            prepare();
        }
    };

    // Notes at any position of a block, chords wider than a group, releases that end
    // inside blocks, the pedal, pitch bend and blocks of many lengths.
    struct Script
    {
        juce::Random random { 20261226 };
        std::vector<int> held;

        int nextBlockLength() { return 1 + random.nextInt (511); }

        void fill (juce::MidiBuffer& midi, int length)
        {
            midi.clear();
            const int events = random.nextInt (4);
            for (int e = 0; e < events; ++e)
            {
                const int at = random.nextInt (length);
                const int kind = random.nextInt (10);
                if (kind < 5 || held.empty())
                {
                    const int key = 30 + random.nextInt (70);
                    midi.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) (1 + random.nextInt (127))), at);
                    held.push_back (key);
                }
                else if (kind < 8)
                {
                    const auto i = (size_t) random.nextInt ((int) held.size());
                    midi.addEvent (juce::MidiMessage::noteOff (1, held[i]), at);
                    held.erase (held.begin() + (long) i);
                }
                else if (kind == 8)
                {
                    midi.addEvent (juce::MidiMessage::pitchWheel (1, random.nextInt (16384)), at);
                }
                else
                {
                    midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, random.nextBool() ? 127 : 0), at);
                }
            }
        }
    };

    // Everything the voices put out for the script, both channels one after the other per
    // block. The random stream of the random walk restarts first, so both renders draw the
    // same numbers.
    std::vector<float> render (const Settings& settings, bool inGroups)
    {
        lfoRandom::seed (1);
        GroupRig rig (settings, inGroups);
        Script script;
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        std::vector<float> out;

        const int total = (int) (2.0 * settings.rate);
        for (int done = 0; done < total;)
        {
            const int n = script.nextBlockLength();
            script.fill (midi, n);
            buffer.setSize (2, n, false, false, true);
            buffer.clear();
            rig.renderBlock (buffer, midi);
            for (int c = 0; c < 2; ++c)
                out.insert (out.end(), buffer.getReadPointer (c), buffer.getReadPointer (c) + n);
            done += n;
        }
        return out;
    }
}

namespace
{
    const Settings setups[] = {
        { "start-up preset", {} },
        { "pad modes, HQ off", { { "md1", 0.0f }, { "oversmpld", 0.0f } } },
        { "pad mode ST, HQ on", { { "md1", 1.0f }, { "oversmpld", 1.0f } } },
        { "pad mode xP tracking", { { "md1", 2.0f }, { "ss1", 1.0f }, { "sv1", 0.5f }, { "s21", 0.0f } } },
        { "no filter", { { "bpfilter1", 0.0f } } },
        { "filter mode 1", { { "bpfilter1", 0.25f }, { "envfilter1", 0.8f }, { "fffilter1", 0.5f } } },
        { "filter mode 2", { { "bpfilter1", 0.5f }, { "qafilter1", 1.0f } } },
        { "filter mode 3", { { "bpfilter1", 0.75f }, { "lfoshift", 0.7f } } },
        { "filter mode 4", { { "bpfilter1", 1.0f }, { "fffilter1", -0.5f } } },
        { "blender among groups", { { "bpfilter1", 1.5f } } },
        { "phase distortion", { { "oscchoice", 1.0f } } },
        { "phase distortion, HQ off", { { "oscchoice", 1.0f }, { "oversmpld", 0.0f } } },
        { "phase distortion, harmonics, LFO and warp",
          { { "oscchoice", 1.0f }, { "env2harmonics", 0.7f }, { "lfo2quantize", 1.0f }, { "lfoquantize", 1.0f },
            { "qt1", 0.9f }, { "hr1", 0.9f }, { "wr1", 0.7f } } },
        { "phase distortion, harmonics down, warp beyond one",
          { { "oscchoice", 1.0f }, { "env2harmonics", -0.7f }, { "oversmpld", 0.0f }, { "wr1", 1.0f }, { "plv", 1.0f }, { "pl1", 0.7f } } },
        { "phase distortion through the blender", { { "oscchoice", 1.0f }, { "bpfilter1", 1.5f }, { "mixmodap", 0.5f } } },
        { "blender decaying, mix inverted, FM envelope",
          { { "bpfilter1", 1.5f }, { "mixdecay", 300.0f }, { "mixmodap", -0.7f }, { "env2st", 0.5f }, { "msphaseap", 5.0f } } },
        { "blender mixing, square LFO",
          { { "bpfilter1", 1.5f }, { "mixmodap", 0.8f }, { "mixratioap", 3.0f }, { "msphaseap", 9.0f }, { "lfowave", 0.75f } } },
        { "noise after the filters", { { "ss1", 1.0f }, { "sv1", 2.0f }, { "s21", 1.0f }, { "se1", 0.9f } } },
        { "saturation and warp", { { "crap", 3.0f }, { "wr1", 0.8f }, { "wr2", 0.3f }, { "wr3", 50.0f } } },
        { "warp beyond one", { { "wr1", 1.0f }, { "plv", 1.0f }, { "oversmpld", 0.0f } } },
        { "harmonics envelope", { { "env2harmonics", 0.6f }, { "velocity1", 1.0f } } },
        { "harmonics envelope down", { { "env2harmonics", -0.6f }, { "md1", 0.0f } } },
        { "LFO to pitch", { { "lfo2quantize", 1.0f }, { "lfovolume", 0.5f }, { "lforate", 8.0f } } },
        { "LFO triangle", { { "lfowave", 0.5f }, { "lfomix", 1.0f }, { "lfoquantize", 1.0f } } },
        { "LFO square", { { "lfowave", 0.75f }, { "lfoslewrate", 0.1f } } },
        { "LFO random walk", { { "lfowave", 1.0f } } },
        { "random walk through the blender", { { "lfowave", 1.0f }, { "bpfilter1", 1.5f }, { "lfoshift", 0.5f } } },
        { "fast random walk, every voice drawing", { { "lfowave", 1.0f }, { "lforate", 1.0f }, { "lfoquantize", 1.0f }, { "lfomix", 1.0f } } },
        { "phase distortion on the random walk", { { "oscchoice", 1.0f }, { "lfowave", 1.0f }, { "lfoquantize", 0.8f } } },
        { "LFO logistic", { { "lfowave", 1.25f } } },
        { "LFO staircase", { { "lfowave", 1.5f } } },
        { "LFO off", { { "lfowave", 0.0f } } },
        { "sub and strain", { { "submix", 1.0f }, { "substrain", 1.0f }, { "sub8a", 0.0f } } },
        { "vibrato from the start", { { "vibdepth", 1.0f }, { "vibrate", 40.0f }, { "vibatck", 0.0f } } },
        { "pitch sweep", { { "pt1", 0.8f }, { "ps1", 1.0f }, { "pe1", 0.0f } } },
        { "four voices stealing", { { "numvoices", 4.0f }, { "attack1", 0.0f }, { "release1", 0.02f } } },
        // Glide runs only in mono, where one voice sounds: a lone voice renders alone.
        { "mono glide", { { "numvoices", 1.0f }, { "gliderate", 300.0f } }, 44100.0, 0.0 },
        { "short notes at 48 kHz", { { "attack1", 0.0f }, { "decay1", 0.01f }, { "sustain1", 0.0f } }, 48000.0 },
        { "96 kHz", { { "oversmpld", 1.0f } }, 96000.0 },
        { "phase distortion through the blender at 96 kHz", { { "oscchoice", 1.0f }, { "bpfilter1", 1.5f } }, 96000.0 },
    };

    // "12_bits256": the setting's index and the vector width.
    std::string settingAndWidth (const ::testing::TestParamInfo<std::tuple<int, VoiceGroupRenderer::Vectors>>& test)
    {
        static const char* const widths[] = { "bits128", "bits256", "bits512" };
        return std::to_string (std::get<0> (test.param)) + "_" + widths[(int) std::get<1> (test.param)];
    }

    // Each setting with the lanes on every vector width.
    class VoiceGroupRender : public ::testing::TestWithParam<std::tuple<int, VoiceGroupRenderer::Vectors>>
    {
    protected:
        void TearDown() override { VoiceGroupRenderer::setVectors (VoiceGroupRenderer::widestVectors()); }
    };
}

TEST_P (VoiceGroupRender, BitForBitAsVoicesOneByOne)
{
    const auto& settings = setups[std::get<0> (GetParam())];
    const auto vectors = std::get<1> (GetParam());
    SCOPED_TRACE (settings.name);
    if (vectors > VoiceGroupRenderer::widestVectors())
        GTEST_SKIP() << (vectors == VoiceGroupRenderer::Vectors::bits512 ? "no AVX-512 here" : "no AVX2 here");
    VoiceGroupRenderer::setVectors (vectors);

    VoiceGroupRenderer::takeCounts();
    const auto inGroups = render (settings, true);
    const auto counts = VoiceGroupRenderer::takeCounts();
    const auto alone = render (settings, false);
    ASSERT_EQ (inGroups.size(), alone.size());
    const auto firstDifference = std::mismatch (inGroups.begin(), inGroups.end(), alone.begin(),
                                                [] (float x, float y) { return std::memcmp (&x, &y, sizeof (x)) == 0; });
    EXPECT_TRUE (firstDifference.first == inGroups.end())
        << "value " << (firstDifference.first - inGroups.begin()) << ": " << *firstDifference.first << " vs " << *firstDifference.second;

    // The lanes took every voice the grouping was offered, and rendered most of them: a
    // setting the rules turned away would compare voices alone with voices alone.
    EXPECT_EQ (counts.turnedAway, 0);
    const auto renders = counts.inLanes + counts.alone;
    if (settings.fewestInLanes > 0.0)
        EXPECT_GT ((double) counts.inLanes, settings.fewestInLanes * (double) renders) << counts.inLanes << " of " << renders;
    else
        EXPECT_EQ (counts.inLanes, 0);
}

INSTANTIATE_TEST_SUITE_P (Settings, VoiceGroupRender,
                          ::testing::Combine (::testing::Range (0, (int) std::size (setups)),
                                              ::testing::Values (VoiceGroupRenderer::Vectors::bits128, VoiceGroupRenderer::Vectors::bits256,
                                                                 VoiceGroupRenderer::Vectors::bits512)),
                          settingAndWidth);

TEST (VoiceGroupRenderer, EveryEngineSharesLanesAndTheRandomWalkWithinItsPreparedBlock)
{
    velloro::test::SynthRig rig;
    setStartUpSound (rig);
    rig.prepare();
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;

    auto pushed = [&] (const char* id, float value, int numSamples = 512)
    {
        rig.set (id, value);
        buffer.clear();
        rig.renderBlock (buffer, midi);
        return VoiceGroupRenderer::canRender (*rig.voices[0], numSamples);
    };

    EXPECT_TRUE (pushed ("lfowave", 0.25f));
    EXPECT_TRUE (pushed ("oscchoice", 1.0f));
    EXPECT_TRUE (pushed ("bpfilter1", 1.5f));
    // The random walk runs ahead for a whole call: at most the prepared block.
    EXPECT_TRUE (pushed ("lfowave", 1.0f));
    EXPECT_FALSE (pushed ("lfowave", 1.0f, 513));
    EXPECT_TRUE (pushed ("lfowave", 0.5f, 513));
}
