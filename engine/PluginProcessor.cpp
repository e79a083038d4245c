#include "engine/PluginProcessor.h"

#include "engine/ParameterTexts.h"
#include "engine/PluginStateBlock.h"
#include "engine/TextNumbers.h"
#include "engine/SynthVoice.h"
#include "engine/VoiceGroupRenderer.h"
#include "presets/Kelvarine_Platform.h"
#include "ui/editor/PluginEditor.h"
#include "engine/MusicalTables.h"
#include "engine/SampleGuards.h"
#include "engine/VoiceParameterPush.h"

#include <algorithm>

#include <cmath>

DrovaneAudioProcessor::DrovaneAudioProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, &undoManager, "Velloro_Synth", createParameterLayout()),
      brain (apvts),
      presetManager (apvts)
{
    // Data folder; a failure is shown to the user and construction goes on.
    dataFolderPath = kelvarine::Platform::dataFolder().getFullPathName();
    dataFolder = juce::File (dataFolderPath);
    const auto created = kelvarine::Platform::createFolder (dataFolder);
    if (created.failed())
        kelvarine::Platform::reportError (dataFolderPath, created.getErrorMessage());

    // The one program.
    programName = "no name";

    // Value atomics in table order (not the order the parameter state keeps them in).
    for (int row = 0; row < kNumParams; ++row)
        rawParams[(size_t) row] = apvts.getRawParameterValue (FxParams[row].id);

    // Microtuning client; it exists even when the service is absent.
    mtsClient = MTS_RegisterClient();

    // The voices, owned by the synthesiser from here on. They are never added or
    // removed later, so the block reaches them through this list without the voice lock.
    for (int i = 0; i < numVoices; ++i)
    {
        auto* voice = new SynthVoiceMPE();
        voices[(size_t) i] = voice;
        synth.addVoice (voice);
    }

    shelfFrequencyParam = apvts.getParameter ("hshertz");
    highPassFrequencyParam = apvts.getParameter ("hphertz");

    // Only makes the framework's query report stealing; the synthesiser steals by its own rules.
    synth.setVoiceStealingEnabled (true);
    synth.setVoiceGroupRenderer (&VoiceGroupRenderer::renderActiveVoices);

    // Start-up preset.
    presetManager.loadAllPresets();
    presetManager.selectPresetNamed ("Velloro Space");

    // MIDI controller map.
    midiCCManager.mapFile = kelvarine::Platform::userPresetsDirectory().getChildFile ("midiCCMap.svd");
    midiCCManager.valueTreeState = &apvts;
    midiCCManager.startTimer (2000);
    midiCCManager.loadFromFile();

    // Generator data with the parameters generation never writes.
    brain.initialise ({ "mwtarget", "pe1", "masterpitch", "microtuner" });
}

DrovaneAudioProcessor::~DrovaneAudioProcessor()
{
    if (mtsClient != nullptr)
    {
        MTS_DeregisterClient (mtsClient);
        mtsClient = nullptr;
    }
}

namespace
{
    // The framework's own mapping of a range (linear with a skew, snapped to the step),
    // except that the default's normalised value maps back to the default itself. A float
    // between 0 and 1 cannot hold every value of a wide or skewed range, so the plain round
    // trip lands a float step off on some rows (KB Hz at 200.0000153); the parameter state
    // starts from that round trip, and every reset to default goes through it.
    juce::NormalisableRange<float> keepingDefaultExact (const juce::NormalisableRange<float>& plain, float defaultValue)
    {
        const float interval = plain.interval, skew = plain.skew;
        auto framework = [interval, skew] (float start, float end)
        {
            return juce::NormalisableRange<float> (start, end, interval, skew, false);
        };
        auto from0to1 = [framework, defaultValue] (float start, float end, float proportion)
        {
            const auto range = framework (start, end);
            return proportion == range.convertTo0to1 (range.snapToLegalValue (defaultValue)) ? defaultValue
                                                                                              : range.convertFrom0to1 (proportion);
        };
        auto to0to1 = [framework] (float start, float end, float value) { return framework (start, end).convertTo0to1 (value); };
        auto snap = [framework, defaultValue] (float start, float end, float value)
        {
            return value == defaultValue ? value : framework (start, end).snapToLegalValue (value);
        };

        juce::NormalisableRange<float> exact (plain.start, plain.end, std::move (from0to1), std::move (to0to1), std::move (snap));
        exact.interval = interval;
        exact.skew = skew;
        exact.symmetricSkew = false;
        return exact;
    }
}

