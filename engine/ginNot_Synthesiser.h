#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <vector>

namespace ginNot
{
    //==============================================================================
    // A voice of the synthesiser: the framework's MPE voice run in legacy mode, plus the
    // flag the synthesiser sets when it takes the voice away for a new note.
    class SynthesiserVoice : public juce::MPESynthesiserVoice
    {
    public:
        // True while the current note is a real one (channel 1 to 16, key 0 to 127).
        bool isActive() const override
        {
            return currentlyPlayingNote.midiChannel >= 1 && currentlyPlayingNote.midiChannel <= 16
                && currentlyPlayingNote.initialNote <= 127;
        }

        // A new note took over a voice that still plays (mono mode, or a same-key retrigger).
        // The current note already holds the new note when this is called.
        virtual void noteRetriggered() {}

        // Key number the voice sounds (fractional while gliding); -1 when free.
        virtual float getCurrentNote() const
        {
            return isActive() ? (float) currentlyPlayingNote.initialNote : -1.0f;
        }

        // Set by the synthesiser when it steals the voice; the voice clears it when its
        // fast fade has ended and it frees its note. A stolen voice neither counts
        // towards the voice limit nor is offered for stealing again.
        bool stolen = false;

        // Overwrites the voice's note with a whole note record (as the synthesiser does
        // when it hands a note to the voice).
        void setCurrentNote (const juce::MPENote& note) noexcept { currentlyPlayingNote = note; }

    private:
        friend class Synthesiser;
        void takeNote (const juce::MPENote& note) noexcept { setCurrentNote (note); }
    };

    //==============================================================================
    // The note state of plain MIDI on channels 1 to 16, as the framework's instrument keeps it
    // in legacy mode, but in fixed storage: the framework's instrument keeps its notes in an
    // array that shrinks on every release and grows again on the next press, which would
    // put heap traffic on the audio thread for every note.
    class LegacyNoteTracker : public juce::MPEInstrument
    {
    public:
        // Every key on every channel at once: the tracker never runs out of room.
        static constexpr int maxNotes = 16 * 128;

        LegacyNoteTracker();

        // The one listener the tracker reports to (the synthesiser).
        void setNoteListener (Listener* l) noexcept { noteListener = l; }

        void processNextMidiEvent (const juce::MidiMessage&) override;
        void noteOn (int midiChannel, int midiNoteNumber, juce::MPEValue velocity) override;
        void noteOff (int midiChannel, int midiNoteNumber, juce::MPEValue velocity) override;
        void pitchbend (int midiChannel, juce::MPEValue value) override;
        void pressure (int midiChannel, juce::MPEValue value) override;
        void timbre (int midiChannel, juce::MPEValue value) override;
        void polyAftertouch (int midiChannel, int midiNoteNumber, juce::MPEValue value) override;
        void sustainPedal (int midiChannel, bool isDown) override;
        void sostenutoPedal (int midiChannel, bool isDown) override;

        // Releases every tracked note, oldest first, reporting each one.
        void releaseAllTrackedNotes();
        // Drops every tracked note and the channel state without reporting.
        void resetTracking() noexcept;

        int getNumTrackedNotes() const noexcept { return numNotes; }

    private:
        enum Dimension { pitchbendDim, pressureDim, timbreDim, numDims };

        bool usesChannel (int midiChannel) const noexcept;
        int indexOf (int midiChannel, int midiNoteNumber) const noexcept;
        void removeAt (int index) noexcept;
        // Ends the tracked note at `index` with the plain release velocity and reports it.
        void releaseAt (int index);
        void releaseChannel (int midiChannel);
        void handlePedal (int midiChannel, bool isDown, bool isSostenuto);
        void updateDimension (int midiChannel, Dimension dim, juce::MPEValue value);
        void setNoteDimension (juce::MPENote& note, Dimension dim, juce::MPEValue value);
        void updateTotalPitchbend (juce::MPENote& note) const noexcept;

        Listener* noteListener = nullptr;
        std::array<juce::MPENote, maxNotes> notes {};
        int numNotes = 0;

        std::array<std::array<juce::MPEValue, 16>, numDims> lastValueOnChannel {};
        std::array<juce::uint8, 16> pressureLsb {}, timbreLsb {};
        std::array<bool, 16> channelSustained {};
    };

