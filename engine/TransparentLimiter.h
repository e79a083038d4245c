#pragma once

#include "engine/SampleGuards.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

// Look-ahead peak limiter of the master chain tail. The 1.4 ms delay always
// runs, so switching the limiter never moves the signal in time; only while it
// limits does the gain follow the peaks (instant hold, linear attack over the
// look-ahead, 400 ms release towards unity).
template <typename SampleType>
class TransparentLimiter
{
public:
    static constexpr double lookAheadMs = 1.4;
    static constexpr double releaseMs = 400.0;

    // Look-ahead, and so the latency, in whole samples at `rate`.
    static int latencyFor (double rate) noexcept
    {
        const auto d = (int) (lookAheadMs * rate / 1000.0);
        return d < 1 ? 1 : d;
    }

    // Message thread, audio stopped: sizes the ring and resets every gain.
    void prepare (double newSampleRate)
    {
        sampleRate = newSampleRate;
        delaySamples = (std::uint64_t) latencyFor (newSampleRate);
        ringSize = 1;
        while (ringSize <= delaySamples)
            ringSize <<= 1;
        ringMask = ringSize - 1;
        ringL.assign ((size_t) ringSize, SampleType (0));
        ringR.assign ((size_t) ringSize, SampleType (0));
        writeIndex = 0;
        attackStep = 1.0 / (double) delaySamples;
        releaseCoefficient = std::exp (-1.0 / (newSampleRate * releaseMs / 1000.0));
        gain = heldGain = SampleType (1);
        threshold = (SampleType) std::pow (10.0, -0.451);
    }

    // Empties the look-ahead and returns to unity gain.
    void reset() noexcept
    {
        std::fill (ringL.begin(), ringL.end(), SampleType (0));
        std::fill (ringR.begin(), ringR.end(), SampleType (0));
        writeIndex = 0;
        gain = heldGain = SampleType (1);
    }

    // One stereo sample in place. With `limiting` off the pair only goes
    // through the look-ahead delay; with it on, the delayed pair is scaled by
    // the limiter's gain and by `makeupGain`.
    void processSample (SampleType& left, SampleType& right, bool limiting, SampleType makeupGain) noexcept
    {
        const SampleType l = kelvarine::finiteOrZero (left), r = kelvarine::finiteOrZero (right);

        if (limiting)
        {
            const SampleType peak = std::max (std::abs (l), std::abs (r));
            const SampleType target = peak > threshold ? threshold / peak : SampleType (1);

            if (heldGain > target)
                heldGain = target;
            else
            {
                const auto rc = (SampleType) releaseCoefficient;
                heldGain = heldGain * rc + (SampleType (1) - rc);
            }

            if (gain > heldGain)
                gain = std::max (heldGain, (SampleType) ((double) gain - attackStep));
            else
                gain = heldGain;
        }
        else
        {
            gain = heldGain = SampleType (1);
        }

        const auto readIndex = (size_t) ((writeIndex + ringSize - delaySamples) & ringMask);
        const SampleType delayedL = ringL[readIndex], delayedR = ringR[readIndex];
        ringL[(size_t) writeIndex] = l;
        ringR[(size_t) writeIndex] = r;
        writeIndex = (writeIndex + 1) & ringMask;

        if (limiting)
        {
            left = delayedL * gain * makeupGain;
            right = delayedR * gain * makeupGain;
        }
        else
        {
            left = delayedL;
            right = delayedR;
        }
    }

    std::uint64_t getDelaySamples() const noexcept { return delaySamples; }
    std::uint64_t getRingSize() const noexcept { return ringSize; }
    SampleType getGain() const noexcept { return gain; }
    SampleType getThreshold() const noexcept { return threshold; }

private:
    std::vector<SampleType> ringL = std::vector<SampleType> (1), ringR = std::vector<SampleType> (1);
    std::uint64_t ringSize = 1, ringMask = 0, writeIndex = 0, delaySamples = 1;
    double sampleRate = 44100.0;
    double attackStep = 1.0;
    double releaseCoefficient = 0.0;
    SampleType gain = SampleType (1), heldGain = SampleType (1);
    SampleType threshold = SampleType (1);
};