juce::AudioProcessorValueTreeState::ParameterLayout DrovaneAudioProcessor::createParameterLayout()
{
    using Texts = std::function<juce::String (float, int)>;
    using Parse = std::function<float (const juce::String&)>;
    using namespace ParamTexts;

    auto plain = [] (juce::String (*f) (float)) -> Texts { return [f] (float v, int) { return f (v); }; };
    auto withProcessor = [this] (juce::String (*f) (float, const DrovaneAudioProcessor&)) -> Texts
    {
        return [this, f] (float v, int) { return f (v, *this); };
    };

    std::vector<std::unique_ptr<juce::RangedAudioParameter>> params;
    params.reserve (kNumParams);

    for (int row = 0; row < kNumParams; ++row)
    {
        const auto& p = FxParams[row];
        const juce::ParameterID id { p.id, 1 };

        if (row == paramRow ("oscchoice"))
        {
            params.push_back (std::make_unique<juce::AudioParameterChoice> (id, p.name, oscLabels, 0));
            continue;
        }
        if (row == paramRow ("md1"))
        {
            params.push_back (std::make_unique<juce::AudioParameterChoice> (id, p.name, typeLabels, 1));
            continue;
        }

        juce::NormalisableRange<float> range (p.minValue, p.maxValue, p.step, 1.0f, false);
        Texts toText;
        Parse fromText;

        switch (row)
        {
            case paramRow ("ps1"):
            case paramRow ("pe1"): toText = plain (semitoneText); break;
            case paramRow ("pt1"): toText = withProcessor (pitchTimeText); break;
            case paramRow ("qt1"): toText = withProcessor (pitchText); break;
            case paramRow ("oscfix"): toText = plain (beatingText); break;
            case paramRow ("wr3"): range.skew = 0.6f; break;
            case paramRow ("sv1"): range.skew = 0.4f; break;
            case paramRow ("se1"):
            {
                range.setSkewForCentre (0.5f);
                const float step = p.step;
                toText = [step] (float v, int) { return noiseEnvText (v, step); };
                fromText = [step] (const juce::String& t) { return noiseEnvFromText (t, step); };
                break;
            }
            case paramRow ("sf1"): toText = plain (noiseHighPassText); break;
            case paramRow ("volume1"): range.skew = 0.8f; break;
            case paramRow ("bpfilter1"): toText = plain (filterModeText); break;
            case paramRow ("qafilter1"): toText = plain (resonanceText); break;
            case paramRow ("crap"): toText = plain (saturationText); break;
            case paramRow ("drymix"): range.skew = 0.8f; break;
            case paramRow ("kbhz2"): range.skew = 0.5f; break;
            case paramRow ("kbgain"): range.skew = 1.4f; break;
            case paramRow ("attack1"):
            case paramRow ("decay1"):
            case paramRow ("release1"): toText = plain (envTimeText); break;
            case paramRow ("sustain1"): toText = plain (sustainText); break;
            case paramRow ("velocity1"): toText = plain (velocityText); break;
            case paramRow ("arprate"): toText = plain (arpRateText); break;
            case paramRow ("lfowave"): toText = plain (lfoWaveText); break;
            case paramRow ("lforate"): toText = withProcessor (lfoRateText); break;
            case paramRow ("vibrate"): toText = plain (vibratoRateText); break;
            case paramRow ("sweeprate"):
            case paramRow ("nfhertz"):
            case paramRow ("hshertz"):
            case paramRow ("hphertz"):
            case paramRow ("lphertz"): toText = plain (hertzText); break;
            case paramRow ("delay"): toText = withProcessor (delayTimeText); break;
            case paramRow ("mod"): range.skew = 0.4f; break;
            case paramRow ("gliderate"): range.skew = 0.5f; break;
            case paramRow ("masterpitch"):
                toText = plain (masterPitchText);
                fromText = masterPitchFromText;
                break;
            case paramRow ("mixratioap"): toText = plain (mixRatioText); break;
            case paramRow ("msphaseap"): toText = plain (mixDelayText); break;
            case paramRow ("mixdecay"): toText = plain (mixDecayText); break;
            default: break;   // mwtarget included: an empty function keeps the framework's text
        }

        // Typed text is read like the framework reads it, but without its overflow on long exponents.
        if (! fromText)
            fromText = floatFromText;
        auto attributes = juce::AudioParameterFloatAttributes()
                              .withStringFromValueFunction (std::move (toText))
                              .withValueFromStringFunction (std::move (fromText));

        // Warp Time and Vib Rate have a table default below their range. The framework would
        // clamp it to the minimum anyway; handing it the clamped value gives the same
        // parameter without tripping the range's assertion on every read.
        const float defaultValue = effectiveDefault (row);
        params.push_back (std::make_unique<juce::AudioParameterFloat> (id, p.name, keepingDefaultExact (range, defaultValue),
                                                                       defaultValue, attributes));
    }

    return { params.begin(), params.end() };
}

