// The voice's sample loop, written once for a pack of lanes: one voice alone (Pack<1>,
// SynthVoiceMPE::renderNextBlock) or several voices side by side, one per vector lane
// (VoiceQuad). Every lane runs the same float and double operations in the same order as
// a voice alone, so the output and each voice's state afterwards are bit for bit those of
// rendering the voices one by one.
//
// Each chunk of samples runs in two passes. First every voice, in voice order, steps its
// own state machines (vibrato, ramps, envelope, LFO, noise level, pitch envelope, the
// blender's sine, decay and delay line) and writes their per-sample values; then the
// arithmetic runs across the lanes. The random walk draws from one stream, so voices on it
// must draw in voice order: in a chunk they do, and over a longer call their envelope and
// LFO run ahead for the whole call first.
//
// Included once per instruction set, each time in its own namespace (VOICE_LOOP_NAMESPACE);
// no include guard for that reason.

namespace VOICE_LOOP_NAMESPACE
{
    namespace lanes = kelvarine::lanes;

    template <typename P>
    struct VoiceRenderLoop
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

        // A vector of one value of each voice (lanes beyond the voices repeat voice 0).
        template <typename T, typename Get>
        static VELLORO_LANE_INLINE T gather (Voices v, Get get) noexcept
        {
            T x {};
            for (int l = 0; l < N; ++l)
                lanes::setLane (x, l, get (*v[l]));
            return x;
        }

        template <typename Get>
        static VELLORO_LANE_INLINE FMask gatherMask (Voices v, Get get) noexcept
        {
            FMask m {};
            for (int l = 0; l < N; ++l)
            {
                if constexpr (N == 1)
                    m = get (*v[l]);
                else
                    m[l] = get (*v[l]) ? -1 : 0;
            }
            return m;
        }

        static VELLORO_LANE_INLINE F load (const float* p) noexcept
        {
            F x;
            std::memcpy (&x, p, sizeof (x));
            return x;
        }

        // Lane l of a chunk's values in lanes, for its voice's runControls.
        static void offerLane (SynthVoiceMPE::ChunkAhead& ahead, const F* values, int l) noexcept
        {
            ahead.ready = true;
            ahead.values = reinterpret_cast<const float*> (values) + l;
            ahead.stride = N;
        }

        // The vibrato of a chunk in every lane at once, as each voice's runControls steps it
        // when its note runs to the chunk's end (which then takes these instead). Every voice
        // reads the one vibrato table.
        static void stepVibratoAhead (Voices v, const bool* alive, int first, int count, int total, F* values) noexcept
        {
            F phase = gather<F> (v, [] (const SynthVoiceMPE& s) { return s.vibratoPhase; });
            F increment = gather<F> (v, [] (const SynthVoiceMPE& s) { return s.vibratoIncrement; });
            const F refreshedIncrement = gather<F> (v, [] (const SynthVoiceMPE& s) { return s.refreshedVibratoIncrement(); });
            bool heard = false;
            for (int l = 0; l < N; ++l)
                heard = heard || (alive[l] && v[l]->vibratoHeard());

            const bool refreshed = voiceSteps::vibratoRun<F, I> (v[0]->vibratoTable, heard, phase, increment, refreshedIncrement,
                                                                 first, count, total, values);

            for (int l = 0; l < N; ++l)
            {
                if (! alive[l])
                    continue;
                auto& ahead = v[l]->vibratoAhead;
                offerLane (ahead, values, l);
                ahead.refreshed = refreshed;
                ahead.phase = lanes::lane (phase, l);
                ahead.increment = lanes::lane (increment, l);
            }
        }

        // The LFO's table values of a chunk in every lane at once, for the voices whose LFO
        // reads its table, as each voice's runControls reads them when its note runs to the
        // chunk's end (which then takes these instead). Each lane reads its own voice's table.
        static void stepLfoAhead (Voices v, const bool* alive, int count, F* values) noexcept
        {
            bool reads[laneCount], any = false;
            for (int l = 0; l < N; ++l)
            {
                reads[l] = alive[l] && v[l]->lfoOn && v[l]->lfo.readsTable();
                any = any || reads[l];
            }
            if (! any)
                return;

            // The phases' bits as unsigned lanes, which wrap as the LFO's own phase does.
            using Phases = std::conditional_t<N == 4, lanes::UInt4, lanes::UInt8>;
            Phases phase = (Phases) gather<I> (v, [] (const SynthVoiceMPE& s) { return (int32_t) s.lfo.phase; });
            const Phases increment = (Phases) gather<I> (v, [] (const SynthVoiceMPE& s) { return (int32_t) s.lfo.phaseIncrement; });

            for (int j = 0; j < count; ++j)
            {
                const Phases i = phase >> 24;
                const F f = LFO::tableFraction (lanes::toFloat ((I) (phase & 0xFFFFFFu)));
                phase += increment;
                F below = f, above = f;
                for (int l = 0; l < N; ++l)
                {
                    lanes::setLane (below, l, v[l]->lfo.table[i[l]]);
                    lanes::setLane (above, l, v[l]->lfo.table[i[l] + 1]);
                }
                values[j] = LFO::between (below, above, f);
            }

            for (int l = 0; l < N; ++l)
            {
                if (! reads[l])
                    continue;
                offerLane (v[l]->lfoAhead, values, l);
                v[l]->lfoAhead.phase = phase[l];
            }
        }

