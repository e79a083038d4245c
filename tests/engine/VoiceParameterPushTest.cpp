// The per-block push: parameter values to voice members.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/VoiceTestRig.h"

using velloro::test::VoiceRig;

namespace
{
    // One row of the table: the settings to change on a new rig, the voice member to look at after
    // the push, and the value it must hold. Integers and switches are read as doubles too, so one
    // comparison serves all rows; a tolerance of 0 asks for exact equality.
    struct PushCase
    {
        const char* what;
        std::vector<std::pair<const char*, float>> settings;
        // The voice is not const because some readers call a setter on it before they read.
        std::function<double (SynthVoiceMPE&)> read;
        double expected;
        double tolerance;
    };

    // Packs both filter types into one number, the first in the tens and the second in the units.
    // The digits stay apart as long as the second type is below 10.
    int filterTypes (SynthVoiceMPE& v) { return 10 * v.filter1.filterType + v.filter2.filterType; }

    double resonanceOf (SynthVoiceMPE& v, bool first)
    {
        // The resonance is read after this call, not straight after the push. The arguments are
        // fixed, so differences between rows come from the pushed settings alone.
        v.setParamsBPLPAP (0.0f, 1000.0f, 2000.0f, 1.0f);
        return first ? v.filter1.resonance : v.filter2.resonance;
    }

    using Filter = kelvarine::StateVariableTPTFilter<float>;
    constexpr int bandPair = 10 * Filter::bandpass + Filter::bandpass;
}

