#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace ginNot
{
    // A voice of the synthesiser: the framework's MPE voice run in legacy mode.
    class SynthesiserVoice : public juce::MPESynthesiserVoice
    {
    public:
        // Set by the synthesiser when it steals the voice; the voice clears it when its sound has ended.
        bool stolen = false;

        // Busy while the note is a valid plain-MIDI note (channel 1..16, key 0..127).
        bool isActive() const override
        {
            return currentlyPlayingNote.midiChannel >= 1 && currentlyPlayingNote.midiChannel <= 16
                && currentlyPlayingNote.initialNote <= 127;
        }

        // The same key again on a busy voice (mono, or same-note retrigger).
        virtual void noteRetriggered() {}

        // Overwrites the voice's note with a whole note record.
        void setCurrentNote (const juce::MPENote& note) noexcept { currentlyPlayingNote = note; }
    };

    // Voice allocation on the framework's MPE synthesiser in its legacy plain-MIDI
    // mode. Voice limit, mono mode and the stealing order follow with the block road.
    class Synthesiser : public juce::MPESynthesiser
    {
    public:
        Synthesiser() { enableLegacyMode(); }
    };
}
