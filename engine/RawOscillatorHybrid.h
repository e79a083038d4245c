#pragma once

#include "engine/Cosine.h"
#include "engine/VoiceLanes.h"

#include <cmath>
#include <cstdint>
#include <limits>

// The HQ stage of the phase-distortion oscillator: two cascaded trapezoidal
// state-variable low-passes (Butterworth damping) at 20 kHz, run at the oscillator's
// four-times rate so its harmonics above the audio band are removed before decimation.
class RawOscillatorHQFilter
{
public:
    // Coefficients for the rate the filter runs at (the oscillator's rate).
    void prepare (float oscillatorRate) noexcept;
    void reset() noexcept;
    float processSample (float x) noexcept;

    static constexpr float damping = 1.4144272f;
    static constexpr float cutoffRadians = 62831.855f; // 2 pi x 10 kHz: tan's argument is pi fc / rate

    float a1 = 1.0f, a2 = 0.0f, a3 = 0.0f;

    struct Stage
    {
        float ic1 = 0.0f, ic2 = 0.0f;
    };
    Stage stages[2];
};

// Phase-distortion oscillator: each cycle rises in a straight line from -1 to +1 up to
// a movable break point, then falls back through an odd number of cosine half periods
// (the mean of two cosines with different counts). A change of the count cross-fades
// from the old to the new shape over fadeLength samples.
class RawOscillatorHybrid
{
public:
    // Rate of the oscillator (device rate x oversampling) and the start state the voice
    // gives it on preparation and when the HQ switch changes.
    void prepare (float oscillatorRate) noexcept;
    // Start of a new note at noteFrequency Hz.
    void resetToNote (float noteFrequency) noexcept;
    // The controls the voice writes before every process() call.
    void setControls (float frequencyHz, float shape, uint32_t harmonicIndex, float widthFactor) noexcept;
    float process() noexcept;

    // One sample at the device rate: `oversampling` steps with the same controls; with more
    // than one step each value passes the HQ filter and the last filtered value is returned.
    float renderSample (RawOscillatorHQFilter& hqFilter, int oversampling,
                        float frequencyHz, float shape, uint32_t harmonicIndex, float widthFactor) noexcept;

    float rate = 44100.0f;
    float frequency = 261.0f;
    float shapeTarget = 0.338f;       // break point 0.2..0.89; holds the smoothed value after each step
    float multiplier1 = 1.0f, multiplier2 = 1.0f;
    float phase = 0.1f;
    float phaseIncrement = 0.0f;
    float previousMultiplier1 = 1.0f, previousMultiplier2 = 1.0f;
    // What the multipliers were computed from (none yet).
    float multiplierShape = std::numeric_limits<float>::quiet_NaN(), multiplierWidth = std::numeric_limits<float>::quiet_NaN();
    uint32_t multiplierHarmonic = 0;
    float smoothing = 1.0f;           // one-pole coefficient of the break point, 1.4 ms
    float smoothedShape = 0.0f;
    uint32_t fadeLength = 1024;
    uint32_t fadeCounter = 0;
    uint32_t lastHarmonic = 8;
    float fadeStep = 1.0f / 1023.0f;
    bool fading = false;
    bool started = false;
    uint32_t harmonic = 8;
    float harmonicWidth = 7.0f;
};

//==============================================================================
// The oscillator's and the HQ stage's sample steps for the lanes of a pack: one
// oscillator alone (Pack<1>, its own process()) or those of several voices side by
// side, with the same float and double operations lane by lane.
template <typename P>
struct RawOscillatorLanes
{
    using F = typename P::F;
    using I = typename P::I;
    using FMask = typename P::FMask;
    static constexpr float pi = 3.14159265358979f;

    // What one step reads and writes.
    struct State
    {
        F phase, smoothedShape, previousMultiplier1, previousMultiplier2, multiplier1, multiplier2;
        F multiplierShape, multiplierWidth;
        I fadeCounter, lastHarmonic, multiplierHarmonic;
        FMask fading, started;
    };

    // Constants of the preparation.
    struct Setup
    {
        F smoothing, fadeStep;
        I fadeLength;
    };

    // The controls the voice gives every step: phase increment, wanted break point, the
    // half-period count n (at most 2^20 here) and the width factor w.
    struct Controls
    {
        F phaseIncrement, shape;
        I harmonic;
        F harmonicWidth;
    };

    // A step up to its cosines: the straight rise's value, the lanes that rise and, of the
    // falling ones, those that fade from the old speeds; the cosines' arguments after the
    // break point (x at the speeds m1 and m2, then at the old ones).
    struct Step
    {
        F rise, t;
        FMask rising, fadingFall;
        F arguments[4];
    };

