#pragma once

// Stand-in for the pad oscillator until its own branch lands; same interface.
#include <array>
#include <cmath>
#include <cstdint>
#include <algorithm>

namespace qpOscillators
{
    struct MagicCircle
    {
        float x = 1.0f, y = 0.0f, resetRequest = 0.0f, k = 0.0f;
        int32_t counter = 0, renormInterval = 8192;
        double radiansPerSample = 2.0 * 3.14159265358979323846 / 48000.0, rate = 48000.0;

        float step() noexcept
        {
            float v;
            if (resetRequest < 0.0f) { x = 1.0f; y = 0.0f; counter = 0; v = 0.0f; }
            else
            {
                x = x - k * y;
                y = k * x + y;
                if (++counter >= renormInterval)
                {
                    const float r = std::sqrt (x * x + y * y);
                    x = r > 1e-4f ? x / r : 1.0f;
                    y = r > 1e-4f ? y / r : 0.0f;
                    counter = 0;
                }
                v = y;
            }
            resetRequest = 0.0f;
            return v;
        }

        void setFrequency (float f) noexcept
        {
            const float limited = std::min ((float) (0.25 * rate), f);
            k = (float) (limited * radiansPerSample);
            renormInterval = std::clamp ((int) (8192.0f / (limited / 1000.0f + 1.0f)), 512, 16384);
        }
    };

    class Quarn_Pad
    {
    public:
        Quarn_Pad()
        {
            for (int i = 0; i < 9601; ++i)
                semitoneTable[(size_t) i] = (float) std::pow (2.0, (0.01 * i - 48.0) / 12.0);
        }

        static float sine (float x) noexcept
        {
            const float x2 = x * x;
            return -x * (((479249.0f * x2 - 52785432.0f) * x2 + 1.6406359e9f) * x2 - 1.151134e10f)
                 / (((18361.0f * x2 + 3177720.0f) * x2 + 2.779207e8f) * x2 + 1.151134e10f);
        }

        void updateModes() noexcept
        {
            static constexpr float L[12] = { 0.5f, 0.53333336f, 0.5555556f, 0.6f, 0.625f, 0.6666667f, 0.7111111f, 0.75f, 0.8f, 1.0f, 0.8888889f, 0.9375f };
            static constexpr float ratios[12] = { 1.0f / 6.0f, 0.2f, 0.25f, 1.0f / 3.0f, 0.5f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f };
            if (mode == 0) { modulatorValue = 10.0f * std::pow (1600.0f, pitch); gateThreshold = 1.0f - 0.95f * width; }
            else if (mode == 1)
            {
                const int n = (int) std::lrint (pitch * 24.0f - 12.0f);
                modulatorValue = n >= 0 ? 1.0f / (12 - n < 12 ? L[12 - n] : 1.0f) : L[n + 12];
                gateThreshold = 1.5f * width - 1.0f;
            }
            else if (mode == 2)
            {
                const int i = (int) std::floor (pitch * 11.0f);
                modulatorValue = (i >= 0 && i <= 11) ? ratios[i] : 1.0f;
                gateThreshold = (1.0f - width) * 0.91f + 0.09f;
            }
        }

        void setHz (float hz) noexcept
        {
            float ratio;
            if (sweepPosition <= 1.0f)
            {
                sweepPosition += sweepStep;
                sweepLevel = sweepPosition;
                const float p = sweepPosition;
                const float s = (1.0f - p) * startSemitones + p * sustainSemitones;
                float x = s > 48.0f ? 9600.0f : (s >= -48.0f ? (s + 48.0f) / 0.01f : 0.0f);
                x = std::min (x, 9600.0f);
                const int i = (int) x;
                ratio = semitoneTable[(size_t) i] + (x - i) * (semitoneTable[(size_t) std::min (i, 9599) + 1] - semitoneTable[(size_t) i]);
                sweepRatio = ratio;
            }
            else { sweepLevel = 1.0f; ratio = sustainRatio; }
            baseFrequency = ratio * hz;
            const float F = baseFrequency, b = beatingHz;
            float fm, fp = 1.0f;
            bool setMod = true;
            if (mode == 0) { fp = modulatorValue + b; fm = trackModulator ? (modulatorValue + b) * F : modulatorValue + b; }
            else if (mode == 1) { fm = b + modulatorValue * F; fp = modulatorValue * F; }
            else if (mode == 2) { fm = fp = modulatorValue * F + b; }
            else { setMod = false; fm = 0.0f; }
            if (setMod) modulator.setFrequency (fm);
            carrier.setFrequency (F);
            pulsePeriod = counterRate / fp;
        }

