/*
 * Drives the arpeggiator through a rig that feeds it key messages block by block and records
 * everything it sends at absolute sample times. The tests then compare notes, velocities and onset
 * times with values worked out by hand, for the internal clock and for a playing host transport.
 * The rig's `now` links the blocks: it turns block positions into absolute times and doubles as
 * the host position. Several tests clear `sent` midway so that only later output counts.
 */
#include <gtest/gtest.h>

#include "engine/Module_arp_retrig.h"

#include <array>
#include <cmath>
#include <map>
#include <set>
#include <limits>
#include <vector>

namespace
{
    struct Event
    {
        juce::int64 time;   // absolute sample position
        // The status holds the message type in its high four bits and the channel minus one in the
        // low four.
        int status, data1, data2;
    };

    // Drives the arpeggiator block by block, as the processor does while the switch
    // is on, and records what it sends with absolute sample times.
    class ArpRig
    {
    public:
        ArpRig()
        {
            arp.reset (44100.0);
            settings.rate = 3.0f;   // 1/16
        }

        Module_arp_retrig arp;
        Module_arp_retrig::Settings settings;
        Module_arp_retrig::Clock clock;
        int blockSize = 512;
        juce::int64 now = 0;         // start of the next block
        std::vector<Event> sent;

        // One block; `input` holds raw 3-byte messages at block positions.
        void block (const std::vector<std::array<int, 4>>& input = {}, int numSamples = -1)
        {
            // A negative count means the normal block size; 0 is a real request for an empty
            // block.
            const int n = numSamples < 0 ? blockSize : numSamples;
            juce::MidiBuffer midi;
            for (const auto& e : input)
            {
                const juce::uint8 bytes[3] = { (juce::uint8) e[1], (juce::uint8) e[2], (juce::uint8) e[3] };
                midi.addEvent (bytes, 3, e[0]);
            }

            // The host position follows `now`, so a test moves the transport by assigning `now`.
            if (clock.hostIsPlaying)
                clock.hostTimeInSamples = now;

            // The same buffer carries the keys in and the arpeggiator's messages out; what is read
            // below is output.
            arp.process (midi, n, settings, clock);

            for (const auto m : midi)
            {
                EXPECT_GE (m.samplePosition, 0);
                // An empty block may still use position 0, hence the minimum of 1.
                EXPECT_LT (m.samplePosition, juce::jmax (1, n));
                ASSERT_EQ (m.numBytes, 3);
                sent.push_back ({ now + m.samplePosition, m.data[0], m.data[1], m.data[2] });
            }
            now += n;
        }

        void hold (std::initializer_list<int> notes)
        {
            std::vector<std::array<int, 4>> input;
            // Keys arrive on channel 1 with velocity 100, which differs from the 127 and 34 the
            // arpeggiator sends, so a passed-on key would stand out.
            for (int note : notes)
                input.push_back ({ 0, 0x90, note, 100 });
            block (input);
        }

        void release (std::initializer_list<int> notes)
        {
            std::vector<std::array<int, 4>> input;
            for (int note : notes)
                input.push_back ({ 0, 0x80, note, 0 });
            block (input);
        }

        // Runs whole blocks and may overshoot: 44100 samples in blocks of 512 take 87 blocks, or
        // 44544 samples.
        void runFor (juce::int64 samples)
        {
            const auto end = now + samples;
            while (now < end)
                block();
        }

        // Runs until `count` note-ons were sent (or a long time passed).
        void runUntilNoteOns (size_t count)
        {
            // The cap lets an arpeggiator that falls silent fail the test's comparison instead of
            // hanging it. The count covers note-ons since `sent` was last cleared and may be
            // exceeded within the last block.
            for (int i = 0; i < 100000 && noteOns().size() < count; ++i)
                block();
        }

        std::vector<Event> noteOns() const
        {
            std::vector<Event> r;
            // Matches note-ons on channel 1 only; note-offs and the controller messages of a stop
            // are left out.
            for (const auto& e : sent)
                if (e.status == 0x90)
                    r.push_back (e);
            return r;
        }

