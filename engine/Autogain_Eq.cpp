#include "engine/Autogain_Eq.h"

#include "engine/FxParams.h"
#include "engine/SampleGuards.h"

#include <cmath>

namespace kelvarine
{
    namespace
    {
        constexpr double pi = juce::MathConstants<double>::pi;

        // 2Q of the four sections of an 8th-order Butterworth low-pass.
        constexpr double lowPassTwoQ[4] = { 1.0195911582083184, 1.2026897738700906,
                                            1.7999524462728311, 5.125830895483011 };

        // Overwrites the existing array, so a redesign on the audio thread does not allocate. The
        // array must already hold five values, as prepareFilters arranges; a0 is divided out and
        // not stored.
        void writeNormalised (juce::dsp::IIR::Filter<float>& filter,
                              double b0, double b1, double b2, double a0, double a1, double a2) noexcept
        {
            auto* c = filter.coefficients->getRawCoefficients();
            const double inv = 1.0 / a0;
            c[0] = (float) (b0 * inv);
            c[1] = (float) (b1 * inv);
            c[2] = (float) (b2 * inv);
            c[3] = (float) (a1 * inv);
            c[4] = (float) (a2 * inv);
        }

        // The zeros sit on the unit circle at freq, so that frequency is removed while DC and
        // Nyquist pass at unity. A higher q narrows the cut.
        void designNotch (juce::dsp::IIR::Filter<float>& f, double freq, double q, double sr) noexcept
        {
            const double n = 1.0 / std::tan (pi * freq / sr);
            const double c1 = 1.0 / (1.0 + n / q + n * n);
            const double b0 = c1 * (1.0 + n * n);
            const double b1 = 2.0 * c1 * (1.0 - n * n);
            writeNormalised (f, b0, b1, b0, 1.0, b1, c1 * (1.0 - n / q + n * n));
        }

        // gainFactor is the linear gain far above freq: A is its square root and the top of the
        // shelf reaches A * A, while DC stays at one. The floors keep A and omega above zero.
        void designHighShelf (juce::dsp::IIR::Filter<float>& f, double freq, double q, double gainFactor, double sr) noexcept
        {
            const double A = std::sqrt (juce::jmax (gainFactor, 1.0e-15));
            const double omega = 2.0 * pi * juce::jmax (freq, 2.0) / sr;
            const double c = std::cos (omega);
            const double beta = std::sin (omega) * std::sqrt (A) / q;
            writeNormalised (f,
                             A * (A + 1.0 + (A - 1.0) * c + beta),
                             -2.0 * A * (A - 1.0 + (A + 1.0) * c),
                             A * (A + 1.0 + (A - 1.0) * c - beta),
                             A + 1.0 - (A - 1.0) * c + beta,
                             2.0 * (A - 1.0 - (A + 1.0) * c),
                             A + 1.0 - (A - 1.0) * c - beta);
        }

        // Here n is the tangent itself, not its reciprocal as in the notch. The numerator 1, -2, 1
        // puts a double zero at DC.
        void designHighPass (juce::dsp::IIR::Filter<float>& f, double freq, double q, double sr) noexcept
        {
            const double n = std::tan (pi * freq / sr);
            const double c1 = 1.0 / (1.0 + n / q + n * n);
            writeNormalised (f, c1, -2.0 * c1, c1, 1.0, 2.0 * c1 * (n * n - 1.0), c1 * (1.0 - n / q + n * n));
        }

        // A frequency target the multiplicative smoothers can always ramp to.
        float sanePositive (float hz) noexcept
        {
            // NaN fails the comparison and becomes 1, as do zero and negatives, which a
            // multiplicative ramp cannot reach.
            return hz >= 1.0f ? juce::jmin (hz, 1.0e5f) : 1.0f;
        }

        template <typename Smoother>
        void setTargetIfChanged (Smoother& s, float target) noexcept
        {
            if (! juce::approximatelyEqual (s.getTargetValue(), target))
                s.setTargetValue (target);
        }
    }

    Autogain_Eq::Autogain_Eq()
    {
        const auto semitone = (double) (float) STroot;
        // Entries step the exponent by 0.1 from -22 to 22, so index 220 holds ratio 1 and index
        // 230 one whole power of STroot.
        for (int i = 0; i < 440; ++i)
            semitoneGain[(size_t) i] = (float) std::pow (semitone, 0.1 * i - 22.0);
        semitoneGain[440] = (float) std::pow (semitone, 22.0);

        for (int s = 0; s < 4; ++s)
            lowPassCoeffs[(size_t) (s * 5 + 4)] = 1.0;
    }

