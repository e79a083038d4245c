#include "engine/Amp_Convo_Hi.h"

#include "engine/SampleGuards.h"

#include <BinaryData.h>

#include <cmath>

namespace kelvarine
{
    namespace
    {
        // All-pass at `freq` (held below Nyquist at low rates) with quality `q`.
        juce::dsp::IIR::Coefficients<float>::Ptr makeAllPass (double freq, double q, double sr)
        {
            const double f = juce::jmin (freq, 0.45 * sr);
            const double n = 1.0 / std::tan (juce::MathConstants<double>::pi * f / sr);
            const double c1 = 1.0 / (1.0 + n / q + n * n);
            const double b0 = c1 * (1.0 - n / q + n * n);
            const double b1 = 2.0 * c1 * (1.0 - n * n);
            return new juce::dsp::IIR::Coefficients<float> ((float) b0, (float) b1, 1.0f, 1.0f, (float) b1, (float) b0);
        }
    }

    Amp_Convo_Hi::Amp_Convo_Hi() = default;

    void Amp_Convo_Hi::prepare (const juce::dsp::ProcessSpec& processSpec)
    {
        const double sr = processSpec.sampleRate;
        const int n = (int) juce::jmax ((juce::uint32) 1, processSpec.maximumBlockSize);
        const juce::dsp::ProcessSpec stereo { sr, (juce::uint32) n, 2 };

        convolution.prepare (stereo);
        convolution.loadImpulseResponse (BinaryData::guitar_amp_stereo_wav, (size_t) BinaryData::guitar_amp_stereo_wavSize,
                                         juce::dsp::Convolution::Stereo::yes, juce::dsp::Convolution::Trim::no,
                                         (size_t) maxImpulseResponseLength, juce::dsp::Convolution::Normalise::yes);
        punchDelay.prepare (stereo);

        punchDelayTime.reset (sr, 0.01);
        punchDelayTime.setCurrentAndTargetValue (punchDelayTime.getTargetValue());

        // Double pole at z = -S: unity at Nyquist, about 0.67 at DC at 44.1 kHz.
        const double S = std::exp (-2.0 * juce::MathConstants<double>::pi * (0.5 - juce::jlimit (0.0, 0.5, 5900.0 / sr)));
        for (auto* f : { &dryFilterL, &dryFilterR })
        {
            f->invSampleRate = 1.0 / sr;
            f->gain = (1.0 - S) * (1.0 - S);
            f->a1 = 2.0 * S;
            f->a2 = S * S;
        }

        if (dryBuffer.getNumChannels() != 2 || dryBuffer.getNumSamples() != n)
            dryBuffer.setSize (2, n);

        sampleRateF = (float) sr;

        allPassL.coefficients = makeAllPass (5900.0, 1.0, sr);
        allPassR.coefficients = makeAllPass (7700.0, 1.0, sr);
        allPassL.reset();
        allPassR.reset();

        prepared = true;
        preparedBlockSize = n;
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
            for (int i = 0; i < numSamples; ++i)
                dry[i] = x[i] = finiteOrZero (x[i]);
        }

        // The framework's convolution sizes its scratch buffers for the prepared
        // block size, so longer blocks go through in pieces.
        if (prepared)
        {
            juce::dsp::AudioBlock<float> whole (buffer.getArrayOfWritePointers(), 2, (size_t) numSamples);
            for (int start = 0; start < numSamples; start += preparedBlockSize)
            {
                auto part = whole.getSubBlock ((size_t) start, (size_t) juce::jmin (preparedBlockSize, numSamples - start));
                convolution.process (juce::dsp::ProcessContextReplacing<float> (part));
            }

            // Until the loader thread's response is installed (during process), the
            // convolution passes its input through, which the make-up gain would turn
            // into a +15 dB burst: the wet path stays silent for those milliseconds.
            if (! isImpulseResponseInstalled())
                buffer.clear();
        }

        auto* left = buffer.getWritePointer (0);
        auto* right = buffer.getWritePointer (1);
        for (int i = 0; i < numSamples; ++i)
        {
            punchDelay.pushSample (0, left[i]);
            punchDelay.pushSample (1, right[i]);
            punchDelay.setDelay (punchDelayTime.getNextValue());
            left[i] = punchDelay.popSample (0);
            right[i] = punchDelay.popSample (1);
        }

        buffer.applyGain (convolvedGain);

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
