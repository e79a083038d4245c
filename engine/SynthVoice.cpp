#include "engine/SynthVoice.h"

#include "engine/Log2Exp2.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "engine/VoiceGroupLoop.h"

namespace
{
    constexpr float twoPi = 6.283185307179586f;

    inline int floorToInt (double x) noexcept { return (int) std::floor (x); }
}

float SynthVoiceMPE::powerOfTen (float x) noexcept
{
    return kelvarine::log2exp2::powerOfTen (x);
}

float SynthVoiceMPE::log2Rounded (float y) noexcept
{
    return kelvarine::log2exp2::log2Rounded (y);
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
    {
        settleRamps();
        clearSignalStates();
    }
}

void SynthVoiceMPE::clearSignalStates() noexcept
{
    // A voice stops rendering when its envelope goes idle, so its filters, blockers and
    // sub oscillator hold whatever the last note left: a later note would start from
    // that history (a decaying offset under its attack, a timbre that depends on which
    // voice it got). From silence every note starts from rest; nothing of it is audible.
    filter1.reset();
    filter2.reset();
    pad.filterState1 = pad.filterState2 = 0.0f;
    pad.widthStarted = false;
    rawHQFilter.reset();
    for (auto* dc : { &dcBlocker1, &dcBlocker2 })
        dc->previousInput = dc->previousOutput = 0.0f;
    subPhase = subFeedback = subOutput = 0.0;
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

    // Room for a whole block of envelope and LFO values run ahead.
    aheadValues.assign (2 * (size_t) std::max (processSpec.maximumBlockSize, (juce::uint32) 1), 0.0f);
    aheadEnd = 0;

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
    const float total = lfoShiftRatioFor (lfoValue) * filterShiftRatio.advance() * ratio;

    kelvarine::FilterLanes<kelvarine::lanes::Pack<1>> first, second;
    first.load (0, filter1);
    second.load (0, filter2);
    voiceSteps::filterCoefficients<kelvarine::lanes::Pack<1>> (first, second, filterMode == 6, filterQ, velocityShift.current,
                                                               frequency1 * total, frequency2 * total);
    first.store (0, filter1, true);
    second.store (0, filter2, true);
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

//==============================================================================
float SynthVoiceMPE::stepBlender (float f) noexcept
{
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
    return rv;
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

//==============================================================================
namespace
{
    // The same value for a whole chunk (past `count` too, which nobody reads).
    void fillChunk (float* out, float value) noexcept
    {
        for (int j = 0; j < SynthVoiceMPE::controlChunk; ++j)
            out[j] = value;
    }

    // A ramp's values for `count` samples; a ramp at rest holds its value (then true).
    template <typename Ramp>
    bool rampValues (Ramp& ramp, float* out, int count) noexcept
    {
        if (! ramp.isRunning())
        {
            fillChunk (out, ramp.advance());
            return true;
        }
        for (int j = 0; j < count; ++j)
            out[j] = ramp.advance();
        return false;
    }
}

int SynthVoiceMPE::runControls (float* columns, int first, int count, int total, bool ahead, unsigned& steady) noexcept
{
    auto column = [columns] (int which) { return columns + which * controlChunk; };
    steady = 0;
    auto holds = [&steady] (int which) { steady |= 1u << which; };

    // The note ends at the first sample whose start finds the envelope idle.
    float* const envelope = column (envelopeControl);
    float* const lfoValues = column (lfoControl);
    int run = count;
    if (ahead)
    {
        run = std::clamp (aheadEnd - first, 0, count);
        for (int j = 0; j < run; ++j)
        {
            envelope[j] = aheadValues[(size_t) (2 * (first + j))];
            lfoValues[j] = aheadValues[(size_t) (2 * (first + j) + 1)];
        }
    }
    else
    {
        if (ampEnvelope.isSettled())
        {
            fillChunk (envelope, ampEnvelope.smoothedSustain * ampEnvelope.appliedGain);
            holds (envelopeControl);
        }
        else
        {
            // Stepped in a copy: its fields stay in registers, where the values written out
            // might otherwise be those very fields for all the compiler knows.
            BestADSR stepping = ampEnvelope;
            for (int j = 0; j < count; ++j)
            {
                if (stepping.state == BestADSR::idle)
                {
                    run = j;
                    break;
                }
                envelope[j] = stepping.tick();
            }
            ampEnvelope = stepping;
        }
        if (! lfoOn)
        {
            fillChunk (lfoValues, 0.0f);
            holds (lfoControl);
        }
        else if (lfoAhead.ready && run == count)
        {
            // Read from the table in the lanes already, with the voices beside this one.
            for (int j = 0; j < run; ++j)
                lfoValues[j] = lfoAhead.at (j);
            lfo.phase = lfoAhead.phase;
            lfo.slewAll (lfoValues, run);
        }
        else
        {
            lfo.tickWithSlew (lfoValues, run);
        }
    }
    lfoAhead.ready = false;

    // Vibrato, with the rate refresh on alternate samples; it also steps on the sample
    // where the note ends. Beside other voices it has run in the lanes already, unless the
    // note ends before the chunk's last sample.
    // Without depth nobody reads the values: only the phase moves, by the same additions.
    // Phase and increment step in locals, apart from the values written out.
    float vibratoSteps[controlChunk];
    ChunkAhead vibrato { true, vibratoSteps, 1 };
    const bool heard = vibratoHeard();
    float phase = vibratoPhase, increment = vibratoIncrement;
    bool refreshed = false;
    const int vibratoCount = std::min (count, run + 1);
    if (vibratoAhead.ready && vibratoCount == count)
    {
        vibrato = vibratoAhead;
        phase = vibratoAhead.phase;
        increment = vibratoAhead.increment;
        refreshed = vibratoAhead.refreshed;
    }
    else
    {
        refreshed = voiceSteps::vibratoRun<float, int32_t> (vibratoTable, heard, phase, increment, refreshedVibratoIncrement(),
                                                           first, vibratoCount, total, vibratoSteps);
    }
    vibratoAhead.ready = false;
    vibratoPhase = phase;
    vibratoIncrement = increment;
    if (refreshed)
        vibratoRate = refreshedVibratoRate();
    if (run == 0)
        return 0;

    // Velocity shift, then the voice frequency: tuning, glide, vibrato and bend. The
    // tuning table only comes and goes between blocks.
    float* const vs = column (velocityShiftControl);
    const bool steadyShift = rampValues (velocityShift, vs, run);
    if (steadyShift)
        holds (velocityShiftControl);

    float* const f = column (frequencyControl);
    const bool tuned = microtunerOn && tuningClient != nullptr
                    && tuningClient->activeTable.load (std::memory_order_acquire) != nullptr;
    if (! tuned && ! glideActive)
    {
        fillChunk (f, 1.0f * (frequency * masterTuneRatio));
        if (! heard)
            holds (frequencyControl);
    }
    else
    {
        for (int j = 0; j < run; ++j)
        {
            const float T = tuned ? (float) MTS_RetuningAsRatio (tuningClient, tuningKey, -1) : 1.0f;
            if (glideActive)
                frequency = keyToFrequency (noteRamp.advance());
            f[j] = T * (frequency * masterTuneRatio);
        }
    }
    if (heard)
    {
        // Once the fade-in has ended the depth is the target, which may have moved since.
        float depth[controlChunk];
        for (int j = 0; j < run; ++j)
            depth[j] = vibratoDepth.isRunning() ? vibratoDepth.advance() : vibratoDepthTarget;
        for (int j = 0; j < run; ++j)
            f[j] += f[j] * 0.1f * depth[j] * vibrato.at (j);
    }
    for (int j = 0; j < run; ++j)
        f[j] *= bendRatio;

    // Warp, the noise level and settings.
    float* const warpAmount = column (warpControl);
    if (rampValues (warp, warpAmount, run) && steadyShift)
        holds (warpControl);
    for (int j = 0; j < run; ++j)
        warpAmount[j] = std::min (1.0f, warpAmount[j] + 0.5f * vs[j]);

    float* const noiseGain = column (noiseGainControl);
    if (noiseEnvelope.mode == NoiseLevelEnvelope::steady)
        fillChunk (noiseGain, noiseVolume * noiseEnvelope.nextShape());
    else
        for (int j = 0; j < run; ++j)
            noiseGain[j] = noiseVolume * noiseEnvelope.nextShape();
    noise.gain = noiseGain[run - 1];
    noise.on = noiseOn;
    if (noiseOn)
        noise.setHighPassFrequency (noiseHighPassHz);

    // The pad's modulator (from its pitch) and its pitch envelope. The pitch moves with the
    // LFO only on its way to the pitch; the end points with the velocity shift's ramp and
    // the sustain point with the LFO's pitch depth.
    const float lfoOnFactor = lfoOn ? 1.0f : 0.0f;
    auto pitchAt = [&] (int j)
    {
        const float u = 0.5f * lfoValues[j] + 0.5f;
        return voiceSteps::padPitch (lfoToPitch, padPitch, voiceSteps::lfoDepthFactor (lfoOnFactor, lfoDepth2, u));
    };
    auto pitchEnvelopeAt = [&] (int j, float& startSemitones, float& sustainSemitones)
    {
        const float u = 0.5f * lfoValues[j] + 0.5f;
        voiceSteps::pitchEnvelope (vs[j], pitchStart, pitchSustain, voiceSteps::lfoDepthFactor (lfoOnFactor, lfoPitchDepth, u),
                                   startSemitones, sustainSemitones);
    };

    float* const modulator = column (modulatorControl);
    if (! (lfoToPitch && lfoOnFactor * lfoDepth2 != 0.0f))
    {
        pad.pitch = pitchAt (0);
        pad.refreshModulatorValue();
        fillChunk (modulator, pad.modulatorValue);
        holds (modulatorControl);
    }
    else
    {
        for (int j = 0; j < run; ++j)
        {
            pad.pitch = pitchAt (j);
            pad.refreshModulatorValue();
            modulator[j] = pad.modulatorValue;
        }
    }

    float* const sweep = column (sweepRatioControl);
    float* const sustainRatio = column (sustainRatioControl);
    const bool steadyEnvelope = steadyShift && lfoOnFactor * lfoPitchDepth == 0.0f;
    if (steadyEnvelope && pad.sweepPosition > 1.0f)
    {
        // The pitch envelope has ended and holds at a sustain point that does not move.
        pitchEnvelopeAt (0, pad.startSemitones, pad.sustainSemitones);
        pad.sweepLevel = 1.0f;
        pad.sweepRatio = pad.sustainRatio = sustainRatioFor (pad.sustainSemitones);
        fillChunk (sustainRatio, pad.sustainRatio);
        fillChunk (sweep, pad.sustainRatio);
        holds (sustainRatioControl);
        holds (sweepRatioControl);
    }
    else
    {
        for (int j = 0; j < run; ++j)
        {
            pitchEnvelopeAt (j, pad.startSemitones, pad.sustainSemitones);
            pad.sustainRatio = sustainRatio[j] = sustainRatioFor (pad.sustainSemitones);
            sweep[j] = pad.advanceSweep();
        }
    }

    // The filters' shift, the blender's delay line, the gains.
    if (filterMode >= 1 && filterMode <= 6)
    {
        float* const shift = column (cutoffShiftControl);
        const bool steadyShiftRatio = rampValues (filterShiftRatio, shift, run);
        // Without an LFO shift its ratio is that of +-0 semitones throughout.
        if (lfoOnFactor * lfoShiftDepth == 0.0f)
        {
            if (steadyShiftRatio)
                holds (cutoffShiftControl);
            const float lfoRatio = lfoShiftRatioFor (lfoValues[0]);
            for (int j = 0; j < run; ++j)
                shift[j] = lfoRatio * shift[j];
        }
        else
        {
            for (int j = 0; j < run; ++j)
                shift[j] = lfoShiftRatioFor (lfoValues[j]) * shift[j];
        }
    }
    if (filterMode == 6)
    {
        float* const read = column (blenderReadControl);
        for (int j = 0; j < run; ++j)
            read[j] = stepBlender (f[j]);
    }
    if (rampValues (gain, column (gainControl), run))
        holds (gainControl);
    if (rampValues (keyGain, column (keyGainControl), run))
        holds (keyGainControl);
    return run;
}

void SynthVoiceMPE::runEnvelopeAndLfoAhead (int total) noexcept
{
    aheadEnd = total;
    for (int i = 0; i < total; ++i)
    {
        if (ampEnvelope.state == BestADSR::idle)
        {
            aheadEnd = i;
            return;
        }
        aheadValues[(size_t) (2 * i)] = ampEnvelope.tick();
        aheadValues[(size_t) (2 * i + 1)] = stepLfo();
    }
}

//==============================================================================
void SynthVoiceMPE::renderNextBlock (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    if (numSamples <= 0)
    {
        flushTails();
        return;
    }

    SynthVoiceMPE* const self[1] = { this };
    kelvarine::VoiceGroupLoop<kelvarine::lanes::Pack<1>>::render (self, 1, buffer.getArrayOfWritePointers(), buffer.getNumChannels(),
                                                                 startSample, numSamples);
}
