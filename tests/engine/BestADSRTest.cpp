#include <gtest/gtest.h>

#include "engine/BestADSR.h"
#include "support/TestHelpers.h"

#include <cmath>
#include <vector>

namespace
{
    constexpr float rate = 44100.0f;

    BestADSR makeEnvelope (float attack, float decay, float sustain, float release, float curve = 0.032f)
    {
        BestADSR env;
        env.attackTime = attack;
        env.decayTime = decay;
        env.sustainLevel = sustain;
        // The smoothed value starts at the target. Otherwise it would still be slewing towards the
        // sustain level while a test measures the stages.
        env.smoothedSustain = sustain;
        env.releaseTime = release;
        env.curve = curve;
        env.setSampleRate (rate);
        return env;
    }

    // Runs until the state differs from `state` (or the limit); returns the ticks taken.
    int ticksWhileIn (BestADSR& env, int state, int limit = 10'000'000)
    {
        int n = 0;
        while (env.state == state && n < limit)
        {
            env.tick();
            ++n;
        }
        return n;
    }
}

struct StageCase
{
    const char* name;
    float attack, decay, sustain;
    std::vector<int> statesAfterKeyOn; // distinct states in order until the envelope settles
    int attackTicks;                   // ticks spent in the attack
    int decayTicks;                    // ticks spent in the decay
};

