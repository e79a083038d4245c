/*
 * Turns the mono sum of a stereo buffer into a stereo chorus. A low-pass splits the input, its low
 * part feeds an octave-up grain shimmer, and shimmer and high part together drive two modulated
 * delay lines that feed each other; a reverb takes the high-passed lines, and all of it is mixed
 * with the input. initProcess() has to build the lines and LFOs before anything else runs. Per
 * block, process() flushes old state if needed, sets the parameters and hands processBuffer() to
 * the fade. Process() raises the dirty flag that lets Flush() clear.
 */
#include "engine/Shine_Chorus.h"

#include <algorithm>

#include "engine/FxParams.h"
#include "engine/MusicalTables.h"
#include "engine/SampleGuards.h"

#include <cmath>

namespace
{
    constexpr double pi = juce::MathConstants<double>::pi;

    float unitRange (float v) noexcept
    {
        // Infinity becomes 0 as well, not the nearer limit.
        return std::isfinite (v) ? juce::jlimit (0.0f, 1.0f, v) : 0.0f;
    }

    juce::dsp::IIR::Coefficients<float>::Ptr makeHighPass (double freq, double q, double sr)
    {
        // Bilinear second-order high-pass, its frequency prewarped by tan(). The numerator c1, -2
        // c1, c1 sums to zero, so DC is removed entirely.
        const double n = std::tan (pi * freq / sr);
        const double c1 = 1.0 / (1.0 + n / q + n * n);
        return new juce::dsp::IIR::Coefficients<float> ((float) c1, (float) (-2.0 * c1), (float) c1, 1.0f,
                                                         (float) (2.0 * c1 * (n * n - 1.0)),
                                                         (float) (c1 * (1.0 - n / q + n * n)));
    }

    // Wraps a read position into the shimmer ring.
    double wrapShimmer (double position) noexcept
    {
        // floor() also brings reads from before the ring's start back inside: position -400
        // becomes length - 400.
        constexpr double length = Shine_Chorus::shimmerLength;
        return position - length * std::floor (position / length);
    }
}

Shine_Chorus::Shine_Chorus (double rate)
{
    initProcess ((float) rate);
}

Shine_Chorus::~Shine_Chorus() = default;

void Shine_Chorus::initProcess (float sr)
{
    if (! (sr > 0.0f))
        sr = 44100.0f;

    sampleRate = sr;
    chorusA = std::make_unique<ModulatedDelay> (sr);
    chorusB = std::make_unique<ModulatedDelay> (sr);

    lfoA = std::make_unique<LFO> (sr);
    lfoB = std::make_unique<LFO> (sr);
    lfoA->setRate (0.5f);
    lfoB->setRate (1.2f);
    lfoA->waveIndex = lfoB->waveIndex = randomWalkWave;

    twoPiOverSampleRate = (float) (2.0 * pi / sr);

    shimmerWriteA = shimmerWriteB = 1024;

    shimmerRate = juce::jmax (22050.0f, sr);
    const float r = (float) kelvarine::STroot;
    // The ramps hold a grain's distance behind the write position in seconds. With r^12 = 2 they
    // shrink by one sample per sample, so the read position advances by two.
    rampStep = (1.0 - (double) std::pow (r, 12.0f)) / shimmerRate;
    grainStart = (double) 0.143475f;
    // The window turns 9.6977 times a second, about 0.103 s per grain. A grain that starts 0.1435
    // s behind therefore ends about 0.040 s behind, before it could catch up with the write
    // position.
    windowCoef = (float) (2.0 * pi / shimmerRate) * 9.6977f;

    baseDelay.reset ((double) sr, 0.1);
    baseDelay.setCurrentAndTargetValue (baseDelay.getTargetValue());

    reverb.setSampleRate (sr);
    juce::Reverb::Parameters rp;
    rp.roomSize = 0.05f;
    rp.damping = 0.88f;
    rp.wetLevel = 0.96f;
    rp.dryLevel = 0.0f;
    rp.width = 1.0f;
    rp.freezeMode = 0.0f;
    reverb.setParameters (rp);

    balanceLines = fastSine ((1.0f - 2.0f * shimmerBalance) * juce::MathConstants<float>::pi / 2.0f);
    balanceReverb = fastSine (shimmerBalance * juce::MathConstants<float>::pi);

    highPassA.coefficients = makeHighPass (50.0, 0.7, sr);
    highPassB.coefficients = makeHighPass (50.0, 0.7, sr);

    // Starts from silence; the first block then has nothing left to flush.
    clearState();
    dirty = false;
}

