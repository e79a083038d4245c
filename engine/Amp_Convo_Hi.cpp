#include "engine/Amp_Convo_Hi.h"

#include "engine/SampleGuards.h"

#include <DspData.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <memory>
#include <numeric>

namespace kelvarine
{
    namespace
    {
        // All-pass at `freq` (held below Nyquist at low rates) with quality `q`.
        juce::dsp::IIR::Coefficients<float>::Ptr makeAllPass (double freq, double q, double sr)
        {
            // Above Nyquist the tangent turns negative and the poles would leave the unit circle,
            // so 7700 Hz is lowered once the rate falls below about 17.1 kHz.
            const double f = juce::jmin (freq, 0.45 * sr);
            const double n = 1.0 / std::tan (juce::MathConstants<double>::pi * f / sr);
            const double c1 = 1.0 / (1.0 + n / q + n * n);
            const double b0 = c1 * (1.0 - n / q + n * n);
            const double b1 = 2.0 * c1 * (1.0 - n * n);
            // The numerator is the denominator reversed, which holds the gain at one for every
            // frequency and changes only phase.
            return new juce::dsp::IIR::Coefficients<float> ((float) b0, (float) b1, 1.0f, 1.0f, (float) b1, (float) b0);
        }
    }

    Amp_Convo_Hi::Amp_Convo_Hi() = default;

    juce::AudioBuffer<float> Amp_Convo_Hi::loadImpulseResponse (double sampleRate)
    {
        // Decoded as the framework's loader does: up to the length limit, one or two channels.
        juce::AudioBuffer<float> response;
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (
            new juce::MemoryInputStream (DspData::guitar_amp_stereo_wav, (size_t) DspData::guitar_amp_stereo_wavSize, false), true));
        double sourceRate = sampleRate;
        if (reader != nullptr && reader->lengthInSamples > 0)
        {
            const int length = (int) std::min ((juce::int64) maxImpulseResponseLength, reader->lengthInSamples);
            response.setSize (juce::jlimit (1, 2, (int) reader->numChannels), length);
            reader->read (response.getArrayOfWritePointers(), response.getNumChannels(), 0, length);
            sourceRate = reader->sampleRate;
        }
        else
        {
            // An unreadable response leaves the signal as it is.
            response.setSize (1, 1);
            response.setSample (0, 0, 1.0f);
        }

        // To the processing rate through the framework's resampler, as its loader does.
        if (sourceRate != sampleRate && sourceRate > 0.0 && sampleRate > 0.0)
        {
            const double ratio = sourceRate / sampleRate;
            juce::AudioBuffer<float> original (response);
            juce::MemoryAudioSource memory (original, false);
            juce::ResamplingAudioSource resampler (&memory, false, response.getNumChannels());
            const int finalSize = juce::roundToInt (juce::jmax (1.0, response.getNumSamples() / ratio));
            resampler.setResamplingRatio (ratio);
            resampler.prepareToPlay (finalSize, sourceRate);
            response.setSize (response.getNumChannels(), finalSize);
            resampler.getNextAudioBlock ({ &response, 0, finalSize });
        }

