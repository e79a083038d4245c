// The four-lane sample loop of VoiceQuad with its vector helpers. VoiceQuad.cpp includes
// this file twice, once for the baseline instruction set and once under AVX2, each time
// in its own namespace (VOICE_QUAD_LANES); no include guard for that reason.

namespace VOICE_QUAD_LANES
{
    using F4 = float __attribute__ ((vector_size (16)));
    using I4 = int32_t __attribute__ ((vector_size (16)));
    using D4 = double __attribute__ ((vector_size (32)));
    using L4 = long long __attribute__ ((vector_size (32)));

    // The gathers, splat and the alive flags spell out four entries by hand, so this count cannot
    // change without them and the vector types.
    constexpr int lanes = VoiceQuad::lanes;
    using Voices = SynthVoiceMPE* const*;

    // A vector comparison gives -1 or 0 in each lane. movemask collects the four sign bits, so a
    // nonzero result means at least one lane is true.
    inline bool any (I4 m) noexcept { return _mm_movemask_ps ((__m128) m) != 0; }
    // Four set sign bits read as binary 1111, which is 15.
    inline bool all (I4 m) noexcept { return _mm_movemask_ps ((__m128) m) == 15; }
    inline F4 splat (float x) noexcept { return F4 { x, x, x, x }; }

    // The scalar library's selections, lane by lane, with the same NaN behaviour.
    inline F4 minOf (F4 a, F4 b) noexcept { return b < a ? b : a; }            // std::min (a, b)
    // A comparison with NaN is false, so minOf and maxOf return a when either side is NaN.
    // Swapping the arguments at a call would therefore change what a NaN turns into.
    inline F4 maxOf (F4 a, F4 b) noexcept { return a < b ? b : a; }            // std::max (a, b)
    // A NaN in v fails both tests and passes through unchanged. The bounds come first and the
    // value last.
    inline F4 limit (F4 lo, F4 hi, F4 v) noexcept { return v < lo ? lo : (hi < v ? hi : v); }   // jlimit
    inline F4 absOf (F4 x) noexcept
    {
        // Clearing the sign bit in the integer image gives the magnitude without a branch; -0.0
        // becomes 0.0 and NaN stays NaN. memcpy moves the bits without breaking the aliasing
        // rules.
        I4 bits;
        std::memcpy (&bits, &x, sizeof (bits));
        bits &= 0x7fffffff;
        std::memcpy (&x, &bits, sizeof (x));
        return x;
    }

    // Widening is exact. toFloat rounds, so each place it is called is a rounding point that the
    // bit-for-bit match with the scalar code depends on.
    inline D4 toDouble (F4 x) noexcept { return __builtin_convertvector (x, D4); }
    inline F4 toFloat (const D4& x) noexcept { return __builtin_convertvector (x, F4); }

    // A vector of one field of the four voices.
    template <typename Get>
    inline F4 gather (Voices v, Get get) noexcept
    {
        // All four pointers are read, including lanes beyond the voice count, so each must point
        // to a valid voice.
        return F4 { get (*v[0]), get (*v[1]), get (*v[2]), get (*v[3]) };
    }

    template <typename Get>
    inline D4 gatherDouble (Voices v, Get get) noexcept
    {
        return D4 { get (*v[0]), get (*v[1]), get (*v[2]), get (*v[3]) };
    }

    template <typename Get>
    inline I4 gatherInt (Voices v, Get get) noexcept
    {
        return I4 { get (*v[0]), get (*v[1]), get (*v[2]), get (*v[3]) };
    }

    // One magic-circle oscillator of each voice.
    struct CircleLanes
    {
        // x and y are the rotating pair and y is the output. A negative resetRequest asks for a
        // restart at the next step that allows one.
        F4 x, y, k, resetRequest;
        I4 counter, renormInterval;

        // The pointer to member lets one loader serve both the carrier and the modulator.
        void load (Voices v, qpOscillators::MagicCircleOscillator qpOscillators::Quarn_Pad::* osc) noexcept
        {
            for (int l = 0; l < lanes; ++l)
            {
                const auto& o = v[l]->pad.*osc;
                x[l] = o.x;
                y[l] = o.y;
                k[l] = o.k;
                resetRequest[l] = o.resetRequest;
                counter[l] = o.counter;
                renormInterval[l] = o.renormInterval;
            }
        }

        // k and renormInterval are not written here. They change only once a sample has run, and
        // storeLane then has setFrequency bring them up to date.
        void store (int l, qpOscillators::MagicCircleOscillator& o) const noexcept
        {
            o.x = x[l];
            o.y = y[l];
            o.resetRequest = resetRequest[l];
            o.counter = counter[l];
        }

        // MagicCircleOscillator::State::step (restartPossible) or rotate, lane by lane.
        template <bool restartPossible>
        F4 step() noexcept
        {
            // The request is read before the step because it is cleared further down.
            I4 restart {};
            if constexpr (restartPossible)
                restart = resetRequest < 0.0f;

            // y must use the x just updated. Working both out from the old values would make the
            // circle grow a little at every step.
            x = x - k * y;
            y = y + k * x;
            counter += 1;

            // A lane is due when its own interval has run out, or at once when y has grown past
            // the limit.
            const I4 renorm = (counter >= renormInterval) | (absOf (y) > qpOscillators::MagicCircleOscillator::maximumAmplitude);
            if (any (renorm))
            {
                for (int l = 0; l < lanes; ++l)
                {
                    // Lanes that are not due stay untouched, since a voice rendered alone would
                    // not renormalise at this sample either.
                    if (renorm[l] == 0)
                        continue;
                    // An element of a vector cannot bind to a float reference, so the pair travels
                    // through locals.
                    float xl = x[l], yl = y[l];
                    qpOscillators::MagicCircleOscillator::renormalise (xl, yl);
                    x[l] = xl;
                    y[l] = yl;
                    counter[l] = 0;
                }
            }

            if constexpr (restartPossible)
            {
                // Cleared in all lanes whether or not one restarts, so a request acts once.
                resetRequest = F4 {};
                if (any (restart))
                {
                    // The restart replaces the step already taken: x = 1 and y = 0, so the lane
                    // outputs 0 for this sample and rotates from there. The other lanes keep their
                    // step.
                    x = restart ? splat (1.0f) : x;
                    y = restart ? F4 {} : y;
                    counter = restart ? I4 {} : counter;
                    return y;
                }
            }
            return y;
        }
    };

