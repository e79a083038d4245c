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

        alignas (32) float values[(std::size_t) SynthVoiceMPE::numControls][laneCount * (std::size_t) chunk];
        auto value = [&values] (int which, int j) { return load (&values[which][j * N]); };

        for (int chunkStart = 0; chunkStart < numSamples; chunkStart += chunk)
        {
            const int count = std::min (chunk, numSamples - chunkStart);

            // Pass 1: each voice's state machines, in voice order.
            int longest = -1;
            for (int l = 0; l < N; ++l)
            {
                ran[l] = 0;
                if (! alive[l])
                    continue;
                ran[l] = v[l]->runControls (&values[0][l], chunk * N, N, chunkStart, count, numSamples, ahead[l]);
                if (longest < 0 || ran[l] > ran[longest])
                    longest = l;
            }
            if (longest < 0)
                break;

            // Lanes without a voice (or past its note) repeat a live lane's values, so their
            // arithmetic stays in range; nothing of theirs is kept.
            for (int l = 0; l < N; ++l)
                if (l != longest)
                    for (int which = 0; which < SynthVoiceMPE::numControls; ++which)
                        for (int j = ran[l]; j < ran[longest]; ++j)
                            values[which][j * N + l] = values[which][j * N + longest];

            // Pass 2: the arithmetic, all lanes at once.
            for (int j = 0; j < count; ++j)
            {
                const int i = startSample + chunkStart + j;

                bool any = false;
                for (int l = 0; l < N; ++l)
                {
                    if (alive[l] && j >= ran[l])
                    {
                        storeLane (l);
                        v[l]->endNote();
                        alive[l] = false;
                    }
                    any = any || alive[l];
                }
                if (! any)
                    break;

                const F vs = value (Values::velocityShiftControl, j);
                const F lfo = value (Values::lfoControl, j);
                const F u = 0.5f * lfo + 0.5f;
                const F m1 = lfoDepthFactor (lfoOnFactor, lfoDepth2, u);
                const F m2 = lfoDepthFactor (lfoOnFactor, lfoMixDepth, u);
                const F e = lanes::limit (F {}, splat<F> (1.0f), value (Values::envelopeControl, j));
                const F warpAmount = value (Values::warpControl, j);
                const F carrier = value (Values::sweepRatioControl, j) * value (Values::frequencyControl, j);

                // The pad's width smoothing runs whichever oscillator sounds.
                const F width = padWidth (padWidthValue, E, e);
                smoothedWidth = lanes::minOf (splat<F> (1.0f), padWidthSquared (lfoToPitch, width, m1)) * widthIn
                              + smoothedWidth * widthFeedback;
                const F padW = lanes::maxOf (splat<F> (1.0e-11f), smoothedWidth);

                F o;
                if (! raw)
                {
                    padWarp = 2.0f * warpAmount;
                    const F widthShape = lanes::sqrtOf (padW) * 0.4f + 0.6f;
                    const F pulseMix = lanes::limit (F {}, splat<F> (1.0f), (0.6f * vs + pulseMixSquared) * m2);
                    padControls.gateThreshold = qpOscillators::Quarn_Pad::gateThresholdFor (padMode, padW);

                    F modulatorHz;
                    const F pulseHz = Pad::pulseFrequency (padMode, value (Values::modulatorControl, j), carrier, beatingHz,
                                                           trackModulator, modulatorHz);
                    padState.modulator.tune (modulatorHz, modulatorRate, modulatorRadians);
                    padState.carrier.tune (carrier, carrierRate, carrierRadians);
                    padControls.pulsePeriod = counterRate / Pad::limitedPulseFrequency (pulseHz, counterRate);
                    Pad::levels (padMode, widthShape, pulseMix, padControls.levels);
                    o = Pad::output (padState, padMode, padHq, padControls, padWarp, padFilters);

                    padWidthLast = padW;
                    widthShapeLast = widthShape;
                    pulseMixLast = pulseMix;
                }
                else
                {
                    rawControls<P> (lfoToPitch, m1, m2, E, e, rawPulseShape, rawHarmonicDrive, rawWidth,
                                    rawShape, rawHarmonic, rawWidthFactor);
                    const F frequency = 0.5f * carrier;
                    rawIncrement = rawRate > 0.0f ? frequency / rawRate : F {};
                    const typename Raw::Controls controls { rawIncrement, rawShape, rawHarmonic, rawWidthFactor };
                    const F h = Raw::render (rawState, rawSetup, controls, oversampling, hqState, hqSetup);
                    o = rawWarp (h, warpAmount, [] (const F& x, const F& amount) { return Pad::warpFold (x, amount); });
                }
                carrierLast = carrier;

                // Key tilt, dry path, gain, first DC blocker, amplitude.
                o = o * keyTiltFactor<P> (carrier, kbHz, kbGain, kbSlope);
                const F dry = dryGain * o;
                F y = dc1.process (o * value (Values::gainControl, j));
                const F amp = value (Values::keyGainControl, j) * e * lfoDepthFactor (lfoOnFactor, lfoGainDepth, u);

                // The noise layer before the filters, voice by voice.
                auto noise = [&] (F x, bool afterFilters)
                {
                    for (int l = 0; l < N; ++l)
                    {
                        auto& s = *v[l];
                        if (alive[l] && s.noise.on && s.noiseAfterFilter == afterFilters)
                        {
                            s.noise.gain = values[Values::noiseGainControl][j * N + l];
                            lanes::setLane (x, l, s.noise.tick (lanes::lane (x, l), lanes::lane (carrier, l), lanes::lane (amp, l)));
                        }
                    }
                    return x;
                };
                y = noise (y, false);

                // The filters.
                F z = y;
                if (filtered || blending)
                {
                    const F J = filterModeJ (cutoffRow, envFilter, e, carrier);
                    const F shift = value (Values::cutoffShiftControl, j);
                    if (filtered)
                    {
                        const F total = shift * 1.0f;
                        filterCoefficients<P> (filter1, filter2, false, filterQ, vs, cutoffRow.ratio1 * J * total, cutoffRow.ratio2 * J * total);
                        z = (filter1.process (y) + filter2.process (y)) * 1.14f;
                        z = dc2.process (z);
                    }
                    else
                    {
                        // The blender: the low-passed input moves the filters' cutoff and
                        // mixes with its all-passed self through the delayed sine.
                        const F a = filter1.process (y);
                        const F r6 = ratiosFor (semitones, (blenderFmEnv * e * 36.0f + blenderFmDepth) * a * keyScale);
                        const F total = shift * r6;
                        filterCoefficients<P> (filter1, filter2, true, filterQ, vs, cutoffRow.ratio1 * J * total, cutoffRow.ratio2 * J * total);
                        const F b = filter2.process (a);
                        const F rv = value (Values::blenderReadControl, j);
                        z = dc2.process ((a * (blenderNegates ? -rv : rv) + (1.0f - rv) * b) * 1.14f);
                    }
                }

                // Amplitude, the noise layer after the filters, saturation.
                z = z * amp;
                z = noise (z, true);
                saturationActive = ((z <= 0.0f) & wasPositive) ? saturationOn : saturationActive;
                wasPositive = z > 0.0f;
                if (lanes::anyOf (saturationActive))
                    for (int l = 0; l < N; ++l)
                        if (alive[l] && lanes::laneSet (saturationActive, l))
                            lanes::setLane (z, l, v[l]->saturateActive (lanes::lane (z, l), lanes::lane (vs, l)));

                // The sub oscillator, one or two octaves below the carrier without its pitch
                // envelope, in double precision.
                const D fs = lanes::toDouble (carrier) / lanes::toDouble (value (Values::sustainRatioControl, j)) * subOctave;
                subLevel = subLevel + (subLevelTarget - subLevel) * subLevelCoefficient;
                subOscillator::step<D, I> (subPhase, subFeedback, subOutput, fs, subInverseRate, subStrain, subSmoothing);

                // Out, added in voice order.
                const F out = 0.5f * (z + (dry + lanes::toFloat (subOutput) * subLevel) * amp);
                for (int c = 0; c < numChannels; ++c)
                    for (int l = 0; l < N; ++l)
                        if (alive[l])
                            channels[c][i] += lanes::lane (out, l);

                sampled = true;
            }
        }

        for (int l = 0; l < N; ++l)
            if (alive[l])
                storeLane (l);
    }
}
