#include "engine/SynthVoice.h"

#include "engine/Log2Exp2.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr float twoPi = 6.283185307179586f;

    inline int floorToInt (double x) noexcept { return (int) std::floor (x); }
}

// 10^x as exp2 in double precision, rounded to float: the correctly rounded power
// (std::pow's float result within an ulp) at a fraction of its cost; the key tilt needs
// it every sample under vibrato, and the four-voice loop computes it alike in lanes.
float SynthVoiceMPE::powerOfTen (float x) noexcept
{
    return (float) kelvarine::log2exp2::exp2<double, long long> ((double) x * 3.32192809488736234787);
}

float SynthVoiceMPE::log2Rounded (float y) noexcept
{
    if (! (y > 0.0f && y <= std::numeric_limits<float>::max()))
        return std::log2 (y);
    return (float) kelvarine::log2exp2::log2<double, long long> ((double) y);
}

//==============================================================================
namespace VoiceTables
{
    const kelvarine::SemitoneTable& semitones() noexcept
    {
        return kelvarine::SemitoneTable::shared();
    }

    const float* vibratoShape() noexcept
    {
        static const auto table = []
        {
            // A square wave through a one-pole smoother, taken once it has settled.
            std::array<float, vibratoTableSize> t {};
            float x = 0.0f;
            for (int n = 0; n < 6144; ++n)
            {
                const float s = (n & 1024) == 0 ? 1.0f : -1.0f;
                x = x + (s - x) * 0.000306796166f;
                if (std::abs (x) < 1e-15f)
                    x = 0.0f;
                if (n >= 4096)
                    t[(size_t) (n - 4096)] = x;
            }
            float peak = 0.0f;
            for (int i = 0; i < 2048; ++i)
                peak = std::max (peak, std::abs (t[(size_t) i]));
            if (peak > 0.0f)
                for (int i = 0; i < 2048; ++i)
                    t[(size_t) i] /= peak;
            t[2048] = t[0];
            return t;
        }();
        return table.data();
    }

    const float* blenderSine() noexcept
    {
        static const auto table = []
        {
            std::array<float, blenderSineSize> t {};
            for (int i = 0; i < blenderSineSize; ++i)
                t[(size_t) i] = (float) std::sin (2.0 * juce::MathConstants<double>::pi * i / blenderSineSize);
            return t;
        }();
        return table.data();
    }
}

//==============================================================================
SynthVoiceMPE::SynthVoiceMPE()
    : semitoneTable (VoiceTables::semitones()),
      vibratoTable (VoiceTables::vibratoShape()),
      sineTable (VoiceTables::blenderSine())
{
    ampEnvelope.floorLevel = 1e-4f;
    ampEnvelope.fastReleaseMs = 20.0f;
    ampEnvelope.attackTime = 0.001f;
    ampEnvelope.decayTime = 0.1f;
    ampEnvelope.sustainLevel = 1.0f;
    ampEnvelope.releaseTime = 0.5f;
    ampEnvelope.sampleRate = 44100.0f;
    ampEnvelope.curve = 0.032f;

    filter1.stateLimit = 4.6f;
    filter2.stateLimit = 4.6f;

    for (int i = 0; i < 128; ++i)
        keyGainTable[(size_t) i] = 1.0f - (float) i / 127.0f;
}

//==============================================================================
int SynthVoiceMPE::envelopeVelocity (float sensitivity, float v) noexcept
{
    const float s = std::sqrt (std::max (0.0f, sensitivity * v + 1.0f - sensitivity));
    return std::min ((int) (s * 128.0f + 0.5f), 123) + 4;
}

float SynthVoiceMPE::keyToFrequency (float key) noexcept
{
    return (float) (440.0 * std::exp2 (((double) key - 69.0) / 12.0));
}

void SynthVoiceMPE::setEnvelopeTimes (float attack, float decay, float sustain, float release) noexcept
{
    ampEnvelope.attackTime = attack;
    ampEnvelope.decayTime = decay;
    ampEnvelope.sustainLevel = sustain;
    ampEnvelope.releaseTime = release;
    ampEnvelope.updateCoefficients();
}