void DrovaneAudioProcessor::setCurrentProgram (int)
{
    updateHostDisplay();
}

bool DrovaneAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return layouts.inputBuses.isEmpty()
        && ! layouts.outputBuses.isEmpty()
        && layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

void DrovaneAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    const int n = juce::jmax (1, samplesPerBlock);

    // Keyboard, synthesiser and the rate the value texts read.
    keyboardState.reset();
    synth.setCurrentPlaybackSampleRate (sampleRate);
    currentSampleRate = sampleRate;

    // Rates shared by the voice preparation.
    const float r = sampleRate > 0.0 ? (float) sampleRate : 44100.0f;

    // Every voice for the rate and block size, pedal released.
    for (auto* voice : voices)
    {
        voice->prepare ({ sampleRate, (juce::uint32) n, 2 });
        voice->hold = false;
    }

    rehearseVoices ({ sampleRate, (juce::uint32) n, 2 });

    // Every voice off at once (which empties the mono stack), plain MIDI on all channels.
    synth.turnOffAllVoices (false);
    synth.enableLegacyMode (2, juce::Range<int> (1, 17));

    // Voice count: the limit applies at once, the mono flags at the first block.
    const int voiceCount = (int) getRawValue (paramRow ("numvoices"));
    lastVoiceCount = voiceCount;
    pendingVoiceCount.exchange (voiceCount);
    synth.setVoiceLimit (voiceCount);

    // The arpeggiator starts over at this rate (its switch state is kept).
    arp.reset (sampleRate);

    // Effects (the amplifier decodes its response here, ready for the first block).
    autogainEq.prepareFilters (sampleRate, n);
    autogainEq.startAt (equaliserParameters());
    ampConvo.prepare ({ sampleRate, (juce::uint32) n, 2 });
    shineChorus.initProcess ((float) sampleRate);

    // Display sources run at the device rate.
    displayEnv.setSampleRate (r);
    displayEnv.updateCoefficients();
    displayLFO.prepare (r);

    // Output meter.
    outputMeter.prepare ({ sampleRate, (juce::uint32) n, 1 });
    outputMeter.setLevelCalculationType (juce::dsp::BallisticsFilterLevelCalculationType::peak);
    outputMeter.setAttackTime (0.0f);
    outputMeter.setReleaseTime (120.0f);
    outputMeter.reset();

    // Switched effects start fully off and fade in over 20 ms.
    ampSwitchFade.prepare (sampleRate, n);
    chorusSwitchFade.prepare (sampleRate, n);

    // Master gain ramp, standing at the current volume: a ramp from the framework's
    // start value of 0 would fade in the first notes after every preparation.
    masterGain.prepare ({ sampleRate, (juce::uint32) n, 2 });
    masterGain.setRampDurationSeconds (0.01);
    masterGain.setGainLinear (masterVolumeGain());
    masterGain.reset();

    // Limiter; its look-ahead is the processor's latency whether it limits or not.
    limiter.prepare (sampleRate);
    const int latency = TransparentLimiter<float>::latencyFor (sampleRate);
    if (latency != getLatencySamples())
        setLatencySamples (latency);
    latencyDelay.prepare ({ sampleRate, (juce::uint32) n, 2 });
    latencyDelay.setDelay ((float) latency);
    makeupGain = std::pow (10.0f, 0.3f);

    // Sleep detector.
    fxSleepThreshold = 1e-4f;
    fxSleepLimit = juce::jmax (1, juce::roundToInt (2.3 * sampleRate));
    fxSleeping = false;
    anyVoiceActive = false;
    fxSleepCounter = 0;

    // DC blocker.
    for (auto& stage : dcBlocker)
        stage = { 0.0f, 0.0f, 1.0f - 126.0f / r };

    // Every voice takes the current settings now (their tables and coefficients), so the
    // first block, which may also start many notes, only redoes what moved since.
    blockValues.readFrom ([this] (int row) { return getRawValue (row); });
    const VoiceBlockContext context { 60.0 / blockTempo(), scaleRoot.load(), mtsClient };
    for (auto* voice : voices)
        pushVoiceParameters (*voice, blockValues, context);
}