float Shine_Chorus::fastSine (float t) noexcept
{
    // A parabola through the sine's zeros and peaks, then a correction that pulls it closer to the
    // curve. The fold into -pi .. pi needs t to be at least -pi; the callers here pass 0 to pi/2.
    constexpr float twoPi = juce::MathConstants<float>::twoPi, fpi = juce::MathConstants<float>::pi;
    const float x = std::fmod (t + fpi, twoPi) - fpi;
    const float y = 1.2732395f * x - 0.4052847f * x * std::abs (x);
    return y + 0.225f * (y * std::abs (y) - y);
}

void Shine_Chorus::Process (float in, float& outLeft, float& outRight) noexcept
{
    // With no wet signal nothing advances: filters, lines, LFOs and grain clock stay as they are,
    // and dirty is left alone.
    if (wetMix <= 0.0f)
    {
        outLeft = outRight = in;
        return;
    }

    dirty = true;
    in = kelvarine::finiteOrZero (in);
    const float lfo1 = lfoA->tick();
    const float lfo2 = lfoB->tick();

    // Input low-pass; its coefficient is held at 1 so that it stays stable at low rates.
    float o = lowPassState + (in - lowPassState) * juce::jmin (1.0f, twoPiOverSampleRate * lowPassHz);
    if (std::abs (o) < 1.0e-8f)
        o = 0.0f;
    lowPassState = o;

    // Grain clock and crossfade.
    windowCos += windowCoef * windowSin;
    if (std::abs (windowCos) < 1.0e-8f)
        windowCos = 0.0f;
    // Taking the cosine just updated, not the old one, keeps the rotation's amplitude from growing
    // over time.
    windowSin -= windowCoef * windowCos;
    if (std::abs (windowSin) < 1.0e-8f)
        windowSin = 0.0f;

    rampA += rampStep;
    // The sine crosses zero upwards where windowCos is near -1, so tap A has almost no weight when
    // it jumps back to the grain start. Tap B restarts half a turn later, where windowCos is near
    // +1.
    if (windowSin > lastSinA && windowSin > 0.0f && lastSinA <= 0.0)
        rampA = grainStart;
    lastSinA = windowSin;

    const double negSin = -windowSin;
    rampB += rampStep;
    if (negSin > lastNegSinB && negSin > 0.0 && lastNegSinB <= 0.0)
        rampB = grainStart;
    lastNegSinB = negSin;

    // Each grain reads from 0.1435 s behind and catches up one sample per sample: an octave up.
    const double u = shimmerRate;
    const float tap1 = ModulatedDelay::readAt (shimmerBufferA.data(), shimmerMask, wrapShimmer (shimmerWriteA - rampA * u));
    const float tap2 = ModulatedDelay::readAt (shimmerBufferB.data(), shimmerMask, wrapShimmer (shimmerWriteB - rampB * u));
    shimmerBufferA[(size_t) shimmerWriteA] = o;
    shimmerBufferB[(size_t) shimmerWriteB] = o;
    shimmerWriteA = (shimmerWriteA + 1) & shimmerMask;
    shimmerWriteB = (shimmerWriteB + 1) & shimmerMask;

    const float p = 0.5f * ((1.0f + windowCos) * tap1 + (1.0f - windowCos) * tap2);

    const float k = shimmerBalance;
    // With k = 0 this is 0.1 of the shimmer plus 0.9 of the high part; with k = 0.5 it is -0.4 and
    // 0.4. tanh() holds the drive within +-1.29 before it enters the feedback loop.
    const float x = std::tanh ((0.1f - k) * p + (0.9f - k) * (in - o)) * 1.29f;

    const double l = baseDelay.getNextValue();
    // The LFOs scale the delay, so the swing grows with it: 5040 samples at full depth reach at
    // most about 5549. Line B is about 10% longer and takes its LFO inverted.
    const double dA = juce::jlimit (4.0, (double) chorusA->mask, (1.0 + modDepth * lfo1) * l);
    const double dB = juce::jlimit (4.0, (double) chorusB->mask, l * (1.0 - modDepth * lfo2) * 1.1001);

    // The order matters: A is fed B's output from the previous sample, B the one A has just
    // produced.
    chorusA->process (feedback * outB + x, dA);
    outA = (chorusA->current + chorusA->previous) / 2.0f;
    chorusB->process (feedback * outA + x, dB);
    outB = (chorusB->current + chorusB->previous) / 2.0f;

    if (std::abs (outA) <= 1.0e-8f)
        outA = 0.0f;
    if (std::abs (outB) <= 1.0e-8f)
        outB = 0.0f;

    float revL = highPassA.processSample (outA);
    float revR = highPassB.processSample (outB);
    reverb.processStereo (&revL, &revR, 1);

    const float m = wetMix;
    const float c = balanceLines, s = balanceReverb;
    outLeft = (1.0f - m) * in + m * (0.1f * in + (1.0f - m) * o + c * outA + s * revL);
    outRight = (1.0f - m) * in + m * (0.1f * in + (1.0f - m) * o + c * outB + s * revR);
}

