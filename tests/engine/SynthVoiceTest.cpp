// The voice driven directly: note life, per-note settings and render chain.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "engine/VoiceTestRig.h"
#include "support/TestHelpers.h"

using velloro::test::makeNote;
using velloro::test::measureFundamental;
using velloro::test::VoiceRig;

namespace
{
    // Searches channel 0 backwards for the index of the last sample that isn't exactly zero.
    // Returns -1 for a silent or empty buffer, so a test that expects sound must also check that
    // the result is above zero.
    int lastNonZero (const juce::AudioBuffer<float>& b)
    {
        for (int i = b.getNumSamples() - 1; i >= 0; --i)
            if (b.getSample (0, i) != 0.0f)
                return i;
        return -1;
    }

    // Highest absolute value in channel 0 from one index up to, but not including, the other.
    // getMagnitude takes a start and a length, hence the subtraction.
    float peak (const juce::AudioBuffer<float>& b, int from, int to)
    {
        return b.getMagnitude (0, from, to - from);
    }
}

TEST (SynthVoice, EnvelopeVelocityTable)
{
    // (sensitivity, 7-bit velocity, envelope velocity)
    struct Case { float sensitivity; int velocity; int expected; };
    // With no sensitivity each velocity gives the full 127. With full sensitivity the softest note
    // still gets 15, so it stays audible, and half sensitivity leaves it at 95.
    const Case cases[] = {
        { 0.0f, 1, 127 }, { 0.0f, 64, 127 }, { 0.0f, 127, 127 },
        { 1.0f, 1, 15 },  { 1.0f, 127, 127 }, { 0.5f, 1, 95 },
    };
    for (const auto& c : cases)
    {
        // Brings the velocity to the range 0 to 1 through the 14-bit form: 127 becomes 16383 and
        // so exactly 1, while 1 becomes 128 and so about 0.0078.
        const float v = (float) juce::MPEValue::from7BitInt (c.velocity).as14BitInt() / 16383.0f;
        EXPECT_EQ (SynthVoiceMPE::envelopeVelocity (c.sensitivity, v), c.expected)
            << "sensitivity " << c.sensitivity << " velocity " << c.velocity;
    }

    // Through a note start the envelope gets that velocity.
    VoiceRig rig;
    rig.set ("velocity1", 1.0f);
    rig.push();
    rig.start (60, 1);
    // The gain is the square of the velocity's share of 127. Velocity 1 at full sensitivity gives
    // 15, so the gain is about 0.014.
    EXPECT_FLOAT_EQ (rig.voice.ampEnvelope.velocityGain, (15.0f / 127.0f) * (15.0f / 127.0f));
}

TEST (SynthVoice, KeyScaleAndFrequencyOfTheNote)
{
    VoiceRig rig;
    // The scale stays at 1 for key 60 and for key 0, and falls as 60 / key above that, down to
    // about 0.47 at key 127.
    const std::pair<int, float> cases[] = { { 0, 1.0f }, { 60, 1.0f }, { 61, 60.0f / 61.0f }, { 127, 60.0f / 127.0f } };
    for (auto [key, scale] : cases)
    {
        rig.start (key);
        EXPECT_FLOAT_EQ (rig.voice.keyScale, scale) << key;
        EXPECT_NEAR (rig.voice.frequency, 440.0 * std::exp2 ((key - 69) / 12.0), 1e-3 * rig.voice.frequency) << key;
        EXPECT_EQ (rig.voice.getCurrentNote(), (float) key);
    }
}