void DrovaneAudioProcessor::rehearseVoices (const juce::dsp::ProcessSpec& setup)
{
    // The voices' sample loop runs a block on a voice of its own, alone and in lanes, with
    // the current settings: the first notes after a start then find its code and tables in
    // memory instead of paying for them in their block. The real voices and the output are
    // untouched.
    if (rehearsalVoice == nullptr)
        rehearsalVoice = std::make_unique<SynthVoiceMPE>();
    auto& voice = *rehearsalVoice;
    voice.prepare (setup);
    blockValues.readFrom ([this] (int row) { return getRawValue (row); });
    const VoiceBlockContext context { 0.5, scaleRoot.load(), mtsClient };
    pushVoiceParameters (voice, blockValues, context);
    pushVoiceLfoRate (voice, blockValues, context.beatSeconds);
    if (voice.lfo.usesRandomStream())
        voice.lfo.setWaveformCtrl (1);   // the random walk's stream belongs to the real voices
    voice.setCurrentNote (juce::MPENote (1, 60, juce::MPEValue::from7BitInt (100), juce::MPEValue::centreValue(),
                                         juce::MPEValue::centreValue(), juce::MPEValue::centreValue(), juce::MPENote::keyDown));
    voice.noteStarted();

    const int n = (int) setup.maximumBlockSize;
    rehearsalBuffer.setSize (2, n, false, false, true);
    rehearsalBuffer.clear();
    SynthVoiceMPE* const group[VoiceGroupRenderer::widestGroup] = { &voice, &voice, &voice, &voice, &voice, &voice, &voice, &voice };
    VoiceGroupRenderer::render (group, VoiceGroupRenderer::widestGroup, rehearsalBuffer, 0, n);
    VoiceGroupRenderer::render (group, VoiceGroupRenderer::narrowGroup, rehearsalBuffer, 0, n);
    voice.renderNextBlock (rehearsalBuffer, 0, n);
}

void DrovaneAudioProcessor::releaseResources()
{
    keyboardState.reset();
}

double DrovaneAudioProcessor::blockTempo() const noexcept
{
    return sanitisedTempo (hostIsPlaying ? (double) publishedHostBpm.load() : (double) bpmInternal.load());
}

void DrovaneAudioProcessor::readPlayHead()
{
    auto* head = getPlayHead();
    if (head == nullptr)
    {
        hostIsPlaying = false;
        publishedHostPlaying.exchange (false);
        return;
    }

    if (const auto position = head->getPosition())
    {
        if (const auto bpm = position->getBpm())
            hostBpm = *bpm;
        if (const auto time = position->getTimeInSamples())
            hostTimeInSamples = *time;
        hostIsPlaying = position->getIsPlaying();
        publishedHostBpm.exchange ((float) hostBpm);
    }
    publishedHostPlaying.exchange (hostIsPlaying);
}

