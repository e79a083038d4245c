#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

// The arpeggiator: turns the held keys into single notes (or repeated chords) on a
// rhythmic grid. The grid follows the host transport while the host plays, and an
// internal clock at the internal tempo otherwise. While it runs, the block's MIDI
// is replaced by the notes it generates.
//
// The processor owns the on/off switch (releasing the voices when it flips); per
// block it then calls reset() and addHeldKeys() on a switch change, and process()
// while the switch is on. Audio thread only, no allocation after construction.
class Module_arp_retrig
{
public:
    // Plain values of the arpeggiator's parameters, as read for the block.
    struct Settings
    {
        float mode = 0.0f;              // arpmode: 0 up, 1 down, 2 up/down, 3 down/up, 4 random, 5 chord
        float velocityPattern = 0.0f;   // arpVelo: 0 off, 1 first, 2 odd, 3 even, 4 random
        float rate = 6.0f;              // arprate: tempo-rate index 0..9
        float multiplier = 1.0f;        // arpmult: 1..12
        float shift = 0.0f;             // arpshift: swing -1..1
        float jump = 0.0f;              // arpjump: semitones of every second pass
    };

    // Where the time comes from in this block.
    struct Clock
    {
        bool hostIsPlaying = false;
        double hostBpm = 120.0;              // as the host reported it; sanitised here
        juce::int64 hostTimeInSamples = 0;
        double internalBpm = 120.0;          // BPMinternal; sanitised here
        double sampleRate = 44100.0;
    };

    Module_arp_retrig();

    // Forgets the held keys and restarts the pattern (switch change, preparation,
    // bypass). The step indicator keeps its value.
    void reset (double newSampleRate) noexcept;

    // After switching on: takes over the keys the keyboard state shows as held.
    void addHeldKeys (const juce::MidiKeyboardState& keyboardState) noexcept;

    // One block while the switch is on: tracks the held notes from `midi`, plays
    // every step that falls into the block at its own sample position, and leaves
    // only the generated events in `midi`.
    void process (juce::MidiBuffer& midi, int numSamples, const Settings& settings, const Clock& clock) noexcept;

    // Emits one step into `out` at `samplePosition`.
    void makeArpEvents (int samplePosition, juce::MidiBuffer& out) noexcept;


    // Published for the display: the current step, 1..4.
    std::atomic<int> stepIndicator { 0 };

    // Held notes, ascending, without duplicates; index outside the set reads as 0.
    int getNumHeldNotes() const noexcept { return heldNotes.size(); }
    int getHeldNote (int index) const noexcept { return heldNotes[index]; }

    juce::int64 getHostStepSamples() const noexcept { return hostStepSamples; }
    juce::int64 getHostSwingSamples() const noexcept { return hostSwingSamples; }
    juce::int64 getFreeRunCounter() const noexcept { return freeRunCounter; }

private:
    // A fixed-capacity sorted set of MIDI note numbers. The framework's SortedSet
    // frees storage when elements are removed, which the audio thread must not do.
    class NoteSet
    {
    public:
        int size() const noexcept { return count; }
        bool isEmpty() const noexcept { return count == 0; }
        int operator[] (int index) const noexcept { return juce::isPositiveAndBelow (index, count) ? notes[(size_t) index] : 0; }
        void add (int note) noexcept;
        void remove (int note) noexcept;
        void clear() noexcept { count = 0; }

    private:
        std::array<int, 128> notes {};
        int count = 0;
    };

    void runHostClock (juce::int64 hostTime, int numSamples) noexcept;
    void runInternalClock (int numSamples) noexcept;
    int velocityForStep (int numHeld) noexcept;
    int noteUp (int numHeld) noexcept;
    int noteDown (int numHeld) noexcept;

    double stepLength16 = 1.0;
    double rateMultiplier = 1.0;
    int mode = 0;
    int velocityPattern = 0;
    const int softVelocity = 34;
    int jumpSemitones = 12;
    double sampleRate = 44100.0;
    double tempo = 120.0;
    bool started = false;
    juce::Random velocityRandom, modeRandom;
    NoteSet heldNotes;
    juce::MidiBuffer events;
    double swing = 0.0;
    int stepIndex = 0;
    int currentNote = -1;
    juce::int64 freeRunCounter = 0;   // samples since the last internal step, at block end
    bool jumpToggle = false;
    int stepCounter = 0;              // kept within 0..3: only its parity and the indicator matter
    int jumpOffset = 0;
    bool wasPlaying = false;
    juce::int64 lastHostTime = -1;
    bool pendingStop = false;
    juce::int64 hostStepSamples = 0;
    juce::int64 hostSwingSamples = 0;
    double hostTempo = 120.0;

    JUCE_DECLARE_NON_COPYABLE (Module_arp_retrig)
};
