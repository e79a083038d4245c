#pragma once

#include "engine/VoiceGroupLanes.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <type_traits>

namespace kelvarine
{

// The voice's sample loop, written once for a pack of lanes: one voice alone (Pack<1>,
// SynthVoiceMPE::renderNextBlock) or several voices side by side, one per vector lane
// (VoiceGroupRenderer), built once per instruction set in translation units of their own.
// Every lane runs the same float and double operations in the same order as a voice alone,
// so the output and each voice's state afterwards are bit for bit those of rendering the
// voices one by one.
//
// Each chunk of samples runs in two passes. First every voice, in voice order, steps its
// own state machines (vibrato, ramps, envelope, LFO, noise level, pitch envelope, the
// blender's sine, decay and delay line) and writes their per-sample values; then the
// arithmetic runs across the lanes, stage by stage over the chunk: modulation, oscillator
// with the sub, tilt and gain, noise, filters, amplitude and saturation, mix. The random
// walk draws from one stream, so voices on it must draw in voice order: in a chunk they
// do, and over a longer call their envelope and LFO run ahead for the whole call first.
template <typename P>
struct VoiceGroupLoop
{
    using F = typename P::F;
    using D = typename P::D;
    using I = typename P::I;
    using FMask = typename P::FMask;
    static constexpr int N = P::size;
    static constexpr std::size_t laneCount = (std::size_t) N;
    static constexpr int chunk = SynthVoiceMPE::controlChunk;
    using Pad = qpOscillators::PadLanes<P>;
    using Raw = RawOscillatorLanes<P>;
    using Voices = SynthVoiceMPE* const*;
    using Values = SynthVoiceMPE::ControlValue;

    static void render (Voices v, int numVoices, float* const* channels, int numChannels, int startSample, int numSamples) noexcept;

private:
    // Values of the arithmetic that only change with their inputs; NaN keys never match,
    // so the first sample computes.
    struct Held
    {
        F modulatorHz, carrierHz, pulseHz, widthShape, pulseMix, period, tiltCarrier, tilt, subCarrier, subRatio;
        qpOscillators::CircleLanes<P> modulator, carrier;
        typename Pad::Levels levels;
        D subFrequency;
    };

    static constexpr std::size_t columnsSize = (std::size_t) SynthVoiceMPE::numControls * (std::size_t) chunk;

    // Everything of one call: the setup every lane shares (the push wrote the same into
    // every voice), the lanes, and what passes from stage to stage within a chunk.
    struct Group
    {
        Voices v;
        bool lfoToPitch, raw, padHq, filtered, blending;
        int32_t padMode;
        int oversampling;
        const voiceSteps::FilterModeCutoffs* cutoffRow;
        const kelvarine::SemitoneTable* semitones;

        VoiceGroupLanes<P> lanes;
        Held held;
        F widthInNow, widthFeedbackNow;   // a note from silence takes its first width whole
        bool widthStarting;
        bool sampled;
        bool tiltsMove;          // every sample of the stretch takes a new tilt: the sub steps beside them
        bool cutoffsReady;       // the band- or low-pass pair's cutoffs of the stretch came beside them too
        bool hqBesideSub;        // the phase-distortion oscillator's HQ stage runs beside them too
        bool alive[laneCount], ahead[laneCount], noiseBefore[laneCount], noiseAfter[laneCount];
        bool anyNoiseBefore, anyNoiseAfter;
        int ran[laneCount];
        unsigned steady;   // the control values that hold through the chunk's stretch (bit 1 << which)

        // Each voice's control values of a chunk, one column per value; for several lanes
        // they are interleaved, so a vector holds one value of every lane.
        alignas (32) float columns[laneCount][columnsSize];
        alignas (32) float interleaved[N == 1 ? 1 : columnsSize * laneCount];
        alignas (32) F vibratoValues[N == 1 ? 1 : chunk];   // the lanes' vibrato of a chunk, read by each voice
        alignas (32) F lfoValues[N == 1 ? 1 : chunk];       // and their LFO's table values

        // The stages' values of a chunk, sample by sample.
        alignas (32) F envelopes[chunk], carriers[chunk], amps[chunk], oscillator[chunk], dries[chunk], outs[chunk];
        alignas (32) F subValues[chunk], subLevels[chunk], tilts[chunk];
        alignas (32) F warps[chunk], thresholds[chunk], periods[chunk], pulseLevels[chunk], modulatorLevels[chunk];
        alignas (32) F carrierLevels[chunk], gateLevels[chunk], carrierK[chunk], modulatorK[chunk];
        alignas (32) I carrierIntervals[chunk], modulatorIntervals[chunk], harmonics[chunk];

        // A band- or low-pass pair's coefficients, sample by sample.
        struct Coefficients
        {
            F g1, h1, R21, g2, h2, R22;
        };
        Coefficients coefficients[chunk];

        // The phase-distortion oscillator's steps of each sample before its HQ stage.
        static constexpr int maxSteps = 4;
        F rawSteps[chunk][maxSteps];
        typename kelvarine::FilterLanes<P>::CutoffStep cutoffSteps[chunk][2];

        // Control value `which` of sample j in every lane, and in lane l.
        VELLORO_LANE_INLINE F value (int which, int j) const noexcept
        {
            if constexpr (N == 1)
                return columns[0][which * chunk + j];
            else
                return load (&interleaved[(std::size_t) ((which * chunk + j) * N)]);
        }
        VELLORO_LANE_INLINE float laneValue (int which, int j, int l) const noexcept { return columns[l][which * chunk + j]; }
    };

    static VELLORO_LANE_INLINE F load (const float* p) noexcept
    {
        F x;
        std::memcpy (&x, p, sizeof (x));
        return x;
    }

    // A vector of one value of each voice.
    template <typename T, typename Get>
    static VELLORO_LANE_INLINE T gather (Voices v, Get get) noexcept
    {
        T x {};
        for (int l = 0; l < N; ++l)
            lanes::setLane (x, l, get (*v[l]));
        return x;
    }

