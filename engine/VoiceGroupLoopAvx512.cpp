// The voices' sample loop built for AVX-512 (F, VL and DQ, with AVX2 and fused
// multiply-adds: this file's own compile options): eight lanes whose doubles take one
// 512-bit vector, half the instructions for the double-precision steps (the oscillator's
// cosine above all). Contraction is off here too.

#include "engine/VoiceGroupBuilds.h"

#if defined(__x86_64__)
 #include "engine/VoiceGroupLoop.h"

 #if ! (defined(__AVX2__) && defined(__FMA__) && defined(__POPCNT__) && defined(__AVX512F__) && defined(__AVX512VL__) && defined(__AVX512DQ__))
  #error "built without its AVX-512 compile options"
 #endif

namespace kelvarine::voiceGroupBuilds
{
    using Eight = lanes::Pack<8, lanes::Isa::avx512>;

    void renderAvx512 (SynthVoiceMPE* const* voices, int numVoices, float* const* channels, int numChannels,
                       int startSample, int numSamples) noexcept
    {
        VoiceGroupLoop<Eight>::render (voices, numVoices, channels, numChannels, startSample, numSamples);
    }

    void cosineAvx512 (const float* x, float* y) noexcept { cosineOfEight<Eight> (x, y); }
    void subWrapAvx512 (const double* x, double* y) noexcept { subWrapOfEight<Eight> (x, y); }
    void tiltOctavesAvx512 (const float* x, float* y) noexcept { tiltOctavesOfEight<Eight> (x, y); }
    void tiltPowerAvx512 (const float* x, float* y) noexcept { tiltPowerOfEight<Eight> (x, y); }
}
#endif