void SynthVoiceMPE::noteStarted()
{
    const bool fromSilence = ampEnvelope.state == BestADSR::idle;

    if (stolen)
        setEnvelopeTimes (ampEnvelope.attackTime, 0.005f, 0.0f, 0.005f);
    else
        setEnvelopeTimes (attackTime, decayTime, sustainLevel < 0.001f ? 0.0f : sustainLevel, releaseTime);

    // The sustain slew smooths changes while a note sounds; a silent envelope takes the
    // sustain level at once, so a zero sustain ends a voice's first note in idle too.
    if (fromSilence)
        ampEnvelope.smoothedSustain = ampEnvelope.sustainLevel;

    noteOnSettings();

    if (fromSilence)
        settleRamps();
}

void SynthVoiceMPE::settleRamps() noexcept
{
    // The ramps smooth changes under a sounding note and only move while the voice
    // renders; a silent voice would start its note gliding in from wherever its last
    // note (or construction) left them. It starts from the settings as they are now.
    for (auto* ramp : { &gain, &drive, &blenderDepth, &keyGain, &velocityShift })
        ramp->jumpToTarget();
    filterShiftRatio.jumpToTarget();
    delayRamp.jump (delaySamples);
    subLevel = subLevelTarget;
}

void SynthVoiceMPE::noteStopped (bool allowTailOff)
{
    if (stolen)
    {
        // The fast fade of a stolen voice: 5 ms from the current level.
        setEnvelopeTimes (ampEnvelope.attackTime, 0.005f, 0.0f, 0.005f);
        ampEnvelope.gate = false;
        if (ampEnvelope.state != BestADSR::idle)
            ampEnvelope.state = BestADSR::release;
        if (! allowTailOff)
        {
            silenceEnvelope();
            endNote();
        }
        return;
    }

    setEnvelopeTimes (attackTime, decayTime, sustainLevel < 0.001f ? 0.0f : sustainLevel, releaseTime);

    // Stopping without tail-off frees the voice even under the pedal: the caller
    // wants it silent now (device restart, all sound off).
    if (hold && allowTailOff)
        return;

    ampEnvelope.gate = false;
    if (ampEnvelope.state != BestADSR::idle)
        ampEnvelope.state = BestADSR::release;
    if (! allowTailOff)
    {
        silenceEnvelope();
        clearCurrentNote();
    }
}

void SynthVoiceMPE::silenceEnvelope() noexcept
{
    // The sound was cut: a later note must start from silence, not from the level the
    // envelope had when the voice was stopped (which would click).
    ampEnvelope.state = BestADSR::idle;
    ampEnvelope.level = 0.0f;
}

void SynthVoiceMPE::noteRetriggered()
{
    glideActive = mono;
    noteOnSettings();
}

void SynthVoiceMPE::setPitchWheel (int wheelValue) noexcept
{
    bendRatio = 1.0f;
    if (wheelValue != 8192)
        bendRatio = semitoneTable.ratioFor (bendRange * ((float) wheelValue * 0.000122080004f - 1.00002038f));
}

//==============================================================================
void SynthVoiceMPE::noteOnSettings()
{
    const auto note = getCurrentlyPlayingNote();
    if (note.midiChannel < 1 || note.midiChannel > 16 || note.initialNote > 127)
        return;

    const int k = note.initialNote;
    frequency = keyToFrequency ((float) k);
    keyScale = k < 61 ? 1.0f : 60.0f / (float) k;

    const float v = (float) note.noteOnVelocity.as14BitInt() / 16383.0f;
    const int vel = envelopeVelocity (velocitySensitivity, v);

    if (glideActive)
    {
        noteRamp.setTarget ((float) k);
        if ((mono && retrigger) || ampEnvelope.state == BestADSR::release)
        {
            ampEnvelope.keyOn (vel, k, false);
            lfo.restart();
        }
    }
    else
    {
        noteRamp.jump ((float) k);
        keyGain.setTarget (keyGainTable[(size_t) k]);
        velocityShift.setTarget (v * v * velocityShiftAmount);
        ampEnvelope.keyOn (vel, k, false);
        lfo.restart();

        pad.reset();
        rawOscillator.resetToNote (frequency);

        noiseEnvelope.restart();

        restartBlender();

        warp.setLength (floorToInt ((double) warpTime * rate));
        warp.startFrom (warpBegin, warp.target);

        vibratoDepth.setLength (floorToInt ((double) vibratoFadeSeconds * rate));
        vibratoDepth.startFrom (0.0f, vibratoDepthTarget);
    }

    currentNote = (float) k;
    // Key plus root, modulo 128 for any root, so the tuning table is never read outside.
    tuningKey = (int) (((long long) k + (long long) scaleRoot) % 128);
    if (tuningKey < 0)
        tuningKey += 128;
}