        float tickoscs() noexcept
        {
            constexpr float halfPi = 1.5707963f, pi = 3.14159265f;
            float c = carrier.step();
            float g;
            if (mode == 1)
            {
                const float m = modulator.step();
                if (m >= gateThreshold) g = 1.0f;
                else { g = -1.0f; c = holdFactor * lastOutput; }
            }
            else
            {
                if (pulseCounter >= pulsePeriod) pulseCounter -= pulsePeriod;
                const float before = pulseCounter;
                pulseCounter += 1.0f;
                const float W = widthShape;
                const float pulse = before < pulsePeriod * gateThreshold * 0.5f ? std::sin (W * halfPi) : -std::sin (W * halfPi);
                const float m = modulator.step();
                g = pulse + std::cos (W * halfPi) * m;
                if (g <= 0.0f) c = holdFactor * lastOutput;
            }
            lastOutput = std::abs (c) <= 1e-8f ? 0.0f : c;
            const float d = std::clamp (pulseMix, 0.0f, 1.0f);
            const float h = std::cos (d * halfPi) * c + std::sin (d * halfPi) * g;
            const float e = warp;
            if (e > 0.0005f)
            {
                if (e <= 1.0f) return (1.0f - e) * h + e * sine (pi * h);
                return (2.0f - e) * sine (pi * h) + (e - 1.0f) * (2.0f * sine (pi * h * h) - 1.0f);
            }
            return h;
        }

        void resetForNote() noexcept
        {
            lastOutput = 0.0f;
            pulseCounter = 0.5f;
            sweepPosition = 0.0f;
            for (auto* o : { &modulator, &carrier }) { o->x = 1.0f; o->y = 0.0f; o->counter = 0; o->resetRequest = 1.0f; }
        }

        void setRates (float deviceRate) noexcept
        {
            baseRate = std::max (deviceRate, 16000.0f);
            const float oscRate = std::max (baseRate * (hqOn ? 4.0f : 1.0f), 16000.0f);
            for (auto* o : { &modulator, &carrier }) { o->rate = oscRate; o->radiansPerSample = 2.0 * 3.14159265358979323846 / oscRate; }
            counterRate = oscRate;
            const float c = std::clamp (hqOn ? 19000.0f / oscRate : 14000.0f / baseRate, 1e-6f, 0.5f);
            filterFeedback1 = filterFeedback2 = std::exp (-6.2831853f * c);
            filterInputGain1 = filterInputGain2 = 1.0f - filterFeedback1;
            widthSmoothingFeedback = std::exp (-6.2831853f * std::clamp (20.0f / baseRate, 1e-6f, 0.5f));
            widthSmoothingIn = 1.0f - widthSmoothingFeedback;
        }

        MagicCircle modulator, carrier;
        std::array<float, 9601> semitoneTable {};
        float pulseMix = 0.0f, holdFactor = 0.9995f, warp = 0.0f, baseFrequency = 1.0f;
        float pulseCounter = 0.0f, pulsePeriod = 400.0f, modulatorValue = 2000.0f, counterRate = 48000.0f;
        float lastOutput = 0.0f;
        float startSemitones = 0.0f, sustainSemitones = 0.0f, sweepStep = 1.0f / 128.0f, sustainRatio = 1.0f, sweepPosition = 0.0f, sweepLevel = 0.0f, sweepRatio = 1.0f;
        bool trackModulator = false;
        float gateThreshold = 1.0f;
        int32_t mode = 0;
        float beatingHz = 1.0f;
        bool hqOn = false;
        float baseRate = 48000.0f, width = 1.0f, pitch = 1.0f, widthShape = 1.0f;
        float filterInputGain1 = 1.0f, filterFeedback1 = 0.0f, filterState1 = 0.0f, filterInputGain2 = 1.0f, filterFeedback2 = 0.0f, filterState2 = 0.0f;
        float widthSmoothingIn = 1.0f, widthSmoothingFeedback = 0.0f, smoothedWidth = 0.0f;
    };
}