TEST (VoiceParameterPush, ValuesReachTheirMembers)
{
    // Expected values are written as the sums behind them where that helps. With Gain@Key 0.01 and
    // a crossing at 96, key 60 gets max(0.01, 1 - 60/96) = 0.375 times the plain fall 1 - 60/127.
    // A glide of 4 ms is 176.4 samples and is cut to 176. The filter mode is bpfilter1 in steps of
    // 0.25, so 1.25 selects mode 5. The key gain ends are packed as ten times the first entry plus
    // the last: 10 * 1 + 0.
    const std::vector<PushCase> cases = {
        { "key gain at key 60, Gain@Key 1", { { "gainatkey", 1.0f }, { "keyxtrack", 96.0f } },
          [] (auto& v) { return v.keyGainTable[60]; }, 1.0 - 60.0 / 127.0, 1e-5 },
        { "key gain at key 60, Gain@Key 0.01", { { "gainatkey", 0.01f }, { "keyxtrack", 96.0f } },
          [] (auto& v) { return v.keyGainTable[60]; }, 0.375 * (1.0 - 60.0 / 127.0), 1e-5 },
        { "key gain ends", { { "gainatkey", 0.5f } },
          [] (auto& v) { return 10.0 * v.keyGainTable[0] + v.keyGainTable[127]; }, 10.0, 1e-6 },

        { "Reso 0: D", { { "qafilter1", 0.0f }, { "bpfilter1", 0.25f } }, [] (auto& v) { return resonanceOf (v, false); }, 1.41421, 1e-4 },
        { "Reso 1: D", { { "qafilter1", 1.0f }, { "bpfilter1", 0.25f } }, [] (auto& v) { return resonanceOf (v, false); }, 14.1421, 1e-3 },
        { "Reso 0.5: D = 2 filterQ", { { "qafilter1", 0.5f }, { "bpfilter1", 0.25f } },
          [] (auto& v) { return resonanceOf (v, true) / v.filterQ; }, 2.0, 1e-5 },
        { "blender mode halves the first filter's D", { { "qafilter1", 0.5f }, { "bpfilter1", 1.5f } },
          [] (auto& v) { return resonanceOf (v, true) / v.filterQ; }, 1.0, 1e-5 },

        { "mode 0 filter types", { { "bpfilter1", 0.0f } }, filterTypes, bandPair, 0 },
        { "mode 1 filter types", { { "bpfilter1", 0.25f } }, filterTypes, bandPair, 0 },
        { "mode 4 filter types", { { "bpfilter1", 1.0f } }, filterTypes, bandPair, 0 },
        { "mode 5 filter types", { { "bpfilter1", 1.25f } }, filterTypes, 10 * Filter::lowpass + Filter::lowpass, 0 },
        { "mode 6 filter types", { { "bpfilter1", 1.5f } }, filterTypes, 10 * Filter::lowpass + Filter::allpass, 0 },
        { "mode number", { { "bpfilter1", 1.25f } }, [] (auto& v) { return v.filterMode; }, 5, 0 },

        { "glide 200 ms", { { "gliderate", 200.0f } }, [] (auto& v) { return v.noteRamp.length; }, 8820, 0 },
        { "glide 4 ms", { { "gliderate", 4.0f } }, [] (auto& v) { return v.noteRamp.length; }, 176, 0 },

        { "noise high-pass at 0", { { "sf1", 0.0f } }, [] (auto& v) { return v.noiseHighPassHz; }, 312.5, 1e-3 },
        { "noise high-pass at 1", { { "sf1", 1.0f } }, [] (auto& v) { return v.noiseHighPassHz; }, 15000.0, 1e-2 },
        { "noise stage after the filters", { { "s21", 1.0f } }, [] (auto& v) { return v.noiseAfterFilter; }, 1, 0 },

        { "synced LFO 1/4 at 120 BPM", { { "lfosync", 1.0f }, { "lforate", 1.0f } }, [] (auto& v) { return v.lfo.rateHz; }, 1.0, 1e-6 },
        { "synced LFO 1/4 halved", { { "lfosync", 1.0f }, { "lforate", 1.0f }, { "lforatediv", 1.0f } },
          [] (auto& v) { return v.lfo.rateHz; }, 0.5, 1e-6 },
        { "free LFO at 0", { { "lforate", 0.0f } }, [] (auto& v) { return v.lfo.rateHz; }, 0.1, 1e-6 },
        { "free LFO at 1", { { "lforate", 1.0f } }, [] (auto& v) { return v.lfo.rateHz; }, 10.0, 1e-5 },
        { "free LFO at 1 halved", { { "lforate", 1.0f }, { "lforatediv", 1.0f } }, [] (auto& v) { return v.lfo.rateHz; }, 1.0, 1e-5 },
        { "LFO off zeroes its depths", { { "lfowave", 0.0f }, { "lfoshift", 1.0f }, { "lfovolume", 1.0f } },
          [] (auto& v) { return v.lfoShiftDepth + v.lfoGainDepth; }, 0.0, 0 },
        { "LFO shift depth", { { "lfowave", 0.25f }, { "lfoshift", 1.0f } }, [] (auto& v) { return v.lfoShiftDepth; }, 36.0, 1e-6 },
        { "LFO slope", { { "lfoslewrate", 1.0f } }, [] (auto& v) { return v.lfo.slope; }, 0.196, 1e-6 },

        { "sustain below 0.001 is 0", { { "sustain1", 0.0005f } }, [] (auto& v) { return v.ampEnvelope.sustainLevel; }, 0.0, 0 },
        { "release time", { { "release1", 8.0f } }, [] (auto& v) { return v.ampEnvelope.releaseTime; }, 8.0, 0 },
        { "Fast Env 0 curve", { { "squaredenv", 0.0f } }, [] (auto& v) { return v.ampEnvelope.curve; }, 0.1, 1e-7 },
        { "Fast Env 1 curve", { { "squaredenv", 1.0f } }, [] (auto& v) { return v.ampEnvelope.curve; }, 1e-4, 1e-8 },

        { "master pitch 466.16", { { "masterpitch", 466.16f } }, [] (auto& v) { return v.masterTuneRatio; }, 466.16 / 440.0, 1e-6 },
        { "filter shift +12", { { "fffilter1", 12.0f } }, [] (auto& v) { return v.filterShiftRatio.target; }, 2.0, 1e-6 },
        { "saturation drive", { { "crap", 1.0f } }, [] (auto& v) { return v.drive.target; }, 2.9, 1e-6 },
        { "saturation switch", { { "crap", 0.0f } }, [] (auto& v) { return v.saturationOn; }, 0, 0 },
        { "pad mode xP", { { "md1", 2.0f } }, [] (auto& v) { return v.pad.mode; }, 2, 0 },
        { "pad sweep at Time 0", { { "pt1", 0.0f } }, [] (auto& v) { return v.pad.sweepStep; }, 1.0 / 128.0, 1e-9 },
        { "beating", { { "oscfix", 0.005f } }, [] (auto& v) { return v.pad.beatingHz; }, 10.0, 1e-5 },
        { "vibrato increment", { { "vibrate", 5.0f } }, [] (auto& v) { return v.vibratoIncrement; }, 5.0 * 2048.0 / 44100.0, 1e-6 },
        { "vibrato fade", { { "vibatck", 4000.0f } }, [] (auto& v) { return v.vibratoFadeSeconds; }, 4.001, 1e-6 },
        { "sub level", { { "submix", 0.5f } }, [] (auto& v) { return v.subLevelTarget; }, 0.25, 0 },
        { "raw oscillator choice", { { "oscchoice", 1.0f } }, [] (auto& v) { return v.useRawOscillator; }, 1, 0 },

        { "blender delay 1/4 at 120 BPM", { { "msphaseap", 16.0f } }, [] (auto& v) { return v.delaySamples; }, 250.0 * 44.1, 1e-2 },
        { "blender delay zero", { { "msphaseap", 0.0f } }, [] (auto& v) { return v.delaySamples; }, 0.0, 0 },
        { "blender ratio +Fifth", { { "mixratioap", 7.0f } }, [] (auto& v) { return v.blenderRatio; }, 3.0, 0 },
        { "blender decay 55 ms", { { "mixdecay", 55.0f } }, [] (auto& v) { return v.decayStep; }, 1.0 / (44100.0 * 0.055), 1e-9 },

        { "microtuner switch", { { "microtuner", 0.0f } }, [] (auto& v) { return v.microtunerOn; }, 0, 0 },
    };

    for (const auto& c : cases)
    {
        // Each row gets its own rig, so no setting or smoothed value carries over from the row
        // before.
        VoiceRig rig;
        for (auto [id, value] : c.settings)
            rig.set (id, value);
        // The settings only take effect in the voice with the push, so it has to follow the last
        // of them.
        rig.push();
        EXPECT_NEAR (c.read (rig.voice), c.expected, c.tolerance) << c.what;
    }
}