        // The semitone table's ratioFor lane by lane.
        static VELLORO_LANE_INLINE F ratiosFor (const kelvarine::SemitoneTable& table, const F& semitones) noexcept
        {
            if constexpr (N == 1)
            {
                return table.ratioFor (semitones);
            }
            else
            {
                F r;
                for (int l = 0; l < N; ++l)
                    r[l] = table.ratioFor (semitones[l]);
                return r;
            }
        }

        // Four samples of four lanes' columns turned into four vectors of the lanes.
        static VELLORO_LANE_INLINE void transpose (const float* a, const float* b, const float* c, const float* d,
                                                   lanes::Float4 (&rows)[4]) noexcept
        {
            using lanes::Float4;
            Float4 x[4];
            std::memcpy (&x[0], a, sizeof (Float4));
            std::memcpy (&x[1], b, sizeof (Float4));
            std::memcpy (&x[2], c, sizeof (Float4));
            std::memcpy (&x[3], d, sizeof (Float4));
            const Float4 ab0 = __builtin_shufflevector (x[0], x[1], 0, 4, 1, 5), ab1 = __builtin_shufflevector (x[0], x[1], 2, 6, 3, 7);
            const Float4 cd0 = __builtin_shufflevector (x[2], x[3], 0, 4, 1, 5), cd1 = __builtin_shufflevector (x[2], x[3], 2, 6, 3, 7);
            rows[0] = __builtin_shufflevector (ab0, cd0, 0, 1, 4, 5);
            rows[1] = __builtin_shufflevector (ab0, cd0, 2, 3, 6, 7);
            rows[2] = __builtin_shufflevector (ab1, cd1, 0, 1, 4, 5);
            rows[3] = __builtin_shufflevector (ab1, cd1, 2, 3, 6, 7);
        }

        // Every value of `count` samples from the lanes' columns into vectors of the lanes,
        // four samples at a time (the columns hold whole chunks, so the last four may read
        // past `count`).
        template <typename Columns>
        static VELLORO_LANE_INLINE void interleave (const Columns& columns, float* interleaved, int count) noexcept
        {
            static_assert (N == 4 || N == 8);
            for (int which = 0; which < SynthVoiceMPE::numControls; ++which)
            {
                for (int j = 0; j < count; j += 4)
                {
                    const int at = which * chunk + j;
                    lanes::Float4 low[4];
                    transpose (&columns[0][at], &columns[1][at], &columns[2][at], &columns[3][at], low);
                    if constexpr (N == 4)
                    {
                        std::memcpy (&interleaved[(std::size_t) (at * N)], low, sizeof (low));
                    }
                    else
                    {
                        lanes::Float4 high[4];
                        transpose (&columns[4][at], &columns[5][at], &columns[6][at], &columns[7][at], high);
                        for (int k = 0; k < 4; ++k)
                        {
                            const F row = __builtin_shufflevector (low[k], high[k], 0, 1, 2, 3, 4, 5, 6, 7);
                            std::memcpy (&interleaved[(std::size_t) ((at + k) * N)], &row, sizeof (row));
                        }
                    }
                }
            }
        }

        // With AVX-512 the cosines of a sample's HQ steps are taken together: the falling
        // lanes' arguments of all the steps are packed first (in step order, lanes lowest
        // first), so the rising lanes (about a quarter) cost none. Elsewhere each step takes
        // its own.
#if defined(__x86_64__)
        static constexpr bool packsCosines = std::is_same_v<P, lanes::Pack8Full>;
#else
        static constexpr bool packsCosines = false;
#endif

        static VELLORO_LANE_INLINE void cosinesOfSteps (const typename Raw::Step* steps, int count, F (*cosines)[4]) noexcept
        {
#if defined(__x86_64__)
            // Every argument of every step, and a vector's room past the last.
            alignas (32) float packed[(std::size_t) (Raw::stepsTogether * 4 + 1) * laneCount];
            __mmask8 needs[Raw::stepsTogether][4];
            int packedCount = 0;
            for (int i = 0; i < count; ++i)
            {
                const __mmask8 falling = (__mmask8) ~_mm256_movepi32_mask ((__m256i) steps[i].rising);
                const __mmask8 fading = _mm256_movepi32_mask ((__m256i) steps[i].fadingFall);
                for (int a = 0; a < 4; ++a)
                {
                    needs[i][a] = a < 2 ? falling : fading;
                    _mm256_storeu_ps (&packed[packedCount], _mm256_maskz_compress_ps (needs[i][a], (__m256) steps[i].arguments[a]));
                    packedCount += __builtin_popcount (needs[i][a]);
                }
            }
            // The last vector's spare lanes take zero: its cosine settles at once.
            _mm256_storeu_ps (&packed[packedCount], _mm256_setzero_ps());
            for (int k = 0; k < packedCount; k += N)
            {
                const F y = kelvarine::cosine::cosOfLanes<P> (load (&packed[k]));
                std::memcpy (&packed[k], &y, sizeof (y));
            }
            int at = 0;
            for (int i = 0; i < count; ++i)
            {
                for (int a = 0; a < 4; ++a)
                {
                    cosines[i][a] = (F) _mm256_maskz_expand_ps (needs[i][a], _mm256_loadu_ps (&packed[at]));
                    at += __builtin_popcount (needs[i][a]);
                }
            }
#else
            (void) steps, (void) count, (void) cosines;
#endif
        }

