#pragma once

#include <cstdint>

// Amplitude envelope of the voices and of the display envelope: linear attack,
// exponential decay and release whose shape is set by `curve`, a sustain that
// slews when its level moves, and a velocity gain that glides on a retrigger.
//
// A plain record: owners write the times, `sustainLevel`, `curve`, `fastReleaseMs`
// and `sampleRate` directly and then call `updateCoefficients`.
class BestADSR
{
public:
    enum State : int32_t
    {
        attack = 0,
        decay = 1,
        sustain = 2,
        release = 3,
        idle = 4,
        fastRelease = 5
    };

    BestADSR() noexcept { updateCoefficients(); }

    // Starts the envelope from its current level, so a retrigger does not click.
    void keyOn (int velocity, int keyNumber, bool unused = false) noexcept;

    // Clears the gate and enters the release unless held or already silent.
    void noteOff() noexcept;

    // Sets the rate (44100 when not positive), the gain slew and all coefficients.
    void setSampleRate (float newRate) noexcept;

    // Recomputes every coefficient from the times, the curve and the rate.
    void updateCoefficients() noexcept;

    bool isIdle() const noexcept { return state == idle; }

    // A settled sustain: every tick() gives sustainLevel x the applied gain until an owner
    // changes a field.
    bool isSettled() const noexcept
    {
        return state == sustain && smoothedSustain == sustainLevel && appliedGain == velocityGain && level == smoothedSustain;
    }

    float tick() noexcept
    {
        if (smoothedSustain < sustainLevel)
            smoothedSustain = sustainLevel - smoothedSustain > sustainSlewStep ? smoothedSustain + sustainSlewStep : sustainLevel;
        else if (smoothedSustain > sustainLevel)
            smoothedSustain = smoothedSustain - sustainLevel > sustainSlewStep ? smoothedSustain - sustainSlewStep : sustainLevel;

        float value = 0.0f;

        switch (state)
        {
            case attack:
                level += attackStep;
                if (level >= 1.0f)
                {
                    level = 1.0f;
                    state = decay;
                }
                value = level;
                break;

            case decay:
                level = level * decayCoefficient + decayOffset;
                if (smoothedSustain >= level)
                {
                    if (loopOn && (loopMode == 3 || loopCount < loopMode))
                    {
                        ++loopCount;
                        state = attack;
                    }
                    else
                    {
                        level = smoothedSustain;
                        state = smoothedSustain <= floorLevel ? idle : sustain;
                    }
                }
                value = level;
                break;

            case sustain:
                level = smoothedSustain;
                value = level;
                break;

            case release:
                level = level * releaseCoefficient + releaseOffset;
                if (floorLevel >= level)
                {
                    state = idle;
                    level = 0.0f;
                    value = 0.0f;
                }
                else
                {
                    value = level;
                }
                break;

            case fastRelease:
                if (level > floorLevel)
                {
                    level -= fastReleaseStep;
                    value = level;
                }
                else
                {
                    state = attack;
                    level = 0.0f;
                    value = 0.0f;
                }
                break;

            case idle:
            default:
                return 0.0f;
        }

        if (appliedGain < velocityGain)
            appliedGain = velocityGain - appliedGain > gainSlewStep ? appliedGain + gainSlewStep : velocityGain;
        else if (appliedGain > velocityGain)
            appliedGain = appliedGain - velocityGain > gainSlewStep ? appliedGain - gainSlewStep : velocityGain;

        return value * appliedGain;
    }

    //==============================================================================
    float floorLevel = 1.0e-4f;     // at or below this the envelope is silent
    float fastReleaseMs = 20.0f;
    float attackTime = 0.001f, decayTime = 0.1f;
    float sustainLevel = 1.0f;
    float releaseTime = 0.5f;
    float sampleRate = 44100.0f;
    float curve = 0.032f;           // small: nearly exponential to the end; large: steeper end

    float attackStep = 0.0f;
    float decayCoefficient = 0.0f, decayOffset = 0.0f;
    float releaseCoefficient = 0.0f, releaseOffset = 0.0f;
    float fastReleaseStep = 0.0f;

    int32_t state = idle;
    float level = 0.0f;

    float velocityGain = 1.0f, velocitySensitivity = 1.0f, appliedGain = 0.0f;
    float gainSlewStep = 1.0f / (0.02f * 44100.0f);

    float smoothedSustain = 1.0f;
    float sustainSlewStep = 1.0f / (0.02f * 44100.0f);

    bool legato = false, loopOn = false, gate = false, hold = false;
    int32_t loopMode = 0;           // 3 loops for ever, 0 never
    int32_t loopCount = 0;
    int32_t key = 0;
};