    //==============================================================================
    // The group's setup, its lanes from the voices, where each voice adds its noise; the
    // random walk's voices run ahead.
    static VELLORO_LANE_INLINE void begin (Group& g, int numVoices, int numSamples) noexcept
    {
        const SynthVoiceMPE& first = *g.v[0];
        g.lfoToPitch = first.lfoToPitch;
        g.raw = first.useRawOscillator;
        g.padMode = first.pad.mode < 0 || first.pad.mode > 2 ? 2 : first.pad.mode;   // the push writes 0..2
        g.padHq = first.pad.hqOn;
        g.oversampling = first.oversampling;
        const int filterMode = first.filterMode >= 0 && first.filterMode <= 6 ? first.filterMode : 0;
        g.filtered = filterMode >= 1 && filterMode <= 5;
        g.blending = filterMode == 6;
        g.cutoffRow = &voiceSteps::filterModeCutoffs[filterMode];
        g.semitones = &first.semitoneTable;

        g.lanes = VoiceGroupLanes<P> {};
        for (int l = 0; l < N; ++l)
            g.lanes.load (l, *g.v[l]);

        g.widthInNow = g.lanes.widthIn;
        g.widthFeedbackNow = g.lanes.widthFeedback;
        g.widthStarting = false;
        for (int l = 0; l < numVoices; ++l)
            if (! g.v[l]->pad.widthStarted)
            {
                lanes::setLane (g.widthInNow, l, 1.0f);
                lanes::setLane (g.widthFeedbackNow, l, 0.0f);
                g.widthStarting = true;
            }

        g.anyNoiseBefore = g.anyNoiseAfter = g.sampled = false;
        for (int l = 0; l < N; ++l)
        {
            const SynthVoiceMPE& s = *g.v[l];
            g.alive[l] = l < numVoices;
            g.noiseBefore[l] = g.alive[l] && s.noiseOn && ! s.noiseAfterFilter;
            g.noiseAfter[l] = g.alive[l] && s.noiseOn && s.noiseAfterFilter;
            g.anyNoiseBefore = g.anyNoiseBefore || g.noiseBefore[l];
            g.anyNoiseAfter = g.anyNoiseAfter || g.noiseAfter[l];
        }

        // Random-walk voices draw in voice order: over more than one chunk their envelope
        // and LFO run ahead for the whole call, voice by voice.
        for (int l = 0; l < N; ++l)
        {
            g.ahead[l] = g.alive[l] && numSamples > chunk && N > 1 && g.v[l]->lfoOn && g.v[l]->lfo.usesRandomStream();
            if (g.ahead[l])
                g.v[l]->runEnvelopeAndLfoAhead (numSamples);
        }

        g.held = Held {};
        const F none = lanes::splat<F> (std::numeric_limits<float>::quiet_NaN());
        g.held.modulatorHz = g.held.carrierHz = g.held.pulseHz = g.held.widthShape = g.held.pulseMix = none;
        g.held.tiltCarrier = g.held.subCarrier = g.held.subRatio = none;
    }

    // Lane l back into its voice.
    static VELLORO_LANE_INLINE void store (const Group& g, int l) noexcept
    {
        g.lanes.store (l, *g.v[l], g.sampled, g.filtered || g.blending);
    }

    //==============================================================================
    // Pass 1: each voice's state machines, in voice order (the vibrato and the LFO's table
    // of every lane first, side by side). Lanes without a voice, or past its note, repeat a
    // live lane's values, so their arithmetic stays in range; nothing of theirs is kept.
    // Returns false when no lane runs.
    static VELLORO_LANE_INLINE bool runControls (Group& g, int chunkStart, int count, int numSamples) noexcept
    {
        if constexpr (N > 1)
        {
            stepVibratoAhead (g, chunkStart, count, numSamples);
            stepLfoAhead (g, count);
        }
        int longest = -1;
        unsigned steady = ~0u;
        for (int l = 0; l < N; ++l)
        {
            g.ran[l] = 0;
            if (! g.alive[l])
                continue;
            unsigned steadyHere;
            g.ran[l] = g.v[l]->runControls (g.columns[l], chunkStart, count, numSamples, g.ahead[l], steadyHere);
            steady &= steadyHere;
            if (longest < 0 || g.ran[l] > g.ran[longest])
                longest = l;
        }
        if (longest < 0)
            return false;

        if constexpr (N > 1)
        {
            const int end = g.ran[longest];
            // Values that hold in every lane through the stretch (a lane whose note ends
            // early takes the rest of another's, so none of those hold).
            g.steady = steady;
            for (int l = 0; l < N; ++l)
                if (g.alive[l] && g.ran[l] < end)
                    g.steady = 0;
            for (int l = 0; l < N; ++l)
                if (g.ran[l] < end)
                    for (int which = 0; which < SynthVoiceMPE::numControls; ++which)
                        std::memcpy (&g.columns[l][which * chunk + g.ran[l]], &g.columns[longest][which * chunk + g.ran[l]],
                                     sizeof (float) * (std::size_t) (end - g.ran[l]));
            interleave (g, end);
        }
        return true;
    }

    // Lane l of a chunk's values in lanes, for its voice's runControls.
    static VELLORO_LANE_INLINE void offerLane (SynthVoiceMPE::ChunkAhead& ahead, const F* values, int l) noexcept
    {
        ahead.ready = true;
        ahead.values = reinterpret_cast<const float*> (values) + l;
        ahead.stride = N;
    }