TEST (BestADSR, StageTransitions)
{
    const StageCase cases[] = {
        // The decay crosses a sustain of s after ln((1 - s + c) / c) / ln((1 + c) / c) of its time.
        { "attack decay sustain", 0.01f, 0.05f, 0.5f, { BestADSR::attack, BestADSR::decay, BestADSR::sustain }, 441, 1785 },
        { "sustain 0 ends in idle", 0.01f, 0.05f, 0.0f, { BestADSR::attack, BestADSR::decay, BestADSR::idle }, 441, 2205 },
        { "sustain at the floor ends in idle", 0.01f, 0.05f, 1.0e-4f, { BestADSR::attack, BestADSR::decay, BestADSR::idle }, 441, 2205 },
        { "attack below one sample", 1.0e-6f, 0.05f, 0.5f, { BestADSR::attack, BestADSR::decay, BestADSR::sustain }, 1, 1785 },
        // The first decay step falls below a sustain of 1, which ends the decay at once.
        { "full sustain leaves the decay after one tick", 0.001f, 0.05f, 1.0f, { BestADSR::attack, BestADSR::decay, BestADSR::sustain }, 45, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto env = makeEnvelope (c.attack, c.decay, c.sustain, 0.1f);
        env.keyOn (127, 60);
        EXPECT_TRUE (env.gate);

        std::vector<int> seen { env.state };
        int attackTicks = 0, decayTicks = 0;
        float previous = 0.0f;
        for (int i = 0; i < 20000 && env.state != BestADSR::idle && env.state != BestADSR::sustain; ++i)
        {
            const auto wasAttack = env.state == BestADSR::attack;
            const auto wasDecay = env.state == BestADSR::decay;
            const auto v = env.tick();
            attackTicks += wasAttack ? 1 : 0;
            decayTicks += wasDecay ? 1 : 0;
            if (wasAttack)
            {
                EXPECT_GE (v, previous);
            }
            previous = v;
            if (env.state != seen.back())
                seen.push_back (env.state);
        }
        EXPECT_EQ (seen, c.statesAfterKeyOn);
        EXPECT_NEAR (attackTicks, c.attackTicks, 1);
        EXPECT_NEAR (decayTicks, c.decayTicks, c.decayTicks / 1000);   // a full sustain: exactly one

        if (env.state == BestADSR::sustain)
        {
            EXPECT_FLOAT_EQ (env.tick(), c.sustain);
            env.noteOff();
            EXPECT_FALSE (env.gate);
            EXPECT_EQ (env.state, BestADSR::release);
            ticksWhileIn (env, BestADSR::release);
            EXPECT_EQ (env.state, BestADSR::idle);
        }
        EXPECT_EQ (env.tick(), 0.0f);
    }
}

TEST (BestADSR, NoteOffLeavesIdleAndHeldEnvelopesAlone)
{
    auto env = makeEnvelope (0.001f, 0.01f, 0.5f, 0.1f);
    env.noteOff();
    EXPECT_EQ (env.state, BestADSR::idle);

    env.keyOn (127, 60);
    // With hold set, noteOff closes the gate but leaves the stage alone, so the attack carries on.
    env.hold = true;
    env.noteOff();
    EXPECT_FALSE (env.gate);
    EXPECT_EQ (env.state, BestADSR::attack);
}

// From sustain 1 the release is level + c = (1 + c) e^(-k n / (T r)) with
// k = ln ((1 + c) / c): it would cross 0 at exactly T x rate and stops at the floor.
TEST (BestADSR, ReleaseLength)
{
    struct Case { float releaseTime, curve; };
    const Case cases[] = { { 0.01f, 0.032f }, { 0.1f, 0.032f }, { 0.1f, 0.1f }, { 0.05f, 0.1f },
                           { 1.0f, 0.1f }, { 0.5f, 1.0e-4f }, { 2.0f, 0.01f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "T " << c.releaseTime << " curve " << c.curve);
        // Sustain 1 makes the release start from level 1, which the formula above takes for
        // granted.
        auto env = makeEnvelope (0.0f, 0.01f, 1.0f, c.releaseTime, c.curve);
        env.keyOn (127, 60);
        ticksWhileIn (env, BestADSR::attack);
        ticksWhileIn (env, BestADSR::decay);
        ASSERT_EQ (env.state, BestADSR::sustain);

        env.noteOff();
        const auto n = ticksWhileIn (env, BestADSR::release);
        const auto tr = (double) c.releaseTime * rate;
        // Setting the level to the floor of 1e-4 and solving for n gives this. For 0.01 s and
        // curve 0.032 it is 441 x 3.4704 / 3.4735, about 440.6 ticks. With curve 1e-4 the floor
        // matters far more: 0.5 s stops near 20390 ticks instead of 22050.
        const auto expected = tr * std::log ((1.0 + c.curve) / (c.curve + 1.0e-4)) / std::log ((1.0 + c.curve) / c.curve);
        // Beyond a few samples, the single-precision coefficient sets the tolerance.
        EXPECT_NEAR (n, expected, std::max (3.0, 5.0e-4 * expected));
        // For these cases the floor cuts off at most about 4 ticks (0.1 s with curve 0.032: 4 of
        // 4410), so the plain time fits within 5.
        if (c.curve >= 0.032f && c.releaseTime <= 0.1f)
        {
            EXPECT_NEAR (n, tr, 5.0);
        }
    }
}

TEST (BestADSR, SustainChangeSlews)
{
    auto env = makeEnvelope (0.0f, 0.01f, 1.0f, 0.1f);
    env.keyOn (127, 60);
    ticksWhileIn (env, BestADSR::attack);
    ticksWhileIn (env, BestADSR::decay);
    ASSERT_EQ (env.state, BestADSR::sustain);

    // A full swing from 0 to 1 takes 0.02 s or 882 ticks, so one step is about 0.00113. The drop
    // of 0.8 should take about 706 ticks.
    const auto maxStep = 1.0f / (0.02f * rate);
    env.sustainLevel = 0.2f;
    float previous = env.tick();
    int n = 1;
    while (previous > 0.2f && n < 10000)
    {
        const auto v = env.tick();
        EXPECT_LE (previous - v, maxStep * 1.0001f);
        previous = v;
        ++n;
    }
    EXPECT_FLOAT_EQ (previous, 0.2f);
    EXPECT_NEAR (n, 0.8f / maxStep, 2.0f);
}

TEST (BestADSR, RetriggerGlidesToTheNewVelocityGain)
{
    auto env = makeEnvelope (0.0f, 0.01f, 1.0f, 0.1f);
    env.keyOn (127, 60);
    ticksWhileIn (env, BestADSR::attack);
    ticksWhileIn (env, BestADSR::decay);
    ASSERT_FLOAT_EQ (env.tick(), 1.0f);

    env.keyOn (64, 62);
    // The gain is the square of velocity / 127, here about 0.254. Gliding down from 1 covers
    // 0.746, or about 658 steps of 1/882.
    const auto target = (64.0f / 127.0f) * (64.0f / 127.0f);
    EXPECT_FLOAT_EQ (env.velocityGain, target);
    EXPECT_FLOAT_EQ (env.appliedGain, 1.0f); // still sounding: the old gain stays

    const auto step = 1.0f / (0.02f * rate);
    float previous = 1.0f;
    int n = 0;
    // The comparison is exact, so the glide has to land on the target itself; stopping close to it
    // would run into the limit.
    while (env.appliedGain != target && n < 2000)
    {
        const auto v = env.tick();
        EXPECT_LE (std::abs (v - previous), step * 1.01f);
        previous = v;
        ++n;
    }
    EXPECT_NEAR (n, std::ceil ((1.0f - target) / step), 1.0f);
    EXPECT_LE (n, 882);

    // From silence the new gain applies at once.
    auto fresh = makeEnvelope (0.0f, 0.01f, 1.0f, 0.1f);
    fresh.keyOn (64, 60);
    EXPECT_FLOAT_EQ (fresh.appliedGain, target);
    // With no attack time and sustain 1 the first tick is already at full level, so the output
    // shows the gain alone.
    EXPECT_FLOAT_EQ (fresh.tick(), target);
}

// The expected gain is s (v/127)^2 + (1 - s), with velocity first limited to 0 .. 127. Sensitivity
// 0 therefore ignores velocity, and 64 at 0.5 gives about 0.627. keyOn computes it, so no sample
// rate or tick is needed.
TEST (BestADSR, VelocitySensitivity)
{
    struct Case { int velocity; float sensitivity, gain; };
    const Case cases[] = { { 127, 1.0f, 1.0f }, { 0, 1.0f, 0.0f }, { 0, 0.0f, 1.0f }, { 300, 1.0f, 1.0f },
                           { -20, 1.0f, 0.0f }, { 64, 0.5f, 0.5f * (64.0f / 127.0f) * (64.0f / 127.0f) + 0.5f } };
    for (const auto& c : cases)
    {
        BestADSR env;
        env.velocitySensitivity = c.sensitivity;
        env.keyOn (c.velocity, 60);
        EXPECT_FLOAT_EQ (env.velocityGain, c.gain) << "velocity " << c.velocity;
    }
}

TEST (BestADSR, FastReleaseFallsLinearlyThenRestartsTheAttack)
{
    auto env = makeEnvelope (0.0f, 0.01f, 1.0f, 0.1f);
    env.keyOn (127, 60);
    ticksWhileIn (env, BestADSR::attack);
    ticksWhileIn (env, BestADSR::decay);

    // The state is written directly, as the fuzz test does too. From level 1 the fall takes about
    // 882 ticks whatever releaseTime says.
    env.state = BestADSR::fastRelease;
    const auto n = ticksWhileIn (env, BestADSR::fastRelease);
    EXPECT_NEAR (n, 0.02f * rate, 2.0f);
    EXPECT_EQ (env.state, BestADSR::attack);
    EXPECT_EQ (env.level, 0.0f);
}

TEST (BestADSR, DecayLoopsBackToTheAttack)
{
    struct Case { bool loopOn; int loopMode, expectedLoops; };
    // loopMode 2 repeats the attack twice and then settles in sustain, while 3 goes on until the
    // test stops at 50. Mode 0 does not loop, and loopOn false overrides the mode.
    const Case cases[] = { { false, 3, 0 }, { true, 0, 0 }, { true, 2, 2 }, { true, 3, 50 } };
    for (const auto& c : cases)
    {
        auto env = makeEnvelope (0.001f, 0.002f, 0.3f, 0.1f);
        env.loopOn = c.loopOn;
        env.loopMode = c.loopMode;
        env.keyOn (127, 60);
        int loops = 0;
        for (int i = 0; i < 200000 && env.state != BestADSR::sustain && loops < 50; ++i)
        {
            const auto before = env.state;
            env.tick();
            // A loop is one tick that starts in decay and ends in attack. The condition is
            // evaluated before the addition, so this adds 1 or 0.
            loops += before == BestADSR::decay && env.state == BestADSR::attack ? 1 : 0;
        }
        EXPECT_EQ (loops, c.expectedLoops) << "mode " << c.loopMode;
    }
}

// Every time, level, curve and velocity extreme, with notes started, released and
// cut by the input signal: the output stays within 0 .. 1.
TEST (BestADSR, FuzzParameterExtremes)
{
    const float times[] = { 0.0f, 1.0e-9f, 0.001f, 8.0f, 1.0e4f, -1.0f };
    const float sustains[] = { 0.0f, 1.0e-4f, 0.5f, 1.0f };
    const float curves[] = { 1.0e-6f, 0.1f, 0.0f, -1.0f, 10.0f };
    const float rates[] = { 0.0f, 8000.0f, 44100.0f, 192000.0f };

    BestADSR env;
    for (auto t : times)
        for (auto s : sustains)
            for (auto c : curves)
                for (auto r : rates)
                {
                    SCOPED_TRACE (testing::Message() << "time " << t << " sustain " << s << " curve " << c << " rate " << r);
                    velloro::test::driveWithExtremes (
                        [&]
                        {
                            // One envelope serves every combination, so it is replaced here to
                            // drop the state, gate and gain of the last run.
                            env = BestADSR();
                            env.attackTime = env.decayTime = env.releaseTime = t;
                            env.sustainLevel = s;
                            env.curve = c;
                            env.setSampleRate (r);
                        },
                        [&] (const float* in, float* out, int n)
                        {
                            for (int i = 0; i < n; ++i)
                            {
                                // NaN input fails all three comparisons and just ticks. Negative
                                // values below -0.5 end in noteOff, so the fast release is reached
                                // only by huge positive input while the gate is open, on every
                                // eighth sample.
                                if (in[i] > 0.5f && ! env.gate)
                                    env.keyOn ((int) (in[i] * 127.0f), 60);
                                else if (in[i] < -0.5f)
                                    env.noteOff();
                                else if (std::abs (in[i]) > 1.0e5f && (i & 7) == 0)
                                    env.state = BestADSR::fastRelease;
                                // Every 256 samples the sustain level jumps between 1 - s and s,
                                // starting with 1 - s, so the slew is exercised in the middle of
                                // notes.
                                if ((i & 255) == 0)
                                    env.sustainLevel = (i & 256) ? s : 1.0f - s;
                                out[i] = env.tick();
                            }
                        },
                        1.0f, 2048);
                }
}
