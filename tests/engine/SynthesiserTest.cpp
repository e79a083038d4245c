#include <gtest/gtest.h>

#include "engine/ginNot_Synthesiser.h"

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace
{
    enum class Kind { started, stopped, cut, retriggered };

    struct Event
    {
        int voice;
        Kind kind;
        int key;
        bool stolen;
    };

    // Records every call the synthesiser makes; a released voice rings until the test ends it.
    class RecordingVoice : public ginNot::SynthesiserVoice
    {
    public:
        RecordingVoice (int i, std::vector<Event>& l) : index (i), log (l) {}

        using ginNot::SynthesiserVoice::renderNextBlock;

        int key() const { return getCurrentlyPlayingNote().initialNote; }

        void noteStarted() override { log.push_back ({ index, Kind::started, key(), stolen }); }
        void noteRetriggered() override { log.push_back ({ index, Kind::retriggered, key(), stolen }); }

        void noteStopped (bool allowTailOff) override
        {
            log.push_back ({ index, allowTailOff ? Kind::stopped : Kind::cut, key(), stolen });
            if (! allowTailOff)
                endNote();
        }

        void notePressureChanged() override {}
        void notePitchbendChanged() override {}
        void noteTimbreChanged() override {}
        void noteKeyStateChanged() override {}
        void renderNextBlock (juce::AudioBuffer<float>&, int, int) override {}

        // What the real voice does when its release or fade has ended.
        void endNote()
        {
            clearCurrentNote();
            stolen = false;
        }

    private:
        int index;
        std::vector<Event>& log;
    };

    class SynthesiserFixture : public ::testing::Test
    {
    protected:
        SynthesiserFixture()
        {
            synth.setCurrentPlaybackSampleRate (44100.0);
            for (int i = 0; i < 40; ++i)
            {
                auto* v = new RecordingVoice (i, log);
                voices.push_back (v);
                synth.addVoice (v);
            }
            synth.applyVoiceCount (16);
        }

        void send (const juce::MidiMessage& m)
        {
            juce::MidiBuffer midi;
            midi.addEvent (m, 0);
            synth.renderBlock (audio, midi, 16);
        }

        void on (int key, int channel = 1) { send (juce::MidiMessage::noteOn (channel, key, (juce::uint8) 100)); }
        void off (int key, int channel = 1) { send (juce::MidiMessage::noteOff (channel, key)); }
        void pedal (bool down) { send (juce::MidiMessage::controllerEvent (1, 64, down ? 127 : 0)); }

        std::vector<int> stolenKeys() const
        {
            std::vector<int> keys;
            for (auto& e : log)
                if (e.kind == Kind::stopped && e.stolen)
                    keys.push_back (e.key);
            return keys;
        }

        // Keys of the voices that count towards the limit, sorted.
        std::vector<int> soundingKeys() const
        {
            std::vector<int> keys;
            for (auto* v : voices)
                if (v->isActive() && ! v->stolen)
                    keys.push_back (v->key());
            std::sort (keys.begin(), keys.end());
            return keys;
        }

        int activeVoices() const
        {
            return (int) std::count_if (voices.begin(), voices.end(), [] (auto* v) { return v->isActive(); });
        }

        std::vector<Event> eventsSince (size_t mark) const { return { log.begin() + (long) mark, log.end() }; }

        ginNot::Synthesiser synth;
        std::vector<RecordingVoice*> voices;
        std::vector<Event> log;
        juce::AudioBuffer<float> audio { 2, 16 };
    };

    //==============================================================================
    // Poly stealing: which voice a note over the limit takes.
    struct StealCase
    {
        const char* name;
        int limit;
        std::string script; // n<key> note on, f<key> note off, P / p sustain pedal down / up
        std::vector<int> stolen;
        std::vector<int> sounding;
    };

    void PrintTo (const StealCase& c, std::ostream* os) { *os << c.name; }

    class StealOrder : public SynthesiserFixture, public ::testing::WithParamInterface<StealCase> {};

    TEST_P (StealOrder, StealsTheExpectedVoice)
    {
        const auto& c = GetParam();
        synth.setMonoMode (false);
        synth.setVoiceLimit (c.limit);

        for (size_t i = 0; i < c.script.size();)
        {
            const char op = c.script[i++];
            if (op == ' ')
                continue;
            if (op == 'P' || op == 'p')
            {
                pedal (op == 'P');
                continue;
            }
            size_t used = 0;
            const int key = std::stoi (c.script.substr (i), &used);
            i += used;
            if (op == 'n')
                on (key);
            else
                off (key);
        }

        EXPECT_EQ (stolenKeys(), c.stolen);
        EXPECT_EQ (soundingKeys(), c.sounding);
    }

    INSTANTIATE_TEST_SUITE_P (Synthesiser, StealOrder, ::testing::Values (
        // C E G B held, D on top: the oldest unprotected held key goes, lowest and highest stay.
        StealCase { "heldChordStealsOldestInner", 4, "n60 n64 n67 n71 n62", { 64 }, { 60, 62, 67, 71 } },
        // The same key still ringing is taken first, even though it is the lowest key.
        StealCase { "ringingSameKeyFirstLowest", 4, "n60 n64 n67 n71 f60 n60", { 60 }, { 60, 64, 67, 71 } },
        StealCase { "ringingSameKeyFirstHighest", 4, "n60 n64 n67 n71 f71 n71", { 71 }, { 60, 64, 67, 71 } },
        // A released note goes before an older held one; the oldest released first.
        StealCase { "releasedBeforeHeld", 4, "n60 n64 n67 n71 f67 n62", { 67 }, { 60, 62, 64, 71 } },
        StealCase { "oldestReleasedFirst", 4, "n60 n64 n67 n71 f67 f64 n62", { 64 }, { 60, 62, 67, 71 } },
        // A released lowest key is not protected.
        StealCase { "releasedLowestNotProtected", 4, "n60 n64 n67 n71 f60 n62", { 60 }, { 62, 64, 67, 71 } },
        // Held by the pedal only (no finger) goes before keys that are still down.
        StealCase { "pedalHeldBeforeKeyDown", 4, "n60 n64 n67 n71 P f67 n62", { 67 }, { 60, 62, 64, 71 } },
        // Only protected keys left: the highest goes before the lowest.
        StealCase { "onlyProtectedHighestGoes", 2, "n60 n64 n67", { 64 }, { 60, 67 } },
        // A single candidate is the lowest and is returned.
        StealCase { "singleCandidate", 1, "n60 n64", { 60 }, { 64 } },
        // Under the limit nothing is stolen.
        StealCase { "underLimit", 4, "n60 n64 n67 n71", {}, { 60, 64, 67, 71 } }),
        [] (const auto& p) { return std::string (p.param.name); });

    //==============================================================================
    TEST_F (SynthesiserFixture, StealStillHappensWhenAll40VoicesAreBusyAndTheNoteIsDropped)
    {
        synth.setVoiceLimit (20);

        // Forty short notes that keep ringing: twenty stolen (fading) plus twenty ringing.
        for (int k = 0; k < 40; ++k)
        {
            on (30 + k);
            off (30 + k);
        }
        ASSERT_EQ (activeVoices(), 40);
        ASSERT_EQ (synth.countVoicesInUse(), 20);
        const auto stolenBefore = stolenKeys().size();
        EXPECT_EQ (stolenBefore, 20u);

        const auto mark = log.size();
        on (100);

        const auto after = eventsSince (mark);
        ASSERT_EQ (after.size(), 1u) << "only the steal, no start";
        EXPECT_EQ (after[0].kind, Kind::stopped);
        EXPECT_TRUE (after[0].stolen);
        EXPECT_EQ (after[0].key, 50) << "oldest ringing voice that is not yet stolen";
        EXPECT_EQ (synth.countVoicesInUse(), 19);

        // Once the faded voices are free, the next note plays again.
        for (auto* v : voices)
            if (v->stolen)
                v->endNote();
        on (101);
        EXPECT_EQ (log.back().kind, Kind::started);
        EXPECT_EQ (log.back().key, 101);
    }

    TEST_F (SynthesiserFixture, StolenVoiceIsNeitherCountedNorStolenTwice)
    {
        synth.setVoiceLimit (2);
        on (60);
        on (64);
        on (67); // steals 64 (highest of two protected)
        on (72); // 64 is fading and does not count; steals 67 now
        EXPECT_EQ (stolenKeys(), (std::vector<int> { 64, 67 }));
        EXPECT_EQ (soundingKeys(), (std::vector<int> { 60, 72 }));
        EXPECT_EQ (activeVoices(), 4);
    }

    //==============================================================================
    // Same-note retrigger in poly mode, on the same channel and across channels.
    struct RetriggerCase
    {
        const char* name;
        bool retrigger;
        int secondChannel;
        int expectedActive;
        Kind lastKind;
    };

    void PrintTo (const RetriggerCase& c, std::ostream* os) { *os << c.name; }

    class SameNoteRetrigger : public SynthesiserFixture, public ::testing::WithParamInterface<RetriggerCase> {};

    TEST_P (SameNoteRetrigger, ReusesOrAddsAVoice)
    {
        const auto& c = GetParam();
        synth.setSameNoteRetrigger (c.retrigger);
        on (60, 1);
        on (60, c.secondChannel);

        EXPECT_EQ (activeVoices(), c.expectedActive);
        EXPECT_EQ (log.back().kind, c.lastKind);
        EXPECT_EQ (log.back().voice, c.retrigger ? 0 : 1);
        EXPECT_EQ (log.back().key, 60);
    }

    INSTANTIATE_TEST_SUITE_P (Synthesiser, SameNoteRetrigger, ::testing::Values (
        RetriggerCase { "onSameChannel", true, 1, 1, Kind::retriggered },
        RetriggerCase { "onOtherChannel", true, 2, 1, Kind::retriggered },
        RetriggerCase { "offSameChannel", false, 1, 2, Kind::started },
        RetriggerCase { "offOtherChannel", false, 2, 2, Kind::started }),
        [] (const auto& p) { return std::string (p.param.name); });

    TEST_F (SynthesiserFixture, RetriggerSkipsAStolenVoiceOfTheSameKey)
    {
        synth.setSameNoteRetrigger (true);
        synth.setVoiceLimit (2);
        on (60);
        on (64);
        on (67); // 64 stolen
        const auto mark = log.size();
        on (64, 2);
        const auto after = eventsSince (mark);
        ASSERT_FALSE (after.empty());
        EXPECT_EQ (after.back().kind, Kind::started);
        EXPECT_NE (after.back().voice, 1) << "the fading voice is left to fade";
    }

    //==============================================================================
    // Mono mode: one voice, last note wins, release falls back to the previous held note.
    struct MonoCase
    {
        const char* name;
        std::string script;
        std::vector<std::pair<Kind, int>> events; // all on voice 0
    };

    void PrintTo (const MonoCase& c, std::ostream* os) { *os << c.name; }

    class MonoSequence : public SynthesiserFixture, public ::testing::WithParamInterface<MonoCase> {};

    TEST_P (MonoSequence, DrivesTheFirstVoice)
    {
        const auto& c = GetParam();
        synth.applyVoiceCount (1);
        ASSERT_TRUE (synth.isMonoMode());

        for (size_t i = 0; i < c.script.size();)
        {
            const char op = c.script[i++];
            if (op == ' ')
                continue;
            if (op == 'x') // the voice's release ends
            {
                voices[0]->endNote();
                continue;
            }
            size_t used = 0;
            const int key = std::stoi (c.script.substr (i), &used);
            i += used;
            if (op == 'n')
                on (key);
            else
                off (key);
        }

        std::vector<std::pair<Kind, int>> got;
        for (auto& e : log)
        {
            EXPECT_EQ (e.voice, 0);
            got.emplace_back (e.kind, e.key);
        }
        EXPECT_EQ (got, c.events);
    }

    INSTANTIATE_TEST_SUITE_P (Synthesiser, MonoSequence, ::testing::Values (
        MonoCase { "releaseTopFallsBack", "n60 n64 f64",
                   { { Kind::started, 60 }, { Kind::retriggered, 64 }, { Kind::retriggered, 60 } } },
        // Releasing a note below the top changes nothing; the last one stops the voice (the
        // stack's release and the note's own release both reach it, which keeps it releasing).
        MonoCase { "releaseBelowTopKeepsSounding", "n60 n64 f60 f64",
                   { { Kind::started, 60 }, { Kind::retriggered, 64 }, { Kind::stopped, 64 }, { Kind::stopped, 64 } } },
        MonoCase { "threeKeysFallBackInOrder", "n60 n64 n67 f67 f64",
                   { { Kind::started, 60 }, { Kind::retriggered, 64 }, { Kind::retriggered, 67 },
                     { Kind::retriggered, 64 }, { Kind::retriggered, 60 } } },
        // A key pressed while the voice still rings takes it over; after the end it starts anew.
        MonoCase { "pressDuringReleaseRetriggers", "n60 f60 n64",
                   { { Kind::started, 60 }, { Kind::stopped, 60 }, { Kind::stopped, 60 }, { Kind::retriggered, 64 } } },
        MonoCase { "pressAfterReleaseStarts", "n60 f60 x n64",
                   { { Kind::started, 60 }, { Kind::stopped, 60 }, { Kind::stopped, 60 }, { Kind::started, 64 } } },
        // The voice limit plays no part: every key goes to the one voice.
        MonoCase { "manyKeysOneVoice", "n40 n41 n42 n43 n44",
                   { { Kind::started, 40 }, { Kind::retriggered, 41 }, { Kind::retriggered, 42 },
                     { Kind::retriggered, 43 }, { Kind::retriggered, 44 } } }),
        [] (const auto& p) { return std::string (p.param.name); });

    //==============================================================================
    TEST_F (SynthesiserFixture, LeavingMonoEmptiesTheStackSoNoReleasedKeyComesBack)
    {
        synth.applyVoiceCount (1);
        on (60);                   // held in mono
        synth.applyVoiceCount (4); // poly
        off (60);                  // released in poly
        EXPECT_EQ (synth.getNoteStackSize(), 0);

        synth.applyVoiceCount (1); // mono again
        voices[0]->endNote();
        on (64);
        const auto mark = log.size();
        off (64);

        const auto after = eventsSince (mark);
        ASSERT_FALSE (after.empty());
        for (auto& e : after)
        {
            EXPECT_EQ (e.kind, Kind::stopped) << "no fall-back onto the key released in poly mode";
            EXPECT_EQ (e.key, 64);
        }
        EXPECT_EQ (synth.getNoteStackSize(), 0);
    }

    TEST_F (SynthesiserFixture, SwitchingModesWhileHoldingNeverGrowsTheStack)
    {
        for (int round = 0; round < 300; ++round)
        {
            synth.applyVoiceCount (1);
            on (60 + round % 12);
            synth.applyVoiceCount (4);
            off (60 + round % 12);
            ASSERT_LE (synth.getNoteStackSize(), 1);
        }
        EXPECT_EQ (synth.getNoteStackSize(), 0);
    }

    TEST_F (SynthesiserFixture, KeyFromPolyReleasedInMonoLeavesTheMonoVoiceAlone)
    {
        synth.applyVoiceCount (4);
        on (60); // voice 0
        on (62); // voice 1
        synth.applyVoiceCount (1);
        const auto mark = log.size();
        off (62);
        const auto after = eventsSince (mark);
        ASSERT_EQ (after.size(), 1u);
        EXPECT_EQ (after[0].voice, 1);
        EXPECT_EQ (after[0].kind, Kind::stopped);
        EXPECT_TRUE (voices[0]->isActive());
        EXPECT_EQ (voices[0]->getCurrentlyPlayingNote().keyState, juce::MPENote::keyDown);
    }

    //==============================================================================
    // All sound off / all notes off on any channel: every voice tails off, the stack empties
    // and the voice does not fall back onto another held key on its way out.
    class AllOff : public SynthesiserFixture, public ::testing::WithParamInterface<std::pair<int, int>> {};

    TEST_P (AllOff, StopsEveryVoiceAndEmptiesTheStack)
    {
        const auto [controller, channel] = GetParam();

        synth.applyVoiceCount (1);
        on (60);
        on (64);
        ASSERT_EQ (synth.getNoteStackSize(), 2);
        auto mark = log.size();
        send (juce::MidiMessage::controllerEvent (channel, controller, 0));
        EXPECT_EQ (synth.getNoteStackSize(), 0);
        for (auto& e : eventsSince (mark))
            EXPECT_EQ (e.kind, Kind::stopped);

        // The keys are forgotten: their note-offs do nothing.
        mark = log.size();
        off (60);
        off (64);
        EXPECT_TRUE (eventsSince (mark).empty());

        synth.applyVoiceCount (8);
        on (50);
        on (52, 3);
        mark = log.size();
        send (juce::MidiMessage::controllerEvent (channel, controller, 0));
        int stopped = 0;
        for (auto& e : eventsSince (mark))
            if (e.kind == Kind::stopped && (e.key == 50 || e.key == 52))
                ++stopped;
        EXPECT_GE (stopped, 2);
        for (auto* v : voices)
        {
            if (v->isActive())
            {
                EXPECT_EQ (v->getCurrentlyPlayingNote().keyState, juce::MPENote::off);
            }
        }
    }

    INSTANTIATE_TEST_SUITE_P (Synthesiser, AllOff, ::testing::Values (std::make_pair (123, 1), std::make_pair (120, 1),
                                                                      std::make_pair (123, 10), std::make_pair (120, 16)));

    TEST_F (SynthesiserFixture, PedalUpInMonoStopsWithoutFallingBackOntoReleasedKeys)
    {
        synth.applyVoiceCount (1);
        pedal (true);
        on (60);
        on (64);
        off (60);
        off (64);
        const auto mark = log.size();
        pedal (false);
        const auto after = eventsSince (mark);
        ASSERT_FALSE (after.empty());
        for (auto& e : after)
            EXPECT_NE (e.kind, Kind::retriggered);
        EXPECT_EQ (after.back().kind, Kind::stopped);
        EXPECT_EQ (synth.getNoteStackSize(), 0);
    }

    TEST_F (SynthesiserFixture, TurnOffWithoutTailFreesEveryVoice)
    {
        on (60);
        on (64);
        synth.turnOffAllVoices (false);
        EXPECT_EQ (activeVoices(), 0);
        EXPECT_EQ (synth.getNoteStackSize(), 0);
    }

    TEST_F (SynthesiserFixture, EventsAreHandledBetweenSubBlocksAndOnlyInsideTheBlock)
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 10);
        midi.addEvent (juce::MidiMessage::noteOn (1, 62, (juce::uint8) 100), 64); // beyond the block
        synth.renderBlock (audio, midi, 16);
        EXPECT_EQ (soundingKeys(), (std::vector<int> { 60 }));
    }

    TEST (SynthesiserVoice, IsActiveOnlyForARealNote)
    {
        std::vector<Event> log;
        RecordingVoice v (0, log);
        EXPECT_FALSE (v.isActive());
        EXPECT_FLOAT_EQ (v.getCurrentNote(), -1.0f);
        EXPECT_FALSE (v.stolen);
    }
}