    // The vibrato of a chunk in every lane at once, as each voice's runControls steps it
    // when its note runs to the chunk's end (which then takes these instead). Every voice
    // reads the one vibrato table.
    static VELLORO_LANE_INLINE void stepVibratoAhead (Group& g, int first, int count, int total) noexcept
    {
        const Voices v = g.v;
        F phase = gather<F> (v, [] (const SynthVoiceMPE& s) { return s.vibratoPhase; });
        F increment = gather<F> (v, [] (const SynthVoiceMPE& s) { return s.vibratoIncrement; });
        const F refreshedIncrement = gather<F> (v, [] (const SynthVoiceMPE& s) { return s.refreshedVibratoIncrement(); });
        bool heard = false;
        for (int l = 0; l < N; ++l)
            heard = heard || (g.alive[l] && v[l]->vibratoHeard());

        const bool refreshed = voiceSteps::vibratoRun<F, I> (v[0]->vibratoTable, heard, phase, increment, refreshedIncrement,
                                                             first, count, total, g.vibratoValues);
        for (int l = 0; l < N; ++l)
        {
            if (! g.alive[l])
                continue;
            auto& ahead = v[l]->vibratoAhead;
            offerLane (ahead, g.vibratoValues, l);
            ahead.refreshed = refreshed;
            ahead.phase = lanes::lane (phase, l);
            ahead.increment = lanes::lane (increment, l);
        }
    }

    // The LFO's table values of a chunk in every lane at once, for the voices whose LFO
    // reads its table, as each voice's runControls reads them when its note runs to the
    // chunk's end (which then takes these instead). Each lane reads its own voice's table.
    static VELLORO_LANE_INLINE void stepLfoAhead (Group& g, int count) noexcept
    {
        const Voices v = g.v;
        bool reads[laneCount], any = false;
        for (int l = 0; l < N; ++l)
        {
            reads[l] = g.alive[l] && v[l]->lfoOn && v[l]->lfo.readsTable();
            any = any || reads[l];
        }
        if (! any)
            return;

        // The phases as unsigned lanes, which wrap as the LFO's own phase does.
        using U = typename P::U;
        U phase = gather<U> (v, [] (const SynthVoiceMPE& s) { return s.lfo.phase; });
        const U increment = gather<U> (v, [] (const SynthVoiceMPE& s) { return s.lfo.phaseIncrement; });
        for (int j = 0; j < count; ++j)
        {
            const U i = phase >> 24;
            const F f = LFO::tableFraction (lanes::toFloat ((I) (phase & 0xFFFFFFu)));
            phase += increment;
            F below = f, above = f;
            for (int l = 0; l < N; ++l)
            {
                lanes::setLane (below, l, v[l]->lfo.table[i[l]]);
                lanes::setLane (above, l, v[l]->lfo.table[i[l] + 1]);
            }
            g.lfoValues[j] = LFO::between (below, above, f);
        }
        for (int l = 0; l < N; ++l)
        {
            if (! reads[l])
                continue;
            offerLane (v[l]->lfoAhead, g.lfoValues, l);
            v[l]->lfoAhead.phase = phase[l];
        }
    }

    // Four samples of four lanes' columns turned into four vectors of the lanes.
    static VELLORO_LANE_INLINE void transposeColumns (const float* a, const float* b, const float* c, const float* d,
                                                      lanes::Float4 (&rows)[4]) noexcept
    {
        lanes::Float4 x[4];
        std::memcpy (&x[0], a, sizeof (lanes::Float4));
        std::memcpy (&x[1], b, sizeof (lanes::Float4));
        std::memcpy (&x[2], c, sizeof (lanes::Float4));
        std::memcpy (&x[3], d, sizeof (lanes::Float4));
        lanes::transpose (x, rows);
    }

    // Every value of `count` samples from the lanes' columns into vectors of the lanes,
    // four samples at a time (the columns hold whole chunks, so the last four may read
    // past `count`).
    static VELLORO_LANE_INLINE void interleave (Group& g, int count) noexcept
    {
        static_assert (N == 4 || N == 8);
        for (int which = 0; which < SynthVoiceMPE::numControls; ++which)
        {
            // The noise layer reads its voice's own column; some values serve one setup only.
            if (which == Values::noiseGainControl || (which == Values::modulatorControl && g.raw)
                || (which == Values::cutoffShiftControl && ! (g.filtered || g.blending))
                || (which == Values::blenderReadControl && ! g.blending))
                continue;
            // A value that holds: every lane's one value, sample after sample.
            if (((g.steady >> which) & 1u) != 0)
            {
                F held;
                for (int l = 0; l < N; ++l)
                    lanes::setLane (held, l, g.columns[l][which * chunk]);
                for (int j = 0; j < count; ++j)
                    std::memcpy (&g.interleaved[(std::size_t) ((which * chunk + j) * N)], &held, sizeof (held));
                continue;
            }
            for (int j = 0; j < count; j += 4)
            {
                const int at = which * chunk + j;
                lanes::Float4 low[4];
                transposeColumns (&g.columns[0][at], &g.columns[1][at], &g.columns[2][at], &g.columns[3][at], low);
                if constexpr (N == 4)
                {
                    std::memcpy (&g.interleaved[(std::size_t) (at * N)], low, sizeof (low));
                }
                else
                {
                    lanes::Float4 high[4];
                    transposeColumns (&g.columns[4][at], &g.columns[5][at], &g.columns[6][at], &g.columns[7][at], high);
                    for (int k = 0; k < 4; ++k)
                    {
                        const F row = lanes::joinHalves (low[k], high[k]);
                        std::memcpy (&g.interleaved[(std::size_t) ((at + k) * N)], &row, sizeof (row));
                    }
                }
            }
        }
    }