    namespace detail
    {
        // Built before the framework's synthesiser so that it can hand the tracker to it.
        struct NoteTrackerHolder
        {
            LegacyNoteTracker noteTracker;
        };
    }

    //==============================================================================
    // Voice allocation on the framework's MPE synthesiser in its legacy plain-MIDI mode:
    // a voice limit below the number of voices, mono mode with a note stack (last note
    // wins, releasing it falls back to the previous held one), an optional retrigger of
    // the voice that already plays a key, and an own stealing order that protects the
    // lowest and highest held keys. A stolen voice is not cut but told to fade out.
    class Synthesiser : private detail::NoteTrackerHolder, public juce::MPESynthesiser
    {
    public:
        static constexpr int noteStackCapacity = 200;
        static constexpr int stealCandidateCapacity = 200;
        static constexpr size_t eventBufferBytes = 6152;

        Synthesiser();
        ~Synthesiser() override;

        // Only voices of this class follow its stealing rules, so only they can be added;
        // the note callbacks then reach their flags without a run-time type check.
        void addVoice (SynthesiserVoice* newVoice)
        {
            juce::MPESynthesiser::addVoice (newVoice);
            activeVoices.reserve ((size_t) voices.size());
        }

        // Renders the active voices of one sub-block together, in voice order, so an engine
        // can run several voices side by side. Without one, each voice renders on its own.
        using VoiceGroupRenderer = void (*) (SynthesiserVoice* const* activeVoices, int numActive,
                                             juce::AudioBuffer<float>& buffer, int startSample, int numSamples);
        void setVoiceGroupRenderer (VoiceGroupRenderer renderer) noexcept { groupRenderer = renderer; }
        VoiceGroupRenderer getVoiceGroupRenderer() const noexcept { return groupRenderer; }

        //==============================================================================
        // Voice count n >= 1 from the Voices parameter: the limit, and mono mode at one voice.
        void applyVoiceCount (int n) noexcept;
        void setVoiceLimit (int n) noexcept { voiceLimit = juce::jmax (1, n); }
        int getVoiceLimit() const noexcept { return voiceLimit; }

        // Changing the mode empties the note stack: held notes of the other mode must not
        // come back as mono fall-backs, and the stack must not grow across switches.
        void setMonoMode (bool shouldBeMono) noexcept;
        bool isMonoMode() const noexcept { return monoMode; }

        void setSameNoteRetrigger (bool shouldRetrigger) noexcept { sameNoteRetrigger = shouldRetrigger; }
        bool isSameNoteRetrigger() const noexcept { return sameNoteRetrigger; }

        void clearNoteStack() noexcept { noteStack.clear(); }
        int getNoteStackSize() const noexcept { return (int) noteStack.size(); }

        // Number of voices sounding that count towards the limit (active, not stolen).
        int countVoicesInUse() const noexcept;

        //==============================================================================
        // Renders samples 0 .. numSamples-1 of `buffer` (the voices add into it), handling the
        // events of `midi` at their positions between sub-blocks.
        void renderBlock (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi, int numSamples);

        void handleMidiEvent (const juce::MidiMessage&) override;

        // Every voice stopped, every note released, the note stack emptied.
        void turnOffAllVoices (bool allowTailOff) override;

    protected:
        void noteAdded (juce::MPENote newNote) override;
        void noteReleased (juce::MPENote finishedNote) override;
        juce::MPESynthesiserVoice* findVoiceToSteal (juce::MPENote noteToStealVoiceFor = juce::MPENote()) const override;
        void renderNextSubBlock (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) override;
        using juce::MPESynthesiser::renderNextSubBlock;

    private:
        static SynthesiserVoice* asOwnVoice (juce::MPESynthesiserVoice* v) noexcept { return static_cast<SynthesiserVoice*> (v); }
        static bool isStolen (const juce::MPESynthesiserVoice* v) noexcept;
        SynthesiserVoice* firstVoice() const noexcept;
        void retriggerVoice (SynthesiserVoice& voice, const juce::MPENote& note);

        std::vector<juce::MPENote> noteStack;
        bool monoMode = false;
        bool sameNoteRetrigger = false;
        int voiceLimit = 32;
        juce::MidiBuffer eventBuffer;
        std::vector<SynthesiserVoice*> activeVoices;   // reserved for every voice when added
        VoiceGroupRenderer groupRenderer = nullptr;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Synthesiser)
    };
}