        // Returns fewer than `count` numbers if fewer were sent, so comparing with a full list
        // then fails.
        std::vector<int> noteOnNumbers (size_t count) const
        {
            std::vector<int> r;
            for (const auto& e : noteOns())
                if (r.size() < count)
                    r.push_back (e.data1);
            return r;
        }

        std::vector<juce::int64> onsetIntervals() const
        {
            std::vector<juce::int64> r;
            const auto ons = noteOns();
            // Notes sent at the same sample count as one onset, so a chord adds no zero interval.
            for (size_t i = 1; i < ons.size(); ++i)
                if (ons[i].time != ons[i - 1].time)
                    r.push_back (ons[i].time - ons[i - 1].time);
            return r;
        }
    };

    //==============================================================================
    struct PatternCase
    {
        const char* name;
        float mode;
        // In semitones; it transposes alternate passes through the held notes.
        float jump;
        std::vector<int> held;
        std::vector<int> expected;
    };

    class ArpPattern : public ::testing::TestWithParam<PatternCase> {};

    TEST_P (ArpPattern, PlaysTheNotesOfItsMode)
    {
        const auto& c = GetParam();
        ArpRig rig;
        rig.settings.mode = c.mode;
        rig.settings.jump = c.jump;

        std::vector<std::array<int, 4>> keys;
        for (int note : c.held)
            keys.push_back ({ 0, 0x90, note, 100 });
        // All keys go down in a single block, so the first step already sees the complete chord.
        rig.block (keys);
        rig.runUntilNoteOns (c.expected.size());

        EXPECT_EQ (rig.noteOnNumbers (c.expected.size()), c.expected);
    }

    // The index moves before a note is played, so three held keys start with 64, not 60. In the
    // first case 64 and 67 end the plain pass, 72, 76 and 79 form the raised one, then 60 starts
    // over. In the last two, 120 + 12 = 132 and 5 - 12 = -7 leave the MIDI range, so only the
    // untransposed note is seen.
    INSTANTIATE_TEST_SUITE_P (Modes, ArpPattern, ::testing::Values (
        PatternCase { "UpJump12", 0.0f, 12.0f, { 60, 64, 67 }, { 64, 67, 72, 76, 79, 60, 64, 67, 72 } },
        PatternCase { "Down", 1.0f, 0.0f, { 60, 64, 67 }, { 64, 60, 67, 64, 60, 67 } },
        PatternCase { "UpDownTransposesTheDownwardPass", 2.0f, 12.0f, { 60, 64, 67 }, { 64, 67, 79, 76, 72, 60, 64, 67, 79 } },
        PatternCase { "DownUp", 3.0f, 12.0f, { 60, 64, 67 }, { 64, 60, 72, 76, 79, 67, 64, 60, 72 } },
        PatternCase { "UnknownModeActsAsUp", 9.0f, 0.0f, { 60, 64, 67 }, { 64, 67, 60, 64 } },
        PatternCase { "SingleNoteWithJump", 0.0f, -12.0f, { 50 }, { 50, 38, 50, 38 } },
        PatternCase { "JumpBeyondMidiRangeIsSilent", 0.0f, 12.0f, { 120 }, { 120, 120, 120 } },
        PatternCase { "NegativeJumpBelowZeroIsSilent", 0.0f, -12.0f, { 5 }, { 5, 5 } }),
        [] (const auto& testCase) { return std::string (testCase.param.name); });

