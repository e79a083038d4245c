/*
 * Convolves two channels in place with a response by multiplying spectra. The prepare step cuts
 * the response into partitions, stores their spectra and sizes the buffers; until it has run,
 * process leaves the audio as it is. A call is split at partition boundaries, and each piece
 * transforms the frame gathered so far, multiplies it by the first response partition and adds a
 * sum over older input that was formed ahead. When a partition fills up, its spectrum enters a
 * ring and the sum for the next one is formed. The transform object keeps its work arrays as
 * members, so it can serve one call at a time.
 */
#include "engine/PartitionedConvolution.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kelvarine
{
    namespace
    {
        // The hot loops, also built for AVX2 where the processor has it: the same operations
        // in the same order lane by lane, so both give the same bits.
#if defined(__x86_64__)
 #define VELLORO_ALSO_AVX2 __attribute__ ((target_clones ("avx2", "default")))
#else
 #define VELLORO_ALSO_AVX2
#endif
        // Adds a complex product to y: x = 1 + 2i and h = 3 + 4i add -5 to yr and 10 to yi. The
        // restrict qualifiers promise the compiler that y overlaps neither factor, so a caller
        // must not pass the same array for both.
        VELLORO_ALSO_AVX2
        void multiplyAdd (float* __restrict yr, float* __restrict yi, const float* __restrict xr, const float* __restrict xi,
                          const float* __restrict hr, const float* __restrict hi, int n) noexcept
        {
            for (int k = 0; k < n; ++k)
            {
                yr[k] += xr[k] * hr[k] - xi[k] * hi[k];
                yi[k] += xr[k] * hi[k] + xi[k] * hr[k];
            }
        }

        // One stage of the transform over all its groups: each pair a, b becomes a + w b and a - w
        // b. With 8 points and a halfSpan of 2 the pairs are 0-2, 1-3, 4-6 and 5-7. wr and wi must
        // point at this stage's own halfSpan factors.
        VELLORO_ALSO_AVX2
        void butterflies (float* __restrict re, float* __restrict im, const float* __restrict wr, const float* __restrict wi,
                          int points, int halfSpan) noexcept
        {
            for (int start = 0; start < points; start += 2 * halfSpan)
            {
                float* ar = re + start;
                float* ai = im + start;
                float* br = ar + halfSpan;
                float* bi = ai + halfSpan;
                for (int j = 0; j < halfSpan; ++j)
                {
                    // The product is finished in locals before b is overwritten, because both
                    // outputs need it.
                    const float tr = wr[j] * br[j] - wi[j] * bi[j];
                    const float ti = wr[j] * bi[j] + wi[j] * br[j];
                    br[j] = ar[j] - tr;
                    bi[j] = ai[j] - ti;
                    ar[j] = ar[j] + tr;
                    ai[j] = ai[j] + ti;
                }
            }
        }
#undef VELLORO_ALSO_AVX2
    }

    //==============================================================================
    void RealFFT::prepare (int newSize)
    {
        size = newSize;
        half = newSize / 2;
        int bits = 0;
        while ((1 << bits) < half)
            ++bits;

        bitReversed.resize ((size_t) half);
        // Mirrors the index bits, which relies on half being a power of two: for half = 8 there
        // are 3 bits, and index 3 (011) maps to 6 (110).
        for (int i = 0; i < half; ++i)
        {
            int r = 0;
            for (int b = 0; b < bits; ++b)
                r |= ((i >> b) & 1) << (bits - 1 - b);
            bitReversed[(size_t) i] = r;
        }

        // Stage by stage, spans 2, 4, .. half: e^(-2 pi i j / span) for j below span / 2.
        stageCos.clear();
        stageSin.clear();
        // Adds half - 1 factors in total, 1 + 2 + 4 for half = 8. transform steps through them in
        // this same order, so the two loops must change together.
        for (int span = 2; span <= half; span *= 2)
            for (int j = 0; j < span / 2; ++j)
            {
                const double angle = -2.0 * juce::MathConstants<double>::pi * j / span;
                stageCos.push_back ((float) std::cos (angle));
                stageSin.push_back ((float) std::sin (angle));
            }

        splitCos.resize ((size_t) half + 1);
        splitSin.resize ((size_t) half + 1);
        for (int k = 0; k <= half; ++k)
        {
            // Stored with a positive angle: forward negates the sine when it reads it, inverse
            // uses it unchanged.
            const double angle = 2.0 * juce::MathConstants<double>::pi * k / size;
            splitCos[(size_t) k] = (float) std::cos (angle);
            splitSin[(size_t) k] = (float) std::sin (angle);
        }

        workRe.assign ((size_t) half, 0.0f);
        workIm.assign ((size_t) half, 0.0f);
    }

    // re and im must not be the work arrays themselves: the reordering would overwrite values it
    // has yet to read.
    void RealFFT::transform (float* re, float* im) noexcept
    {
        // Bit-reversed order into the work arrays, then the butterflies in place there.
        for (int i = 0; i < half; ++i)
        {
            workRe[(size_t) i] = re[bitReversed[(size_t) i]];
            workIm[(size_t) i] = im[bitReversed[(size_t) i]];
        }
        const float* wr = stageCos.data();
        const float* wi = stageSin.data();
        for (int span = 2; span <= half; span *= 2)
        {
            butterflies (workRe.data(), workIm.data(), wr, wi, half, span / 2);
            wr += span / 2;
            wi += span / 2;
        }
        std::memcpy (re, workRe.data(), sizeof (float) * (size_t) half);
        std::memcpy (im, workIm.data(), sizeof (float) * (size_t) half);
    }

    void RealFFT::forward (const float* signal, float* re, float* im) noexcept
    {
        // Even samples as the real part, odd ones as the imaginary part.
        for (int n = 0; n < half; ++n)
        {
            re[n] = signal[2 * n];
            im[n] = signal[2 * n + 1];
        }
        transform (re, im);

        // Bin k and bin half - k give the even and odd samples' spectra, E and O; the signal's
        // is E + e^(-2 pi i k / N) O. Pairs are done together, outwards from both ends.
        const float r0 = re[0], i0 = im[0];
        // Bin 0 is the sum of the even and odd totals and bin half their difference, both purely
        // real. Sixteen samples of 1 give r0 = i0 = 8, hence 16 and 0. Writing index half is why
        // the arrays need half + 1 values.
        re[0] = r0 + i0;
        im[0] = 0.0f;
        re[half] = r0 - i0;
        im[half] = 0.0f;
        for (int k = 1; k <= half / 2; ++k)
        {
            const int m = half - k;
            // All four values are saved first, since both results depend on both bins. At k = half
            // / 2 the two bins are the same one, and it is written twice with equal results.
            const float a = re[k], b = im[k], c = re[m], d = im[m];
            auto bin = [this] (int at, float ar, float ai, float cr, float ci, float* outRe, float* outIm)
            {
                // E is half the sum of this bin and the conjugate of its partner; O is half their
                // difference divided by i.
                const float er = 0.5f * (ar + cr), ei = 0.5f * (ai - ci);
                const float orr = 0.5f * (ai + ci), oi = -0.5f * (ar - cr);
                const float wr = splitCos[(size_t) at], wi = -splitSin[(size_t) at];
                *outRe = er + wr * orr - wi * oi;
                *outIm = ei + wr * oi + wi * orr;
            };
            float xr, xi, yr, yi;
            bin (k, a, b, c, d, &xr, &xi);
            bin (m, c, d, a, b, &yr, &yi);
            re[k] = xr;
            im[k] = xi;
            re[m] = yr;
            im[m] = yi;
        }
    }

    void RealFFT::inverse (const float* re, const float* im, float* signal) noexcept
    {
        // Back to the even and odd samples' spectra as one of half the length (conjugated,
        // so the forward transform inverts it).
        float* zr = workRe.data();
        float* zi = workIm.data();
        for (int k = 0; k < half; ++k)
        {
            const int m = half - k;
            const float a = re[k], b = im[k], c = re[m], d = im[m];
            // The usual factor of one half is left out. Together with the unscaled transform of N
            // / 2 points this makes the result N times the signal, which prepare cancels in the
            // response.
            const float sr = a + c, si = b - d, dr = a - c, di = b + d;
            const float cw = splitCos[(size_t) k], sw = splitSin[(size_t) k];
            const float tr = cw * dr - sw * di, ti = cw * di + sw * dr;
            zr[k] = sr - ti;
            zi[k] = -(si + tr);
        }

        // The work arrays hold the conjugate; transform it through a copy in the output.
        float* tr = signal;
        float* ti = signal + half;
        std::memcpy (tr, zr, sizeof (float) * (size_t) half);
        std::memcpy (ti, zi, sizeof (float) * (size_t) half);
        transform (tr, ti);
        // Undoes the conjugation and moves the result back to the work arrays; interleaving
        // directly within signal would overwrite samples not yet read.
        for (int n = 0; n < half; ++n)
        {
            zr[n] = tr[n];
            zi[n] = -ti[n];
        }
        for (int n = 0; n < half; ++n)
        {
            signal[2 * n] = zr[n];
            signal[2 * n + 1] = zi[n];
        }
    }

    //==============================================================================
    void PartitionedConvolution::prepare (const juce::AudioBuffer<float>& impulse, int maximumBlockSize)
    {
        // Partitions of a power of two near the block size: fewer would mean more spectra to
        // sum per sample, more would mean larger transforms for every call.
        partitionSize = juce::jlimit (256, 1024, juce::nextPowerOfTwo (std::max (1, maximumBlockSize)));
        // A maximum block of 480 gives partitions of 512, 64 gives 256 and 4096 gives 1024. The
        // frame is twice as long so that its second half comes out free of wrap-around.
        const int N = 2 * partitionSize;
        bins = partitionSize + 1;
        // An empty response counts as one sample, so there is at least one partition, here all
        // zero. The ring's modulo and the access to partition 0 depend on that.
        responseLength = std::max (1, impulse.getNumSamples());
        // Rounds up: 1300 samples in partitions of 512 make 3, the last holding 276 samples and
        // zeros.
        numPartitions = (responseLength + partitionSize - 1) / partitionSize;
        fft.prepare (N);

        auto makeSpectrum = [this] { return Spectrum { std::vector<float> ((size_t) bins, 0.0f), std::vector<float> ((size_t) bins, 0.0f) }; };

        // Each partition of the response, zero-padded to N, with the inverse's 1/N folded in.
        std::vector<float> padded ((size_t) N);
        for (int c = 0; c < 2; ++c)
        {
            // A mono response serves both channels from channel 0. Without channels this is -1,
            // the copy below is skipped and the spectra stay zero.
            const int source = std::min (c, impulse.getNumChannels() - 1);
            response[c].clear();
            for (int p = 0; p < numPartitions; ++p)
            {
                std::fill (padded.begin(), padded.end(), 0.0f);
                const int from = p * partitionSize;
                const int count = std::min (partitionSize, impulse.getNumSamples() - from);
                if (source >= 0 && count > 0)
                    std::copy (impulse.getReadPointer (source) + from, impulse.getReadPointer (source) + from + count, padded.begin());
                auto spectrum = makeSpectrum();
                fft.forward (padded.data(), spectrum.re.data(), spectrum.im.data());
                for (int k = 0; k < bins; ++k)
                {
                    spectrum.re[(size_t) k] /= (float) N;
                    spectrum.im[(size_t) k] /= (float) N;
                }
                response[c].push_back (std::move (spectrum));
            }

            history[c].assign ((size_t) numPartitions, makeSpectrum());
            older[c] = makeSpectrum();
            current[c] = makeSpectrum();
            frame[c].assign ((size_t) N, 0.0f);
        }
        product = makeSpectrum();
        output.assign ((size_t) N, 0.0f);
        reset();
    }

    // Forgets the input but keeps the response. The current spectra, product and output need no
    // clearing, because processPiece overwrites them before reading them.
    void PartitionedConvolution::reset() noexcept
    {
        for (int c = 0; c < 2; ++c)
        {
            for (auto& s : history[c])
            {
                std::fill (s.re.begin(), s.re.end(), 0.0f);
                std::fill (s.im.begin(), s.im.end(), 0.0f);
            }
            std::fill (older[c].re.begin(), older[c].re.end(), 0.0f);
            std::fill (older[c].im.begin(), older[c].im.end(), 0.0f);
            std::fill (frame[c].begin(), frame[c].end(), 0.0f);
        }
        newest = 0;
        position = 0;
    }

    void PartitionedConvolution::process (float* left, float* right, int numSamples) noexcept
    {
        // Without partitions the count below would be 0 and the loop would never advance.
        if (partitionSize == 0)
            return;
        float* channels[2] = { left, right };
        for (int done = 0; done < numSamples;)
        {
            // Stops at the partition's end: with B = 512, position 500 and 64 samples, the pieces
            // are 12 and 52.
            const int count = std::min (numSamples - done, partitionSize - position);
            float* piece[2] = { channels[0] + done, channels[1] + done };
            processPiece (piece, count);
            done += count;
        }
    }

    // Requires count to be at most B - position, which process ensures. Each piece transforms the
    // whole frame again, so many short calls cost more than a few long ones.
    void PartitionedConvolution::processPiece (float* const* channels, int count) noexcept
    {
        const int B = partitionSize;
        for (int c = 0; c < 2; ++c)
            std::copy (channels[c], channels[c] + count, frame[c].begin() + B + position);

        // The partition in progress, zero beyond what has arrived; a frame like the other
        // channel's shares its transform.
        sameInputs = std::memcmp (frame[0].data(), frame[1].data(), sizeof (float) * (size_t) (2 * B)) == 0;
        fft.forward (frame[0].data(), current[0].re.data(), current[0].im.data());
        // The comparison is by bytes, so 0.0 against -0.0 counts as different and only costs the
        // second transform.
        if (sameInputs)
        {
            // Both spectra were sized alike in prepare, so these assignments reuse their storage
            // and allocate nothing.
            current[1].re = current[0].re;
            current[1].im = current[0].im;
        }
        else
        {
            fft.forward (frame[1].data(), current[1].re.data(), current[1].im.data());
        }

        for (int c = 0; c < 2; ++c)
        {
            // Works on a copy because the older sum has to survive for the further pieces of the
            // same partition.
            std::copy (older[c].re.begin(), older[c].re.end(), product.re.begin());
            std::copy (older[c].im.begin(), older[c].im.end(), product.im.begin());
            multiplyAdd (product.re.data(), product.im.data(), current[c].re.data(), current[c].im.data(),
                         response[c][0].re.data(), response[c][0].im.data(), bins);
            fft.inverse (product.re.data(), product.im.data(), output.data());
            // Only the second half of the result is valid; the first contains wrapped samples. Of
            // that half just this piece is taken, as what follows it still lacks input and is
            // computed again by later pieces.
            std::copy (output.begin() + B + position, output.begin() + B + position + count, channels[c]);
        }

        position += count;
        if (position == B)
            completePartition();
    }

    // Runs right after the piece that filled the partition, so the current spectra already cover
    // the full frame and no further transform is needed.
    void PartitionedConvolution::completePartition() noexcept
    {
        const int B = partitionSize;
        newest = (newest + 1) % numPartitions;
        for (int c = 0; c < 2; ++c)
        {
            auto& slot = history[c][(size_t) newest];
            std::copy (current[c].re.begin(), current[c].re.end(), slot.re.begin());
            std::copy (current[c].im.begin(), current[c].im.end(), slot.im.begin());

            // The completed partition becomes the first half of the next frame.
            std::copy (frame[c].begin() + B, frame[c].end(), frame[c].begin());
            // The second half still holds the partition just moved; left there, it would sound as
            // input that has not arrived.
            std::fill (frame[c].begin() + B, frame[c].end(), 0.0f);

            // The next partition's older part: partition p of the response against the input
            // p partitions back, newest first.
            std::fill (older[c].re.begin(), older[c].re.end(), 0.0f);
            std::fill (older[c].im.begin(), older[c].im.end(), 0.0f);
            // Starts at 1 because processPiece adds partition 0 itself. With a single partition
            // the loop does nothing and the older sum stays zero.
            for (int p = 1; p < numPartitions; ++p)
            {
                // The added numPartitions keeps the index from going negative: with 3 partitions
                // and newest = 0, p = 1 reads slot 0 and p = 2 reads slot 2.
                const auto& x = history[c][(size_t) ((newest - (p - 1) + numPartitions) % numPartitions)];
                multiplyAdd (older[c].re.data(), older[c].im.data(), x.re.data(), x.im.data(),
                             response[c][(size_t) p].re.data(), response[c][(size_t) p].im.data(), bins);
            }
        }
        position = 0;
    }
}
