/*
 * Gives the engine tests one voice to play and a way to measure the pitch of what it renders.
 * Settings go into a plain table of values and reach the voice only at a push, which render
 * repeats before each block. The usual order is set, push, start, render: a note started before
 * the push would begin from the earlier settings. The measuring function is independent of the rig
 * and works on a plain run of samples.
 */
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "engine/SynthVoice.h"
#include "engine/VoiceParameterPush.h"

namespace velloro::test
{
    inline juce::MPENote makeNote (int key, int velocity7Bit = 100, int channel = 1)
    {
        juce::MPENote note (channel, key, juce::MPEValue::from7BitInt (velocity7Bit), juce::MPEValue::centreValue(),
                            juce::MPEValue::centreValue(), juce::MPEValue::centreValue(), juce::MPENote::keyDown);
        // The ID follows from the key alone, so two notes on one key share it, whatever their
        // channel or velocity.
        note.noteID = (juce::uint16) (key + 1);
        return note;
    }

    // One voice driven the way the block road drives it: the parameter push before
    // every block, then the render; no processor and no synthesiser.
    struct VoiceRig
    {
        explicit VoiceRig (double sampleRate = 44100.0, int blockSizeToUse = 512)
            : rate (sampleRate), blockSize (blockSizeToUse)
        {
            voice.prepare ({ rate, (juce::uint32) blockSize, 2 });
            push();
        }

        void set (const char* id, float value)
        {
            // An unknown id throws, so a misspelt one fails the test instead of quietly leaving a
            // default in place.
            const int row = findParamRow (id);
            if (row < 0)
                throw std::invalid_argument (id);
            params[row] = value;
        }

        void push()
        {
            pushVoiceParameters (voice, params, context);
            pushVoiceLfoRate (voice, params, context.beatSeconds);
        }

        void start (int key, int velocity7Bit = 100)
        {
            voice.setCurrentNote (makeNote (key, velocity7Bit));
            voice.noteStarted();
        }

        // Renders `numSamples` into a fresh stereo buffer, pushing before each block.
        juce::AudioBuffer<float> render (int numSamples)
        {
            juce::AudioBuffer<float> out (2, numSamples);
            out.clear();
            for (int pos = 0; pos < numSamples; pos += blockSize)
            {
                push();
                // The last block is cut to what is left: 4410 samples in blocks of 512 make eight
                // full blocks and one of 314.
                const int n = std::min (blockSize, numSamples - pos);
                if (voice.isActive())
                    voice.renderNextBlock (out, pos, n);
            }
            return out;
        }

        double rate;
        int blockSize;
        SynthVoiceMPE voice;
        VoiceParameterValues params = VoiceParameterValues::defaults();
        VoiceBlockContext context;
    };

    // Fundamental from the output: the autocorrelation peak near `periods` periods of
    // the expected frequency (within +-4 %), refined by a parabola through the peak.
    inline double measureFundamental (const float* x, int n, double rate, double expectedHz, int periods = 20)
    {
        const double expectedLag = periods * rate / expectedHz;
        const int lo = (int) (expectedLag * 0.96), hi = (int) (expectedLag * 1.04) + 1;
        // Keeps x[i + lag] inside the input even at the largest lag, so n has to be well above hi.
        const int span = n - hi - 1;
        auto corr = [&] (int lag)
        {
            double sum = 0.0, e0 = 0.0, e1 = 0.0;
            for (int i = 0; i < span; ++i)
            {
                sum += (double) x[i] * x[i + lag];
                e0 += (double) x[i] * x[i];
                e1 += (double) x[i + lag] * x[i + lag];
            }
            return sum / std::sqrt (e0 * e1 + 1e-30);
        };
        int best = lo;
        double bestValue = -2.0;
        for (int lag = lo; lag <= hi; ++lag)
            if (const double c = corr (lag); c > bestValue)
            {
                bestValue = c;
                best = lag;
            }
        // Silence ends here too: each correlation is then 0, and the strict comparison keeps the
        // first lag.
        if (best == lo || best == hi)
            return 0.0;   // no interior peak: nowhere near the expected pitch
        const double a = corr (best - 1), b = bestValue, c = corr (best + 1);
        const double denom = a - 2.0 * b + c;
        // The vertex of the parabola through the three points: a = 0.8, b = 1.0, c = 0.9 give 0.5
        // * -0.1 / -0.3, about 0.17 samples towards c.
        const double offset = denom != 0.0 ? 0.5 * (a - c) / denom : 0.0;
        return periods * rate / (best + offset);
    }
}