TEST (VoiceParameterPush, HqToggleRestartsTheRawOscillator)
{
    VoiceRig rig;
    rig.set ("oscchoice", 1.0f);
    rig.set ("sustain1", 1.0f);
    rig.push();
    // The rest of the test needs HQ on at the start, since only a change from on to off can show
    // the restart. With it on, the oscillator and the pad counter run at four times 44100 Hz.
    ASSERT_TRUE (rig.voice.hqOn);
    EXPECT_EQ (rig.voice.oversampling, 4);
    EXPECT_FLOAT_EQ (rig.voice.rawOscillator.rate, 4.0f * 44100.0f);
    EXPECT_FLOAT_EQ (rig.voice.pad.counterRate, 4.0f * 44100.0f);

    rig.start (60);
    // A thousand samples of a sounding note move the phase, the smoothed shape and the started
    // flag along. Without them the checks below could pass on an oscillator that had not been
    // restarted at all.
    rig.render (1000);
    rig.set ("oversmpld", 0.0f);
    rig.push();

    const auto& o = rig.voice.rawOscillator;
    EXPECT_FALSE (rig.voice.hqOn);
    EXPECT_EQ (rig.voice.oversampling, 1);
    EXPECT_FLOAT_EQ (o.rate, 44100.0f);
    EXPECT_FLOAT_EQ (rig.voice.pad.counterRate, 44100.0f);
    EXPECT_FLOAT_EQ (o.phase, 0.1f);
    EXPECT_EQ (o.harmonic, 8u);
    EXPECT_FLOAT_EQ (o.harmonicWidth, 7.0f);
    // This is the fixed starting frequency and not that of the note: key 60 is 261.63 Hz, which
    // this comparison would tell apart.
    EXPECT_FLOAT_EQ (o.frequency, 261.0f);
    EXPECT_FLOAT_EQ (o.shapeTarget, 0.338f);
    EXPECT_FLOAT_EQ (o.phaseIncrement, 261.0f / 44100.0f);
    EXPECT_FLOAT_EQ (o.smoothedShape, 0.0f);
    EXPECT_FALSE (o.started);
    EXPECT_FALSE (o.fading);
    EXPECT_EQ (o.fadeLength, 1024u);
    // A one-pole coefficient for a time constant of 1.4 ms at the new rate: 44100 * 0.0014 = 61.74
    // samples gives about 0.0161. Left at the oversampled rate it would be about a quarter of
    // that.
    EXPECT_NEAR (o.smoothing, 1.0f - std::exp (-1.0f / (44100.0f * 0.0014f)), 1e-7f);
}