void SynthVoiceMPE::restartBlender() noexcept
{
    blenderPhase = 0.0f;
    const int n = (int) blenderDelay.size();
    // Only the written entries need clearing: index 0 and the last delayFill - 1.
    if (delayFill >= n)
        std::fill (blenderDelay.begin(), blenderDelay.end(), 0.0f);
    else if (n > 0)
    {
        blenderDelay[0] = 0.0f;
        for (int i = std::max (1, n - delayFill + 1); i < n; ++i)
            blenderDelay[(size_t) i] = 0.0f;
    }
    delayWrite = delayRead = delayFill = 0;
    fadeLevel = 0.0f;
    fadeDone = false;
    decayState = 0;
    decayLevel = 0.0f;
}

//==============================================================================
void SynthVoiceMPE::prepare (const juce::dsp::ProcessSpec& deviceSpec)
{
    // A device that reports no rate gets 44.1 kHz rather than infinite coefficients.
    auto processSpec = deviceSpec;
    if (! (processSpec.sampleRate > 0.0 && processSpec.sampleRate < 1.0e7))
        processSpec.sampleRate = 44100.0;
    processSpec.numChannels = std::max (processSpec.numChannels, (juce::uint32) 1);

    const double r = processSpec.sampleRate;
    rate = (float) r;
    const double r16 = std::max (r, 16000.0);

    ampEnvelope.setSampleRate (rate);   // also the sustain and gain slews

    pad.prepare (r);
    setOscillatorRates();
    rawHQFilter.reset();

    for (auto* dc : { &dcBlocker1, &dcBlocker2 })
    {
        dc->previousInput = dc->previousOutput = 0.0f;
        dc->coefficient = 1.0f - 126.0f / rate;
    }

    lfo.prepare (rate);   // slew limiter at slope 0.01 and 1 Hz until the push sets it

    subInverseRate = 1.0 / r16;
    subSmoothing = std::exp (-2.0 * juce::MathConstants<double>::pi * 4500.0 / r16);
    subPhase = subFeedback = subOutput = 0.0;

    noise.prepare ((float) r16);

    fadeStep = decayAttackStep = 1.0f / (0.02f * rate);
    decayStep = 1.0f / (4.0f * rate);
    const long long delayEntries = std::llround (4.0 * r);
    blenderDelay.assign (delayEntries < 3 ? 4 : (size_t) delayEntries + 2, 0.0f);
    delayWrite = delayRead = delayFill = 0;
    blenderIncrementScale = r >= 16000.0 ? (float) (1.0 / r) : 6.25e-5f;
    delayRamp.setLength (floorToInt (0.02 * r));
    delayRamp.jumpToTarget();
    blenderDepth.setLength (floorToInt (0.05 * r));
    blenderDepth.jumpToTarget();
    // The delay is held in samples: make the next push work it out again at this rate.
    blenderMs = -1.0f;

    warp.setLength (floorToInt (0.04 * r));
    filterShiftRatio.setLength (floorToInt (0.01 * r));
    drive.setLength (floorToInt (0.01 * r));
    gain.setLength (floorToInt (0.05 * r));
    keyGain.setLength (floorToInt (0.005 * r));
    velocityShift.setLength (floorToInt (0.008 * r));
    vibratoDepth.setLength (floorToInt (0.04 * r));
    for (auto* ramp : { &warp, &drive, &gain, &keyGain, &velocityShift, &vibratoDepth })
        ramp->jumpToTarget();
    filterShiftRatio.jumpToTarget();

    vibratoIncrement = vibratoRate * 2048.0f / rate;
    subLevelCoefficient = twoPi * 5.0f / rate;

    for (auto* f : { &filter1, &filter2 })
    {
        f->prepare (processSpec);
        f->stateLimit = 6.4f;
    }

    for (int i = 0; i < 128; ++i)
        keyGainTable[(size_t) i] = 1.0f - (float) i / 127.0f;
    keyGainTableFloor = keyGainTableKey = std::numeric_limits<float>::quiet_NaN();

    hold = false;
}

void SynthVoiceMPE::setOscillatorRates() noexcept
{
    pad.setHqOn (hqOn);
    oversampling = hqOn ? 4 : 1;
    rawOscillator.prepare ((float) oversampling * rate);
    rawHQFilter.prepare (rawOscillator.rate);
}