        // The louder channel's sum of squares (added in order, in float) sets the scale.
        float largest = 0.0f;
        for (int c = 0; c < response.getNumChannels(); ++c)
        {
            const float* x = response.getReadPointer (c);
            largest = juce::jmax (largest, std::accumulate (x, x + response.getNumSamples(), 0.0f,
                                                            [] (float sum, float v) { return sum + v * v; }));
        }
        const float scale = largest < 1.0e-8f ? 1.0f : 0.125f / std::sqrt (largest);
        for (int c = 0; c < response.getNumChannels(); ++c)
            juce::FloatVectorOperations::multiply (response.getWritePointer (c), scale, response.getNumSamples());
        return response;
    }

    void Amp_Convo_Hi::prepare (const juce::dsp::ProcessSpec& processSpec)
    {
        const double sr = processSpec.sampleRate;
        const int n = (int) juce::jmax ((juce::uint32) 1, processSpec.maximumBlockSize);
        const juce::dsp::ProcessSpec stereo { sr, (juce::uint32) n, 2 };

        convolution.prepare (loadImpulseResponse (sr), n);
        punchDelay.prepare (stereo);

        punchDelayTime.reset (sr, 0.01);
        punchDelayTime.setCurrentAndTargetValue (punchDelayTime.getTargetValue());

        // Double pole at z = -S: unity at Nyquist, about 0.67 at DC at 44.1 kHz.
        const double S = std::exp (-2.0 * juce::MathConstants<double>::pi * (0.5 - juce::jlimit (0.0, 0.5, 5900.0 / sr)));
        for (auto* f : { &dryFilterL, &dryFilterR })
        {
            f->invSampleRate = 1.0 / sr;
            // Gives unity at Nyquist, where the denominator is also (1 - S) squared. At 44.1 kHz S
            // is about 0.10, so DC passes at 0.81 / 1.21, or 0.67.
            f->gain = (1.0 - S) * (1.0 - S);
            f->a1 = 2.0 * S;
            f->a2 = S * S;
        }

        if (dryBuffer.getNumChannels() != 2 || dryBuffer.getNumSamples() != n)
            dryBuffer.setSize (2, n);

        sampleRateF = (float) sr;

        allPassL.coefficients = makeAllPass (5900.0, 1.0, sr);
        allPassR.coefficients = makeAllPass (7700.0, 1.0, sr);
        // The filters size their state to the new second-order coefficients here, which keeps that
        // allocation off the audio thread.
        allPassL.reset();
        allPassR.reset();

        prepared = true;
        reset();
    }

    void Amp_Convo_Hi::reset() noexcept
    {
        convolution.reset();
        punchDelay.reset();
        for (auto* f : { &dryFilterL, &dryFilterR })
            f->y1 = f->y2 = 0.0;
        allPassL.reset();
        allPassR.reset();
        dryBuffer.clear();
    }

    void Amp_Convo_Hi::setParameters (float punch, float newWet) noexcept
    {
        // The finite check comes first because the limiting calls would let NaN through. A punch
        // of -0.003 at 48 kHz gives a delay of 144 samples and a sign of -1.
        if (! std::isfinite (punch))
            punch = 0.0f;
        punchDelayTime.setTargetValue (juce::jmin (std::abs (punch), 0.005f) * sampleRateF);
        wet = std::isfinite (newWet) ? juce::jlimit (0.0f, 1.0f, newWet) : 0.0f;
        punchSign = punch >= 0.0f ? 1.0f : -1.0f;
    }

    void Amp_Convo_Hi::process (juce::AudioBuffer<float>& buffer, const Parameters& p, FxSwitchFade& fade)
    {
        setParameters (p.punch, p.wet);
        fade.process (buffer, p.on > 0.0f,
                      [this] { reset(); },
                      [this] (juce::AudioBuffer<float>& b) { processBuffer (b); });
    }

    void Amp_Convo_Hi::processBuffer (juce::AudioBuffer<float>& buffer)
    {
        if (buffer.getNumChannels() < 2)
            return;

        juce::ScopedNoDenormals noDenormals;
        const int numSamples = buffer.getNumSamples();
        if (numSamples > dryBuffer.getNumSamples())
            dryBuffer.setSize (dryBuffer.getNumChannels(), numSamples, false, false, true);

        for (int c = 0; c < 2; ++c)
        {
            auto* x = buffer.getWritePointer (c);
            auto* dry = dryBuffer.getWritePointer (c);
            // Samples pass finiteOrZero before either path reads them, because a NaN in the dry
            // filter's feedback would stay there until a reset.
            for (int i = 0; i < numSamples; ++i)
                dry[i] = x[i] = finiteOrZero (x[i]);
        }

        if (prepared)
            convolution.process (buffer.getWritePointer (0), buffer.getWritePointer (1), numSamples);

        auto* left = buffer.getWritePointer (0);
        auto* right = buffer.getWritePointer (1);
        for (int i = 0; i < numSamples; ++i)
        {
            punchDelay.pushSample (0, left[i]);
            punchDelay.pushSample (1, right[i]);
            // One delay value per frame serves both channels, so they stay aligned during a ramp.
            // Pushing before popping lets a delay of zero return the current sample.
            punchDelay.setDelay (punchDelayTime.getNextValue());
            left[i] = punchDelay.popSample (0);
            right[i] = punchDelay.popSample (1);
        }

        buffer.applyGain (convolvedGain);

        // With wet at 0.5 and a negative punch the mix is 0.5 convolved + 0.5 dry - 0.25 filtered
        // copy; at wet 0 only the dry input remains.
        const float wetSquaredSigned = wet * wet * punchSign;
        for (int c = 0; c < 2; ++c)
        {
            auto& f = c == 0 ? dryFilterL : dryFilterR;
            auto& allPass = c == 0 ? allPassL : allPassR;
            const auto* dry = dryBuffer.getReadPointer (c);
            auto* out = buffer.getWritePointer (c);
            for (int i = 0; i < numSamples; ++i)
            {
                const float x = dry[i];
                const double t = f.gain * x - f.a1 * f.y1 - f.a2 * f.y2;
                f.y2 = f.y1;
                f.y1 = t;
                const float a = allPass.processSample ((float) t);
                out[i] = wet * out[i] + (1.0f - wet) * x + wetSquaredSigned * a;
            }
        }
    }
}