    TEST (Arpeggiator, SilentStepSendsNothingAndReleasesTheLastNote)
    {
        ArpRig rig;
        rig.settings.jump = 12.0f;
        rig.hold ({ 120 });
        rig.runFor (44100);

        // Steps alternate 120 and the silent 132: every note-on of 120 is released by
        // the silent step that follows, and no note outside the MIDI range appears.
        int ons = 0, offs = 0;
        for (const auto& e : rig.sent)
        {
            EXPECT_LE (e.data1, 127);
            if (e.status == 0x90) { EXPECT_EQ (e.data1, 120); ++ons; }
            if (e.status == 0x80) { EXPECT_EQ (e.data1, 120); ++offs; }
        }
        EXPECT_GE (ons, 3);
        // The last note may still be sounding when the run ends, so one release may be missing.
        EXPECT_GE (offs, ons - 1);
    }

    TEST (Arpeggiator, ChordModeSendsOneNoteOffAndTheWholeChordPerStep)
    {
        ArpRig rig;
        rig.settings.mode = 5.0f;
        rig.hold ({ 60, 64, 67 });
        rig.runFor (44100);

        // Grouping by time rebuilds the steps, and each group keeps the order in which its
        // messages were sent.
        std::map<juce::int64, std::vector<Event>> steps;
        for (const auto& e : rig.sent)
            steps[e.time].push_back (e);
        ASSERT_GE (steps.size(), 5u);

        bool first = true;
        for (const auto& [time, events] : steps)
        {
            // The first step has nothing to release and holds 3 messages; later ones hold 4, with
            // the note-off in front so that it cannot cut off the new chord.
            const size_t offs = first ? 0u : 1u;
            ASSERT_EQ (events.size(), offs + 3) << "at " << time;
            if (! first)
            {
                EXPECT_EQ (events[0].status, 0x80);
            }
            EXPECT_EQ (events[offs].data1, 60);
            EXPECT_EQ (events[offs + 1].data1, 64);
            EXPECT_EQ (events[offs + 2].data1, 67);
            first = false;
        }
    }

    TEST (Arpeggiator, RandomModePlaysOnlyHeldNotes)
    {
        ArpRig rig;
        rig.settings.mode = 4.0f;
        rig.hold ({ 48, 55, 62 });
        rig.runUntilNoteOns (60);

        std::set<int> seen;
        for (int note : rig.noteOnNumbers (60))
        {
            EXPECT_TRUE (note == 48 || note == 55 || note == 62) << note;
            seen.insert (note);
        }
        // Sixty draws must bring at least two of the three notes, which rules out a choice that is
        // stuck on one.
        EXPECT_GE (seen.size(), 2u);
    }

    //==============================================================================
    struct VelocityCase
    {
        const char* name;
        float pattern;
        std::vector<int> expected;
    };

    class ArpVelocity : public ::testing::TestWithParam<VelocityCase> {};

    TEST_P (ArpVelocity, AccentsFollowThePreviousIndex)
    {
        const auto& c = GetParam();
        ArpRig rig;
        rig.settings.velocityPattern = c.pattern;
        rig.hold ({ 60, 64, 67 });
        rig.runUntilNoteOns (c.expected.size());

        std::vector<int> velocities;
        // Whole blocks may send more notes than the case lists, so the surplus is dropped before
        // comparing.
        for (const auto& e : rig.noteOns())
            if (velocities.size() < c.expected.size())
                velocities.push_back (e.data2);
        EXPECT_EQ (velocities, c.expected);
    }

    // Up mode with three notes: the index before each move runs 0, 1, 2, 0, 1, 2.
    INSTANTIATE_TEST_SUITE_P (Patterns, ArpVelocity, ::testing::Values (
        VelocityCase { "Off", 0.0f, { 127, 127, 127, 127, 127, 127 } },
        VelocityCase { "First", 1.0f, { 127, 34, 34, 127, 34, 34 } },
        VelocityCase { "Odd", 2.0f, { 127, 34, 127, 127, 34, 127 } },
        VelocityCase { "Even", 3.0f, { 34, 127, 34, 34, 127, 34 } },
        VelocityCase { "UnknownActsAsOff", 7.0f, { 127, 127, 127 } }),
        [] (const auto& testCase) { return std::string (testCase.param.name); });

