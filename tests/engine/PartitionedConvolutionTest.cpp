#include <gtest/gtest.h>

#include "engine/Amp_Convo_Hi.h"
#include "engine/PartitionedConvolution.h"
#include "support/TestHelpers.h"

#include <DspData.h>

#include <cmath>
#include <vector>

using kelvarine::PartitionedConvolution;
using kelvarine::RealFFT;

namespace
{
    // Uniform noise from -1 up to 1. The seed fixes the samples, so channels need different seeds
    // to carry different signals.
    std::vector<float> randomSignal (int n, int seed)
    {
        juce::Random r (seed);
        std::vector<float> x ((size_t) n);
        for (auto& v : x)
            v = r.nextFloat() * 2.0f - 1.0f;
        return x;
    }
}

// The transform's bins are the signal's discrete Fourier transform, and the inverse gives
// the signal back times N.
TEST (RealFFT, MatchesTheDefinitionAndInverts)
{
    for (int n : { 16, 64, 1024 })
    {
        SCOPED_TRACE (n);
        RealFFT fft;
        fft.prepare (n);
        const auto x = randomSignal (n, n);
        // A real signal's spectrum mirrors itself, so n / 2 + 1 bins describe it fully: 9 for n =
        // 16, from DC to half the sample rate.
        std::vector<float> re ((size_t) n / 2 + 1), im ((size_t) n / 2 + 1), back ((size_t) n);
        fft.forward (x.data(), re.data(), im.data());
        for (int k = 0; k <= n / 2; ++k)
        {
            double sr = 0.0, si = 0.0;
            for (int t = 0; t < n; ++t)
            {
                sr += x[(size_t) t] * std::cos (2.0 * juce::MathConstants<double>::pi * k * t / n);
                // The minus sign pins the forward convention, exp (-i 2 pi k t / n). A transform
                // with the opposite sign would pass the real part and fail here.
                si -= x[(size_t) t] * std::sin (2.0 * juce::MathConstants<double>::pi * k * t / n);
            }
            // The tolerance grows with n because a bin sums n samples: 0.0016 for n = 16 and about
            // 0.1 for n = 1024.
            ASSERT_NEAR (re[(size_t) k], sr, 1.0e-4 * n) << "bin " << k;
            ASSERT_NEAR (im[(size_t) k], si, 1.0e-4 * n) << "bin " << k;
        }
        fft.inverse (re.data(), im.data(), back.data());
        for (int t = 0; t < n; ++t)
            ASSERT_NEAR (back[(size_t) t] / (float) n, x[(size_t) t], 1.0e-5f) << "sample " << t;
    }
}