    void Autogain_Eq::prepareFilters (double newSampleRate, int maximumBlockSize)
    {
        using Coeffs = juce::dsp::IIR::Coefficients<float>;
        for (auto* f : { &notch, &highShelf, &highPass })
            f->coefficients = new Coeffs (1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f);

        designNotch (notch, 40.0, 0.1, newSampleRate);
        designHighShelf (highShelf, 40.0, 0.1, 2.0, newSampleRate);
        designHighPass (highPass, 40.0, 0.1, newSampleRate);
        // Empty keys match nothing. Otherwise preparing again at the same rate with unchanged
        // settings could keep the 40 Hz start designs above.
        notchKey = shelfKey = highPassKey = lowPassKey = {};
        for (auto* f : { &notch, &highShelf, &highPass })
            f->reset();
        designed = true;

        for (auto* s : { &notchFreq, &shelfFreq, &highPassFreq, &lowPassFreq })
        {
            // Half the rate, because updateCoefficients takes one step per two samples: 10 ms at
            // 48 kHz is 240 steps, or 480 samples.
            s->reset (newSampleRate * 0.5, 0.01);
            s->setCurrentAndTargetValue (s->getTargetValue());
        }

        // designLowPass reads this, so it has to be set before the call below.
        invSampleRate = 1.0 / newSampleRate;
        lowPassState.fill (0.0);

        // Start the low-pass where the last block left it, but never at or above
        // the new rate's Nyquist (a lower rate after a higher one used to put
        // the poles outside the unit circle).
        double f = params.lowPassHz;
        if (newSampleRate < 44100.0)
            f *= 0.84;
        // At 32 kHz a stored 20000 Hz is scaled to 16800 and then held to 14400.
        f = juce::jlimit (1.0, maxDesignFraction * newSampleRate, f);
        params.lowPassHz = (float) f;
        lowPassFreq.setCurrentAndTargetValue ((float) f);
        designLowPass (f);

        sweepOsc.prepare ({ newSampleRate * 0.5, (juce::uint32) juce::jmax (1, maximumBlockSize), 1 });
        sweepOsc.initialise ([] (float x) { return std::sin (x); }, 128);
        // Start at the last rate rather than gliding in from the oscillator's 440 Hz.
        sweepOsc.setFrequency (params.sweepRate, true);

        sampleRate = newSampleRate;
    }

    void Autogain_Eq::startAt (const Parameters& p) noexcept
    {
        params = p;
        params.shelfQ = juce::jlimit (0.1f, 10.0f, std::isfinite (p.shelfQ) ? p.shelfQ : 1.0f);
        notchFreq.setCurrentAndTargetValue (sanePositive (p.notchHz));
        shelfFreq.setCurrentAndTargetValue (sanePositive (p.shelfHz));
        highPassFreq.setCurrentAndTargetValue (sanePositive (p.highPassHz));
        const float lowPass = juce::jmin (sanePositive (p.lowPassHz), (float) maxDesignFrequency());
        params.lowPassHz = lowPass;
        lowPassFreq.setCurrentAndTargetValue (lowPass);
        designLowPass (lowPass);
        lowPassKey = {};
        sweepOsc.setFrequency (std::isfinite (p.sweepRate) ? juce::jlimit (0.0f, 100.0f, p.sweepRate) : 0.0f, true);
    }

    void Autogain_Eq::resetFilters() noexcept
    {
        notch.reset();
        highShelf.reset();
        highPass.reset();
        lowPassState.fill (0.0);
    }

    // The sections share one frequency and differ only in damping. At a quarter of the sample rate
    // the first has an a0 of about 1.981, giving b0 = b2 = 0.252, b1 = 0.505 and a2 = 0.0097,
    // which is unity gain at DC.
    void Autogain_Eq::designLowPass (double frequency) noexcept
    {
        const double omega = 2.0 * pi * frequency * invSampleRate;
        const double sinW = std::sin (omega), cosW = std::cos (omega);
        for (int s = 0; s < 4; ++s)
        {
            const double alpha = sinW / lowPassTwoQ[s];
            const double a0 = 1.0 + alpha;
            auto* c = lowPassCoeffs.data() + s * 5;
            c[0] = -2.0 * cosW / a0;
            c[1] = (1.0 - alpha) / a0;
            c[2] = (1.0 - cosW) / a0;
            c[3] = (1.0 - cosW) / (2.0 * a0);
            c[4] = c[3];
        }
    }

    float Autogain_Eq::sweepRatio (float amount, float sweepValue) const noexcept
    {
        const float s = sweepDepth * amount * sweepValue;
        float x = (s + 22.0f) / 0.1f;
        // The negated test sends NaN to index 0 as well, before the cast to int. An s of 1.05
        // gives x = 230.5, halfway between entries 230 and 231; at 440 both neighbours are the
        // last entry.
        if (! (s >= -22.0f))
            x = 0.0f;
        else if (s > 22.0f)
            x = 440.0f;
        const int i = juce::jlimit (0, 440, (int) x);
        const float frac = x - (float) i;
        const float a = semitoneGain[(size_t) i];
        const float b = semitoneGain[(size_t) (juce::jmin (i, 439) + 1)];
        return a + frac * (b - a);
    }

