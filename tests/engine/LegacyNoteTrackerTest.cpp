// The fixed-storage note tracker must report exactly what the framework's instrument in
// legacy mode reports, message by message (only the order inside one bulk release differs:
// the tracker releases oldest first).
#include <gtest/gtest.h>

#include "engine/ginNot_Synthesiser.h"

#include <algorithm>
#include <tuple>
#include <vector>

namespace
{
    using Call = std::tuple<int, int, int, int, int, int, float>; // kind, id, key state, bend, pressure, timbre, total bend

    // Turns each listener callback into a plain tuple, so that two instruments can be compared by
    // value. The same type listens to both, which keeps the kind numbers and the field order
    // identical.
    struct Recorder : juce::MPEInstrument::Listener
    {
        std::vector<Call> calls;

        void record (int kind, const juce::MPENote& n)
        {
            // Bend, pressure and timbre are taken at their full 14 bits, and the total bend is
            // later compared exactly, so even a rounding difference between the two instruments
            // counts as a mismatch.
            calls.emplace_back (kind, n.noteID, (int) n.keyState, n.pitchbend.as14BitInt(), n.pressure.as14BitInt(),
                                n.timbre.as14BitInt(), n.totalPitchbendInSemitones);
        }

        void noteAdded (juce::MPENote n) override { record (0, n); }
        void notePressureChanged (juce::MPENote n) override { record (1, n); }
        void notePitchbendChanged (juce::MPENote n) override { record (2, n); }
        void noteTimbreChanged (juce::MPENote n) override { record (3, n); }
        void noteKeyStateChanged (juce::MPENote n) override { record (4, n); }
        void noteReleased (juce::MPENote n) override { record (5, n); }

        std::vector<Call> take()
        {
            // A moved-from vector has no guaranteed contents, so it is cleared before it is used
            // again. Sorting removes the order of calls within one batch, including the order
            // between different kinds.
            auto c = std::move (calls);
            calls.clear();
            std::sort (c.begin(), c.end());
            return c;
        }
    };

    juce::MidiMessage randomMessage (juce::Random& r)
    {
        // Three channels and six keys give only 18 combinations, so repeated keys, releases of
        // held notes and pedals over sounding notes come up often.
        const int ch = 1 + r.nextInt (3);
        const int key = 60 + r.nextInt (6);
        switch (r.nextInt (14))
        {
            case 0: case 1: case 2: return juce::MidiMessage::noteOn (ch, key, (juce::uint8) (1 + r.nextInt (127)));
            // In MIDI a note-on with velocity 0 means note-off.
            case 3: return juce::MidiMessage::noteOn (ch, key, (juce::uint8) 0);
            case 4: case 5: return juce::MidiMessage::noteOff (ch, key, (juce::uint8) r.nextInt (128));
            // Controller 64 is the sustain pedal and 66 the sostenuto pedal.
            case 6: return juce::MidiMessage::controllerEvent (ch, 64, r.nextBool() ? 127 : 0);
            case 7: return juce::MidiMessage::controllerEvent (ch, 66, r.nextBool() ? 127 : 0);
            case 8: return juce::MidiMessage::pitchWheel (ch, r.nextInt (16384));
            case 9: return juce::MidiMessage::channelPressureChange (ch, r.nextInt (128));
            case 10:
            {
                static constexpr int expressionControllers[] { 70, 74, 102, 106 };
                return juce::MidiMessage::controllerEvent (ch, expressionControllers[r.nextInt (4)], r.nextInt (128));
            }
            case 11: return juce::MidiMessage::aftertouchChange (ch, key, r.nextInt (128));
            // Resetting all controllers (121) comes up in one of 112 messages, as does
            // all-notes-off below. If they were frequent, few notes would stay held long enough to
            // meet the other messages.
            case 12: return r.nextInt (8) == 0 ? juce::MidiMessage::controllerEvent (ch, 121, 0) : juce::MidiMessage::noteOn (ch, key, (juce::uint8) 90);
            default: return r.nextInt (8) == 0 ? juce::MidiMessage::allNotesOff (ch) : juce::MidiMessage::noteOff (ch, key);
        }
    }