void DrovaneAudioProcessor::runArpeggiator (juce::MidiBuffer& midi, int n) noexcept
{
    const bool on = getRawValue (paramRow ("arpon")) > 0.0f;
    if (on != arpWasOn)
    {
        arpWasOn = on;
        synth.turnOffAllVoices (true);
        arp.reset (currentSampleRate);
        if (on)
            arp.addHeldKeys (keyboardState);
    }
    if (! on)
        return;

    Module_arp_retrig::Settings settings;
    settings.mode = getRawValue (paramRow ("arpmode"));
    settings.velocityPattern = getRawValue (paramRow ("arpVelo"));
    settings.rate = getRawValue (paramRow ("arprate"));
    settings.multiplier = getRawValue (paramRow ("arpmult"));
    settings.shift = getRawValue (paramRow ("arpshift"));
    settings.jump = getRawValue (paramRow ("arpjump"));

    Module_arp_retrig::Clock clock;
    clock.hostIsPlaying = hostIsPlaying;
    clock.hostBpm = hostBpm;
    clock.hostTimeInSamples = hostTimeInSamples;
    clock.internalBpm = bpmInternal.load();
    clock.sampleRate = currentSampleRate;
    arp.process (midi, n, settings, clock);
}

void DrovaneAudioProcessor::reactToMidi (const juce::MidiBuffer& midi) noexcept
{
    for (const auto metadata : midi)
    {
        // Longer messages (system exclusive) matter to nobody here and would be copied to the heap.
        if (metadata.numBytes > 3)
            continue;
        const auto m = metadata.getMessage();
        if (m.isNoteOn())
            displayLFO.restart();
        else if (m.isPitchWheel())
        {
            const int wheel = m.getPitchWheelValue();
            for (auto* voice : voices)
                voice->setPitchWheel (wheel);
        }
        else if (m.isSustainPedalOn())
        {
            for (auto* voice : voices)
                voice->hold = true;
        }
        else if (m.isSustainPedalOff())
        {
            // Every voice, also those whose keys are still down.
            for (auto* voice : voices)
            {
                voice->hold = false;
                voice->noteStopped (true);
            }
        }

        if (m.isResetAllControllers())
            for (auto* voice : voices)
            {
                voice->hold = false;
                voice->noteStopped (true);
                voice->bendRatio = 1.0f;
            }
    }
}

void DrovaneAudioProcessor::runDcBlocker (juce::AudioBuffer<float>& buffer, int n) noexcept
{
    if (buffer.getNumChannels() < 2)
        return;
    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getWritePointer (1);
    auto& a = dcBlocker[0];
    auto& b = dcBlocker[1];
    for (int i = 0; i < n; ++i)
    {
        const float x = right[i];
        const float y1 = x - a.previousInput + a.R * a.previousOutput;
        a.previousInput = x;
        a.previousOutput = y1;
        const float y2 = y1 - b.previousInput + b.R * b.previousOutput;
        b.previousInput = y1;
        b.previousOutput = y2;
        left[i] = right[i] = y2;
    }
}

void DrovaneAudioProcessor::runDisplayEnvelope (const juce::MidiBuffer& midi, int n) noexcept
{
    displayEnv.attackTime = getRawValue (paramRow ("attack1"));
    displayEnv.decayTime = getRawValue (paramRow ("decay1"));
    const float sustain = getRawValue (paramRow ("sustain1"));
    displayEnv.sustainLevel = sustain < 0.001f ? 0.0f : sustain;
    displayEnv.releaseTime = getRawValue (paramRow ("release1"));
    displayEnv.updateCoefficients();

    auto advanceTo = [this, position = 0] (int p) mutable
    {
        for (; position < p; ++position)
            displayEnvLastOutput = displayEnv.tick();
    };

    for (const auto metadata : midi)
    {
        advanceTo (juce::jlimit (0, n, metadata.samplePosition));
        if (metadata.numBytes > 3)
            continue;
        const auto m = metadata.getMessage();
        if (m.isNoteOn())
        {
            displayEnv.keyOn (127, 60);
            ++displayEnvNoteCount;
        }
        else if (m.isNoteOff())
        {
            displayEnvNoteCount = displayEnvNoteCount < 3 ? 0 : displayEnvNoteCount - 2;
            if (displayEnvNoteCount == 0)
                displayEnv.noteOff();
        }
        else if (m.isAllNotesOff() || m.isAllSoundOff())
        {
            displayEnvNoteCount = 0;
            displayEnv.noteOff();
        }
    }
    advanceTo (n);
    displayEnvValue.exchange (displayEnvLastOutput);
}