TEST (SynthVoice, SemitoneLookupsClampAtFortyEightSemitones)
{
    const auto& t = VoiceTables::semitones();
    // The entry read at +48 semitones. Larger arguments must give the same value instead of
    // reading on past it.
    const float top = t.ratios[9600];
    struct Case { float semitones; float expected; };
    // At the lower end -48 semitones is four octaves down, 2^-4 or 1/16. NaN fails every
    // comparison, so a clamp can let it through to the index calculation; here it has to come out
    // at the lower end.
    const Case cases[] = {
        { 0.0f, 1.0f }, { 12.0f, 2.0f }, { -12.0f, 0.5f },
        { 48.0f, top }, { 100.0f, top }, { 1.0e30f, top },
        { -48.0f, 1.0f / 16.0f }, { -100.0f, 1.0f / 16.0f }, { -1.0e30f, 1.0f / 16.0f },
        { std::numeric_limits<float>::quiet_NaN(), 1.0f / 16.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (t.ratioFor (c.semitones), c.expected, 1e-5f * c.expected) << c.semitones;

    // The pitch wheel goes through the same lookup: full throw at 12 semitones is an octave.
    VoiceRig rig;
    rig.set ("pbrange", 12.0f);
    rig.push();
    rig.voice.setPitchWheel (0);
    EXPECT_NEAR (rig.voice.bendRatio, 0.5f, 1e-4f);
    rig.voice.setPitchWheel (8192);
    // Exact equality, so that a wheel at rest leaves the note's pitch untouched. There are 8192
    // steps below the centre and 8191 above it, and the tolerance at the upper end is ten times
    // that at the lower.
    EXPECT_EQ (rig.voice.bendRatio, 1.0f);
    rig.voice.setPitchWheel (16383);
    EXPECT_NEAR (rig.voice.bendRatio, 2.0f, 1e-3f);
}

TEST (SynthVoice, TuningKeyStaysInsideTheTableForAnyRoot)
{
    VoiceRig rig;
    // Roots inside the table, just outside it on either side, and at the ends of the int range,
    // where adding the key in 32 bits would overflow.
    const int roots[] = { 0, 5, 127, 128, 200, -1, -300, INT_MAX, INT_MIN };
    for (int root : roots)
        for (int key : { 0, 60, 127 })
        {
            rig.context.scaleRoot = root;
            rig.push();
            rig.start (key);
            // The sum is made in 64 bits for the extreme roots. The remainder of a negative number
            // is negative in C++, so 128 is added and the remainder taken again: root -300 with
            // key 0 gives -44, then 84.
            const long long expected = (((long long) key + root) % 128 + 128) % 128;
            EXPECT_EQ (rig.voice.tuningKey, (int) expected) << "root " << root << " key " << key;
        }
}

TEST (SynthVoice, StolenVoiceFadesWithinFiveMillisecondsAcrossBlocks)
{
    // A block of 128 samples is shorter than the 5 ms fade, so pushes with the long
    // release arrive while it runs.
    VoiceRig rig (44100.0, 128);
    // Eight seconds of release, so a voice that ignored the steal would still be sounding long
    // after the 5 ms.
    rig.set ("release1", 8.0f);
    rig.set ("attack1", 0.0024f);
    rig.push();
    rig.start (60);
    rig.render (4410);
    ASSERT_TRUE (rig.voice.isActive());

    // The flag goes up before the stop, as the stop is where the short fade has to replace the
    // release. The voice must lower it again once it is free, or its next note would inherit it.
    rig.voice.stolen = true;
    rig.voice.noteStopped (true);

    // 220.5 samples, rounded up to 221. At 128 samples a block the fade runs into a second block.
    const int fiveMs = (int) std::ceil (0.005 * 44100.0);
    auto out = rig.render (4410);
    EXPECT_FALSE (rig.voice.isActive());
    EXPECT_FALSE (rig.voice.stolen);
    EXPECT_LE (lastNonZero (out), fiveMs);
    // Sound after the first sample shows a fade and not an abrupt cut.
    EXPECT_GT (lastNonZero (out), 0);

    // The same stop without the steal keeps sounding through the long release.
    rig.start (60);
    rig.render (4410);
    rig.voice.noteStopped (true);
    out = rig.render (4410);
    EXPECT_TRUE (rig.voice.isActive());
    EXPECT_GT (peak (out, 4000, 4410), 0.01f);
}

TEST (SynthVoice, HoldPedalKeepsTheNoteUntilReleased)
{
    VoiceRig rig;
    rig.set ("release1", 0.01f);
    rig.push();
    rig.start (60);
    rig.render (2205);

    rig.voice.hold = true;
    rig.voice.noteStopped (true);
    // Half a second, fifty times the 10 ms release, so only the pedal can be keeping the note
    // alive.
    auto out = rig.render (22050);
    EXPECT_TRUE (rig.voice.isActive());
    EXPECT_GT (peak (out, 20000, 22050), 0.01f);

    // Lifting the pedal takes two steps: lower the flag, then stop the note again. The stop that
    // came while the flag was up did not end the note.
    rig.voice.hold = false;
    rig.voice.noteStopped (true);
    rig.render (4410);
    EXPECT_FALSE (rig.voice.isActive());
}

TEST (SynthVoice, StopWithoutTailOffFreesAtOnce)
{
    VoiceRig rig;
    rig.start (60);
    rig.render (512);
    // The pedal holds back a stop with tail-off only. A stop without one frees the voice even
    // while the pedal is down.
    rig.voice.hold = true;
    rig.voice.noteStopped (false);
    EXPECT_FALSE (rig.voice.isActive());
}

TEST (SynthVoice, MonoGlideWithAndWithoutRetrigger)
{
    for (bool retrig : { false, true })
    {
        SCOPED_TRACE (retrig ? "retrigger on" : "retrigger off");
        VoiceRig rig;
        rig.set ("monoretrig1", retrig ? 1.0f : 0.0f);
        rig.set ("gliderate", 200.0f);
        rig.voice.mono = true;
        rig.push();
        rig.start (60);
        rig.render (4410);
        // The envelope has to be past its attack here, or finding it in the attack state below
        // would not prove a retrigger.
        ASSERT_TRUE (rig.voice.ampEnvelope.state == BestADSR::decay || rig.voice.ampEnvelope.state == BestADSR::sustain);

        // The new note is set before the retrigger call, because that call starts the glide
        // towards the voice's current note.
        rig.voice.setCurrentNote (makeNote (72));
        rig.voice.noteRetriggered();
        EXPECT_TRUE (rig.voice.glideActive);
        // The glide runs in both cases, but the envelope goes back to its attack only when
        // retrigger is on.
        EXPECT_EQ (rig.voice.ampEnvelope.state == BestADSR::attack, retrig);

        // 200 ms of glide: half-way at 100 ms, at the new key at 200 ms.
        rig.render (4410);
        // The glide is even in keys, not in hertz. Half-way from 60 to 72 is key 66, about 370 Hz,
        // whereas the middle of the two frequencies would be about 392 Hz, well outside the 1 %
        // allowed.
        EXPECT_NEAR (rig.voice.frequency, SynthVoiceMPE::keyToFrequency (66.0f), 0.01f * rig.voice.frequency);
        rig.render (4410);
        EXPECT_FLOAT_EQ (rig.voice.frequency, SynthVoiceMPE::keyToFrequency (72.0f));
    }
}

TEST (SynthVoice, KeyPressedDuringReleaseRestartsTheEnvelopeInMono)
{
    VoiceRig rig;
    // Retrigger is off, so the restart can only come from the envelope being in its release. The
    // release lasts 2 seconds to make sure it is still running after 512 samples.
    rig.set ("monoretrig1", 0.0f);
    rig.set ("release1", 2.0f);
    rig.voice.mono = true;
    rig.push();
    rig.start (60);
    rig.render (2205);
    rig.voice.noteStopped (true);
    rig.render (512);
    ASSERT_EQ (rig.voice.ampEnvelope.state, BestADSR::release);
    rig.voice.setCurrentNote (makeNote (64));
    rig.voice.noteRetriggered();
    EXPECT_EQ (rig.voice.ampEnvelope.state, BestADSR::attack);
}

TEST (SynthVoice, FundamentalFollowsMasterPitchAndChannelsMatch)
{
    for (float masterPitch : { 440.0f, 410.0f, 466.2f, 480.0f })
    {
        for (float osc : { 0.0f, 1.0f })
        {
            SCOPED_TRACE (juce::String (masterPitch) + (osc > 0 ? " raw" : " pad"));
            VoiceRig rig;
            rig.set ("masterpitch", masterPitch);
            rig.set ("oscchoice", osc);
            rig.set ("sustain1", 1.0f);
            rig.push();
            rig.start (69);
            // The first 4410 samples hold the onset and are left out of the measurement, which
            // uses the 16384 after them. Full sustain keeps the level steady over that stretch.
            const auto out = rig.render (4410 + 16384);
            // For key 69 this comes to the master pitch itself. The tolerance of 0.1 % is less
            // than 2 cents.
            const double expected = 440.0 * masterPitch / 440.0;
            const double f0 = measureFundamental (out.getReadPointer (0) + 4410, 16384, 44100.0, expected);
            EXPECT_NEAR (f0, expected, 0.001 * expected);

            for (int i = 0; i < out.getNumSamples(); ++i)
                ASSERT_EQ (out.getSample (0, i), out.getSample (1, i)) << i;
        }
    }
}

TEST (SynthVoice, EnvelopeEndingMidBlockLeavesZerosAndFreesTheVoice)
{
    // The attack and decay take about 106 samples each, so with zero sustain the envelope runs out
    // early in a block of 4096, without any note-off.
    VoiceRig rig (44100.0, 4096);
    rig.set ("attack1", 0.0024f);
    rig.set ("decay1", 0.0024f);
    rig.set ("sustain1", 0.0f);
    rig.push();
    rig.start (60);

    juce::AudioBuffer<float> out (2, 4096);
    out.clear();
    rig.voice.renderNextBlock (out, 0, 4096);
    const int last = lastNonZero (out);
    EXPECT_GT (last, 50);
    EXPECT_LT (last, 2000);
    EXPECT_FALSE (rig.voice.isActive());
    // Both channels are checked, since the last sample was searched for in channel 0 only.
    for (int c = 0; c < 2; ++c)
        for (int i = last + 1; i < 4096; ++i)
            ASSERT_EQ (out.getSample (c, i), 0.0f) << i;
}

TEST (SynthVoice, SaturationSwitchesOnlyWhereTheSignalFallsThroughZero)
{
    VoiceRig rig;
    rig.set ("sustain1", 1.0f);
    rig.push();
    rig.start (57);
    rig.render (2000);

    // A buffer of one sample, so that the voice's flags can be compared before and after each
    // single sample.
    juce::AudioBuffer<float> out (2, 1);
    int switches = 0;
    for (int step = 0; step < 4000; ++step)
    {
        // Toggle the switch every 700 samples, wherever the waveform happens to be.
        if (step % 700 == 0)
        {
            // Key 57 is 220 Hz, about 200 samples a cycle. Toggling every 700 samples lands in
            // opposite halves of the wave and leaves some three cycles for the switch to find its
            // crossing.
            rig.set ("crap", (step / 700) % 2 == 0 ? 2.0f : 0.0f);
            rig.push();
        }
        // Both flags are copied before rendering, as the render call updates them.
        const bool wasPositive = rig.voice.wasPositive;
        const bool wasActive = rig.voice.saturationActive;
        out.clear();
        rig.voice.renderNextBlock (out, 0, 1);
        if (rig.voice.saturationActive != wasActive)
        {
            ++switches;
            EXPECT_TRUE (wasPositive) << step;
            EXPECT_FALSE (rig.voice.wasPositive) << step;
            EXPECT_LE (out.getSample (0, 0), 0.0f) << step;
        }
    }
    // Without this the test would pass if the switch never happened. There are six toggles, at
    // steps 0 to 3500.
    EXPECT_GE (switches, 4);
}

TEST (SynthVoice, EmptyRenderOnlyFlushesTails)
{
    VoiceRig rig;
    rig.start (60);
    rig.render (512);
    // Leftovers at about -180 dB are planted by hand. A render of zero samples must set them to
    // exactly zero and still leave the note running.
    rig.voice.filter1.s1[0] = 1e-9f;
    rig.voice.subOutput = 1e-9;
    juce::AudioBuffer<float> out (2, 16);
    out.clear();
    rig.voice.renderNextBlock (out, 0, 0);
    EXPECT_TRUE (rig.voice.isActive());
    EXPECT_EQ (rig.voice.filter1.s1[0], 0.0f);
    EXPECT_EQ (rig.voice.subOutput, 0.0);
}

TEST (SynthVoice, PreparedForAnyDeviceRateStaysFinite)
{
    // Zero and -1 are no real rates, yet a division by them would spread infinities or NaN through
    // the voice. The level check below also rules out a voice that stays finite by being silent.
    for (double rate : { 0.0, -1.0, 8000.0, 22050.0, 192000.0 })
    {
        VoiceRig rig (rate, 256);
        rig.start (60);
        const auto out = rig.render (8192);
        EXPECT_TRUE (velloro::test::allFiniteAndBounded (out, 4.0f)) << rate;
        EXPECT_GT (out.getMagnitude (0, 0, 8192), 0.01f) << rate;
    }
}

// The key tilt's power of ten runs every sample under vibrato; over the range the tilt
// can reach (a slope up to 1.8 over up to 10 octaves) it stays within an ulp of std::pow.
TEST (SynthVoice, PowerOfTenAgreesWithPow)
{
    int worstUlps = 0;
    for (float x = -10.0f; x <= 1.0f; x += 1.0e-4f)
    {
        const float fast = SynthVoiceMPE::powerOfTen (x), library = std::pow (10.0f, x);
        int ulps = 0;
        // Counts the floats between the two results, upwards from the smaller. It stops at ten so
        // that a grossly wrong result can't keep the loop going for millions of steps.
        for (float v = std::min (fast, library); v < std::max (fast, library) && ulps < 10; v = std::nextafter (v, std::numeric_limits<float>::infinity()))
            ++ulps;
        worstUlps = std::max (worstUlps, ulps);
        // 6.0e-8 is just above 2^-24, half a step of a float at worst, so the result has to be
        // practically the nearest float to the exact power.
        ASSERT_NEAR ((double) fast, std::pow (10.0, (double) x), 6.0e-8 * std::pow (10.0, (double) x)) << x;
    }
    EXPECT_LE (worstUlps, 1);
}

// A voice cut without tail-off (device restart, bypass) starts its next note from
// silence, not from the level its envelope had when it was cut.
TEST (SynthVoice, NoteAfterAHardStopStartsFromSilence)
{
    VoiceRig rig;
    rig.set ("attack1", 0.5f);
    rig.set ("sustain1", 1.0f);
    rig.start (60);
    // One second, twice the attack, so the envelope is near its top when the voice is cut.
    rig.render (44100);
    ASSERT_GT (rig.voice.ampEnvelope.level, 0.9f);

    rig.voice.noteStopped (false);
    EXPECT_FALSE (rig.voice.isActive());

    rig.start (60);
    const auto out = rig.render (64);
    // Half a second of attack: after 64 samples the envelope is still near zero.
    EXPECT_LT (rig.voice.ampEnvelope.level, 0.01f);
    // This form of getMagnitude takes a start and a length and covers all channels.
    EXPECT_LT (out.getMagnitude (0, 64), 0.01f);
}

// Without depth the vibrato's values go unread, but its phase runs on as with depth, so
// depth that arrives later (by automation, mid-note) starts where it always would.
TEST (SynthVoice, VibratoPhaseRunsOnWithoutDepth)
{
    // Two voices that differ only in vibrato depth and are driven in step, so the silent one can
    // be held against the other after each stretch.
    VoiceRig silent (44100.0, 333), heard (44100.0, 333);
    for (auto* rig : { &silent, &heard })
    {
        rig->set ("vibrate", 37.0f);
        rig->set ("vibdepth", rig == &heard ? 0.8f : 0.0f);
        rig->start (60);
    }
    // Stretches shorter than a block, exactly one block, and three blocks plus one sample. The
    // rate changes with each, from 37.1 to 137, so the increment has to be worked out afresh as
    // well.
    for (int samples : { 1, 64, 333, 1000, 7 })
    {
        for (auto* rig : { &silent, &heard })
        {
            rig->set ("vibrate", 37.0f + (float) samples / 10.0f);
            rig->render (samples);
        }
        SCOPED_TRACE (samples);
        // Exact equality, because even a rounding difference would build up over a long note.
        EXPECT_EQ (silent.voice.vibratoPhase, heard.voice.vibratoPhase);
        EXPECT_EQ (silent.voice.vibratoIncrement, heard.voice.vibratoIncrement);
        EXPECT_EQ (silent.voice.vibratoRate, heard.voice.vibratoRate);
    }
}