TEST (VoiceParameterPush, GlideLengthChangesOnlyWithTheRoundedValue)
{
    VoiceRig rig;
    // Rounded to 200 ms this is 8820 samples; taken unrounded, 200.4 ms would come to about 8837.
    rig.set ("gliderate", 200.4f);
    rig.push();
    EXPECT_EQ (rig.voice.noteRamp.length, 8820);
    rig.set ("gliderate", 300.0f);
    rig.push();
    EXPECT_EQ (rig.voice.noteRamp.length, 13230);
}

TEST (VoiceParameterPush, BlenderDelayFollowsTheTempoOnlyWhenItsRoundedLengthChanges)
{
    VoiceRig rig;
    rig.set ("msphaseap", 16.0f);   // a quarter note
    rig.push();
    EXPECT_NEAR (rig.voice.delaySamples, 11025.0f, 0.01f);

    // The tolerance is tight enough to see a recalculation: the unrounded 249.998 ms would give
    // about 11024.91 samples, nine times further off than the 0.01 allowed.
    rig.context.beatSeconds = 60.0 / 120.001;   // rounds to the same 250 ms
    rig.push();
    EXPECT_NEAR (rig.voice.delaySamples, 11025.0f, 0.01f);

    rig.context.beatSeconds = 60.0 / 100.0;     // 300 ms
    rig.push();
    EXPECT_NEAR (rig.voice.delaySamples, 13230.0f, 0.01f);
}

TEST (VoiceParameterPush, ReachesEveryVoiceOfASynthesiser)
{
    juce::MPESynthesiser synth;
    for (int i = 0; i < 40; ++i)
        synth.addVoice (new SynthVoiceMPE());
    // Preparation has to come before the push, because glide lengths are stored in samples: 100 ms
    // at 48000 Hz is the 4800 expected below.
    prepareVoices (synth, { 48000.0, 512, 2 });

    auto values = VoiceParameterValues::defaults();
    values[paramRow ("gliderate")] = 100.0f;
    values[paramRow ("lforate")] = 1.0f;
    pushVoiceParameters (synth, values, {});
    pushVoiceLfoRate (synth, values, 0.5);

    for (int i = 0; i < synth.getNumVoices(); ++i)
    {
        auto* v = dynamic_cast<SynthVoiceMPE*> (synth.getVoice (i));
        // getVoice returns the base class, so a failed cast must end the test before the members
        // are read.
        ASSERT_NE (v, nullptr);
        EXPECT_EQ (v->rate, 48000.0f);
        EXPECT_EQ (v->noteRamp.length, 4800) << i;
        EXPECT_NEAR (v->lfo.rateHz, 10.0f, 1e-5f) << i;
    }
}

// The key gain table is only rebuilt when its two values move; a new rate resets it to the
// plain fall, and the next push must build it again.
TEST (VoiceParameterPush, KeyGainTableFollowsItsValuesAndPreparation)
{
    SynthVoiceMPE voice;
    voice.prepare ({ 44100.0, 512, 2 });
    auto values = VoiceParameterValues::defaults();
    const VoiceBlockContext context;
    // The arithmetic follows the table's in float, because the checks below ask for exact
    // equality. For key 40, G 0.01 and K 64 it gives 0.375 * 0.685 = 0.257. From key 64 up the
    // first factor would reach zero or less, and G takes over as its floor.
    auto expected = [] (float G, float K, int i) { return std::max (G, 1.0f - (float) i / K) * (1.0f - (float) i / 127.0f); };

    values[paramRow ("gainatkey")] = 0.01f;
    values[paramRow ("keyxtrack")] = 64.0f;
    pushVoiceParameters (voice, values, context);
    EXPECT_EQ (voice.keyGainTable[40], expected (0.01f, 64.0f, 40));

    // Only one of the two values moves here, which must be enough for a rebuild: the first factor
    // goes from 0.375 to 0.583.
    values[paramRow ("keyxtrack")] = 96.0f;
    pushVoiceParameters (voice, values, context);
    EXPECT_EQ (voice.keyGainTable[40], expected (0.01f, 96.0f, 40));

    voice.prepare ({ 48000.0, 512, 2 });
    EXPECT_EQ (voice.keyGainTable[40], 1.0f - 40.0f / 127.0f);
    // The values are the same as in the last push before the preparation. A check that only
    // compares them with the remembered ones would find no change and leave the plain fall of
    // 0.685 in place.
    pushVoiceParameters (voice, values, context);
    EXPECT_EQ (voice.keyGainTable[40], expected (0.01f, 96.0f, 40));
}