void Shine_Chorus::Flush() noexcept
{
    // Megabytes of lines and shimmer: clearing them again while nothing ran in between
    // (the effect off, or asleep) would only cost a block's time.
    if (! dirty)
        return;
    dirty = false;
    clearState();
}

void Shine_Chorus::clearState() noexcept
{
    lowPassState = 0.0f;
    outA = outB = 0.0f;
    chorusA->clear();
    chorusB->clear();
    std::fill (shimmerBufferA.begin(), shimmerBufferA.end(), 0.0f);
    std::fill (shimmerBufferB.begin(), shimmerBufferB.end(), 0.0f);
    // The rotation needs a start away from zero; with both values at 0 the window would never
    // move.
    windowCos = 1.0f;
    windowSin = 0.0f;
    rampA = lastSinA = rampB = lastNegSinB = 0.0;
    reverb.reset();
    highPassA.reset();
    highPassB.reset();
}

void Shine_Chorus::setParameters (const Parameters& p) noexcept
{
    const float delay = unitRange (p.delay), mod = unitRange (p.mod), shimmer = unitRange (p.shimmer);

    wetMix = unitRange (p.mix);
    modDepth = 0.1f * mod + 0.001f;
    lfoA->setRate (0.4f * (1.0f + mod));
    lfoB->setRate (1.1f * (1.0f + mod));

    // Only a changed delay starts a new glide. The free target is skipped while synced, or each
    // block would pull the delay to it and back.
    auto setDelayTarget = [this] (double samples)
    {
        if (! juce::approximatelyEqual (baseDelay.getTargetValue(), samples))
            baseDelay.setTargetValue (samples);
    };

    // A change from synced to free takes effect one block later.
    if (! synced)
        setDelayTarget ((0.01 + 0.19 * delay) * sampleRate);

    feedback = 0.92f * unitRange (p.regen);
    // Exponential sweep from 233 Hz at shimmer 0 to about 4000 Hz at 1.
    lowPassHz = 233.0f * std::pow (17.1673813f, shimmer);
    shimmerBalance = 0.5f * shimmer;

    const float k = shimmerBalance;
    // Cosine and sine of one angle: k = 0 gives 1 and 0, lines alone, k = 0.5 gives 0 and 1,
    // reverb alone. In between the squares sum to about 1.
    balanceLines = fastSine ((1.0f - 2.0f * k) * juce::MathConstants<float>::pi / 2.0f);
    balanceReverb = fastSine (k * juce::MathConstants<float>::pi);

    if (p.fxSync > 0.0f)
    {
        const double tempo = sanitisedTempo (p.tempo);
        // 240 / tempo is four beats in seconds, 2 s at 120. The delay setting picks step 0 to 9,
        // the last one only at full setting; a result of 0 falls back to the free delay.
        const double t = (240.0 / tempo) * tempoRateFraction (std::floor (9.0f * delay));
        synced = t > 0.0;
        if (synced)
            setDelayTarget (t * sampleRate);
    }
    else
    {
        synced = false;
    }
}

void Shine_Chorus::processBuffer (juce::AudioBuffer<float>& buffer) noexcept
{
    if (buffer.getNumChannels() < 2)
        return;

    juce::ScopedNoDenormals noDenormals;
    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getWritePointer (1);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        Process ((left[i] + right[i]) / 2.0f, left[i], right[i]);
}

void Shine_Chorus::process (juce::AudioBuffer<float>& buffer, const Parameters& p, FxSwitchFade& fade)
{
    const bool on = p.fxOn > 0.0f;
    // Has to come before the block is rendered, so that a tail from before the switch-off is not
    // heard when the effect fades in again.
    if (on && fade.isAtRestOff())
        Flush();
    setParameters (p);
    fade.process (buffer, on,
                  [] {},
                  [this] (juce::AudioBuffer<float>& b) { processBuffer (b); });
}