//==============================================================================
void SynthVoiceMPE::setParamsBPLPAP (float lfoValue, const float& frequency1, const float& frequency2, const float& ratio) noexcept
{
    const float lfoRatio = lfoShiftRatioFor (lfoValue);
    const float total = lfoRatio * filterShiftRatio.advance() * ratio;

    const float D = 2.0f * filterQ + 3.5f * velocityShift.current;
    if (filterMode == 6)
        filter1.setResonance (0.5f * D, 2.0f / D);
    else
        filter1.setResonance (D, 1.0f / D);
    filter2.setResonance (D, 1.0f / D);

    kelvarine::updateCutoffs (filter1, frequency1 * total, filter2, frequency2 * total);
}

//==============================================================================
void SynthVoiceMPE::flushTails() noexcept
{
    filter1.snapToZero();
    filter2.snapToZero();
    for (auto* x : { &subPhase, &subOutput, &subFeedback })
        if (std::abs (*x) <= 1e-8)
            *x = 0.0;
}

void SynthVoiceMPE::endNote() noexcept
{
    glideActive = false;
    clearCurrentNote();
    stolen = false;
    flushTails();
}

float SynthVoiceMPE::renderRaw (float F, float m1, float m2, float env, float E) noexcept
{
    const float nFactor = lfoToPitch ? m1 : 1.0f;
    const float widthFactor = lfoToPitch ? 1.0f : m1;
    float X;
    if (E > 0.001f)
        X = m2 * E * env;
    else if (E < -0.001f)
        X = m2 * (E * env + 1.0f);
    else
        X = 1.0f - m2;
    const float P = rawPulseShape;
    const float y = juce::jlimit (0.0f, 1.0f, (1.0f - P) * X + P);

    const auto harmonic = (uint32_t) std::max (0L, std::lrint (nFactor * rawHarmonicDrive));
    return rawOscillator.renderSample (rawHQFilter, oversampling, 0.5f * F, 0.69f * y + 0.2f, harmonic, widthFactor * rawWidth);
}

float SynthVoiceMPE::blender (float y, float f, float F, float env, float lfoValue) noexcept
{
    const float a = filter1.processSample (0, y);

    const float depthSemitones = (blenderFmEnv * env * 36.0f + blenderFmDepth) * a * keyScale;
    const float r6 = semitoneTable.ratioFor (depthSemitones);

    const float dep = blenderDepth.advance();

    blenderIncrement = f * blenderRatio * blenderIncrementScale;
    const float position = blenderPhase * 2048.0f;
    const int k = (int) position;
    const float frac = position - (float) k;
    const float s0 = sineTable[k & 2047];
    const float s1 = sineTable[(k + 1) & 2047];
    blenderPhase += blenderIncrement;
    if (blenderPhase >= 1.0f)
        blenderPhase -= std::floor (blenderPhase);   // increments above 1 stay in range
    if (! (blenderPhase >= 0.0f))
        blenderPhase = 0.0f;

    float factor = 1.0f;
    if (blenderDecayMs < 4000.0f)
    {
        if (decayState == 0)
        {
            decayLevel += decayAttackStep;
            if (decayLevel >= 1.0f)
            {
                decayLevel = 1.0f;
                decayState = 2;
            }
        }
        else if (decayState == 2)
        {
            decayLevel -= decayStep;
            if (decayLevel < 0.001f)
                decayState = 1;
            factor = decayLevel * decayLevel * decayLevel;
        }
        else
        {
            factor = 0.0f;
        }
    }

    float fade = 1.0f;
    if (! fadeDone)
    {
        fadeLevel += fadeStep;
        if (fadeLevel >= 1.0f)
            fadeDone = true;
        float p = fadeLevel * fadeLevel;   // fadeLevel^16
        p *= p;
        p *= p;
        p *= p;
        fade = std::tanh (4.0f * p);
    }

    const int N = (int) blenderDelay.size();
    const float d = (s0 + (s1 - s0) * frac + 1.0f) * std::abs (dep) * fade * factor;
    blenderDelay[(size_t) delayWrite] = d;
    delayWrite = (delayWrite + N - 1) % N;
    if (delayFill < N)
        ++delayFill;

    const float J = (2.0f * envFilter * env * env + 1.0f) * F;
    const float twoJ = 2.0f * J;
    setParamsBPLPAP (lfoValue, twoJ, J, r6);

    const float b = filter2.processSample (0, a);

    if (! delayRamp.isRunning() && delaySamples != delayRamp.target)
        delayRamp.setTarget (delaySamples);
    float dl = delayRamp.advance();
    if (dl >= 0.0f)
    {
        dl = std::min ((float) (N - 2), dl);
        delayInteger = (int) std::floor (dl);
        delayFraction = dl - std::floor (dl);
    }

    int j0 = delayRead + delayInteger, j1 = j0 + 1;
    if (j1 >= N)
    {
        j0 %= N;
        j1 %= N;
    }
    const float rv = blenderDelay[(size_t) j0] + (blenderDelay[(size_t) j1] - blenderDelay[(size_t) j0]) * delayFraction;
    delayRead = (delayRead + N - 1) % N;

    return a * (blenderMix >= 0.0f ? -rv : rv) + (1.0f - rv) * b;
}

