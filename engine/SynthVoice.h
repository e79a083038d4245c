#pragma once

#include "engine/ginNot_Synthesiser.h"

// One of the 40 voices. Until the voice's sound sources exist it renders silence.
class SynthVoiceMPE : public ginNot::SynthesiserVoice
{
public:
    void noteStarted() override {}
    void noteStopped (bool) override { clearCurrentNote(); }
    void notePressureChanged() override {}
    void notePitchbendChanged() override {}
    void noteTimbreChanged() override {}
    void noteKeyStateChanged() override {}
    void renderNextBlock (juce::AudioBuffer<float>&, int, int) override {}
};