    TEST (Arpeggiator, RandomVelocityAccentsSomeSteps)
    {
        ArpRig rig;
        rig.settings.velocityPattern = 4.0f;
        rig.hold ({ 60, 64, 67 });
        rig.runUntilNoteOns (90);

        std::set<int> seen;
        for (const auto& e : rig.noteOns())
        {
            EXPECT_TRUE (e.data2 == 127 || e.data2 == 34);
            seen.insert (e.data2);
        }
        // Over 90 steps both the accented and the soft velocity must turn up.
        EXPECT_EQ (seen.size(), 2u);
    }

    //==============================================================================
    // The internal clock at 120 BPM, 44.1 kHz, 1/16: 5512.5 samples per step. Swing
    // 0.5 (0.45 after scaling) moves every second step by ceil(5512.5 * 0.45) = 2481.
    TEST (Arpeggiator, SwingAlternatesIntervalsWhateverTheBlockSize)
    {
        // The sizes cover steps many blocks apart (100), two steps in one block (4096 exceeds the
        // short interval of 3032), and a swung step falling on the first sample of a block (7994).
        for (int blockSize : { 512, 100, 4096, 7994 })
        {
            SCOPED_TRACE (blockSize);
            ArpRig rig;
            rig.blockSize = blockSize;
            rig.settings.shift = 0.5f;
            rig.hold ({ 60, 64 });
            rig.runUntilNoteOns (9);

            const auto ons = rig.noteOns();
            EXPECT_EQ (ons.front().time, 0);   // the first step starts the block of the first key

            const auto intervals = rig.onsetIntervals();
            ASSERT_GE (intervals.size(), 8u);
            // A straight step is 5513 samples after rounding up. The swung step comes 2481 later,
            // giving 5513 + 2481 = 7994, and the next one is back on the grid, giving 5513 - 2481
            // = 3032. Each pair adds up to 11026.
            for (size_t i = 0; i < 8; ++i)
                EXPECT_EQ (intervals[i], i % 2 == 0 ? 7994 : 3032) << "interval " << i;
        }
    }

    // A step of 5512.5 samples becomes 5513 every time; the half sample is not carried over, which
    // would give alternating lengths of 5512 and 5513.
    TEST (Arpeggiator, StraightStepsAreRoundedUpToWholeSamples)
    {
        ArpRig rig;
        rig.hold ({ 60 });
        rig.runUntilNoteOns (6);
        for (auto interval : rig.onsetIntervals())
            EXPECT_EQ (interval, 5513);
    }

    // 1/32 at 999 BPM: ceil(331.08) = 332 samples per step, shorter than a block.
    // Every step must sound at its own position and the counter must stay bounded.
    TEST (Arpeggiator, StepsShorterThanABlockAreAllPresent)
    {
        struct Case { float multiplier; juce::int64 step; };
        for (auto c : { Case { 1.0f, 332 }, Case { 12.0f, 28 } })
        {
            SCOPED_TRACE (c.multiplier);
            ArpRig rig;
            rig.settings.rate = 0.0f;
            rig.settings.multiplier = c.multiplier;
            rig.clock.internalBpm = 999.0;
            rig.hold ({ 60, 62, 64 });

            for (int i = 0; i < 200; ++i)
            {
                rig.block();
                // Time left over at the end of a block must stay within one step, or the backlog
                // would grow with every block.
                EXPECT_LE (rig.arp.getFreeRunCounter(), c.step);
            }

            const auto total = rig.now;
            const auto ons = rig.noteOns();
            // Counts the grid points from 0 up to the last sample. 201 blocks of 512 are 102912
            // samples, so steps of 332 give 102911 / 332 + 1 = 310 notes.
            EXPECT_EQ ((juce::int64) ons.size(), (total - 1) / c.step + 1);
            for (auto interval : rig.onsetIntervals())
                ASSERT_EQ (interval, c.step);
        }
    }