float SynthVoiceMPE::saturateActive (float z, float vs) noexcept
{
    const float c = z * (drive.advance() + vs);
    float s;
    if (c > 1.0f)
        s = 0.855f;
    else if (c < -1.0f)
        s = -0.855f;
    else
    {
        const float c2 = c * c;
        s = c - 0.145f * c * c2 * c2 * c2;
    }
    const float y = s - 0.5f * saturationHistory2;
    saturationHistory2 = saturationHistory1;
    saturationHistory1 = s;
    return y;
}

float SynthVoiceMPE::keyTiltFactor (float F) const noexcept
{
    // Falls from 1 at 12 Hz to KB Gain at KB Hz along a cubic, then by KB Slope per octave.
    if (! (F > 12.0f))
        return 1.0f;
    const float K = std::max (32.0f, kbHz);
    const float J = 1.0f - kbGain;
    const float s = std::min (6.0f * kbSlope * J, 3.0f * J);
    float g;
    if (F <= K)
    {
        const float t = (F - 12.0f) / (K - 12.0f);
        g = ((2.0f * J - s) * t + (s - 3.0f * J)) * t * t + 1.0f;
    }
    else
    {
        g = kbGain * powerOfTen (-0.5f * s * log2Rounded (F / K));
    }
    return 0.75f * g + 0.25f;
}

