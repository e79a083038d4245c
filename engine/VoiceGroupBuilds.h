#pragma once

class SynthVoiceMPE;

// The voices' sample loop as each instruction set's translation unit builds it (the
// portable build for four lanes on any processor; AVX2 for four or eight, AVX-512 for
// eight), for VoiceGroupRenderer, which chooses one by the processor. Each adds the samples
// of `numVoices` voices (1 up to its lanes) into the channels; `voices` holds as many
// pointers as it has lanes.
namespace kelvarine::voiceGroupBuilds
{
    void renderPortable4 (SynthVoiceMPE* const* voices, int numVoices, float* const* channels, int numChannels,
                          int startSample, int numSamples) noexcept;

#if defined(__x86_64__)
    void renderAvx2 (SynthVoiceMPE* const* voices, int numVoices, float* const* channels, int numChannels,
                     int startSample, int numSamples) noexcept;
    void renderAvx512 (SynthVoiceMPE* const* voices, int numVoices, float* const* channels, int numChannels,
                       int startSample, int numSamples) noexcept;

    // The units' vector forms as those builds run them, for the checks that compare them
    // with the scalar forms: eight values in and out (run only where the processor has the set).
    void cosineAvx2 (const float* x, float* y) noexcept;
    void cosineAvx512 (const float* x, float* y) noexcept;
    void subWrapAvx2 (const double* x, double* y) noexcept;
    void subWrapAvx512 (const double* x, double* y) noexcept;
    // The key tilt's log2 and power of ten: sixteen values for AVX2 (eight lanes, then four
    // and four), eight for AVX-512.
    void tiltOctavesAvx2 (const float* x, float* y) noexcept;
    void tiltPowerAvx2 (const float* x, float* y) noexcept;
    void tiltOctavesAvx512 (const float* x, float* y) noexcept;
    void tiltPowerAvx512 (const float* x, float* y) noexcept;
#endif
}