    // The cosines a step needs, vector by vector: none where every lane rises, the old
    // speeds' only where a falling lane fades. The others go unread.
    static VELLORO_LANE_INLINE void cosinesOf (const Step& step, F (&cosines)[4]) noexcept
    {
        using kelvarine::cosine::cosOfLanes;
        if (kelvarine::lanes::allOf (step.rising))
            return;
        cosines[0] = cosOfLanes<P> (step.arguments[0]);
        cosines[1] = cosOfLanes<P> (step.arguments[1]);
        if (kelvarine::lanes::anyOf (step.fadingFall))
        {
            cosines[2] = cosOfLanes<P> (step.arguments[2]);
            cosines[3] = cosOfLanes<P> (step.arguments[3]);
        }
    }

    static VELLORO_LANE_INLINE F process (State& s, const Setup& setup, const Controls& c) noexcept
    {
        const Step step = begin (s, setup, c);
        F cosines[4];   // finish reads only what cosinesOf writes
        cosinesOf (step, cosines);
        return finish (step, cosines);
    }

    // The step's value: on the straight rise, or the mean of the two cosines after the
    // break point (cross-faded from the old speeds' mean while a fade runs).
    static VELLORO_LANE_INLINE F finish (const Step& step, const F (&cosines)[4]) noexcept
    {
        if (kelvarine::lanes::allOf (step.rising))
            return step.rise;
        F fallen = (cosines[0] + cosines[1]) * 0.5f;
        if (kelvarine::lanes::anyOf (step.fadingFall))
        {
            const F old = (cosines[2] + cosines[3]) * 0.5f;
            fallen = step.fadingFall ? step.t * fallen + (1.0f - step.t) * old : fallen;
        }
        return step.rising ? step.rise : fallen;
    }

    static VELLORO_LANE_INLINE Step begin (State& s, const Setup& setup, const Controls& c) noexcept
    {
        // The break point glides towards the wanted one.
        const F shape = s.smoothedShape + (c.shape - s.smoothedShape) * setup.smoothing;
        s.smoothedShape = shape;

        // Fade bookkeeping: the first step after a note start takes the count at once (at
        // the end of a running fade); a new count starts a fade unless one runs.
        // While every lane has started, none fades and the count holds, it all stays as it
        // is and nothing cross-fades (t then goes unread).
        const I n = c.harmonic;
        FMask crossFade {};
        F t {};
        if (! kelvarine::lanes::allOf (s.started & kelvarine::lanes::notOf (s.fading) & (n == s.lastHarmonic)))
        {
            const FMask first = kelvarine::lanes::notOf (s.started);
            const FMask counting = s.started & (s.fading | (n != s.lastHarmonic));
            const FMask starting = counting & kelvarine::lanes::notOf (s.fading);
            s.fadeCounter = starting ? I {} : s.fadeCounter;
            s.fading = s.fading | starting;
            const F position = setup.fadeStep * kelvarine::lanes::toFloat (s.fadeCounter);
            s.fadeCounter = counting ? s.fadeCounter + 1 : s.fadeCounter;
            const FMask ended = counting & (s.fadeCounter >= setup.fadeLength);
            crossFade = (first & s.fading) | (counting & kelvarine::lanes::notOf (ended));
            t = first ? kelvarine::lanes::splat<F> (1.0f) : position;
            s.fading = ended ? FMask {} : s.fading;
            s.lastHarmonic = (first | ended) ? n : s.lastHarmonic;
            s.started = s.started | first;
        }

        // Odd half-period counts make the cosines end at -1 where the next rise starts. The
        // speeds follow only the break point, the count and the width factor, which hold
        // still while a note sustains: they are computed again when one of those moves.
        const FMask sameSpeeds = (shape == s.multiplierShape) & (n == s.multiplierHarmonic) & (c.harmonicWidth == s.multiplierWidth);
        if (! kelvarine::lanes::allOf (sameSpeeds))
        {
            const F fall = 1.0f - shape;
            const F count = kelvarine::lanes::toFloat (n);
            const F widthCount = kelvarine::lanes::truncated (count * c.harmonicWidth);
            s.multiplier1 = (2.0f * count + 1.0f) / fall;
            s.multiplier2 = (2.0f * widthCount + 1.0f) / fall;
            s.multiplierShape = shape;
            s.multiplierHarmonic = n;
            s.multiplierWidth = c.harmonicWidth;
        }
        s.previousMultiplier1 = crossFade ? s.previousMultiplier1 : s.multiplier1;
        s.previousMultiplier2 = crossFade ? s.previousMultiplier2 : s.multiplier2;

        const F p = s.phase;
        Step step;
        step.rising = shape >= p;
        step.rise = 2.0f * p / shape - 1.0f;
        step.t = t;
        step.fadingFall = crossFade & kelvarine::lanes::notOf (step.rising);
        const F x = (p - shape) * pi;
        step.arguments[0] = s.multiplier1 * x;
        step.arguments[1] = s.multiplier2 * x;
        step.arguments[2] = s.previousMultiplier1 * x;
        step.arguments[3] = s.previousMultiplier2 * x;

        // More than a cycle per sample is possible at the top of the keyboard with HQ off.
        s.phase = s.phase + c.phaseIncrement;
        const FMask wraps = s.phase >= 1.0f;
        if (kelvarine::lanes::anyOf (wraps))
        {
            // At 1 or more the whole part is the floor.
            s.phase = wraps ? s.phase - kelvarine::lanes::truncated (s.phase) : s.phase;
        }
        return step;
    }