// Whatever the lengths of the calls, the output is the response's linear convolution with
// the input, each channel with its own response; identical inputs share a transform and
// still meet their own responses.
TEST (PartitionedConvolution, EqualsDirectConvolutionInCallsOfAnyLength)
{
    // The call lengths are used as a repeating cycle, and some exceed maximumBlock on purpose,
    // such as 2000 against 512.
    struct Case { int responseLength, maximumBlock; bool sameInputs; std::vector<int> calls; };
    const Case cases[] = {
        { 1500, 512, false, { 512 } },
        { 1500, 512, true, { 1, 7, 300, 512, 64, 2000 } },
        { 300, 64, false, { 64, 3, 129 } },
        { 1, 512, false, { 100, 700 } },
        { 4097, 1024, true, { 1024, 1000, 48 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.responseLength << " frames, block " << c.maximumBlock);
        juce::AudioBuffer<float> response (2, c.responseLength);
        const auto h0 = randomSignal (c.responseLength, 1), h1 = randomSignal (c.responseLength, 2);
        for (int i = 0; i < c.responseLength; ++i)
        {
            response.setSample (0, i, h0[(size_t) i] * std::exp (-0.002f * (float) i));
            response.setSample (1, i, h1[(size_t) i] * std::exp (-0.002f * (float) i));
        }
        PartitionedConvolution convolution;
        convolution.prepare (response, c.maximumBlock);

        int total = 0;
        for (int n : c.calls)
            total += n;
        // Three rounds of the cycle make the input outlast the response in each case: 3 * 512 =
        // 1536 samples against 1500 frames in the first.
        total *= 3;
        const auto x0 = randomSignal (total, 3), x1 = c.sameInputs ? x0 : randomSignal (total, 4);
        // process overwrites its arguments, so it gets copies and x0 and x1 stay intact for the
        // direct sum.
        std::vector<float> y0 (x0), y1 (x1);
        for (int done = 0, call = 0; done < total; ++call)
        {
            const int n = std::min (total - done, c.calls[(size_t) call % c.calls.size()]);
            convolution.process (y0.data() + done, y1.data() + done, n);
            done += n;
        }

        for (int t = 0; t < total; ++t)
        {
            double d0 = 0.0, d1 = 0.0;
            // The bound k <= t treats everything before the first sample as silence.
            for (int k = 0; k < c.responseLength && k <= t; ++k)
            {
                d0 += (double) response.getSample (0, k) * x0[(size_t) (t - k)];
                d1 += (double) response.getSample (1, k) * x1[(size_t) (t - k)];
            }
            ASSERT_NEAR (y0[(size_t) t], d0, 1.0e-4 * std::sqrt ((double) c.responseLength)) << "left, sample " << t;
            ASSERT_NEAR (y1[(size_t) t], d1, 1.0e-4 * std::sqrt ((double) c.responseLength)) << "right, sample " << t;
        }
    }
}

// The amplifier's response is the one the framework's convolution loads with the same
// options, and convolving with it sounds like the framework's convolution: the two differ
// by float rounding only, more than 100 dB below the signal.
TEST (PartitionedConvolution, SoundsLikeTheFrameworksConvolution)
{
    for (double rate : { 44100.0, 48000.0 })
    {
        SCOPED_TRACE (rate);
        constexpr int block = 512;
        juce::dsp::Convolution framework;
        framework.prepare ({ rate, (juce::uint32) block, 2 });
        framework.loadImpulseResponse (DspData::guitar_amp_stereo_wav, (size_t) DspData::guitar_amp_stereo_wavSize,
                                       juce::dsp::Convolution::Stereo::yes, juce::dsp::Convolution::Trim::no,
                                       (size_t) kelvarine::Amp_Convo_Hi::maxImpulseResponseLength, juce::dsp::Convolution::Normalise::yes);
        juce::AudioBuffer<float> silence (2, block);
        ASSERT_TRUE (velloro::test::runMessageLoopUntil ([&]
        {
            silence.clear();
            juce::dsp::AudioBlock<float> b (silence);
            framework.process (juce::dsp::ProcessContextReplacing<float> (b));
            return framework.getCurrentIRSize() > 1;
        }));
        framework.reset();   // ends the framework's fade from its placeholder response

        const auto response = kelvarine::Amp_Convo_Hi::loadImpulseResponse (rate);
        EXPECT_EQ (response.getNumSamples(), framework.getCurrentIRSize());
        PartitionedConvolution ours;
        ours.prepare (response, block);

        const auto x = randomSignal (block * 80, 9);
        double peak = 0.0, difference = 0.0;
        for (int start = 0; start < (int) x.size(); start += block)
        {
            juce::AudioBuffer<float> a (2, block), b (2, block);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < block; ++i)
                    a.setSample (ch, i, x[(size_t) (start + i)] * 0.5f);
            b.makeCopyOf (a);
            juce::dsp::AudioBlock<float> ab (a);
            framework.process (juce::dsp::ProcessContextReplacing<float> (ab));
            ours.process (b.getWritePointer (0), b.getWritePointer (1), block);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < block; ++i)
                {
                    peak = std::max (peak, (double) std::abs (a.getSample (ch, i)));
                    difference = std::max (difference, (double) std::abs (a.getSample (ch, i) - b.getSample (ch, i)));
                }
        }
        EXPECT_GT (peak, 0.01);
        EXPECT_LT (20.0 * std::log10 (difference / peak), -100.0) << "peak " << peak << ", difference " << difference;
    }
}
