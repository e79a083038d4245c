#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <limits>

namespace kelvarine
{
    // Power equaliser of the master chain (FX1): the mono sum runs through an
    // 8th-order Butterworth low-pass, a notch, a high shelf and a high-pass, with
    // notch and shelf swept by a slow sine; the level rises with the high-pass
    // frequency (up to x9) so that thinning the sound does not make it quieter.
    class Autogain_Eq
    {
    public:
        // One block's parameter values, in the order they are read.
        struct Parameters
        {
            float eqOn = 1.0f;               // eqon
            float notchHz = 1.0f;            // nfhertz
            float notchOn = 1.0f;            // nfon
            float shelfHz = 1.0f;            // hshertz
            float shelfQ = 1.0f;             // hsq
            float shelfOn = 1.0f;            // hson
            float highPassHz = 1.0f;         // hphertz
            float lowPassHz = 1.0f;          // lphertz
            float highPassNormalised = 1.0f; // hphertz on its 0..1 scale
            float shelfNormalised = 1.0f;    // hshertz on its 0..1 scale
            float sweepRate = 1.0f;          // sweeprate
            float sweepNotch = 0.0f;         // sweeptrgt1
            float sweepShelf = 0.0f;         // sweeptrgt2
        };

        Autogain_Eq();

        // Message thread, audio stopped: designs the filters and sizes the sweep.
        void prepareFilters (double sampleRate, int maximumBlockSize);

        // Message thread, after prepareFilters: the four frequency smoothers and the sweep
        // rate stand at `p`, so the first block sweeps in from nowhere (the smoothers start
        // at 1 Hz, which would mute the first notes after a start for 10 ms).
        void startAt (const Parameters& p) noexcept;

        // Clears every filter history; coefficients, smoothers and the sweep phase stay.
        void resetFilters() noexcept;

        // Audio thread: the targets always follow `p`; the buffer (two channels)
        // is changed only while eqon is on.
        void process (juce::AudioBuffer<float>& buffer, const Parameters& p) noexcept;

        // Highest frequency any design may use at `rate`: safely below Nyquist,
        // where the bilinear designs would put poles on or outside the unit circle.
        static constexpr double maxDesignFraction = 0.45;

        float getNotchTarget() const noexcept     { return notchFreq.getTargetValue(); }
        float getShelfTarget() const noexcept     { return shelfFreq.getTargetValue(); }
        float getHighPassTarget() const noexcept  { return highPassFreq.getTargetValue(); }
        float getLowPassTarget() const noexcept   { return lowPassFreq.getTargetValue(); }
        float getSweepRateTarget() const noexcept { return sweepOsc.getFrequency(); }
        const Parameters& getParameters() const noexcept { return params; }

    private:
        void updateCoefficients (float shelfGain) noexcept;
        void designLowPass (double frequency) noexcept;
        float sweepRatio (float amount, float sweepValue) const noexcept;
        double maxDesignFrequency() const noexcept { return maxDesignFraction * sampleRate; }

        float notchQ = 0.9f;
        float highPassQ = 0.8f;
        float shelfGainScale = 4.1f;

        juce::dsp::IIR::Filter<float> notch, highShelf, highPass;
        bool designed = false;

        // What each filter was last designed from: a design repeats only when one moved
        // (NaN never matches, so the first always designs).
        struct DesignKey
        {
            double frequency = std::numeric_limits<double>::quiet_NaN(), q = 0.0, gain = 0.0, rate = 0.0;
            bool update (double f, double newQ, double g, double r) noexcept
            {
                if (f == frequency && newQ == q && g == gain && r == rate)
                    return false;
                frequency = f;
                q = newQ;
                gain = g;
                rate = r;
                return true;
            }
        };
        DesignKey notchKey, shelfKey, highPassKey, lowPassKey;

        double invSampleRate = 1.0 / 44100.0;

        // Per section: a1, a2, b1, b2, b0.
        std::array<double, 20> lowPassCoeffs {};
        // x[n-1], x[n-2], then each section's y[n-1], y[n-2].
        std::array<double, 10> lowPassState {};

        std::array<float, 441> semitoneGain {};

        using Smoother = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative>;
        Smoother notchFreq { 1.0f }, shelfFreq { 1.0f }, highPassFreq { 1.0f }, lowPassFreq { 1.0f };

        double sampleRate = 48000.0;
        juce::dsp::Oscillator<float> sweepOsc;
        float sweepDepth = 20.4f;

        Parameters params;
    };
}
