#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace kelvarine
{
    // Fourier transform of a real signal of a power-of-two length N (at least 16), as a
    // complex transform of N/2 points on the even and odd samples: the spectrum's bins
    // 0 .. N/2 in separate real and imaginary arrays.
    class RealFFT
    {
    public:
        void prepare (int size);
        int getSize() const noexcept { return size; }

        // `signal` of N samples to bins 0 .. N/2 (N/2 + 1 values each).
        void forward (const float* signal, float* re, float* im) noexcept;
        // Bins 0 .. N/2 back to N samples, times N (the caller folds 1/N into its gains).
        void inverse (const float* re, const float* im, float* signal) noexcept;

    private:
        void transform (float* re, float* im) noexcept;   // in place, N/2 points, forward

        int size = 0, half = 0;
        std::vector<int> bitReversed;
        std::vector<float> stageCos, stageSin;     // every stage's twiddles, one after the other
        std::vector<float> splitCos, splitSin;     // e^(-2 pi i k / N) for separating even and odd
        std::vector<float> workRe, workIm;
    };

    // Zero-latency convolution of two channels with a two-channel response: uniform
    // partitions of B samples, overlap-save with transforms of 2 B, in calls of any
    // length. Each partition's spectrum of the input is kept, so a call transforms only
    // the partition in progress; the older partitions' sum is formed once per partition.
    // Two identical input channels share one forward transform.
    class PartitionedConvolution
    {
    public:
        // Message thread: the response (1 or 2 channels; one serves both) in partitions
        // for calls of up to any length; allocates everything the audio thread uses.
        void prepare (const juce::AudioBuffer<float>& response, int maximumBlockSize);
        void reset() noexcept;

        // Audio thread: both channels of `numSamples` in place.
        void process (float* left, float* right, int numSamples) noexcept;

        int getResponseLength() const noexcept { return responseLength; }
        int getPartitionSize() const noexcept { return partitionSize; }

    private:
        struct Spectrum
        {
            std::vector<float> re, im;
        };

        void processPiece (float* const* channels, int count) noexcept;
        void completePartition() noexcept;

        int partitionSize = 0, numPartitions = 0, bins = 0, responseLength = 0;
        RealFFT fft;

        std::vector<Spectrum> response[2];         // partition p of each channel's response
        std::vector<Spectrum> history[2];          // input spectra, newest at `newest`
        Spectrum older[2];                         // partitions 1 .. P-1 against their inputs
        Spectrum current[2], product;
        std::vector<float> frame[2], output;       // previous partition and the one in progress
        int newest = 0, position = 0;
        bool sameInputs = false;
    };
}