    TEST (LegacyNoteTracker, ReportsWhatTheFrameworkInstrumentReports)
    {
        juce::MPEInstrument reference;
        // The end of a juce::Range is exclusive, so this covers channels 1 to 16, with a bend
        // range of 2 semitones.
        reference.enableLegacyMode (2, juce::Range<int> (1, 17));
        // Makes a pitch wheel message bend every note on its channel, which is the behaviour the
        // tracker is held to.
        reference.setPitchbendTrackingMode (juce::MPEInstrument::allNotesOnChannel);
        Recorder expected;
        reference.addListener (&expected);

        ginNot::LegacyNoteTracker tracker;
        tracker.enableLegacyMode (2, juce::Range<int> (1, 17));
        Recorder got;
        tracker.setNoteListener (&got);

        // The fixed seed repeats the same messages on every run, so a reported message index can
        // be reproduced.
        juce::Random r (42);
        for (int i = 0; i < 20000; ++i)
        {
            const auto m = randomMessage (r);
            reference.processNextMidiEvent (m);
            tracker.processNextMidiEvent (m);
            // Taking after every message empties both logs, so each comparison covers that message
            // alone. The assertion stops at the first difference, because later ones could merely
            // follow from it.
            ASSERT_EQ (got.take(), expected.take()) << "message " << i << ": " << m.getDescription();
            ASSERT_EQ (tracker.getNumTrackedNotes(), reference.getNumPlayingNotes()) << "message " << i;
        }

        // Whatever the random sequence left sounding must be released with matching reports too.
        reference.releaseAllNotes();
        tracker.releaseAllTrackedNotes();
        EXPECT_EQ (got.take(), expected.take());
        EXPECT_EQ (tracker.getNumTrackedNotes(), 0);
    }

    TEST (LegacyNoteTracker, IgnoresChannelsOutsideTheLegacyRange)
    {
        ginNot::LegacyNoteTracker tracker;
        // Channels 1 and 2 only: the note on channel 5 must neither be stored nor reported, which
        // leaves one note and one call.
        tracker.enableLegacyMode (2, juce::Range<int> (1, 3));
        Recorder got;
        tracker.setNoteListener (&got);
        tracker.processNextMidiEvent (juce::MidiMessage::noteOn (5, 60, (juce::uint8) 100));
        tracker.processNextMidiEvent (juce::MidiMessage::noteOn (2, 60, (juce::uint8) 100));
        EXPECT_EQ (tracker.getNumTrackedNotes(), 1);
        EXPECT_EQ (got.take().size(), 1u);
    }

    TEST (LegacyNoteTracker, HoldsEveryKeyOnEveryChannel)
    {
        ginNot::LegacyNoteTracker tracker;
        tracker.enableLegacyMode (2, juce::Range<int> (1, 17));
        // 16 channels x 128 keys = 2048 notes, which has to equal the tracker's capacity.
        for (int ch = 1; ch <= 16; ++ch)
            for (int key = 0; key < 128; ++key)
                tracker.processNextMidiEvent (juce::MidiMessage::noteOn (ch, key, (juce::uint8) 100));
        EXPECT_EQ (tracker.getNumTrackedNotes(), ginNot::LegacyNoteTracker::maxNotes);
        // With the storage full, striking a held key again must reuse its place, since there is
        // none left for another note.
        tracker.processNextMidiEvent (juce::MidiMessage::noteOn (1, 0, (juce::uint8) 100)); // same key again
        EXPECT_EQ (tracker.getNumTrackedNotes(), ginNot::LegacyNoteTracker::maxNotes);
        tracker.releaseAllTrackedNotes();
        EXPECT_EQ (tracker.getNumTrackedNotes(), 0);
    }
}
