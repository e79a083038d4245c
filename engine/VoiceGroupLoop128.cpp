// The voices' sample loop for four lanes on 128-bit vectors, built for any processor.

#include "engine/VoiceGroupBuilds.h"
#include "engine/VoiceGroupLoop.h"

void kelvarine::voiceGroupBuilds::renderPortable4 (SynthVoiceMPE* const* voices, int numVoices, float* const* channels,
                                                   int numChannels, int startSample, int numSamples) noexcept
{
    VoiceGroupLoop<lanes::Pack<4>>::render (voices, numVoices, channels, numChannels, startSample, numSamples);
}