    // The pad's MagicCircleOscillator::setFrequency for four frequencies: k and the
    // renormalisation interval (the oscillator keeps them when the frequency repeats,
    // which gives the same values).
    inline void circleFrequency (CircleLanes& c, F4 hz, const D4& rate, const D4& radiansPerSample) noexcept
    {
        D4 rotation, interval;
        // Worked out in double precision and narrowed once at the end, so there is a single
        // rounding to float.
        qpOscillators::circleRotation (toDouble (hz), rate, radiansPerSample, rotation, interval);
        c.k = toFloat (rotation);
        // The conversion to int truncates towards zero, as a scalar cast does.
        c.renormInterval = __builtin_convertvector (interval, I4);
    }

    // kelvarine::cutoffTangent for four arguments; lanes outside its rational range take
    // std::tan, as the scalar function does.
    inline F4 cutoffTangents (F4 xf) noexcept
    {
        // Zero, negative values, anything from 1.5707 up and NaN all count as outside.
        const I4 inRange = (xf > 0.0f) & (xf < 1.5707f);
        // Marks lanes above a quarter of pi. Widening the mask to 64 bits keeps -1 as -1, so it
        // fits the double lanes.
        const L4 complement = __builtin_convertvector (xf > (float) 0.78539816339744830962, L4);
        F4 t = toFloat (kelvarine::cutoffTangentRational (toDouble (xf), complement));
        // The rational result is computed for all lanes first and overwritten only where it does
        // not apply, so the usual case pays for one test.
        if (! all (inRange))
            for (int l = 0; l < lanes; ++l)
                if (inRange[l] == 0)
                    t[l] = std::tan (xf[l]);
        return t;
    }

    // One voice filter of each voice.
    struct FilterLanes
    {
        // s1 and s2 are the filter's memory. g follows the smoothed cutoff, h follows g and R2,
        // and the second row of fields stays constant during the loop.
        F4 s1, s2, g, h, R2, resonance, cutoff, smoothed;
        F4 smoothing, cutoffLimit, piOverRate, stateLimit;
        int type = 0;

        void load (Voices v, kelvarine::StateVariableTPTFilter<float> SynthVoiceMPE::* filter) noexcept
        {
            // One type serves all four lanes, so the voices must agree on it; VoiceQuad::sameSetup
            // compares it for both filters.
            type = (v[0]->*filter).filterType;
            for (int l = 0; l < lanes; ++l)
            {
                const auto& f = v[l]->*filter;
                // Only channel 0 of the filter state is used, and it must exist;
                // VoiceQuad::canRender checks that before voices share lanes.
                s1[l] = f.s1[0];
                s2[l] = f.s2[0];
                g[l] = f.g;
                h[l] = f.h;
                R2[l] = f.R2;
                resonance[l] = f.resonance;
                cutoff[l] = f.cutoffFrequency;
                smoothed[l] = f.smoothedCutoff;
                smoothing[l] = f.smoothingCoefficient;
                cutoffLimit[l] = f.cutoffLimit;
                piOverRate[l] = f.piOverRate;
                stateLimit[l] = f.stateLimit;
            }
        }

        void store (int l, kelvarine::StateVariableTPTFilter<float>& f, bool coefficientsMoved) const noexcept
        {
            f.s1[0] = s1[l];
            f.s2[0] = s2[l];
            // The coefficients change only in update, so without a filtered sample the voice keeps
            // its own.
            if (! coefficientsMoved)
                return;
            f.R2 = R2[l];
            f.resonance = resonance[l];
            f.cutoffFrequency = cutoff[l];
            f.smoothedCutoff = smoothed[l];
            f.g = g[l];
            f.setDampingTerm (h[l]);
        }

        // setResonance and updateCutoff towards `target`.
        __attribute__ ((always_inline)) void update (F4 newResonance, F4 newR2, F4 target) noexcept
        {
            resonance = newResonance;
            R2 = newR2;
            // The cutoff takes one smoothed step towards the target instead of jumping to it.
            const F4 fc = kelvarine::smoothedCutoffStep (smoothed, target, smoothing, cutoffLimit);
            const I4 moved = fc != cutoff;
            // The tangent is the costly part, so it is skipped while no lane's cutoff moves. When
            // only some move, the others keep their g bit for bit.
            if (any (moved))
                g = moved ? cutoffTangents (fc * piOverRate) : g;
            cutoff = fc;
            // h depends on R2 as well as g, so it is renewed even when the cutoff rests, and only
            // after g is final. The products are rounded in float before widening; converting the
            // factors first would change the bits.
            h = toFloat (kelvarine::dampingTerm (toDouble (R2 * g), toDouble (g * g)));
        }

        __attribute__ ((always_inline)) F4 process (F4 x) noexcept
        {
            const auto o = kelvarine::stateVariableStep (s1, s2, x, g, h, R2, stateLimit);
            return kelvarine::StateVariableTPTFilter<float>::output (type, x, o, R2);
        }
    };

    struct DcLanes
    {
        F4 previousInput, previousOutput, coefficient;