    //==============================================================================
    // Pass 2: the arithmetic of samples from .. to - 1 of a chunk across the lanes, stage by
    // stage, each over the whole stretch with its own state in registers.
    static VELLORO_LANE_INLINE void samples (Group& g, float* const* channels, int numChannels, int offset, int from, int to) noexcept
    {
        modulation (g, from, to);
        g.tiltsMove = tiltsMove (g, from, to);
        g.cutoffsReady = g.hqBesideSub = false;
        if (g.raw)
            rawOscillator (g, from, to);
        else
            padOscillator (g, from, to);
        g.lanes.carrier = g.carriers[to - 1];
        g.sampled = true;
        if (g.tiltsMove)
            besideSub (g, from, to);
        tiltAndGain (g, from, to);
        if (g.anyNoiseBefore)
            noise (g, g.noiseBefore, from, to);
        if (g.filtered || g.blending)
            filters (g, from, to);
        amplitudeAndSaturation (g, from, to);
        mix (g, channels, numChannels, offset, from, to);
    }

    // The LFO's depths, the envelope, the carrier frequency; the width smoothing (which
    // runs whichever oscillator sounds) and the sounding oscillator's controls.
    static VELLORO_LANE_INLINE void modulation (Group& g, int from, int to) noexcept
    {
        using namespace voiceSteps;
        using lanes::splat;
        const auto& s = g.lanes;
        F smoothed = s.smoothedWidth, widthIn = g.widthInNow, widthFeedback = g.widthFeedbackNow;
        bool starting = g.widthStarting;
        for (int j = from; j < to; ++j)
        {
            const F vs = g.value (Values::velocityShiftControl, j);
            const F u = 0.5f * g.value (Values::lfoControl, j) + 0.5f;
            const F m1 = lfoDepthFactor (s.lfoOnFactor, s.lfoDepth2, u);
            const F m2 = lfoDepthFactor (s.lfoOnFactor, s.lfoMixDepth, u);
            const F e = lanes::limit (F {}, splat<F> (1.0f), g.value (Values::envelopeControl, j));
            const F carrier = g.value (Values::sweepRatioControl, j) * g.value (Values::frequencyControl, j);
            g.envelopes[j] = e;
            g.carriers[j] = carrier;
            g.amps[j] = g.value (Values::keyGainControl, j) * e * lfoDepthFactor (s.lfoOnFactor, s.lfoGainDepth, u);

            const F width = padWidth (s.padWidth, s.envToHarmonics, e);
            smoothed = lanes::minOf (splat<F> (1.0f), padWidthSquared (g.lfoToPitch, width, m1)) * widthIn + smoothed * widthFeedback;
            if (starting)
            {
                widthIn = s.widthIn;
                widthFeedback = s.widthFeedback;
                starting = false;
            }
            const F padW = lanes::maxOf (splat<F> (1.0e-11f), smoothed);
            const F warpAmount = g.value (Values::warpControl, j);

            if (! g.raw)
            {
                g.warps[j] = 2.0f * warpAmount;
                padControls (g, j, carrier, padW, vs, m2);
                continue;
            }
            F shape, widthFactor;
            I harmonic;
            rawControls<P> (g.lfoToPitch, m1, m2, s.envToHarmonics, e, s.rawPulseShape, s.rawHarmonicDrive, s.rawWidth,
                            shape, harmonic, widthFactor);
            g.thresholds[j] = shape;
            g.modulatorLevels[j] = widthFactor;
            g.harmonics[j] = harmonic;
            g.periods[j] = s.rawRate > 0.0f ? (0.5f * carrier) / s.rawRate : F {};
            g.warps[j] = warpAmount;
        }
        g.lanes.smoothedWidth = smoothed;
        g.widthInNow = widthIn;
        g.widthFeedbackNow = widthFeedback;
        g.widthStarting = starting;
    }

    // The pad's gate threshold, tuning, pulse period and levels at sample j; the tuning,
    // period and levels kept while their inputs hold.
    static VELLORO_LANE_INLINE void padControls (Group& g, int j, const F& carrier, const F& padW, const F& vs, const F& m2) noexcept
    {
        auto& s = g.lanes;
        auto& held = g.held;
        const F widthShape = lanes::sqrtOf (padW) * 0.4f + 0.6f;
        const F pulseMix = lanes::limit (F {}, lanes::splat<F> (1.0f), (0.6f * vs + s.pulseMixSquared) * m2);
        g.thresholds[j] = qpOscillators::Quarn_Pad::gateThresholdFor (g.padMode, padW);

        F modulatorHz;
        const F pulseHz = Pad::pulseFrequency (g.padMode, g.value (Values::modulatorControl, j), carrier, s.beatingHz,
                                               s.trackModulator, modulatorHz);
        if (! lanes::allOf (modulatorHz == held.modulatorHz))
        {
            held.modulatorHz = modulatorHz;
            held.modulator.tune (modulatorHz, s.modulatorRate, s.modulatorRadians);
        }
        if (! lanes::allOf (carrier == held.carrierHz))
        {
            held.carrierHz = carrier;
            held.carrier.tune (carrier, s.carrierRate, s.carrierRadians);
        }
        if (! lanes::allOf (pulseHz == held.pulseHz))
        {
            held.pulseHz = pulseHz;
            held.period = s.counterRate / Pad::limitedPulseFrequency (pulseHz, s.counterRate);
        }
        if (! lanes::allOf ((widthShape == held.widthShape) & (pulseMix == held.pulseMix)))
        {
            held.widthShape = widthShape;
            held.pulseMix = pulseMix;
            // The smoothed width stays within 0..1, so the shape within 0.6..1.
            Pad::template levels<true> (g.padMode, widthShape, pulseMix, held.levels);
        }
        g.modulatorK[j] = held.modulator.k;
        g.modulatorIntervals[j] = held.modulator.renormInterval;
        g.carrierK[j] = held.carrier.k;
        g.carrierIntervals[j] = held.carrier.renormInterval;
        g.periods[j] = held.period;
        g.pulseLevels[j] = held.levels.pulse;
        g.modulatorLevels[j] = held.levels.modulator;
        g.carrierLevels[j] = held.levels.carrier;
        g.gateLevels[j] = held.levels.gate;
        s.padWidthLast = padW;
        s.widthShape = widthShape;
        s.pulseMix = pulseMix;
    }