    // The HQ stage: two trapezoidal low-pass stages.
    struct FilterState
    {
        F ic1[2], ic2[2];
    };

    struct FilterSetup
    {
        F a1, a2, a3;
    };

    static VELLORO_LANE_INLINE F filter (FilterState& f, const FilterSetup& c, F x) noexcept
    {
        for (int i = 0; i < 2; ++i)
        {
            const F h = x - f.ic2[i];
            const F b = c.a1 * f.ic1[i] + c.a2 * h;
            const F l = f.ic2[i] + c.a2 * f.ic1[i] + c.a3 * h;
            f.ic1[i] = 2.0f * b - f.ic1[i];
            f.ic2[i] = 2.0f * l - f.ic2[i];
            x = l;
        }
        return x;
    }

    // With more than one step per sample (HQ) the steps of a sample, up to this many at a
    // time, may take their cosines together in any grouping (begin, then the cosines,
    // then finish): each lane's cosine is that of its own argument.
    static constexpr int stepsTogether = 4;

    // One lane's oscillator in lanes; the controls come from the voice every step, and the
    // wanted break point keeps the smoothed one.
    template <typename StateLanes, typename SetupLanes, typename Unit, typename Visit>
    static VELLORO_LANE_INLINE void fields (StateLanes& s, SetupLanes& setup, Unit& o, Visit&& visit) noexcept
    {
        using namespace kelvarine::lanes;
        visit (inOut, s.phase, o.phase);
        visit (inOut, s.smoothedShape, o.smoothedShape);
        visit (out, s.smoothedShape, o.shapeTarget);
        visit (inOut, s.previousMultiplier1, o.previousMultiplier1);
        visit (inOut, s.previousMultiplier2, o.previousMultiplier2);
        visit (inOut, s.multiplier1, o.multiplier1);
        visit (inOut, s.multiplier2, o.multiplier2);
        visit (inOut, s.multiplierShape, o.multiplierShape);
        visit (inOut, s.multiplierWidth, o.multiplierWidth);
        visit (inOut, s.multiplierHarmonic, o.multiplierHarmonic);
        visit (inOut, s.fadeCounter, o.fadeCounter);
        visit (inOut, s.lastHarmonic, o.lastHarmonic);
        visit (maskInOut, s.fading, o.fading);
        visit (maskInOut, s.started, o.started);
        visit (in, setup.smoothing, o.smoothing);
        visit (in, setup.fadeStep, o.fadeStep);
        visit (in, setup.fadeLength, o.fadeLength);
    }

    // The HQ stage's in lanes.
    template <typename StateLanes, typename SetupLanes, typename Unit, typename Visit>
    static VELLORO_LANE_INLINE void filterFields (StateLanes& f, SetupLanes& c, Unit& filter, Visit&& visit) noexcept
    {
        using namespace kelvarine::lanes;
        for (int i = 0; i < 2; ++i)
        {
            visit (inOut, f.ic1[i], filter.stages[i].ic1);
            visit (inOut, f.ic2[i], filter.stages[i].ic2);
        }
        visit (in, c.a1, filter.a1);
        visit (in, c.a2, filter.a2);
        visit (in, c.a3, filter.a3);
    }

    static VELLORO_LANE_INLINE void load (int l, const RawOscillatorHybrid& o, State& s, Setup& setup) noexcept
    {
        fields (s, setup, o, kelvarine::lanes::LoadLane { l });
    }

    static VELLORO_LANE_INLINE void store (int l, RawOscillatorHybrid& o, const State& s) noexcept
    {
        Setup unused {};
        fields (s, unused, o, kelvarine::lanes::StoreLane { l });
    }

    static VELLORO_LANE_INLINE void load (int l, const RawOscillatorHQFilter& filter, FilterState& f, FilterSetup& c) noexcept
    {
        filterFields (f, c, filter, kelvarine::lanes::LoadLane { l });
    }

    static VELLORO_LANE_INLINE void store (int l, RawOscillatorHQFilter& filter, const FilterState& f) noexcept
    {
        FilterSetup unused {};
        filterFields (f, unused, filter, kelvarine::lanes::StoreLane { l });
    }
};