    // A counter left high by many fast steps would release a run of catch-up notes once the steps
    // get longer.
    TEST (Arpeggiator, SlowingDownAfterFastStepsDoesNotBurst)
    {
        ArpRig rig;
        rig.settings.rate = 0.0f;
        rig.clock.internalBpm = 999.0;
        rig.hold ({ 60, 62 });
        rig.runFor (512 * 100);

        rig.clock.internalBpm = 60.0;   // 1/32 at 60 BPM: 5512.5 samples
        const auto changedAt = rig.now;
        rig.runFor (44100 * 2);

        std::vector<juce::int64> later;
        for (const auto& e : rig.noteOns())
            if (e.time >= changedAt)
                later.push_back (e.time);

        ASSERT_GE (later.size(), 10u);
        for (size_t i = 1; i < later.size(); ++i)
            EXPECT_EQ (later[i] - later[i - 1], 5513);
        // The first note after the change may come early, since part of its step has already
        // passed, but no later than one new step.
        EXPECT_LE (later.front() - changedAt, 5513);
    }

    TEST (Arpeggiator, BadTempiAndSettingsFallBackSafely)
    {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();

        for (double bpm : { 0.0, -5.0, nan, inf, -inf })
        {
            SCOPED_TRACE (bpm);

            // Host grid: steps of 120 BPM.
            ArpRig host;
            // An unusable host tempo must give the same 5513-sample grid as 120 BPM.
            host.clock.hostIsPlaying = true;
            host.clock.hostBpm = bpm;
            host.hold ({ 60, 64 });
            host.runFor (44100);
            EXPECT_EQ (host.arp.getHostStepSamples(), 5513);
            EXPECT_GE (host.noteOns().size(), 7u);

            // Internal clock, with every setting broken as well.
            ArpRig internal;
            internal.clock.internalBpm = bpm;
            // The sample rate is broken along with the tempo; the interval of 5513 shows that 120
            // BPM and 44.1 kHz take their place.
            internal.clock.sampleRate = bpm;
            internal.hold ({ 60, 64 });
            internal.runFor (44100);
            for (auto interval : internal.onsetIntervals())
                EXPECT_EQ (interval, 5513);

            const float f = (float) bpm;
            // All six settings take the bad value at once. No pattern is expected here, only a
            // step of at least one sample, without which time could not move from one step to the
            // next.
            internal.settings = { f, f, f, f, f, f };
            internal.runFor (44100);
            EXPECT_GE (internal.arp.getHostStepSamples(), 1);
        }
    }

    //==============================================================================
    TEST (Arpeggiator, ReleasingEveryKeySendsAllNotesOffOnSixteenChannels)
    {
        ArpRig rig;
        rig.hold ({ 60, 64 });
        rig.runFor (20000);
        rig.sent.clear();

        const auto releaseBlock = rig.now;
        rig.release ({ 60, 64 });

        std::vector<int> channels;
        // Controller 123 is All Notes Off. The stop must fall on the sample of the release, one
        // message per channel in ascending order.
        for (const auto& e : rig.sent)
            if ((e.status & 0xF0) == 0xB0 && e.data1 == 123 && e.time == releaseBlock)
                channels.push_back ((e.status & 0x0F) + 1);
        ASSERT_EQ (channels.size(), 16u);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ (channels[(size_t) i], i + 1);
        EXPECT_EQ (rig.arp.getNumHeldNotes(), 0);

        // Nothing more is due: the clock stopped and no second stop follows.
        rig.sent.clear();
        // A full second covers several step lengths, so a clock that was still running would show
        // up as notes.
        rig.runFor (44100);
        EXPECT_TRUE (rig.sent.empty());
    }