    // The sub oscillator at sample j, one or two octaves below the carrier without its
    // pitch envelope, in double precision. Each sample's step waits for the last one's, so
    // it steps beside the oscillator, whose own work fills that wait.
    using Sub = typename VoiceGroupLanes<P>::Sub;

    static VELLORO_LANE_INLINE void stepSub (Group& g, int j, Sub& sub) noexcept
    {
        const auto& s = g.lanes;
        auto& held = g.held;
        const F ratio = g.value (Values::sustainRatioControl, j);
        if (! lanes::allOf ((g.carriers[j] == held.subCarrier) & (ratio == held.subRatio)))
        {
            held.subCarrier = g.carriers[j];
            held.subRatio = ratio;
            held.subFrequency = lanes::toDouble<D> (g.carriers[j]) / lanes::toDouble<D> (ratio) * s.subOctave;
        }
        sub.level = sub.level + (s.subLevelTarget - sub.level) * s.subLevelCoefficient;
        subOscillator::step<D> (sub.phase, sub.feedback, sub.output, held.subFrequency, s.subInverseRate, s.subStrain, s.subSmoothing);
        g.subValues[j] = lanes::toFloat (sub.output);
        g.subLevels[j] = sub.level;
    }

    // The pad oscillator, and the sub beside it.
    static VELLORO_LANE_INLINE void padOscillator (Group& g, int from, int to) noexcept
    {
        auto& s = g.lanes;
        auto state = s.pad;
        auto filters = s.padFilters;
        auto sub = s.sub;
        typename Pad::Controls controls;
        controls.holdFactor = s.padControls.holdFactor;
        for (int j = from; j < to; ++j)
        {
            state.carrier.k = g.carrierK[j];
            state.carrier.renormInterval = g.carrierIntervals[j];
            state.modulator.k = g.modulatorK[j];
            state.modulator.renormInterval = g.modulatorIntervals[j];
            controls.gateThreshold = g.thresholds[j];
            controls.pulsePeriod = g.periods[j];
            controls.levels = { g.pulseLevels[j], g.modulatorLevels[j], g.carrierLevels[j], g.gateLevels[j] };
            g.oscillator[j] = Pad::output (state, g.padMode, g.padHq, controls, g.warps[j], filters);
            if (! g.tiltsMove)
                stepSub (g, j, sub);
        }
        s.pad = state;
        s.padFilters = filters;
        s.sub = sub;
        s.padControls.gateThreshold = g.thresholds[to - 1];
        s.padControls.pulsePeriod = g.periods[to - 1];
        s.padWarp = g.warps[to - 1];
    }

    // The phase-distortion oscillator, warped, and the sub beside it.
    static VELLORO_LANE_INLINE void rawOscillator (Group& g, int from, int to) noexcept
    {
        auto& s = g.lanes;
        auto state = s.raw;
        auto hq = s.hq;
        auto sub = s.sub;
        // Where the sub steps later, the HQ stage goes beside it.
        g.hqBesideSub = g.tiltsMove && g.oversampling > 1 && g.oversampling <= Group::maxSteps;
        for (int j = from; j < to; ++j)
        {
            const typename Raw::Controls controls { g.periods[j], g.thresholds[j], g.harmonics[j], g.modulatorLevels[j] };
            if (g.hqBesideSub)
            {
                rawSample<false> (g, state, hq, controls, g.rawSteps[j]);
                continue;
            }
            const F h = rawSample<true> (g, state, hq, controls, nullptr);
            g.oscillator[j] = rawWarp (g, h, j);
            if (! g.tiltsMove)
                stepSub (g, j, sub);
        }
        s.raw = state;
        s.hq = hq;
        s.sub = sub;
        s.rawFrequency = 0.5f * g.carriers[to - 1];
        s.rawIncrement = g.periods[to - 1];
        s.rawHarmonic = g.harmonics[to - 1];
        s.rawWidthFactor = g.modulatorLevels[to - 1];
    }

    // Where packing lanes takes one instruction (AVX-512) the cosines of a sample's HQ steps
    // are taken together; elsewhere each step takes its own.
    static constexpr bool packsCosines = P::isa == lanes::Isa::avx512;

    // The oscillator's warp at sample j.
    static VELLORO_LANE_INLINE F rawWarp (const Group& g, const F& h, int j) noexcept
    {
        return voiceSteps::rawWarp (h, g.warps[j], [] (const F& x, const F& amount) { return Pad::warpFold (x, amount); });
    }

    // One sample of the phase-distortion oscillator: `oversampling` steps with the same
    // controls, with more than one through the HQ stage; or (not `filtered`) the steps'
    // values into `steps`, for the HQ stage to take later.
    template <bool filtered>
    static VELLORO_LANE_INLINE F rawSample (const Group& g, typename Raw::State& state, typename Raw::FilterState& hq,
                                            const typename Raw::Controls& controls, F* steps) noexcept
    {
        const auto& s = g.lanes;
        if (filtered && g.oversampling <= 1)
            return Raw::process (state, s.rawSetup, controls);
        F h {};
        const auto take = [&] (int i, const F& x) {
            if constexpr (filtered)
                h = Raw::filter (hq, s.hqSetup, x);
            else
                steps[i] = x;
        };
        if constexpr (! packsCosines)
        {
            for (int i = 0; i < g.oversampling; ++i)
                take (i, Raw::process (state, s.rawSetup, controls));
        }
        else
        {
            for (int firstStep = 0; firstStep < g.oversampling; firstStep += Raw::stepsTogether)
            {
                const int count = std::min (Raw::stepsTogether, g.oversampling - firstStep);
                typename Raw::Step stepsNow[Raw::stepsTogether];
                F cosines[Raw::stepsTogether][4];   // finish reads only what cosinesOfSteps writes
                for (int i = 0; i < count; ++i)
                    stepsNow[i] = Raw::begin (state, s.rawSetup, controls);
                cosinesOfSteps (stepsNow, count, cosines);
                for (int i = 0; i < count; ++i)
                    take (firstStep + i, Raw::finish (stepsNow[i], cosines[i]));
            }
        }
        return h;
    }