//==============================================================================
void SynthVoiceMPE::renderNextBlock (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    if (numSamples <= 0)
    {
        flushTails();
        return;
    }

    const int numChannels = buffer.getNumChannels();
    const float r = rate;
    const float lfoOnFactor = lfoOn ? 1.0f : 0.0f;
    auto D = [lfoOnFactor] (float depth, float u) noexcept { return 1.0f - lfoOnFactor * depth * (1.0f - u); };

    // The vibrato rate refresh reads only the block's Vib Rate and the rate.
    const float refreshedVibratoRate = juce::jlimit (0.1f, 500.0f, vibrate);
    const float refreshedVibratoIncrement = refreshedVibratoRate * 2048.0f / r;

    for (int i = startSample, left = numSamples; left > 0; ++i, --left)
    {
        // 1-2. Vibrato value, then the rate refresh on alternate samples.
        const float vibrato = stepVibrato ((left & 1) != 0, refreshedVibratoRate, refreshedVibratoIncrement);

        // 4. The note ends where the envelope has become idle.
        if (ampEnvelope.state == BestADSR::idle)
        {
            endNote();
            return;
        }

        // 3, 5-8, 10-14. Tuning, velocity shift, frequency, noise settings, envelope, LFO.
        const auto controls = stepControls (vibrato);
        const float vs = controls.velocityShift;
        const float f = controls.frequency;
        const float lfoValue = controls.lfo;

        // 9. Warp.
        const float warpAmount = controls.warpAmount;
        pad.warp = 2.0f * warpAmount;

        float env = controls.envelope;
        const float u = 0.5f * lfoValue + 0.5f;
        const float m1 = D (lfoDepth2, u);
        const float m2 = D (lfoMixDepth, u);
        env = juce::jlimit (0.0f, 1.0f, env);

        // 15-17. Width, pulse and pitch envelope of the pad.
        const float E = envToHarmonics;
        const float width = (E > 0.001f || E < -0.001f) ? padWidth + env * E : padWidth;
        const float pulse = 0.6f * vs + pulseMixSquared;
        float w2;
        if (lfoToPitch)
        {
            pad.pitch = juce::jlimit (0.0f, 1.0f, padPitch * m1);
            w2 = width * width;
        }
        else
        {
            pad.pitch = juce::jlimit (0.0f, 1.0f, padPitch);
            w2 = (width * m1) * (width * m1);
        }
        pad.smoothedWidth = std::min (1.0f, w2) * pad.widthSmoothingIn + pad.smoothedWidth * pad.widthSmoothingFeedback;
        pad.width = std::max (1e-11f, pad.smoothedWidth);
        if (pad.width != widthShapeKey)
        {
            widthShapeKey = pad.width;
            widthShapeValue = std::sqrt (pad.width) * 0.4f + 0.6f;
        }
        pad.widthShape = widthShapeValue;
        pad.pulseMix = juce::jlimit (0.0f, 1.0f, pulse * m2);
        pad.updateModes();

        const float a = vs / 720.0f;
        pad.startSemitones = ((pitchStart + a) * 2.0f - 1.0f) * 36.0f;
        const float sus = (juce::jlimit (0.0f, 1.0f, D (lfoPitchDepth, u) * pitchSustain + a) * 2.0f - 1.0f) * 36.0f;
        pad.sustainSemitones = sus;
        pad.sustainRatio = sustainRatioFor (sus);

        // 18-19. Oscillator.
        pad.setHz (f);
        const float F = pad.baseFrequency;

        float o;
        if (useRawOscillator)
        {
            const float h = renderRaw (F, m1, m2, env, E);
            o = warpAmount > 0.001f ? qpOscillators::warpFold (h, 2.0f * warpAmount) : h;
        }
        else
        {
            o = pad.processSample();
        }

        // 20. Key tilt.
        o *= keyTilt (F);

        // 21-25. Dry path, gain, first DC blocker, amplitude, noise before the filters.
        const float dry = dryGain * o;
        float y = dcBlocker1.process (o * gain.advance());
        const float amp = keyGain.advance() * env * D (lfoGainDepth, u);
        if (! noiseAfterFilter)
            y = noise.tick (y, F, amp);

        // 26. Filters.
        float z = y;
        if (filterMode >= 1 && filterMode <= 5)
        {
            float J, f1, f2;
            const float Env = envFilter;
            switch (filterMode)
            {
                case 1:  J = (Env * env + 1.0f) * F;              f1 = 0.749153554f * J; f2 = 2.0f * J; break;
                case 2:  J = (2.0f * Env * env + 1.0f) * F;       f1 = 0.66741991f * J;  f2 = 1.33483982f * J; break;
                case 3:  J = (4.0f * Env * env * env + 1.0f) * F; f1 = 0.749153554f * J; f2 = 1.49830711f * J; break;
                case 4:  J = (2.0f * Env * env + 1.0f) * F;       f1 = 0.5f * J;         f2 = 2.0f * J; break;
                default: J = (2.0f * Env * env + 1.0f) * F;       f1 = J;                f2 = 2.0f * J; break;
            }
            const float one = 1.0f;
            setParamsBPLPAP (lfoValue, f1, f2, one);
            z = kelvarine::processSampleSum (filter1, filter2, y) * 1.14f;
            z = dcBlocker2.process (z);
        }
        else if (filterMode == 6)
        {
            z = dcBlocker2.process (blender (y, f, F, env, lfoValue) * 1.14f);
        }

        // 27-28. Amplitude and noise after the filters.
        z *= amp;
        if (noiseAfterFilter)
            z = noise.tick (z, F, amp);

        // 29. Saturation.
        z = saturate (z, vs);

        // 30. Sub oscillator, one or two octaves below the carrier without its pitch envelope.
        if (F != subCarrierKey || pad.sustainRatio != subRatioKey || subOneOctave != subOctaveKey)
        {
            subCarrierKey = F;
            subRatioKey = pad.sustainRatio;
            subOctaveKey = subOneOctave;
            subFrequency = (double) F / (double) pad.sustainRatio * (subOneOctave ? 0.5 : 0.25);
        }
        const double fs = subFrequency;
        subLevel += (subLevelTarget - subLevel) * subLevelCoefficient;
        subOscillator::step (subPhase, subFeedback, subOutput, fs, subInverseRate, subStrain, subSmoothing);

        // 31. Out.
        const float out = 0.5f * (z + (dry + (float) subOutput * subLevel) * amp);
        for (int c = 0; c < numChannels; ++c)
            buffer.addSample (c, i, out);
    }
}
