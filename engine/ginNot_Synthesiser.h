#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace ginNot
{
    // A voice of the synthesiser: the framework's MPE voice run in legacy mode.
    class SynthesiserVoice : public juce::MPESynthesiserVoice
    {
    };

    // Voice allocation on the framework's MPE synthesiser in its legacy plain-MIDI
    // mode. Voice limit, mono mode and the stealing order follow with the block road.
    class Synthesiser : public juce::MPESynthesiser
    {
    public:
        Synthesiser() { enableLegacyMode(); }
    };
}