    // The cosines of a sample's steps together: the falling lanes' arguments of all the
    // steps are packed first (in step order, lanes lowest first), so the rising lanes
    // (about a quarter) cost none.
    static VELLORO_LANE_INLINE void cosinesOfSteps (const typename Raw::Step* steps, int count, F (*cosines)[4]) noexcept
    {
        // Every argument of every step, and a vector's room past the last.
        alignas (32) float packed[(std::size_t) (Raw::stepsTogether * 4 + 1) * laneCount];
        unsigned needs[Raw::stepsTogether][4];
        int packedCount = 0;
        for (int i = 0; i < count; ++i)
        {
            const unsigned falling = ~lanes::laneBits (steps[i].rising) & ((1u << N) - 1u);
            const unsigned fading = lanes::laneBits (steps[i].fadingFall);
            for (int a = 0; a < 4; ++a)
            {
                needs[i][a] = a < 2 ? falling : fading;
                if (needs[i][a] != 0)
                    packedCount += lanes::compressLanes (needs[i][a], steps[i].arguments[a], &packed[packedCount]);
            }
        }
        // The last vector's spare lanes take zero: its cosine settles at once.
        const F zero {};
        std::memcpy (&packed[packedCount], &zero, sizeof (zero));
        for (int k = 0; k < packedCount; k += N)
        {
            const F y = kelvarine::cosine::cosOfLanes<P> (load (&packed[k]));
            std::memcpy (&packed[k], &y, sizeof (y));
        }
        // (Cosines no lane needs go unread.)
        int at = 0;
        for (int i = 0; i < count; ++i)
            for (int a = 0; a < 4; ++a)
                if (needs[i][a] != 0)
                {
                    lanes::expandLanes (needs[i][a], &packed[at], cosines[i][a]);
                    at += lanes::bitCount (needs[i][a]);
                }
    }

    // The sub's steps, each of which waits for the last one's, with work beside them: the
    // phase-distortion oscillator's HQ stage (another such chain), and what waits on no
    // earlier sample's, the tilts' exponents and a band- or low-pass pair's cutoffs (where
    // every sample brings a new carrier, which moves them all).
    static VELLORO_LANE_INLINE void besideSub (Group& g, int from, int to) noexcept
    {
        auto& s = g.lanes;
        const voiceSteps::KeyTilt<P> keyTilt (s.kbHz, s.kbGain, s.kbSlope);
        auto sub = s.sub;
        auto f1 = s.filter1;
        auto f2 = s.filter2;
        auto hq = s.hq;
        for (int j = from; j < to; ++j)
        {
            stepSub (g, j, sub);
            if (g.hqBesideSub)
            {
                F h {};
                for (int i = 0; i < g.oversampling; ++i)
                    h = Raw::filter (hq, s.hqSetup, g.rawSteps[j][i]);
                g.oscillator[j] = rawWarp (g, h, j);
            }
            g.tilts[j] = keyTilt.exponent (g.carriers[j]);
            if (g.filtered)
                pairCutoffs (g, f1, f2, j);
        }
        s.sub = sub;
        if (g.hqBesideSub)
            s.hq = hq;
        if (g.filtered)
        {
            s.filter1 = f1;
            s.filter2 = f2;
            g.cutoffsReady = true;
        }
    }

    // Whether every sample of the stretch brings a new carrier (vibrato) with some lane
    // above its knee: then the tilts take their steps over the stretch in turn.
    static VELLORO_LANE_INLINE bool tiltsMove (const Group& g, int from, int to) noexcept
    {
        const auto& s = g.lanes;
        if (! lanes::anyOf (lanes::notOf (g.carriers[from] <= lanes::maxOf (lanes::splat<F> (32.0f), s.kbHz))))
            return false;
        for (int j = from; j < to; ++j)
            if (! lanes::anyOf (g.carriers[j] != (j == from ? g.held.tiltCarrier : g.carriers[j - 1])))
                return false;
        return true;
    }

    // Key tilt, the dry path, gain and the first DC blocker (and the sub beside the tilts
    // where they move).
    static VELLORO_LANE_INLINE void tiltAndGain (Group& g, int from, int to) noexcept
    {
        auto& s = g.lanes;
        auto& held = g.held;
        // The tilts first: one sample's does not wait for the last one's.
        const voiceSteps::KeyTilt<P> keyTilt (s.kbHz, s.kbGain, s.kbSlope);
        if (g.tiltsMove)
        {
            // Each step of the tilts over the stretch in turn, the first beside the sub.
            for (int j = from; j < to; ++j)
                g.tilts[j] = keyTilt.power (g.tilts[j]);
            for (int j = from; j < to; ++j)
                g.tilts[j] = keyTilt.finish (g.carriers[j], g.tilts[j], true);
            held.tiltCarrier = g.carriers[to - 1];
            held.tilt = g.tilts[to - 1];
        }
        else
        {
            F tiltCarrier = held.tiltCarrier, tilt = held.tilt;
            for (int j = from; j < to; ++j)
            {
                if (! lanes::allOf (g.carriers[j] == tiltCarrier))
                {
                    tiltCarrier = g.carriers[j];
                    tilt = keyTilt (tiltCarrier);
                }
                g.tilts[j] = tilt;
            }
            held.tiltCarrier = tiltCarrier;
            held.tilt = tilt;
        }
        auto dc = s.dc1;
        for (int j = from; j < to; ++j)
        {
            const F o = g.oscillator[j] * g.tilts[j];
            g.dries[j] = s.dryGain * o;
            g.oscillator[j] = dc.process (o * g.value (Values::gainControl, j));
        }
        s.dc1 = dc;
    }

