#pragma once

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>
#if JUCE_MODULE_AVAILABLE_juce_events
 #include <juce_events/juce_events.h>
#endif

#include <cmath>
#include <functional>
#include <vector>

namespace velloro::test
{
    // Extreme inputs every audio unit must survive: silence, full scale, far beyond
    // full scale, denormals, alternating signs, a DC step and noise.
    inline std::vector<std::vector<float>> extremeSignals (int length)
    {
        std::vector<std::vector<float>> signals;
        auto make = [&] (std::function<float (int)> f)
        {
            std::vector<float> s ((size_t) length);
            for (int i = 0; i < length; ++i)
                s[(size_t) i] = f (i);
            signals.push_back (std::move (s));
        };
        juce::Random random (1234);
        make ([] (int) { return 0.0f; });
        make ([] (int) { return 1.0f; });
        make ([] (int) { return -1.0f; });
        make ([] (int i) { return (i & 1) ? 1.0f : -1.0f; });
        make ([] (int i) { return (i & 1) ? 1.0e6f : -1.0e6f; });
        make ([] (int) { return 1.0e-38f; });
        make ([] (int i) { return i < 8 ? 1.0f : 1.0e-39f; });
        make ([&] (int) { return random.nextFloat() * 2.0f - 1.0f; });
        make ([] (int i) { return i == 0 ? 1.0f : 0.0f; });
        return signals;
    }

    // Asserts that every sample is finite and within +-bound; reports the first bad one.
    inline ::testing::AssertionResult allFiniteAndBounded (const float* data, int length, float bound)
    {
        for (int i = 0; i < length; ++i)
            if (! std::isfinite (data[i]) || std::abs (data[i]) > bound)
                return ::testing::AssertionFailure() << "sample " << i << " = " << data[i] << " (bound " << bound << ")";
        return ::testing::AssertionSuccess();
    }

    inline ::testing::AssertionResult allFiniteAndBounded (const juce::AudioBuffer<float>& buffer, float bound)
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            if (auto r = allFiniteAndBounded (buffer.getReadPointer (c), buffer.getNumSamples(), bound); ! r)
                return r << " in channel " << c;
        return ::testing::AssertionSuccess();
    }

    // Drives a unit with every extreme signal: `process` maps an input block to an
    // output block of the same length; every output must stay finite and bounded.
    inline void driveWithExtremes (const std::function<void()>& reset,
                                   const std::function<void (const float* in, float* out, int n)>& process,
                                   float bound, int length = 4096)
    {
        for (const auto& signal : extremeSignals (length))
        {
            reset();
            std::vector<float> out ((size_t) length);
            process (signal.data(), out.data(), length);
            EXPECT_TRUE (allFiniteAndBounded (out.data(), length, bound));
        }
    }

    // Runs the message loop until the predicate holds or the time runs out. Without the
    // window's modules there is no message loop: the predicate is asked every 5 ms.
    inline bool runMessageLoopUntil (const std::function<bool()>& done, int timeoutMs = 10000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (! done())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;
           #if JUCE_MODULE_AVAILABLE_juce_events
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
           #else
            juce::Thread::sleep (5);
           #endif
        }
        return true;
    }
}
