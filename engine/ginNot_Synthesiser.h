#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace ginNot
{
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
        // fast fade has ended and it frees its note.
        bool stolen = false;

    private:
        friend class Synthesiser;
        void takeNote (const juce::MPENote& note) noexcept { currentlyPlayingNote = note; }
    };

    // Voice allocation on the framework's MPE synthesiser in its legacy plain-MIDI
    // mode. Voice limit, mono mode and the stealing order follow with the block road.
    class Synthesiser : public juce::MPESynthesiser
    {
    public:
        Synthesiser() { enableLegacyMode(); }
    };
}