    TEST (Arpeggiator, ControllerResetsStopWhileKeysAreHeld)
    {
        // These are All Sound Off, Reset All Controllers and All Notes Off.
        for (int controller : { 120, 121, 123 })
        {
            SCOPED_TRACE (controller);
            ArpRig rig;
            rig.hold ({ 60, 64 });
            rig.runFor (10000);
            rig.sent.clear();

            // The reset arrives on channel 10 while the keys are held on channel 1, so it must
            // clear keys whatever their channel.
            rig.block ({ { 10, 0xB9, controller, 0 } });   // channel 10
            int allOff = 0;
            for (const auto& e : rig.sent)
                if ((e.status & 0xF0) == 0xB0 && e.data1 == 123)
                    ++allOff;
            // Exactly 16 also means that an incoming 123 is not passed on in addition to the stop.
            EXPECT_EQ (allOff, 16);
            EXPECT_EQ (rig.arp.getNumHeldNotes(), 0);

            rig.sent.clear();
            rig.runFor (44100);
            EXPECT_TRUE (rig.noteOns().empty());
        }
    }

    // The key comes at sample 100, yet the step sounds at sample 0 of the same block, with the
    // arpeggiator's velocity 127 instead of the played 90.
    TEST (Arpeggiator, IncomingNotesAreConsumedNotPassedOn)
    {
        ArpRig rig;
        rig.block ({ { 100, 0x90, 72, 90 } });
        for (const auto& e : rig.sent)
            EXPECT_FALSE (e.status == 0x90 && e.time == 100);
        ASSERT_EQ (rig.noteOns().size(), 1u);
        EXPECT_EQ (rig.noteOns()[0].time, 0);
        EXPECT_EQ (rig.noteOns()[0].data2, 127);
    }

    TEST (Arpeggiator, ZeroSampleBlockDefersTheStop)
    {
        ArpRig rig;
        rig.hold ({ 60 });
        rig.runFor (10000);
        rig.sent.clear();

        // An empty block has no sample to carry the stop. The key is forgotten at once, but the 16
        // messages wait for the next block that has samples.
        rig.block ({ { 0, 0x80, 60, 0 } }, 0);
        EXPECT_TRUE (rig.sent.empty());
        EXPECT_EQ (rig.arp.getNumHeldNotes(), 0);

        rig.block();
        int allOff = 0;
        for (const auto& e : rig.sent)
            if ((e.status & 0xF0) == 0xB0 && e.data1 == 123)
                ++allOff;
        EXPECT_EQ (allOff, 16);
    }

    TEST (Arpeggiator, DownModeAfterReleasesStillPlaysHeldNotes)
    {
        ArpRig rig;
        rig.settings.mode = 1.0f;
        rig.hold ({ 60, 62, 64, 65, 67 });
        rig.runUntilNoteOns (4);   // the index now stands at 4
        // Two keys remain, so index 4 now points past the end of the held notes. It must be
        // brought back into range for the pattern to go on with 60 and 67.
        rig.release ({ 62, 64, 65 });
        rig.sent.clear();
        rig.runUntilNoteOns (6);

        for (int note : rig.noteOnNumbers (6))
            EXPECT_TRUE (note == 60 || note == 67) << note;
    }

    // Keys already down when the arpeggiator is switched on are gathered from all channels. Note
    // 60 is held on channels 5 and 16 but counts once, the notes come out in ascending order, and
    // a position past the last one reads as 0.
    TEST (Arpeggiator, SwitchingOnTakesOverTheHeldKeys)
    {
        juce::MidiKeyboardState keys;
        keys.noteOn (1, 64, 1.0f);
        keys.noteOn (5, 60, 1.0f);
        keys.noteOn (16, 60, 1.0f);

        Module_arp_retrig arp;
        arp.reset (48000.0);
        arp.addHeldKeys (keys);
        ASSERT_EQ (arp.getNumHeldNotes(), 2);
        EXPECT_EQ (arp.getHeldNote (0), 60);
        EXPECT_EQ (arp.getHeldNote (1), 64);
        EXPECT_EQ (arp.getHeldNote (2), 0);
    }