        void load (Voices v, SynthVoiceMPE::DcBlocker SynthVoiceMPE::* dc) noexcept
        {
            previousInput = gather (v, [dc] (const SynthVoiceMPE& s) { return (s.*dc).previousInput; });
            previousOutput = gather (v, [dc] (const SynthVoiceMPE& s) { return (s.*dc).previousOutput; });
            coefficient = gather (v, [dc] (const SynthVoiceMPE& s) { return (s.*dc).coefficient; });
        }

        // The coefficient is left out because process never changes it.
        void store (int l, SynthVoiceMPE::DcBlocker& dc) const noexcept
        {
            dc.previousInput = previousInput[l];
            dc.previousOutput = previousOutput[l];
        }

        __attribute__ ((always_inline)) F4 process (F4 x) noexcept
        {
            // A constant input cancels against previousInput, so only the decaying output remains.
            // With a coefficient of 0.5, an output of 1 would fall to 0.5 and then 0.25.
            const F4 y = x - previousInput + coefficient * previousOutput;
            previousInput = x;
            previousOutput = y;
            return y;
        }
    };

    // The loop itself, a friend of the voice classes.
    struct QuadLoop
    {
        // The modes are template arguments so that branches not taken vanish from the sample loop.
        // All four voices must therefore share them.
        template <int padMode, bool hq, int filterMode>
        static void render (Voices v, int numVoices, juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept;
    };