        static void render (Voices v, int numVoices, juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept;
    };

    template <typename P>
    void VoiceRenderLoop<P>::render (Voices v, int numVoices, juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
    {
        using namespace voiceSteps;
        using lanes::splat;
        using Values = SynthVoiceMPE::ControlValue;

        //==========================================================================
        // The set-up every lane shares (the push wrote the same into every voice).
        const SynthVoiceMPE& first = *v[0];
        const bool lfoToPitch = first.lfoToPitch;
        const bool raw = first.useRawOscillator;
        const int32_t padMode = first.pad.mode < 0 || first.pad.mode > 2 ? 2 : first.pad.mode;   // the push writes 0..2
        const bool padHq = first.pad.hqOn;
        const int oversampling = first.oversampling;
        const int filterMode = first.filterMode >= 0 && first.filterMode <= 6 ? first.filterMode : 0;
        const bool filtered = filterMode >= 1 && filterMode <= 5, blending = filterMode == 6;
        const FilterModeCutoffs& cutoffRow = filterModeCutoffs[filterMode];
        const kelvarine::SemitoneTable& semitones = first.semitoneTable;
        const int numChannels = buffer.getNumChannels();
        float* const* channels = buffer.getArrayOfWritePointers();

        // Per-voice constants of the block.
        const F lfoOnFactor = gather<F> (v, [] (const SynthVoiceMPE& s) { return s.lfoOn ? 1.0f : 0.0f; });
        const F lfoDepth2 = gather<F> (v, [] (const SynthVoiceMPE& s) { return s.lfoDepth2; });
        const F lfoMixDepth = gather<F> (v, [] (const SynthVoiceMPE& s) { return s.lfoMixDepth; });
        const F lfoGainDepth = gather<F> (v, [] (const SynthVoiceMPE& s) { return s.lfoGainDepth; });
        const F E = gather<F> (v, [] (const SynthVoiceMPE& s) { return s.envToHarmonics; });
        const F padWidthValue = gather<F> (v, [] (const SynthVoiceMPE& s) { return s.padWidth; });
        const F pulseMixSquared = gather<F> (v, [] (const SynthVoiceMPE& s) { return s.pulseMixSquared; });
        const F widthIn = gather<F> (v, [] (const SynthVoiceMPE& s) { return s.pad.widthSmoothingIn; });
        const F widthFeedback = gather<F> (v, [] (const SynthVoiceMPE& s) { return s.pad.widthSmoothingFeedback; });
        // A note from silence takes its first width whole (its voice's last note, or none,
        // is nothing to glide from).
        F widthInNow = widthIn, widthFeedbackNow = widthFeedback;
        bool widthStarting = false;
        for (int l = 0; l < numVoices; ++l)
            if (! v[l]->pad.widthStarted)
            {
                lanes::setLane (widthInNow, l, 1.0f);
                lanes::setLane (widthFeedbackNow, l, 0.0f);
                widthStarting = true;
            }
        const F dryGain = gather<F> (v, [] (const SynthVoiceMPE& s) { return s.dryGain; });
        const F envFilter = gather<F> (v, [] (const SynthVoiceMPE& s) { return s.envFilter; });
        const F filterQ = gather<F> (v, [] (const SynthVoiceMPE& s) { return s.filterQ; });
        const F kbHz = gather<F> (v, [] (const SynthVoiceMPE& s) { return s.kbHz; });
        const F kbGain = gather<F> (v, [] (const SynthVoiceMPE& s) { return s.kbGain; });
        const F kbSlope = gather<F> (v, [] (const SynthVoiceMPE& s) { return s.kbSlope; });
        const D subStrain = gather<D> (v, [] (const SynthVoiceMPE& s) { return s.subStrain; });
        const D subInverseRate = gather<D> (v, [] (const SynthVoiceMPE& s) { return s.subInverseRate; });
        const D subSmoothing = gather<D> (v, [] (const SynthVoiceMPE& s) { return s.subSmoothing; });
        const D subOctave = gather<D> (v, [] (const SynthVoiceMPE& s) { return s.subOneOctave ? 0.5 : 0.25; });
        const F subLevelTarget = gather<F> (v, [] (const SynthVoiceMPE& s) { return s.subLevelTarget; });
        const F subLevelCoefficient = gather<F> (v, [] (const SynthVoiceMPE& s) { return s.subLevelCoefficient; });
        const FMask saturationOn = gatherMask (v, [] (const SynthVoiceMPE& s) { return s.saturationOn; });

        // Where each voice adds its noise layer (the control pass switches it on as the push says).
        bool noiseBefore[laneCount], noiseAfter[laneCount];
        bool anyNoiseBefore = false, anyNoiseAfter = false;
        for (int l = 0; l < N; ++l)
        {
            noiseBefore[l] = l < numVoices && v[l]->noiseOn && ! v[l]->noiseAfterFilter;
            noiseAfter[l] = l < numVoices && v[l]->noiseOn && v[l]->noiseAfterFilter;
            anyNoiseBefore = anyNoiseBefore || noiseBefore[l];
            anyNoiseAfter = anyNoiseAfter || noiseAfter[l];
        }

        //==========================================================================
        // State that runs in lanes: loaded from the voices, stored back at the end or
        // where a voice's note ends.
        typename Pad::State padState {};
        typename Pad::OutputFilters padFilters {};
        typename Pad::Controls padControls {};
        F smoothedWidth {};
        typename Raw::State rawState {};
        typename Raw::Setup rawSetup {};
        typename Raw::FilterState hqState {};
        typename Raw::FilterSetup hqSetup {};
        kelvarine::FilterLanes<P> filter1, filter2;
        DcBlockerLanes<F> dc1 {}, dc2 {};
        D subPhase {}, subOutput {}, subFeedback {};
        F subLevel {};
        FMask wasPositive {}, saturationActive {};
        for (int l = 0; l < N; ++l)
        {
            const SynthVoiceMPE& s = *v[l];
            Pad::load (l, s.pad, padState, padFilters);
            lanes::setLane (padControls.holdFactor, l, s.pad.holdFactor);
            lanes::setLane (smoothedWidth, l, s.pad.smoothedWidth);
            Raw::load (l, s.rawOscillator, rawState, rawSetup);
            Raw::load (l, s.rawHQFilter, hqState, hqSetup);
            filter1.load (l, s.filter1);
            filter2.load (l, s.filter2);
            for (auto [lanesOf, dc] : { std::pair { &dc1, &s.dcBlocker1 }, std::pair { &dc2, &s.dcBlocker2 } })
            {
                lanes::setLane (lanesOf->previousInput, l, dc->previousInput);
                lanes::setLane (lanesOf->previousOutput, l, dc->previousOutput);
                lanes::setLane (lanesOf->coefficient, l, dc->coefficient);
            }
            lanes::setLane (subPhase, l, s.subPhase);
            lanes::setLane (subOutput, l, s.subOutput);
            lanes::setLane (subFeedback, l, s.subFeedback);
            lanes::setLane (subLevel, l, s.subLevel);
            if constexpr (N == 1)
            {
                wasPositive = s.wasPositive;
                saturationActive = s.saturationActive;
            }
            else
            {
                wasPositive[l] = s.wasPositive ? -1 : 0;
                saturationActive[l] = s.saturationActive ? -1 : 0;
            }
        }

        // Lane constants of the oscillators.
        const F beatingHz = gather<F> (v, [] (const SynthVoiceMPE& s) { return s.pad.beatingHz; });
        const FMask trackModulator = gatherMask (v, [] (const SynthVoiceMPE& s) { return s.pad.trackModulator; });
        const F counterRate = gather<F> (v, [] (const SynthVoiceMPE& s) { return s.pad.counterRate; });
        const D carrierRate = gather<D> (v, [] (const SynthVoiceMPE& s) { return s.pad.carrier.rate; });
        const D carrierRadians = gather<D> (v, [] (const SynthVoiceMPE& s) { return s.pad.carrier.radiansPerSample; });
        const D modulatorRate = gather<D> (v, [] (const SynthVoiceMPE& s) { return s.pad.modulator.rate; });
        const D modulatorRadians = gather<D> (v, [] (const SynthVoiceMPE& s) { return s.pad.modulator.radiansPerSample; });
        const F rawRate = gather<F> (v, [] (const SynthVoiceMPE& s) { return s.rawOscillator.rate; });
        const F rawPulseShape = gather<F> (v, [] (const SynthVoiceMPE& s) { return s.rawPulseShape; });
        const F rawHarmonicDrive = gather<F> (v, [] (const SynthVoiceMPE& s) { return s.rawHarmonicDrive; });
        const F rawWidth = gather<F> (v, [] (const SynthVoiceMPE& s) { return s.rawWidth; });
        const F blenderFmEnv = gather<F> (v, [] (const SynthVoiceMPE& s) { return s.blenderFmEnv; });
        const F blenderFmDepth = gather<F> (v, [] (const SynthVoiceMPE& s) { return s.blenderFmDepth; });
        const F keyScale = gather<F> (v, [] (const SynthVoiceMPE& s) { return s.keyScale; });
        const FMask blenderNegates = gatherMask (v, [] (const SynthVoiceMPE& s) { return s.blenderMix >= 0.0f; });

        // The last sample's values that the voices keep.
        F padWarp {}, padWidthLast {}, widthShapeLast {}, pulseMixLast {}, carrierLast {}, rawShape {}, rawWidthFactor {};
        F rawIncrement {};
        I rawHarmonic {};
        bool sampled = false;

        //==========================================================================
        bool alive[laneCount];
        int ran[laneCount];
        for (int l = 0; l < N; ++l)
            alive[l] = l < numVoices;

        auto storeLane = [&] (int l)
        {
            auto& s = *v[l];
            Pad::store (l, s.pad, padState, padFilters);
            s.pad.smoothedWidth = lanes::lane (smoothedWidth, l);
            s.pad.widthStarted = s.pad.widthStarted || sampled;
            Raw::store (l, s.rawOscillator, rawState);
            Raw::store (l, s.rawHQFilter, hqState);
            const bool updated = sampled && (filtered || blending);
            filter1.store (l, s.filter1, updated);
            filter2.store (l, s.filter2, updated);
            s.dcBlocker1.previousInput = lanes::lane (dc1.previousInput, l);
            s.dcBlocker1.previousOutput = lanes::lane (dc1.previousOutput, l);
            s.dcBlocker2.previousInput = lanes::lane (dc2.previousInput, l);
            s.dcBlocker2.previousOutput = lanes::lane (dc2.previousOutput, l);
            s.subPhase = lanes::lane (subPhase, l);
            s.subOutput = lanes::lane (subOutput, l);
            s.subFeedback = lanes::lane (subFeedback, l);
            s.subLevel = lanes::lane (subLevel, l);
            s.wasPositive = lanes::laneSet (wasPositive, l);
            s.saturationActive = lanes::laneSet (saturationActive, l);
            if (! sampled)
                return;
            s.pad.baseFrequency = lanes::lane (carrierLast, l);
            if (raw)
            {
                s.rawOscillator.frequency = 0.5f * lanes::lane (carrierLast, l);
                s.rawOscillator.phaseIncrement = lanes::lane (rawIncrement, l);
                s.rawOscillator.harmonic = (uint32_t) lanes::lane (rawHarmonic, l);
                s.rawOscillator.harmonicWidth = lanes::lane (rawWidthFactor, l);
                return;
            }
            s.pad.warp = lanes::lane (padWarp, l);
            s.pad.width = lanes::lane (padWidthLast, l);
            s.pad.widthShape = lanes::lane (widthShapeLast, l);
            s.pad.pulseMix = lanes::lane (pulseMixLast, l);
            s.pad.gateThreshold = lanes::lane (padControls.gateThreshold, l);
            s.pad.pulsePeriod = lanes::lane (padControls.pulsePeriod, l);
        };

        // Random-walk voices draw in voice order: over more than one chunk their envelope
        // and LFO run ahead for the whole call, voice by voice.
        bool ahead[laneCount];
        for (int l = 0; l < N; ++l)
        {
            ahead[l] = alive[l] && numSamples > chunk && N > 1 && v[l]->lfoOn && v[l]->lfo.usesRandomStream();
            if (ahead[l])
                v[l]->runEnvelopeAndLfoAhead (numSamples);
        }

        // Each voice's control values of a chunk, one column per value; for several lanes
        // they are interleaved, so a vector holds one value of every lane.
        constexpr std::size_t columnsSize = (std::size_t) SynthVoiceMPE::numControls * (std::size_t) chunk;
        alignas (32) float columns[laneCount][columnsSize];
        alignas (32) float interleaved[N == 1 ? 1 : columnsSize * laneCount];
        auto value = [&] (int which, int j) -> F
        {
            if constexpr (N == 1)
                return columns[0][which * chunk + j];
            else
                return load (&interleaved[(std::size_t) ((which * chunk + j) * N)]);
        };
        auto laneValue = [&] (int which, int j, int l)
        {
            return columns[l][which * chunk + j];
        };

        // The stages of samples from .. to - 1 of a chunk, each over the whole stretch with
        // its own state in registers; what passes between them waits in these buffers.
        alignas (32) F envelopes[chunk], carriers[chunk], amps[chunk], oscillator[chunk], dries[chunk], outs[chunk];
        alignas (32) F subValues[chunk], subLevels[chunk];
        alignas (32) F vibratoValues[N == 1 ? 1 : chunk];   // the lanes' vibrato of a chunk, read by each voice
        alignas (32) F lfoValues[N == 1 ? 1 : chunk];       // and their LFO's table values
        alignas (32) F warps[chunk], thresholds[chunk], periods[chunk], pulseLevels[chunk], modulatorLevels[chunk];
        alignas (32) F carrierLevels[chunk], gateLevels[chunk], carrierK[chunk], modulatorK[chunk];
        alignas (32) I carrierIntervals[chunk], modulatorIntervals[chunk], harmonics[chunk];

        // Values of the arithmetic that only change with their inputs; NaN keys never
        // match, so the first sample computes.
        struct Held
        {
            F modulatorHz, carrierHz, pulseHz, widthShape, pulseMix, period, tiltCarrier, tilt, subCarrier, subRatio;
            qpOscillators::CircleLanes<P> modulator, carrier;
            typename Pad::Levels levels;
            D subFrequency;
        };
        Held held {};
        {
            const F none = splat<F> (std::numeric_limits<float>::quiet_NaN());
            held.modulatorHz = held.carrierHz = held.pulseHz = held.widthShape = held.pulseMix = none;
            held.tiltCarrier = held.subCarrier = held.subRatio = none;
        }

        auto arithmetic = [&] (int chunkStart, int from, int to)
        {
            // The LFO's depths, the envelope, the carrier frequency; the pad's controls and
            // tuning (its width smoothing runs whichever oscillator sounds).
            {
                F smoothed = smoothedWidth;
                for (int j = from; j < to; ++j)
                {
                    const F vs = value (Values::velocityShiftControl, j);
                    const F u = 0.5f * value (Values::lfoControl, j) + 0.5f;
                    const F m1 = lfoDepthFactor (lfoOnFactor, lfoDepth2, u);
                    const F m2 = lfoDepthFactor (lfoOnFactor, lfoMixDepth, u);
                    const F e = lanes::limit (F {}, splat<F> (1.0f), value (Values::envelopeControl, j));
                    const F carrier = value (Values::sweepRatioControl, j) * value (Values::frequencyControl, j);
                    envelopes[j] = e;
                    carriers[j] = carrier;
                    amps[j] = value (Values::keyGainControl, j) * e * lfoDepthFactor (lfoOnFactor, lfoGainDepth, u);

                    const F width = padWidth (padWidthValue, E, e);
                    smoothed = lanes::minOf (splat<F> (1.0f), padWidthSquared (lfoToPitch, width, m1)) * widthInNow + smoothed * widthFeedbackNow;
                    if (widthStarting)
                    {
                        widthInNow = widthIn;
                        widthFeedbackNow = widthFeedback;
                        widthStarting = false;
                    }
                    const F padW = lanes::maxOf (splat<F> (1.0e-11f), smoothed);
                    const F warpAmount = value (Values::warpControl, j);

                    if (! raw)
                    {
                        warps[j] = 2.0f * warpAmount;
                        const F widthShape = lanes::sqrtOf (padW) * 0.4f + 0.6f;
                        const F pulseMix = lanes::limit (F {}, splat<F> (1.0f), (0.6f * vs + pulseMixSquared) * m2);
                        thresholds[j] = qpOscillators::Quarn_Pad::gateThresholdFor (padMode, padW);

                        // Tuning, pulse period and levels, kept while their inputs hold.
                        F modulatorHz;
                        const F pulseHz = Pad::pulseFrequency (padMode, value (Values::modulatorControl, j), carrier, beatingHz,
                                                               trackModulator, modulatorHz);
                        if (! lanes::allOf (modulatorHz == held.modulatorHz))
                        {
                            held.modulatorHz = modulatorHz;
                            held.modulator.tune (modulatorHz, modulatorRate, modulatorRadians);
                        }
                        if (! lanes::allOf (carrier == held.carrierHz))
                        {
                            held.carrierHz = carrier;
                            held.carrier.tune (carrier, carrierRate, carrierRadians);
                        }
                        if (! lanes::allOf (pulseHz == held.pulseHz))
                        {
                            held.pulseHz = pulseHz;
                            held.period = counterRate / Pad::limitedPulseFrequency (pulseHz, counterRate);
                        }
                        if (! lanes::allOf ((widthShape == held.widthShape) & (pulseMix == held.pulseMix)))
                        {
                            held.widthShape = widthShape;
                            held.pulseMix = pulseMix;
                            // The smoothed width stays within 0..1, so the shape within 0.6..1.
                            Pad::template levels<true> (padMode, widthShape, pulseMix, held.levels);
                        }
                        modulatorK[j] = held.modulator.k;
                        modulatorIntervals[j] = held.modulator.renormInterval;
                        carrierK[j] = held.carrier.k;
                        carrierIntervals[j] = held.carrier.renormInterval;
                        periods[j] = held.period;
                        pulseLevels[j] = held.levels.pulse;
                        modulatorLevels[j] = held.levels.modulator;
                        carrierLevels[j] = held.levels.carrier;
                        gateLevels[j] = held.levels.gate;

                        padWidthLast = padW;
                        widthShapeLast = widthShape;
                        pulseMixLast = pulseMix;
                    }
                    else
                    {
                        F shape, widthFactor;
                        I harmonic;
                        rawControls<P> (lfoToPitch, m1, m2, E, e, rawPulseShape, rawHarmonicDrive, rawWidth, shape, harmonic, widthFactor);
                        thresholds[j] = shape;
                        modulatorLevels[j] = widthFactor;
                        harmonics[j] = harmonic;
                        periods[j] = rawRate > 0.0f ? (0.5f * carrier) / rawRate : F {};
                        warps[j] = warpAmount;
                    }
                }
                smoothedWidth = smoothed;
            }

            // The sub oscillator, one or two octaves below the carrier without its pitch
            // envelope, in double precision. Each sample's step waits for the last one's, so
            // it steps beside the oscillator, whose own work fills that wait.
            D subPhaseNow = subPhase, subFeedbackNow = subFeedback, subOutputNow = subOutput;
            F subLevelNow = subLevel;
            auto stepSub = [&] (int j)
            {
                const F ratio = value (Values::sustainRatioControl, j);
                if (! lanes::allOf ((carriers[j] == held.subCarrier) & (ratio == held.subRatio)))
                {
                    held.subCarrier = carriers[j];
                    held.subRatio = ratio;
                    held.subFrequency = lanes::toDouble<D> (carriers[j]) / lanes::toDouble<D> (ratio) * subOctave;
                }
                subLevelNow = subLevelNow + (subLevelTarget - subLevelNow) * subLevelCoefficient;
                subOscillator::step<D> (subPhaseNow, subFeedbackNow, subOutputNow, held.subFrequency, subInverseRate, subStrain, subSmoothing);
                subValues[j] = lanes::toFloat (subOutputNow);
                subLevels[j] = subLevelNow;
            };

            // The oscillator.
            if (! raw)
            {
                auto state = padState;
                auto filters = padFilters;
                typename Pad::Controls controls;
                controls.holdFactor = padControls.holdFactor;
                for (int j = from; j < to; ++j)
                {
                    state.carrier.k = carrierK[j];
                    state.carrier.renormInterval = carrierIntervals[j];
                    state.modulator.k = modulatorK[j];
                    state.modulator.renormInterval = modulatorIntervals[j];
                    controls.gateThreshold = thresholds[j];
                    controls.pulsePeriod = periods[j];
                    controls.levels = { pulseLevels[j], modulatorLevels[j], carrierLevels[j], gateLevels[j] };
                    oscillator[j] = Pad::output (state, padMode, padHq, controls, warps[j], filters);
                    stepSub (j);
                }
                padState = state;
                padFilters = filters;
                padControls.gateThreshold = thresholds[to - 1];
                padControls.pulsePeriod = periods[to - 1];
                padWarp = warps[to - 1];
            }
            else
            {
                auto state = rawState;
                auto hq = hqState;
                for (int j = from; j < to; ++j)
                {
                    const typename Raw::Controls controls { periods[j], thresholds[j], harmonics[j], modulatorLevels[j] };
                    // `oversampling` steps with the same controls, with more than one through the
                    // HQ stage.
                    F h {};
                    if (oversampling <= 1)
                    {
                        h = Raw::process (state, rawSetup, controls);
                    }
                    else if constexpr (! packsCosines)
                    {
                        for (int i = 0; i < oversampling; ++i)
                            h = Raw::filter (hq, hqSetup, Raw::process (state, rawSetup, controls));
                    }
                    else
                    {
                        for (int firstStep = 0; firstStep < oversampling; firstStep += Raw::stepsTogether)
                        {
                            const int count = std::min (Raw::stepsTogether, oversampling - firstStep);
                            typename Raw::Step steps[Raw::stepsTogether];
                            F cosines[Raw::stepsTogether][4];   // finish reads only what cosinesOfSteps writes
                            for (int i = 0; i < count; ++i)
                                steps[i] = Raw::begin (state, rawSetup, controls);
                            cosinesOfSteps (steps, count, cosines);
                            for (int i = 0; i < count; ++i)
                                h = Raw::filter (hq, hqSetup, Raw::finish (steps[i], cosines[i]));
                        }
                    }
                    oscillator[j] = rawWarp (h, warps[j], [] (const F& x, const F& amount) { return Pad::warpFold (x, amount); });
                    stepSub (j);
                }
                rawState = state;
                hqState = hq;
                rawShape = thresholds[to - 1];
                rawWidthFactor = modulatorLevels[to - 1];
                rawHarmonic = harmonics[to - 1];
                rawIncrement = periods[to - 1];
            }
            subPhase = subPhaseNow;
            subFeedback = subFeedbackNow;
            subOutput = subOutputNow;
            subLevel = subLevelNow;
            carrierLast = carriers[to - 1];
            sampled = true;

            // Key tilt, the dry path, gain and the first DC blocker.
            {
                auto dc = dc1;
                for (int j = from; j < to; ++j)
                {
                    if (! lanes::allOf (carriers[j] == held.tiltCarrier))
                    {
                        held.tiltCarrier = carriers[j];
                        held.tilt = keyTiltFactor<P> (carriers[j], kbHz, kbGain, kbSlope);
                    }
                    const F o = oscillator[j] * held.tilt;
                    dries[j] = dryGain * o;
                    oscillator[j] = dc.process (o * value (Values::gainControl, j));
                }
                dc1 = dc;
            }

            // The noise layer, voice by voice.
            auto noise = [&] (const bool* where)
            {
                for (int l = 0; l < N; ++l)
                {
                    if (! (alive[l] && where[l]))
                        continue;
                    auto& s = *v[l];
                    for (int j = from; j < to; ++j)
                    {
                        s.noise.gain = laneValue (Values::noiseGainControl, j, l);
                        lanes::setLane (oscillator[j], l, s.noise.tick (lanes::lane (oscillator[j], l), lanes::lane (carriers[j], l),
                                                                       lanes::lane (amps[j], l)));
                    }
                }
            };
            if (anyNoiseBefore)
                noise (noiseBefore);

            // The filters.
            if (filtered || blending)
            {
                auto f1 = filter1;
                auto f2 = filter2;
                auto dc = dc2;
                for (int j = from; j < to; ++j)
                {
                    const F y = oscillator[j];
                    const F vs = value (Values::velocityShiftControl, j);
                    const F J = filterModeJ (cutoffRow, envFilter, envelopes[j], carriers[j]);
                    const F shift = value (Values::cutoffShiftControl, j);
                    if (filtered)
                    {
                        const F total = shift * 1.0f;
                        filterCoefficients<P> (f1, f2, false, filterQ, vs, cutoffRow.ratio1 * J * total, cutoffRow.ratio2 * J * total);
                        oscillator[j] = dc.process ((f1.process (y) + f2.process (y)) * 1.14f);
                    }
                    else
                    {
                        // The blender: the low-passed input moves the filters' cutoff and
                        // mixes with its all-passed self through the delayed sine.
                        const F a = f1.process (y);
                        const F r6 = ratiosFor (semitones, (blenderFmEnv * envelopes[j] * 36.0f + blenderFmDepth) * a * keyScale);
                        const F total = shift * r6;
                        filterCoefficients<P> (f1, f2, true, filterQ, vs, cutoffRow.ratio1 * J * total, cutoffRow.ratio2 * J * total);
                        const F b = f2.process (a);
                        const F rv = value (Values::blenderReadControl, j);
                        oscillator[j] = dc.process ((a * (blenderNegates ? -rv : rv) + (1.0f - rv) * b) * 1.14f);
                    }
                }
                filter1 = f1;
                filter2 = f2;
                dc2 = dc;
            }

            // Amplitude, the noise layer after the filters, saturation where it switches on.
            for (int j = from; j < to; ++j)
                oscillator[j] = oscillator[j] * amps[j];
            if (anyNoiseAfter)
                noise (noiseAfter);
            {
                auto positive = wasPositive;
                auto active = saturationActive;
                for (int j = from; j < to; ++j)
                {
                    F z = oscillator[j];
                    active = ((z <= 0.0f) & positive) ? saturationOn : active;
                    positive = z > 0.0f;
                    if (lanes::anyOf (active))
                        for (int l = 0; l < N; ++l)
                            if (alive[l] && lanes::laneSet (active, l))
                                lanes::setLane (z, l, v[l]->saturateActive (lanes::lane (z, l), lanes::lane (value (Values::velocityShiftControl, j), l)));
                    oscillator[j] = z;
                }
                wasPositive = positive;
                saturationActive = active;
            }

            // Out, with the sub oscillator.
            for (int j = from; j < to; ++j)
                outs[j] = 0.5f * (oscillator[j] + (dries[j] + subValues[j] * subLevels[j]) * amps[j]);

            // Added in voice order.
            for (int c = 0; c < numChannels; ++c)
            {
                float* const channel = channels[c] + startSample + chunkStart;
                for (int j = from; j < to; ++j)
                    for (int l = 0; l < N; ++l)
                        if (alive[l])
                            channel[j] += lanes::lane (outs[j], l);
            }
        };

        for (int chunkStart = 0; chunkStart < numSamples; chunkStart += chunk)
        {
            const int count = std::min (chunk, numSamples - chunkStart);

            // Pass 1: each voice's state machines, in voice order; the vibrato of every
            // lane first, side by side.
            if constexpr (N > 1)
            {
                stepVibratoAhead (v, alive, chunkStart, count, numSamples, vibratoValues);
                stepLfoAhead (v, alive, count, lfoValues);
            }
            int longest = -1;
            for (int l = 0; l < N; ++l)
            {
                ran[l] = 0;
                if (! alive[l])
                    continue;
                ran[l] = v[l]->runControls (columns[l], chunkStart, count, numSamples, ahead[l]);
                if (longest < 0 || ran[l] > ran[longest])
                    longest = l;
            }
            if (longest < 0)
                break;

            if constexpr (N > 1)
            {
                // Lanes without a voice (or past its note) repeat a live lane's values, so
                // their arithmetic stays in range; nothing of theirs is kept.
                for (int l = 0; l < N; ++l)
                    if (ran[l] < ran[longest])
                        for (int which = 0; which < SynthVoiceMPE::numControls; ++which)
                            std::memcpy (&columns[l][which * chunk + ran[l]], &columns[longest][which * chunk + ran[l]],
                                         sizeof (float) * (std::size_t) (ran[longest] - ran[l]));
                interleave (columns, interleaved, ran[longest]);
            }
            // Pass 2: the arithmetic across the lanes, stage by stage, one stretch of
            // samples at a time up to where the next note ends.
            for (int from = 0; from < count;)
            {
                int to = count;
                for (int l = 0; l < N; ++l)
                    if (alive[l])
                        to = std::min (to, ran[l]);
                if (to > from)
                {
                    arithmetic (chunkStart, from, to);
                    from = to;
                }

                // Notes that end here: their lanes are kept and their voices freed.
                if (to < count)
                {
                    bool any = false;
                    for (int l = 0; l < N; ++l)
                    {
                        if (alive[l] && ran[l] == to)
                        {
                            storeLane (l);
                            v[l]->endNote();
                            alive[l] = false;
                        }
                        any = any || alive[l];
                    }
                    if (! any)
                        break;
                }
            }
        }

        for (int l = 0; l < N; ++l)
            if (alive[l])
                storeLane (l);
    }
}