    //==============================================================================
    // Host grid at 120 BPM: a pair of steps every 11026 samples, the off-beat 5513
    // after the on-beat (7994 with swing 0.5).
    TEST (Arpeggiator, HostGridPlacesStepsOnTheTransportPosition)
    {
        for (float shift : { 0.0f, 0.5f })
        {
            SCOPED_TRACE (shift);
            ArpRig rig;
            rig.settings.shift = shift;
            rig.clock.hostIsPlaying = true;
            // On the host grid the first note waits for the next grid point, 5513 or 7994, whereas
            // the internal clock starts with the first key.
            rig.now = 3000;   // the transport starts between grid points
            rig.hold ({ 60, 64, 67 });
            rig.runFor (11026 * 4);

            const juce::int64 offBeat = shift == 0.0f ? 5513 : 7994;
            std::vector<juce::int64> expected;
            // Five pairs reach past the end of the run; the range check drops points before the
            // start or beyond the last block.
            for (juce::int64 pair = 0; pair < 5; ++pair)
                for (auto t : { pair * 11026, pair * 11026 + offBeat })
                    if (t >= 3000 && t < rig.now)
                        expected.push_back (t);

            std::vector<juce::int64> times;
            for (const auto& e : rig.noteOns())
                times.push_back (e.time);
            EXPECT_EQ (times, expected);
        }
    }

    TEST (Arpeggiator, HostTransportJumpBackRestartsThePattern)
    {
        ArpRig rig;
        rig.settings.jump = 12.0f;
        rig.clock.hostIsPlaying = true;
        rig.hold ({ 60, 64, 67 });
        rig.runFor (11026 * 2);   // 64, 67, 72, 76 (transposed pass under way)

        rig.sent.clear();
        // A position earlier than the previous block signals the jump. The pattern must begin
        // again at 64 in the plain pass rather than go on with the raised one, and the grid point
        // at 0 must sound again.
        rig.now = 0;   // back to the start
        rig.runUntilNoteOns (3);
        EXPECT_EQ (rig.noteOnNumbers (3), (std::vector<int> { 64, 67, 72 }));
        EXPECT_EQ (rig.noteOns().front().time, 0);
    }

    TEST (Arpeggiator, HostFastStepsAreAllPresentAndTheIndicatorCycles)
    {
        ArpRig rig;
        rig.settings.rate = 0.0f;
        rig.clock.hostIsPlaying = true;
        rig.clock.hostBpm = 999.0;
        rig.settings.multiplier = 12.0f;   // 28 samples per step
        rig.hold ({ 60, 62 });

        std::set<int> indicator;
        for (int i = 0; i < 100; ++i)
        {
            rig.block();
            // The indicator is read once per block, after 18 or 19 steps. Blocks of 18 alone would
            // show just two of the four values; the occasional 19 brings in the others.
            indicator.insert (rig.arp.stepIndicator.load());
        }

        // 101 blocks give 51712 samples, so 51711 / 28 + 1 = 1847 notes are due.
        EXPECT_EQ ((juce::int64) rig.noteOns().size(), (rig.now - 1) / 28 + 1);
        for (auto interval : rig.onsetIntervals())
            ASSERT_EQ (interval, 28);
        EXPECT_EQ (indicator, (std::set<int> { 1, 2, 3, 4 }));
    }

    TEST (Arpeggiator, StepIndicatorCountsOneToFourOnTheInternalClock)
    {
        ArpRig rig;
        rig.blockSize = 5513;   // one step per block
        rig.hold ({ 60 });
        // The block that presses the key already contains the first step, after which the
        // indicator reads 2. Each further block moves it on by one, with 4 followed by 1.
        std::vector<int> shown { rig.arp.stepIndicator.load() };
        for (int i = 0; i < 6; ++i)
        {
            rig.block();
            shown.push_back (rig.arp.stepIndicator.load());
        }
        EXPECT_EQ (shown, (std::vector<int> { 2, 3, 4, 1, 2, 3, 4 }));
    }
}