    // Each sample alternates between calls into the voices' own methods, lane by lane, and vector
    // steps across all lanes. While the loop runs, the state held in vectors is out of date in the
    // voices; storeLane writes it back when a note ends or the block does. Anything added here
    // that reads such a member from a voice would see the value from before the block.
    template <int padMode, bool hq, int filterMode>
    void QuadLoop::render (Voices v, int numVoices, juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
    {
        // Filter mode 0 skips the filters and the second DC blocker, and their state goes back
        // unchanged.
        constexpr bool filtered = filterMode >= 1;
        constexpr float halfPi = 1.57079632679490f, padPi = 3.14159265358979f;
        const int numChannels = buffer.getNumChannels();
        float* const* channels = buffer.getArrayOfWritePointers();
        // Taken from voice 0 for all lanes, which holds because sameSetup requires the voices to
        // agree on it.
        const bool lfoToPitch = v[0]->lfoToPitch;

        //==========================================================================
        // Per-voice constants of the block (the push wrote them before it).
        auto F = [v] (auto get) { return gather (v, get); };
        // A factor of 0 makes every LFO depth term below equal to 1, so a switched-off LFO changes
        // nothing.
        const F4 lfoOnFactor = F ([] (const SynthVoiceMPE& s) { return s.lfoOn ? 1.0f : 0.0f; });
        const F4 lfoDepth2 = F ([] (const SynthVoiceMPE& s) { return s.lfoDepth2; });
        const F4 lfoMixDepth = F ([] (const SynthVoiceMPE& s) { return s.lfoMixDepth; });
        const F4 lfoPitchDepth = F ([] (const SynthVoiceMPE& s) { return s.lfoPitchDepth; });
        const F4 lfoGainDepth = F ([] (const SynthVoiceMPE& s) { return s.lfoGainDepth; });
        const F4 E = F ([] (const SynthVoiceMPE& s) { return s.envToHarmonics; });
        const F4 padWidth = F ([] (const SynthVoiceMPE& s) { return s.padWidth; });
        const F4 pulseMixSquared = F ([] (const SynthVoiceMPE& s) { return s.pulseMixSquared; });
        const F4 padPitch = F ([] (const SynthVoiceMPE& s) { return s.padPitch; });
        const F4 pitchStart = F ([] (const SynthVoiceMPE& s) { return s.pitchStart; });
        const F4 pitchSustain = F ([] (const SynthVoiceMPE& s) { return s.pitchSustain; });
        const F4 widthIn = F ([] (const SynthVoiceMPE& s) { return s.pad.widthSmoothingIn; });
        const F4 widthFeedback = F ([] (const SynthVoiceMPE& s) { return s.pad.widthSmoothingFeedback; });
        const F4 holdFactor = F ([] (const SynthVoiceMPE& s) { return s.pad.holdFactor; });
        const F4 inputGain1 = F ([] (const SynthVoiceMPE& s) { return s.pad.filterInputGain1; });
        const F4 feedback1 = F ([] (const SynthVoiceMPE& s) { return s.pad.filterFeedback1; });
        const F4 inputGain2 = F ([] (const SynthVoiceMPE& s) { return s.pad.filterInputGain2; });
        const F4 feedback2 = F ([] (const SynthVoiceMPE& s) { return s.pad.filterFeedback2; });
        const F4 beatingHz = F ([] (const SynthVoiceMPE& s) { return s.pad.beatingHz; });
        // -1 and 0 are what a vector comparison yields, so the value can serve as a lane mask.
        const I4 trackModulator = gatherInt (v, [] (const SynthVoiceMPE& s) { return s.pad.trackModulator ? -1 : 0; });
        const F4 counterRate = F ([] (const SynthVoiceMPE& s) { return s.pad.counterRate; });
        const D4 carrierRate = gatherDouble (v, [] (const SynthVoiceMPE& s) { return s.pad.carrier.rate; });
        const D4 carrierRadians = gatherDouble (v, [] (const SynthVoiceMPE& s) { return s.pad.carrier.radiansPerSample; });
        const D4 modulatorRate = gatherDouble (v, [] (const SynthVoiceMPE& s) { return s.pad.modulator.rate; });
        const D4 modulatorRadians = gatherDouble (v, [] (const SynthVoiceMPE& s) { return s.pad.modulator.radiansPerSample; });
        const F4 dryGain = F ([] (const SynthVoiceMPE& s) { return s.dryGain; });
        const F4 envFilter = F ([] (const SynthVoiceMPE& s) { return s.envFilter; });
        const F4 filterQ = F ([] (const SynthVoiceMPE& s) { return s.filterQ; });
        const D4 subStrain = gatherDouble (v, [] (const SynthVoiceMPE& s) { return s.subStrain; });
        const D4 subInverseRate = gatherDouble (v, [] (const SynthVoiceMPE& s) { return s.subInverseRate; });
        const D4 subSmoothing = gatherDouble (v, [] (const SynthVoiceMPE& s) { return s.subSmoothing; });
        // 0.5 places the sub one octave down and 0.25 two octaves down.
        const D4 subOctave = gatherDouble (v, [] (const SynthVoiceMPE& s) { return s.subOneOctave ? 0.5 : 0.25; });
        const F4 subLevelTarget = F ([] (const SynthVoiceMPE& s) { return s.subLevelTarget; });
        const F4 subLevelCoefficient = F ([] (const SynthVoiceMPE& s) { return s.subLevelCoefficient; });
        const F4 kbHz = F ([] (const SynthVoiceMPE& s) { return s.kbHz; });
        const F4 kbGain = F ([] (const SynthVoiceMPE& s) { return s.kbGain; });
        const F4 kbSlope = F ([] (const SynthVoiceMPE& s) { return s.kbSlope; });

        // The same formula as the vibrato step of the parameter push, worked out once per call and
        // handed to stepVibrato at each sample.
        float refreshedVibratoRate[lanes], refreshedVibratoIncrement[lanes];
        for (int l = 0; l < lanes; ++l)
        {
            refreshedVibratoRate[l] = juce::jlimit (0.1f, 500.0f, v[l]->vibrate);
            refreshedVibratoIncrement[l] = refreshedVibratoRate[l] * 2048.0f / v[l]->rate;
        }

        //==========================================================================
        // State that runs in lanes, loaded from the voices and stored back at the end
        // (or where a voice's note ends).
        CircleLanes carrier, modulator;
        // From here on the vectors hold the current state and the voices' own copies lag behind.
        carrier.load (v, &qpOscillators::Quarn_Pad::carrier);
        modulator.load (v, &qpOscillators::Quarn_Pad::modulator);
        F4 lastOutput = F ([] (const SynthVoiceMPE& s) { return s.pad.lastOutput; });
        F4 pulseCounter = F ([] (const SynthVoiceMPE& s) { return s.pad.pulseCounter; });
        F4 padState1 = F ([] (const SynthVoiceMPE& s) { return s.pad.filterState1; });
        F4 padState2 = F ([] (const SynthVoiceMPE& s) { return s.pad.filterState2; });
        F4 smoothedWidth = F ([] (const SynthVoiceMPE& s) { return s.pad.smoothedWidth; });
        F4 pulseLevel = F ([] (const SynthVoiceMPE& s) { return s.pad.pulseLevel; });
        F4 modulatorLevel = F ([] (const SynthVoiceMPE& s) { return s.pad.modulatorLevel; });

        DcLanes dc1, dc2;
        dc1.load (v, &SynthVoiceMPE::dcBlocker1);
        dc2.load (v, &SynthVoiceMPE::dcBlocker2);

        FilterLanes filter1, filter2;
        filter1.load (v, &SynthVoiceMPE::filter1);
        filter2.load (v, &SynthVoiceMPE::filter2);

        D4 subPhase = gatherDouble (v, [] (const SynthVoiceMPE& s) { return s.subPhase; });
        D4 subOutput = gatherDouble (v, [] (const SynthVoiceMPE& s) { return s.subOutput; });
        D4 subFeedback = gatherDouble (v, [] (const SynthVoiceMPE& s) { return s.subFeedback; });
        F4 subLevel = F ([] (const SynthVoiceMPE& s) { return s.subLevel; });

        // The last sample's per-sample values, which the voices keep between blocks.
        F4 warpValue {}, pitch {}, width {}, widthShape {}, pulseMix {}, gateThreshold {};
        F4 startSemitones {}, sustainSemitones {}, baseFrequency {}, pulsePeriod {};
        F4 modulatorHz {}, limitedPulseHz {}, carrierLevel {}, gateLevel {}, mixKey {}, tilt {};
        D4 subFrequency {};
        F4 subRatio {};
        // Tells storeLane whether the values above have been computed or still hold their initial
        // zeros.
        bool sampled = false;

        // Per-sample values the lanes exchange with the voices' own state machines.
        alignas (16) float shift[lanes] {}, f[lanes] {}, warpAmount[lanes] {};
        // A finished lane keeps its last entries in these arrays. The vector steps go on computing
        // it, and the alive tests keep the result out of the buffer and the voice.
        alignas (16) float env[lanes] {}, lfoValue[lanes] {}, gainValue[lanes] {}, keyGainValue[lanes] {};
        alignas (16) float shiftRatio[lanes] {}, lfoRatio[lanes] {}, modulatorValue[lanes] {}, sustainRatio[lanes] {};
        alignas (16) float sweepRatio[lanes] {};
        // With numVoices = 3, lane 3 is computed from whatever voice fills it but is never
        // stepped, stored or mixed.
        bool alive[lanes] = { numVoices > 0, numVoices > 1, numVoices > 2, numVoices > 3 };

        // Copies one lane back into its voice. It runs once for each voice: when its note ends, or
        // after the loop if it is still alive.
        auto storeLane = [&] (int l)
        {
            auto& s = *v[l];
            auto& pad = s.pad;
            carrier.store (l, pad.carrier);
            modulator.store (l, pad.modulator);
            pad.lastOutput = lastOutput[l];
            pad.pulseCounter = pulseCounter[l];
            pad.filterState1 = padState1[l];
            pad.filterState2 = padState2[l];
            pad.smoothedWidth = smoothedWidth[l];
            dc1.store (l, s.dcBlocker1);
            dc2.store (l, s.dcBlocker2);
            // The coefficients count as moved only if the filters are in use and at least one
            // sample has run.
            filter1.store (l, s.filter1, filtered && sampled);
            filter2.store (l, s.filter2, filtered && sampled);
            s.subPhase = subPhase[l];
            s.subOutput = subOutput[l];
            s.subFeedback = subFeedback[l];
            s.subLevel = subLevel[l];

            // A note that ends before the first sample has no new per-sample values. Writing the
            // initial zeros would destroy those kept from the previous block.
            if (! sampled)
                return;

            pad.warp = warpValue[l];
            pad.width = width[l];
            pad.widthShape = widthShape[l];
            pad.pulseMix = pulseMix[l];
            pad.gateThreshold = gateThreshold[l];
            pad.baseFrequency = baseFrequency[l];
            pad.pulsePeriod = pulsePeriod[l];
            pad.periodPulseHz = limitedPulseHz[l];
            pad.periodCounterRate = counterRate[l];
            pad.periodValue = pulsePeriod[l];
            // Fills in the k and renormalisation interval that CircleLanes::store leaves out, from
            // the last frequencies used.
            pad.modulator.setFrequency (modulatorHz[l]);
            pad.carrier.setFrequency (baseFrequency[l]);
            // Pad mode 1 does not compute these two levels, so the voice keeps its old key and
            // levels together as a matching set.
            if constexpr (padMode != 1)
            {
                pad.cachedWidthShape = widthShape[l];
                pad.pulseLevel = pulseLevel[l];
                pad.modulatorLevel = modulatorLevel[l];
            }
            pad.cachedMix = mixKey[l];
            pad.carrierLevel = carrierLevel[l];
            pad.gateLevel = gateLevel[l];
            // Each key is written together with the value it produced. Storing one without the
            // other would let the voice reuse a value that belongs to different inputs.
            s.widthShapeKey = width[l];
            s.widthShapeValue = widthShape[l];
            s.subCarrierKey = baseFrequency[l];
            s.subRatioKey = subRatio[l];
            s.subOctaveKey = s.subOneOctave;
            s.subFrequency = subFrequency[l];
            s.tiltFrequency = baseFrequency[l];
            s.tiltHz = s.kbHz;
            s.tiltGain = s.kbGain;
            s.tiltSlope = s.kbSlope;
            s.tiltFactor = tilt[l];
        };

        auto load = [] (const float* p) noexcept { F4 x; std::memcpy (&x, p, sizeof (x)); return x; };

        // i addresses the buffer while left counts down; both move together, and left also
        // supplies the alternating vibrato flag.
        for (int i = startSample, left = numSamples; left > 0; ++i, --left)
        {
            //======================================================================
            // 1-14 lane by lane: vibrato, the end of the note, then the voice's controls.
            for (int l = 0; l < lanes; ++l)
            {
                if (! alive[l])
                    continue;
                auto& s = *v[l];

                // The flag flips at every sample and is set for the last one, where left is 1. It
                // depends on the samples still to come, not on the position in the buffer.
                const float vibrato = s.stepVibrato ((left & 1) != 0, refreshedVibratoRate[l], refreshedVibratoIncrement[l]);

                // The test follows the vibrato step, so an ending voice has still advanced its
                // vibrato for this sample.
                if (s.ampEnvelope.state == BestADSR::idle)
                {
                    // The store must come before endNote. The other way round, old lane values
                    // would overwrite whatever endNote changes.
                    storeLane (l);
                    s.endNote();
                    // Also keeps the final loop from storing this lane a second time.
                    alive[l] = false;
                    continue;
                }

                const auto controls = s.stepControls (vibrato);
                shift[l] = controls.velocityShift;
                f[l] = controls.frequency;
                warpAmount[l] = controls.warpAmount;
                env[l] = controls.envelope;
                lfoValue[l] = controls.lfo;
            }

            // Once all notes have ended, the remaining samples would add nothing to the buffer.
            if (! (alive[0] || alive[1] || alive[2] || alive[3]))
                break;

            //======================================================================
            // 15-17: width, pulse and pitch envelope of the pad.
            const F4 vs = load (shift);
            const F4 lfo = load (lfoValue);
            // Maps an LFO value from -1 to 1 onto 0 to 1.
            const F4 u = 0.5f * lfo + 0.5f;
            // The factor is 1 at the top of the LFO and 1 - depth at the bottom: with a depth of
            // 0.5, an LFO value of -1 gives 0.5, 0 gives 0.75 and 1 gives 1.
            auto D = [&] (F4 depth) { return 1.0f - lfoOnFactor * depth * (1.0f - u); };
            const F4 m1 = D (lfoDepth2);
            const F4 m2 = D (lfoMixDepth);
            const F4 e = limit (F4 {}, splat (1.0f), load (env));

            warpValue = 2.0f * load (warpAmount);
            // An envelope amount within 0.001 of zero counts as none, and the width is then
            // exactly padWidth.
            const F4 w = (E > 0.001f) | (E < -0.001f) ? padWidth + e * E : padWidth;
            const F4 pulse = 0.6f * vs + pulseMixSquared;
            F4 w2;
            // The same LFO depth acts on either the pitch or the width, never on both.
            if (lfoToPitch)
            {
                pitch = limit (F4 {}, splat (1.0f), padPitch * m1);
                w2 = w * w;
            }
            else
            {
                pitch = limit (F4 {}, splat (1.0f), padPitch);
                w2 = (w * m1) * (w * m1);
            }
            // The width is capped at 1 before the one-pole smoothing. The tiny floor below goes on
            // a copy, so it does not feed back into the smoother.
            smoothedWidth = minOf (splat (1.0f), w2) * widthIn + smoothedWidth * widthFeedback;
            width = maxOf (splat (1.0e-11f), smoothedWidth);
            // A width of 0.25 gives 0.5 * 0.4 + 0.6 = 0.8.
            widthShape = F4 { std::sqrt (width[0]), std::sqrt (width[1]), std::sqrt (width[2]), std::sqrt (width[3]) } * 0.4f + 0.6f;
            pulseMix = limit (F4 {}, splat (1.0f), pulse * m2);

            gateThreshold = qpOscillators::Quarn_Pad::gateThresholdFor (padMode, width);

            // The later scaling by 72 turns this into a tenth of a semitone for each unit of
            // velocity shift.
            const F4 a = vs / 720.0f;
            // The control's 0 to 1 maps to -36 to +36 semitones, with 0.5 as no shift.
            startSemitones = ((pitchStart + a) * 2.0f - 1.0f) * 36.0f;
            // Only the sustain value is limited to 0 to 1 before the mapping; the start value can
            // go past 36 semitones.
            sustainSemitones = (limit (F4 {}, splat (1.0f), D (lfoPitchDepth) * pitchSustain + a) * 2.0f - 1.0f) * 36.0f;

            // Lane by lane: the modulator value, the sustain ratio and the pitch sweep.
            for (int l = 0; l < lanes; ++l)
            {
                if (! alive[l])
                    continue;
                auto& s = *v[l];
                auto& pad = s.pad;

                // Written first so that the refresh on the next line works with this sample's
                // pitch.
                pad.pitch = pitch[l];
                pad.refreshModulatorValue();
                modulatorValue[l] = pad.modulatorValue;

                pad.startSemitones = startSemitones[l];
                pad.sustainSemitones = sustainSemitones[l];
                pad.sustainRatio = sustainRatio[l] = s.sustainRatioFor (sustainSemitones[l]);
                // The sweep advances only after both end points and the sustain ratio hold this
                // sample's values.
                sweepRatio[l] = pad.advanceSweep();

                // These ratios are read only by the filters, so their state machines rest in
                // filter mode 0.
                if constexpr (filtered)
                {
                    lfoRatio[l] = s.lfoShiftRatioFor (lfoValue[l]);
                    shiftRatio[l] = s.filterShiftRatio.advance();
                }
                // A smoother moves one step per call, so it must be advanced exactly once for each
                // living voice and sample.
                gainValue[l] = s.gain.advance();
                keyGainValue[l] = s.keyGain.advance();
            }

            //======================================================================
            // 18-19: tuning of the pad's oscillators and one sample of the pad.
            const F4 freq = load (f);
            const F4 ratio = load (sweepRatio);
            baseFrequency = ratio * freq;
            const F4 mv = load (modulatorValue);
            const F4 b = beatingHz;
            F4 pulseHz;
            if constexpr (padMode == 0)
            {
                pulseHz = mv + b;
                // With mv = 2, b = 1 and a base of 100 Hz, tracking gives a 300 Hz modulator and
                // no tracking gives 3 Hz.
                modulatorHz = trackModulator ? (mv + b) * baseFrequency : mv + b;
            }
            else if constexpr (padMode == 1)
            {
                // Here the beating is a plain offset in Hz on the modulator alone: the same
                // numbers give 201 Hz against a 200 Hz pulse.
                modulatorHz = b + mv * baseFrequency;
                pulseHz = mv * baseFrequency;
            }
            else
            {
                pulseHz = mv * baseFrequency + b;
                modulatorHz = pulseHz;
            }
            // Both oscillators are tuned before the ticks below, so all ticks of this sample share
            // one frequency.
            circleFrequency (modulator, modulatorHz, modulatorRate, modulatorRadians);
            circleFrequency (carrier, baseFrequency, carrierRate, carrierRadians);

            const F4 highestPulseHz = 0.5f * counterRate;
            // Rates above half the counter rate are held there, which gives a period of two
            // counts. A NaN fails the first test and takes the minimum.
            limitedPulseHz = pulseHz > qpOscillators::Quarn_Pad::minimumPulseHz
                           ? (pulseHz < highestPulseHz ? pulseHz : highestPulseHz)
                           : splat (qpOscillators::Quarn_Pad::minimumPulseHz);
            pulsePeriod = counterRate / limitedPulseHz;

            // The levels: equal-power cross-fades, sin and cos as sin (pi/2 - x).
            const F4 d = pulseMix > 0.0f ? (pulseMix < 1.0f ? pulseMix : splat (1.0f)) : F4 {};
            mixKey = d;
            {
                const F4 wa = widthShape * halfPi, ma = d * halfPi;
                // The first pair gives the sine and cosine of the width angle, the second the
                // cosine and sine of the mix angle. At d = 0 the carrier has level 1 and the gate
                // 0; at d = 0.5 both have about 0.707, so their squares still add up to 1.
                const F4 args[4] = { wa, halfPi - wa, halfPi - ma, ma };
                F4 sines[4];
                // The rational form is used only when every argument in every lane lies within
                // plus or minus pi. One stray or NaN lane sends all of them through the scalar
                // function.
                bool inRange = true;
                for (const auto& x : args)
                    inRange = inRange && all ((x <= padPi) & (x >= -padPi));
                // Pad mode 1 has no use for the first two sines, so it starts at the third.
                for (int k = (padMode == 1 ? 2 : 0); k < 4; ++k)
                {
                    if (inRange)
                        sines[k] = qpOscillators::sineRational (args[k]);
                    else
                        for (int l = 0; l < lanes; ++l)
                            sines[k][l] = qpOscillators::sineApproximation (args[k][l]);
                }
                if constexpr (padMode != 1)
                {
                    pulseLevel = sines[0];
                    modulatorLevel = sines[1];
                }
                carrierLevel = sines[2];
                gateLevel = sines[3];
            }

            // One tick of the pad's oscillators. The argument's type carries the flag, so restart
            // handling is decided at compile time.
            auto tick = [&] (auto restartConstant)
            {
                constexpr bool restartPossible = decltype (restartConstant)::value;
                // The carrier steps even while the gate is closed, so its phase runs on underneath
                // the held output.
                F4 c = carrier.step<restartPossible>();
                F4 g;
                if constexpr (padMode == 1)
                {
                    const F4 m = modulator.step<restartPossible>();
                    // Open while the modulator is at or above the threshold. Closed, the output is
                    // the previous one times holdFactor.
                    const I4 open = m >= gateThreshold;
                    g = open ? splat (1.0f) : splat (-1.0f);
                    c = open ? c : holdFactor * lastOutput;
                }
                else
                {
                    // Subtracting the period keeps the fraction that a reset to 0 would lose: with
                    // a period of 100.5, a counter at 101 goes on from 0.5.
                    pulseCounter = pulseCounter >= pulsePeriod ? pulseCounter - pulsePeriod : pulseCounter;
                    const F4 count = pulseCounter;
                    pulseCounter = pulseCounter + 1.0f;
                    // With a period of 100 and a threshold of 0.6, the pulse is positive for
                    // counts below 30 and negative for the rest.
                    const F4 pulseValue = count < pulsePeriod * gateThreshold * 0.5f ? pulseLevel : -pulseLevel;
                    const F4 m = modulator.step<restartPossible>();
                    g = pulseValue + modulatorLevel * m;
                    // The carrier passes only while pulse and modulator add up to more than zero;
                    // otherwise the last output is held.
                    c = g <= 0.0f ? holdFactor * lastOutput : c;
                }
                // Values this small become exactly 0, so a shrinking held output ends instead of
                // lingering in tiny numbers. This happens before lastOutput is saved, so the zero
                // persists while the gate stays closed.
                c = absOf (c) <= 1.0e-8f ? F4 {} : c;
                lastOutput = c;
                return carrierLevel * c + gateLevel * g;
            };

            // Warp amounts up to 0.0005 leave the ticks untouched.
            const I4 warping = warpValue > 0.0005f;
            F4 o;
            if constexpr (hq)
            {
                F4 t[4];
                // Only the first of the four ticks can restart an oscillator, because that step
                // clears the request in all lanes.
                t[0] = tick (std::true_type {});
                for (int k = 1; k < 4; ++k)
                    t[k] = tick (std::false_type {});
                if (any (warping))
                {
                    for (int l = 0; l < lanes; ++l)
                    {
                        if (warping[l] == 0)
                            continue;
                        // t holds one tick of four voices, while warpFour wants four ticks of one
                        // voice, so the values are turned round here and back afterwards.
                        float values[4] = { t[0][l], t[1][l], t[2][l], t[3][l] };
                        qpOscillators::Quarn_Pad::warpFour (values, warpValue[l]);
                        for (int k = 0; k < 4; ++k)
                            t[k][l] = values[k];
                    }
                }
                F4 sum {};
                for (int k = 0; k < 4; ++k)
                {
                    // The sum runs on across the ticks and is not reset: four ticks of 1 feed the
                    // smoothing 0.25, 0.5, 0.75 and 1.
                    sum += t[k];
                    padState1 = (sum * 0.25f) * inputGain1 + padState1 * feedback1;
                    padState2 = padState1 * inputGain2 + padState2 * feedback2;
                }
            }
            else
            {
                F4 t = tick (std::true_type {});
                if (any (warping))
                    for (int l = 0; l < lanes; ++l)
                        if (warping[l] != 0)
                            t[l] = qpOscillators::Quarn_Pad::warped (t[l], warpValue[l]);
                padState1 = t * inputGain1 + padState1 * feedback1;
                padState2 = padState1 * inputGain2 + padState2 * feedback2;
            }
            // Only pad mode 0 is limited to -1 to 1. The limit acts on the output, so padState2
            // itself carries on unclipped.
            if constexpr (padMode == 0)
                o = padState2 < -1.0f ? splat (-1.0f) : (1.0f < padState2 ? splat (1.0f) : padState2);
            else
                o = padState2;

            //======================================================================
            // 20-25: key tilt, dry path, gain, first DC blocker, amplitude, early noise.
            {
                // SynthVoiceMPE::keyTiltFactor, every lane every sample (the voice keeps it
                // while its inputs hold, which gives the same value).
                const F4 carrierHz = baseFrequency;
                // The floor of 32 keeps K - 12 at 20 or more, so the division below cannot hit
                // zero.
                const F4 K = maxOf (splat (32.0f), kbHz);
                const F4 J = 1.0f - kbGain;
                const F4 slope = minOf (6.0f * kbSlope * J, 3.0f * J);
                const F4 t = (carrierHz - 12.0f) / (K - 12.0f);
                // At 12 Hz t is 0 and the gain 1. At K t is 1, the slope terms cancel and 1 - J is
                // left, which is kbGain, so the curve meets the branch used above K.
                const F4 cubic = ((2.0f * J - slope) * t + (slope - 3.0f * J)) * t * t + 1.0f;

                const F4 aboveKnee = carrierHz / K;
                F4 octaves = toFloat (kelvarine::log2exp2::log2<D4, L4> (toDouble (aboveKnee)));
                // Zero, negative, infinite and NaN ratios lie outside what the vector logarithm is
                // used for and go to the scalar one.
                const I4 regular = (aboveKnee > 0.0f) & (aboveKnee <= std::numeric_limits<float>::max());
                if (! all (regular))
                    for (int l = 0; l < lanes; ++l)
                        if (regular[l] == 0)
                            octaves[l] = SynthVoiceMPE::log2Rounded (aboveKnee[l]);
                const F4 x = -0.5f * slope * octaves;
                // The constant is the base-2 logarithm of 10, so this is 10 to the power x: x = -1
                // gives 0.1.
                const F4 power = toFloat (kelvarine::log2exp2::exp2<D4, L4> (toDouble (x) * 3.32192809488736234787));

                // Both curves are computed in every lane and the comparison picks one.
                const F4 g = carrierHz <= K ? cubic : kbGain * power;
                // A quarter of the signal is exempt from the tilt: g = 0.5 gives 0.625. At 12 Hz
                // and below there is no tilt.
                tilt = carrierHz > 12.0f ? 0.75f * g + 0.25f : splat (1.0f);
            }
            o *= tilt;

            // Taken after the tilt but before the gain, DC blocker, noise and filters, so those do
            // not touch the dry path.
            const F4 dry = dryGain * o;
            F4 y = dc1.process (o * load (gainValue));
            // Key gain, envelope and LFO combine here; the product is reused for the noise, the
            // filtered signal, and the dry and sub path.
            const F4 amp = load (keyGainValue) * e * D (lfoGainDepth);

            // A voice's noise is added either here, where the filters shape it, or after them in
            // the later loop, never in both places.
            for (int l = 0; l < lanes; ++l)
                if (alive[l] && ! v[l]->noiseAfterFilter && v[l]->noise.on)
                    y[l] = v[l]->noise.tick (y[l], baseFrequency[l], amp[l]);

            //======================================================================
            // 26: the filters.
            F4 z = y;
            if constexpr (filtered)
            {
                const F4 Env = envFilter;
                F4 J, f1, f2;
                // J is the base frequency raised by the envelope, and the two cutoffs are fixed
                // multiples of it. With no envelope amount and a base of 100 Hz, mode 4 gives 50
                // and 200 Hz. Mode 3 squares the envelope, so low levels open the filter less.
                if constexpr (filterMode == 1)      { J = (Env * e + 1.0f) * baseFrequency;             f1 = 0.749153554f * J; f2 = 2.0f * J; }
                else if constexpr (filterMode == 2) { J = (2.0f * Env * e + 1.0f) * baseFrequency;      f1 = 0.66741991f * J;  f2 = 1.33483982f * J; }
                else if constexpr (filterMode == 3) { J = (4.0f * Env * e * e + 1.0f) * baseFrequency; f1 = 0.749153554f * J; f2 = 1.49830711f * J; }
                else if constexpr (filterMode == 4) { J = (2.0f * Env * e + 1.0f) * baseFrequency;      f1 = 0.5f * J;         f2 = 2.0f * J; }
                else                                { J = (2.0f * Env * e + 1.0f) * baseFrequency;      f1 = J;                f2 = 2.0f * J; }

                // Multiplying the ratios adds the LFO's and the control's shifts in semitones.
                const F4 total = load (lfoRatio) * load (shiftRatio) * 1.0f;
                // A filterQ of 0.707 without velocity shift gives a resonance of 1.414 and an R2
                // of 0.707.
                const F4 resonance = 2.0f * filterQ + 3.5f * vs;
                const F4 R2 = 1.0f / resonance;
                filter1.update (resonance, R2, f1 * total);
                filter2.update (resonance, R2, f2 * total);

                // The filters run side by side on the same input and are summed, not chained.
                z = (filter1.process (y) + filter2.process (y)) * 1.14f;
                z = dc2.process (z);
            }

            //======================================================================
            // 27-29: amplitude, late noise and saturation, lane by lane where they switch.
            z *= amp;
            for (int l = 0; l < lanes; ++l)
            {
                if (! alive[l])
                    continue;
                auto& s = *v[l];
                float zl = z[l];
                if (s.noiseAfterFilter && s.noise.on)
                    zl = s.noise.tick (zl, baseFrequency[l], amp[l]);

                // Runs after the late noise, so that noise is saturated along with the voice.
                z[l] = s.saturate (zl, vs[l]);
            }

            //======================================================================
            // 30: the sub oscillator, in double precision.
            subRatio = load (sustainRatio);
            // While the sweep ratio equals the sustain ratio the two cancel, and the sub runs at
            // half or a quarter of the frequency f.
            subFrequency = toDouble (baseFrequency) / toDouble (subRatio) * subOctave;
            const D4 fs = subFrequency;
            // Covers a fixed share of the remaining distance per sample: a coefficient of 0.5 goes
            // from 0 towards 1 by way of 0.5 and 0.75.
            subLevel += (subLevelTarget - subLevel) * subLevelCoefficient;
            subOscillator::step<D4, I4> (subPhase, subFeedback, subOutput, fs, subInverseRate, subStrain, subSmoothing);

            //======================================================================
            // 31: out, added in voice order.
            const F4 out = 0.5f * (z + (dry + toFloat (subOutput) * subLevel) * amp);
            // Float sums depend on their order. Adding the lanes together first would save work
            // but round differently from voices rendered one after another.
            for (int c = 0; c < numChannels; ++c)
                for (int l = 0; l < lanes; ++l)
                    if (alive[l])
                        channels[c][i] += out[l];

            // From here on storeLane may write the per-sample values back.
            sampled = true;
        }

        // Lanes whose note ended were stored before endNote; storing them again would undo it.
        for (int l = 0; l < lanes; ++l)
            if (alive[l])
                storeLane (l);
    }
}
