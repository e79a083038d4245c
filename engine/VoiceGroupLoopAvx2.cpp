// The voices' sample loop built for AVX2 with fused multiply-adds (this file's own compile
// options): four lanes with their doubles in one register, or eight. The build does not
// fuse anything itself (contraction is off), so every operation rounds as the voice's own
// loop does; only the cosine asks for fused steps, which round alike wherever they run.

#include "engine/VoiceGroupBuilds.h"

#if defined(__x86_64__)
 #include "engine/VoiceGroupLoop.h"

 #if ! (defined(__AVX2__) && defined(__FMA__) && defined(__POPCNT__))
  #error "built without its AVX2 and FMA compile options"
 #endif

namespace kelvarine::voiceGroupBuilds
{
    void renderAvx2 (SynthVoiceMPE* const* voices, int numVoices, float* const* channels, int numChannels,
                     int startSample, int numSamples) noexcept
    {
        if (numVoices > 4)
            VoiceGroupLoop<lanes::Pack<8, lanes::Isa::avx2>>::render (voices, numVoices, channels, numChannels, startSample, numSamples);
        else
            VoiceGroupLoop<lanes::Pack<4, lanes::Isa::avx2>>::render (voices, numVoices, channels, numChannels, startSample, numSamples);
    }

    void cosineAvx2 (const float* x, float* y) noexcept { cosineOfEight<lanes::Pack<8, lanes::Isa::avx2>> (x, y); }
    void subWrapAvx2 (const double* x, double* y) noexcept { subWrapOfEight<lanes::Pack<8, lanes::Isa::avx2>> (x, y); }
    void tiltOctavesAvx2 (const float* x, float* y) noexcept
    {
        tiltOctavesOfEight<lanes::Pack<8, lanes::Isa::avx2>> (x, y);
        tiltOctavesOfEight<lanes::Pack<4, lanes::Isa::avx2>> (x + 8, y + 8);
    }
    void tiltPowerAvx2 (const float* x, float* y) noexcept
    {
        tiltPowerOfEight<lanes::Pack<8, lanes::Isa::avx2>> (x, y);
        tiltPowerOfEight<lanes::Pack<4, lanes::Isa::avx2>> (x + 8, y + 8);
    }
}
#endif