    // The noise layer, voice by voice, for the lanes `where` says.
    static VELLORO_LANE_INLINE void noise (Group& g, const bool* where, int from, int to) noexcept
    {
        for (int l = 0; l < N; ++l)
        {
            if (! (g.alive[l] && where[l]))
                continue;
            auto& s = *g.v[l];
            for (int j = from; j < to; ++j)
            {
                s.noise.gain = g.laneValue (Values::noiseGainControl, j, l);
                lanes::setLane (g.oscillator[j], l, s.noise.tick (lanes::lane (g.oscillator[j], l), lanes::lane (g.carriers[j], l),
                                                                 lanes::lane (g.amps[j], l)));
            }
        }
    }

    // The semitone table's ratioFor lane by lane.
    static VELLORO_LANE_INLINE F ratiosFor (const kelvarine::SemitoneTable& table, const F& semitones) noexcept
    {
        F r = semitones;
        for (int l = 0; l < N; ++l)
            lanes::setLane (r, l, table.ratioFor (lanes::lane (semitones, l)));
        return r;
    }

    // A band- or low-pass pair's coefficients in two steps: their cutoffs' smoothers at
    // sample j, then g and h from them (their cutoffs do not hang on the filters' outputs,
    // so one sample's tangents need not wait for the last one's filtering).
    static VELLORO_LANE_INLINE void pairCutoffs (Group& g, kelvarine::FilterLanes<P>& f1, kelvarine::FilterLanes<P>& f2, int j) noexcept
    {
        const auto& s = g.lanes;
        const auto& row = *g.cutoffRow;
        const F vs = g.value (Values::velocityShiftControl, j);
        const F J = voiceSteps::filterModeJ (row, s.envFilter, g.envelopes[j], g.carriers[j]);
        const F total = g.value (Values::cutoffShiftControl, j) * 1.0f;
        const F D = 2.0f * s.filterQ + 3.5f * vs;
        g.cutoffSteps[j][0] = f1.stepCutoff (D, 1.0f / D, row.ratio1 * J * total);
        g.cutoffSteps[j][1] = f2.stepCutoff (D, 1.0f / D, row.ratio2 * J * total);
    }

    static VELLORO_LANE_INLINE void pairCoefficients (Group& g, kelvarine::FilterLanes<P>& f1, kelvarine::FilterLanes<P>& f2, int j) noexcept
    {
        const auto& steps = g.cutoffSteps[j];
        f1.takeCoefficients (steps[0]);
        f2.takeCoefficients (steps[1]);
        g.coefficients[j] = { f1.g, f1.h, steps[0].R2, f2.g, f2.h, steps[1].R2 };
    }

    // The filters of the mode (a band- or low-pass pair in parallel, or the blender), then
    // the second DC blocker.
    static VELLORO_LANE_INLINE void filters (Group& g, int from, int to) noexcept
    {
        auto& s = g.lanes;
        const auto& row = *g.cutoffRow;
        auto f1 = s.filter1;
        auto f2 = s.filter2;
        auto dc = s.dc2;
        if (g.filtered)
        {
            // A band- or low-pass pair: the cutoffs first (unless they came beside the sub),
            // then the coefficients and the filters.
            if (! g.cutoffsReady)
                for (int j = from; j < to; ++j)
                    pairCutoffs (g, f1, f2, j);
            // The coefficients a few samples ahead of the filters, whose steps each wait for
            // the last one's.
            constexpr int ahead = 4;
            for (int j = from; j < std::min (to, from + ahead); ++j)
                pairCoefficients (g, f1, f2, j);
            for (int j = from; j < to; ++j)
            {
                if (j + ahead < to)
                    pairCoefficients (g, f1, f2, j + ahead);
                const F y = g.oscillator[j];
                const auto& c = g.coefficients[j];
                g.oscillator[j] = dc.process ((f1.processWith (y, c.g1, c.h1, c.R21) + f2.processWith (y, c.g2, c.h2, c.R22)) * 1.14f);
            }
            s.filter1 = f1;
            s.filter2 = f2;
            s.dc2 = dc;
            return;
        }
        for (int j = from; j < to; ++j)
        {
            const F y = g.oscillator[j];
            const F vs = g.value (Values::velocityShiftControl, j);
            const F J = voiceSteps::filterModeJ (row, s.envFilter, g.envelopes[j], g.carriers[j]);
            const F shift = g.value (Values::cutoffShiftControl, j);
            // The blender: the low-passed input moves the filters' cutoff and mixes with its
            // all-passed self through the delayed sine.
            const F a = f1.process (y);
            const F r6 = ratiosFor (*g.semitones, (s.blenderFmEnv * g.envelopes[j] * 36.0f + s.blenderFmDepth) * a * s.keyScale);
            const F total = shift * r6;
            voiceSteps::filterCoefficients<P> (f1, f2, true, s.filterQ, vs, row.ratio1 * J * total, row.ratio2 * J * total);
            const F b = f2.process (a);
            const F rv = g.value (Values::blenderReadControl, j);
            g.oscillator[j] = dc.process ((a * (s.blenderNegates ? -rv : rv) + (1.0f - rv) * b) * 1.14f);
        }
        s.filter1 = f1;
        s.filter2 = f2;
        s.dc2 = dc;
    }

    // Amplitude, the noise layer after the filters, saturation where it switches on.
    static VELLORO_LANE_INLINE void amplitudeAndSaturation (Group& g, int from, int to) noexcept
    {
        for (int j = from; j < to; ++j)
            g.oscillator[j] = g.oscillator[j] * g.amps[j];
        if (g.anyNoiseAfter)
            noise (g, g.noiseAfter, from, to);

        auto& s = g.lanes;
        auto positive = s.wasPositive;
        auto active = s.saturationActive;
        for (int j = from; j < to; ++j)
        {
            F z = g.oscillator[j];
            active = ((z <= 0.0f) & positive) ? s.saturationOn : active;
            positive = z > 0.0f;
            if (lanes::anyOf (active))
                for (int l = 0; l < N; ++l)
                    if (g.alive[l] && lanes::laneSet (active, l))
                        lanes::setLane (z, l, g.v[l]->saturateActive (lanes::lane (z, l),
                                                                      lanes::lane (g.value (Values::velocityShiftControl, j), l)));
            g.oscillator[j] = z;
        }
        s.wasPositive = positive;
        s.saturationActive = active;
    }