void DrovaneAudioProcessor::runDisplayLfo (int n, double beatSeconds) noexcept
{
    const int waveform = (int) (getRawValue (paramRow ("lfowave")) * 4.0f + 0.5f);
    if (waveform != displayLfoWaveform)
    {
        displayLfoWaveform = waveform;
        displayLFO.restart();
    }
    if (! displayLFO.setWaveformCtrl (waveform))
        return;

    pushLfoRate (displayLFO, blockValues, beatSeconds);

    if (displayLFO.rateHz > 0.0f)
        displayLFO.setSlope (getRawValue (paramRow ("lfoslewrate")) * 0.186f + 0.01f);

    const bool smooth = waveform == 1 || waveform == 2;
    float value = displayLfoValue.load();
    for (int i = 0; i < n; ++i)
    {
        const float t = displayLFO.tick();
        value = smooth ? t : displayLFO.slew (t);
    }
    if (n > 0)
        displayLfoValue.store (value);
}

void DrovaneAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Denormals flushed for the whole block.
    juce::ScopedNoDenormals noDenormals;
    const int n = buffer.getNumSamples();

    // The next bypassed block stops the sound again; the voices add into a cleared buffer.
    bypassLatched = false;
    for (int c = 0; c < getTotalNumOutputChannels(); ++c)
        buffer.clear (c, 0, n);

    // Learnt controllers act before any parameter is read.
    midiCCManager.handleMidi (midi);

    // Tempo.
    const double tempo = blockTempo();
    lastBlockTempo = tempo;
    const double beatSeconds = 60.0 / tempo;

    // Every voice gets this block's parameters, sounding or not.
    blockValues.readFrom ([this] (int row) { return getRawValue (row); });
    const VoiceBlockContext context { beatSeconds, scaleRoot.load(), mtsClient };
    MTS_RefreshTuning (mtsClient);
    for (auto* voice : voices)
        pushVoiceParameters (*voice, blockValues, context);

    synth.setSameNoteRetrigger (getRawValue (paramRow ("monoretrig1")) > 0.0f);

    // On-screen keyboard.
    keyboardState.processNextMidiBuffer (midi, 0, n, true);

    // The processor's own reactions, at once rather than at the event's position.
    reactToMidi (midi);

    // Play head (a host tempo change reaches the voices one block later).
    readPlayHead();

    // Arpeggiator: while on, its notes replace the incoming ones.
    runArpeggiator (midi, n);

    // Display envelope.
    runDisplayEnvelope (midi, n);

    // LFO rates (after the arpeggiator, with this block's tempo).
    for (auto* voice : voices)
        pushVoiceLfoRate (*voice, blockValues, beatSeconds);

    // A voice count read in the previous block takes effect now.
    if (const int count = pendingVoiceCount.exchange (0); count >= 1)
    {
        synth.applyVoiceCount (count);
        for (auto* voice : voices)
            voice->mono = count == 1;
    }
    if (const int count = (int) blockValues[paramRow ("numvoices")]; count != lastVoiceCount)
    {
        lastVoiceCount = count;
        pendingVoiceCount.exchange (count);
    }

    // The voices add into the cleared buffer, split at the events.
    synth.renderBlock (buffer, midi, n);

    // A sounding voice wakes the master effects.
    anyVoiceActive = std::any_of (voices.begin(), voices.end(), [] (auto* v) { return v->isActive(); });
    if (anyVoiceActive)
    {
        fxSleeping = false;
        fxSleepCounter = 0;
    }

    // The processor produces no MIDI.
    midi.clear();

    // DC blocker.
    runDcBlocker (buffer, n);

    // Master effects, unless they sleep.
    if (! fxSleeping)
        runMasterEffects (buffer, tempo);

    // Master chain tail.
    runMasterChainTail (buffer, n);

    // Display LFO.
    runDisplayLfo (n, beatSeconds);
}