    void Autogain_Eq::updateCoefficients (float shelfGain) noexcept
    {
        const double maxF = maxDesignFrequency();
        const double sweepTop = juce::jmin (8000.0, maxF);
        const float v = sweepOsc.processSample (0.0f);

        // Before prepareFilters supplies five-value arrays, the designs would write past the end
        // of the filters' default ones.
        if (designed)
        {
            const double fn = juce::jlimit (40.0, sweepTop, (double) (notchFreq.getNextValue() * sweepRatio (params.sweepNotch, v)));
            // A settled smoother with no sweep gives the same frequency each time, so the key
            // skips the tangent and the coefficient writes.
            if (notchKey.update (fn, notchQ, 0.0, sampleRate))
                designNotch (notch, fn, notchQ, sampleRate);

            const double fs = juce::jlimit (40.0, sweepTop, (double) (shelfFreq.getNextValue() * sweepRatio (params.sweepShelf, v)));
            if (shelfKey.update (fs, params.shelfQ, shelfGain, sampleRate))
                designHighShelf (highShelf, fs, params.shelfQ, shelfGain, sampleRate);

            const double fh = juce::jmin ((double) highPassFreq.getNextValue(), maxF);
            if (highPassKey.update (fh, highPassQ, 0.0, sampleRate))
                designHighPass (highPass, fh, highPassQ, sampleRate);
        }

        const double fl = juce::jmin ((double) lowPassFreq.getNextValue(), maxF);
        if (lowPassKey.update (fl, 0.0, 0.0, invSampleRate))
            designLowPass (fl);
    }

    void Autogain_Eq::process (juce::AudioBuffer<float>& buffer, const Parameters& p) noexcept
    {
        juce::ScopedNoDenormals noDenormals;

        params = p;
        params.shelfQ = juce::jlimit (0.1f, 10.0f, std::isfinite (p.shelfQ) ? p.shelfQ : 1.0f);

        setTargetIfChanged (notchFreq, sanePositive (p.notchHz));
        setTargetIfChanged (shelfFreq, sanePositive (p.shelfHz));
        setTargetIfChanged (highPassFreq, sanePositive (p.highPassHz));
        const float lowPassLimit = (float) maxDesignFrequency();
        const float lowPass = juce::jmin (sanePositive (p.lowPassHz), lowPassLimit);
        // Stored back because prepareFilters starts the low-pass from this value.
        if (lowPass != p.lowPassHz)
            params.lowPassHz = lowPass;
        setTargetIfChanged (lowPassFreq, lowPass);
        const float rate = std::isfinite (p.sweepRate) ? juce::jlimit (0.0f, 100.0f, p.sweepRate) : 0.0f;
        if (! juce::approximatelyEqual (sweepOsc.getFrequency(), rate))
            sweepOsc.setFrequency (rate);

        // The smoothers move only in the loop below, so while the equaliser is off new targets
        // wait, and their ramps run once it is on again.
        if (p.eqOn < 0.5f || buffer.getNumChannels() < 2)
            return;

        const float shelfNorm = std::isfinite (params.shelfNormalised) ? juce::jmax (0.0f, params.shelfNormalised) : 0.0f;
        // The gain spans 0.574 to 2.05: a normalised 0.09 gives a root of 0.3 and a gain of 1.23,
        // and from 0.25 upwards the cap holds.
        const float shelfGain = shelfGainScale * juce::jlimit (0.14f, 0.5f, std::sqrt (shelfNorm));
        const bool notchOn = p.notchOn >= 0.5f, shelfOn = p.shelfOn >= 0.5f;

        auto* left = buffer.getWritePointer (0);
        auto* right = buffer.getWritePointer (1);
        const int n = buffer.getNumSamples();
        auto& s = lowPassState;

        for (int i = 0; i < n; ++i)
        {
            if ((i & 1) == 0)
                updateCoefficients (shelfGain);

            const double x = finiteOrZero (((double) left[i] + (double) right[i]) * 0.5);

            double in = x, in1 = s[0], in2 = s[1];
            s[1] = s[0];
            s[0] = x;
            for (int k = 0; k < 4; ++k)
            {
                const auto* c = lowPassCoeffs.data() + k * 5;
                const double o1 = s[(size_t) (2 + 2 * k)], o2 = s[(size_t) (3 + 2 * k)];
                const double y = c[4] * in + c[2] * in1 + c[3] * in2 - c[0] * o1 - c[1] * o2;
                s[(size_t) (3 + 2 * k)] = o1;
                s[(size_t) (2 + 2 * k)] = y;
                in = y;
                // One section's past outputs are the next one's past inputs, so four sections need
                // ten stored values rather than sixteen.
                in1 = o1;
                in2 = o2;
            }

            float y = (float) in;
            if (notchOn)
                y = notch.processSample (y);
            if (shelfOn)
                y = highShelf.processSample (y);
            y = highPass.processSample (y);

            left[i] = y;
            right[i] = y;
        }

        const float g = std::isfinite (params.highPassNormalised) ? juce::jlimit (0.0f, 1.0f, params.highPassNormalised) : 0.0f;
        // A g of 0 leaves the level alone, 0.5 gives a factor of 3 and 1 gives 9.
        buffer.applyGain (1.0f + 8.0f * g * g);
    }
}