    // Four samples of every lane, turned about: byLane[l] holds lane l's four.
    static VELLORO_LANE_INLINE void lanesOfFour (const F* samples, lanes::Float4 (&byLane)[laneCount]) noexcept
    {
        lanes::Float4 x[4], rows[4];
        for (int half = 0; half < N / 4; ++half)
        {
            for (int k = 0; k < 4; ++k)
            {
                if constexpr (N == 4)
                    x[k] = samples[k];
                else
                    x[k] = half == 0 ? lanes::lowHalf (samples[k]) : lanes::highHalf (samples[k]);
            }
            lanes::transpose (x, rows);
            for (int k = 0; k < 4; ++k)
                byLane[4 * half + k] = rows[k];
        }
    }

    // Out, with the dry path and the sub, added in voice order: each sample takes lane 0
    // first, then lane 1 and on, four samples at a time.
    static VELLORO_LANE_INLINE void mix (Group& g, float* const* channels, int numChannels, int offset, int from, int to) noexcept
    {
        for (int j = from; j < to; ++j)
            g.outs[j] = 0.5f * (g.oscillator[j] + (g.dries[j] + g.subValues[j] * g.subLevels[j]) * g.amps[j]);
        int j = from;
        if constexpr (N > 1)
        {
            for (; j + 4 <= to; j += 4)
            {
                lanes::Float4 byLane[laneCount];
                lanesOfFour (&g.outs[j], byLane);
                for (int c = 0; c < numChannels; ++c)
                {
                    float* const channel = channels[c] + offset + j;
                    lanes::Float4 sum;
                    std::memcpy (&sum, channel, sizeof (sum));
                    for (int l = 0; l < N; ++l)
                        if (g.alive[l])
                            sum = sum + byLane[l];
                    std::memcpy (channel, &sum, sizeof (sum));
                }
            }
        }
        for (int c = 0; c < numChannels; ++c)
        {
            float* const channel = channels[c] + offset;
            for (int k = j; k < to; ++k)
                for (int l = 0; l < N; ++l)
                    if (g.alive[l])
                        channel[k] += lanes::lane (g.outs[k], l);
        }
    }

    // Notes that end at sample `at` of the chunk: their lanes are kept and their voices
    // freed. Whether a lane still runs.
    static VELLORO_LANE_INLINE bool endNotes (Group& g, int at) noexcept
    {
        bool any = false;
        for (int l = 0; l < N; ++l)
        {
            if (g.alive[l] && g.ran[l] == at)
            {
                store (g, l);
                g.v[l]->endNote();
                g.alive[l] = false;
            }
            any = any || g.alive[l];
        }
        return any;
    }
};

template <typename P>
void VoiceGroupLoop<P>::render (Voices v, int numVoices, float* const* channels, int numChannels, int startSample, int numSamples) noexcept
{
    Group g;
    g.v = v;
    begin (g, numVoices, numSamples);
    for (int chunkStart = 0; chunkStart < numSamples; chunkStart += chunk)
    {
        const int count = std::min (chunk, numSamples - chunkStart);
        if (! runControls (g, chunkStart, count, numSamples))
            break;

        // One stretch of samples at a time, up to where the next note ends.
        for (int from = 0; from < count;)
        {
            int to = count;
            for (int l = 0; l < N; ++l)
                if (g.alive[l])
                    to = std::min (to, g.ran[l]);
            if (to > from)
            {
                samples (g, channels, numChannels, startSample + chunkStart, from, to);
                from = to;
            }
            if (to < count && ! endNotes (g, to))
                break;
        }
    }

    for (int l = 0; l < N; ++l)
        if (g.alive[l])
            store (g, l);
}
}

namespace kelvarine
{
    // The units' vector forms of a pack, eight values in and out through memory, for the
    // checks that compare them with the scalar forms.
    template <typename P>
    void cosineOfEight (const float* x, float* y) noexcept
    {
        typename P::F v;
        std::memcpy (&v, x, sizeof (v));
        v = cosine::cosOfLanes<P> (v);
        std::memcpy (y, &v, sizeof (v));
    }

    // The key tilt's log2 and power of ten, eight values in and out (a pack of four takes
    // them four at a time).
    template <typename P, typename Form>
    void tiltOfEight (const float* x, float* y, Form&& form) noexcept
    {
        typename P::F v[8 / P::size];
        std::memcpy (v, x, sizeof (v));
        for (auto& lanes : v)
            lanes = form (lanes);
        std::memcpy (y, v, sizeof (v));
    }

    template <typename P>
    void tiltOctavesOfEight (const float* x, float* y) noexcept
    {
        tiltOfEight<P> (x, y, [] (const typename P::F& r) { return voiceSteps::KeyTilt<P>::octavesOf (r); });
    }

    // (GCC 12 takes the undefined vector that the AVX-512 widening passes through for an
    // uninitialised one here.)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
    template <typename P>
    void tiltPowerOfEight (const float* x, float* y) noexcept
    {
        tiltOfEight<P> (x, y, [] (const typename P::F& t) { return voiceSteps::KeyTilt<P>::power (t); });
    }
#pragma GCC diagnostic pop

    template <typename P>
    void subWrapOfEight (const double* x, double* y) noexcept
    {
        typename P::D v;
        std::memcpy (&v, x, sizeof (v));
        v = subOscillator::wrap<typename P::D> (v);
        std::memcpy (y, &v, sizeof (v));
    }
}