kelvarine::Autogain_Eq::Parameters DrovaneAudioProcessor::equaliserParameters() const noexcept
{
    kelvarine::Autogain_Eq::Parameters eq;
    eq.eqOn = getRawValue (paramRow ("eqon"));
    eq.notchHz = getRawValue (paramRow ("nfhertz"));
    eq.notchOn = getRawValue (paramRow ("nfon"));
    eq.shelfHz = getRawValue (paramRow ("hshertz"));
    eq.shelfQ = getRawValue (paramRow ("hsq"));
    eq.shelfOn = getRawValue (paramRow ("hson"));
    eq.highPassHz = getRawValue (paramRow ("hphertz"));
    eq.lowPassHz = getRawValue (paramRow ("lphertz"));
    eq.shelfNormalised = shelfFrequencyParam->convertTo0to1 (eq.shelfHz);
    eq.highPassNormalised = highPassFrequencyParam->convertTo0to1 (eq.highPassHz);
    eq.sweepRate = getRawValue (paramRow ("sweeprate"));
    eq.sweepNotch = getRawValue (paramRow ("sweeptrgt1"));
    eq.sweepShelf = getRawValue (paramRow ("sweeptrgt2"));
    return eq;
}

void DrovaneAudioProcessor::runMasterEffects (juce::AudioBuffer<float>& buffer, double tempo)
{
    autogainEq.process (buffer, equaliserParameters());

    ampConvo.process (buffer, { getRawValue (paramRow ("ampliPunch")), getRawValue (paramRow ("ampliWet")), getRawValue (paramRow ("ampli")) }, ampSwitchFade);

    Shine_Chorus::Parameters chorus;
    chorus.delay = getRawValue (paramRow ("delay"));
    chorus.regen = getRawValue (paramRow ("regen"));
    chorus.mod = getRawValue (paramRow ("mod"));
    chorus.shimmer = getRawValue (paramRow ("shimmer"));
    chorus.mix = getRawValue (paramRow ("mix"));
    chorus.fxOn = getRawValue (paramRow ("fxon"));
    chorus.fxSync = getRawValue (paramRow ("fxsync"));
    chorus.tempo = tempo;
    shineChorus.process (buffer, chorus, chorusSwitchFade);
}

float DrovaneAudioProcessor::masterVolumeGain() const noexcept
{
    const float volume = getRawValue (paramRow ("volume2"));
    return volume > -100.0f ? std::pow (10.0f, volume / 20.0f) : 0.0f;
}

void DrovaneAudioProcessor::runMasterChainTail (juce::AudioBuffer<float>& buffer, int n) noexcept
{
    if (! fxSleeping && n > 0 && ! anyVoiceActive)
    {
        if (buffer.getMagnitude (0, n) >= fxSleepThreshold)
            fxSleepCounter = 0;
        else if ((fxSleepCounter += n) >= fxSleepLimit)
        {
            fxSleeping = true;
            autogainEq.resetFilters();
            ampConvo.reset();
            shineChorus.Flush();
        }
    }

    masterGain.setGainLinear (masterVolumeGain());
    juce::dsp::AudioBlock<float> block (buffer);
    auto sub = block.getSubBlock (0, (size_t) n);
    masterGain.process (juce::dsp::ProcessContextReplacing<float> (sub));

    if (buffer.getNumChannels() < 2)
        return;
    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getWritePointer (1);
    const bool limiting = getRawValue (paramRow ("lim")) > 0.0f;
    for (int i = 0; i < n; ++i)
    {
        float l = left[i], r = right[i];
        limiter.processSample (l, r, limiting, makeupGain);
        const float level = outputMeter.processSample (0, std::sqrt ((l * l + r * r) * 0.5f));
        outputLevel.exchange (level);
        left[i] = kelvarine::clampOutputSample (l);
        right[i] = kelvarine::clampOutputSample (r);
    }
}

void DrovaneAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    if (! bypassLatched)
    {
        bypassLatched = true;
        for (auto* voice : voices)
            voice->hold = false;
        synth.turnOffAllVoices (false);
        arp.reset (currentSampleRate);
        keyboardState.reset();
        displayEnv.noteOff();
    }

    // The look-ahead delay keeps running so that the latency stays put; the output is silent.
    for (int c = 0; c < juce::jmin (2, buffer.getNumChannels()); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            latencyDelay.pushSample (c, buffer.getSample (c, i));
            latencyDelay.popSample (c);
        }
    buffer.clear();
}

juce::AudioProcessorEditor* DrovaneAudioProcessor::createEditor()
{
    return new DrovaneAudioProcessorEditor (*this);
}

void DrovaneAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // The extras go into a copy only: the parameter state never holds them.
    auto state = apvts.copyState();

    juce::ValueTree tempo (bpmInternalId);
    tempo.setProperty (valueId, (double) bpmInternal.load(), nullptr);
    state.appendChild (tempo, nullptr);

    juce::ValueTree tuner (microtunerId);
    tuner.setProperty (scaleRootId, scaleRoot.load(), nullptr);
    state.appendChild (tuner, nullptr);

    if (filterTreeState.isValid())
        state.appendChild (filterTreeState.createCopy(), nullptr);

    if (auto xml = state.createXml())
    {
        PluginStateBlock::fillInEmptyValues (*xml);
        copyXmlToBinary (*xml, destData);
    }
}

void DrovaneAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // A block that is refused or does not parse changes nothing.
    auto xml = PluginStateBlock::readXml (data, sizeInBytes);
    if (xml == nullptr)
        return;

    // The children are taken off the root first (each from the front, at no cost), so
    // the extras can be set aside while the tree is built: removing them from a built
    // tree one by one would take time quadratic in their number.
    std::vector<std::unique_ptr<juce::XmlElement>> children;
    while (auto* child = xml->getFirstChildElement())
    {
        xml->removeChildElement (child, false);
        children.emplace_back (child);
    }

    auto tree = juce::ValueTree::fromXml (*xml);
    if (! tree.isValid())
        return;

    if (tree.hasType ("Quarn_Pad"))
    {
        juce::ValueTree converted (apvts.state.getType());
        converted.copyPropertiesFrom (tree, nullptr);
        tree = converted;
    }

    // Only the first child of each extra type is read, but none of them stays: one left
    // behind would come before the fresh one in every later save and win the next restore.
    juce::ValueTree tempo, tuner, filter;
    for (const auto& child : children)
    {
        const auto& type = child->getTagName();
        auto* extra = type == bpmInternalId ? &tempo
                    : type == microtunerId ? &tuner
                    : type == filterTreeState.getType().toString() ? &filter
                    : nullptr;

        if (extra == nullptr)
            tree.appendChild (juce::ValueTree::fromXml (*child), nullptr);
        else if (! extra->isValid())
            *extra = juce::ValueTree::fromXml (*child);
    }
    children.clear();

    bpmInternal.store (PluginStateBlock::restoredTempo (tempo.getProperty (valueId, 120.0)));

    // Only the roots the microtuner panel offers; text is read like atoi.
    scaleRoot.store (juce::jlimit (0, 11, parseIntSaturating (tuner.getProperty (scaleRootId, 0).toString())));

    // The browser may hold this very tree: its content is replaced, the object stays.
    if (filter.isValid())
        filterTreeState.copyPropertiesAndChildrenFrom (filter, nullptr);

    if (! tree.hasType (apvts.state.getType()))
        return;

    PluginStateBlock::sanitiseParameterValues (tree, apvts);
    apvts.replaceState (tree);   // also clears the undo history
    presetManager.adoptRestoredState (tree);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new DrovaneAudioProcessor();
}
