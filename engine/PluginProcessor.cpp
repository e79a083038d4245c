#include "engine/PluginProcessor.h"

#include "engine/ParameterTexts.h"
#include "engine/PluginStateBlock.h"
#include "engine/TextNumbers.h"
#include "engine/SynthVoice.h"
#include "presets/Kelvarine_Platform.h"
#include "ui/editor/PluginEditor.h"

DrovaneAudioProcessor::DrovaneAudioProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      brain (apvts),
      apvts (*this, &undoManager, "Velloro_Synth", createParameterLayout()),
      presetManager (apvts)
{
    // 1. Data folder; a failure is shown to the user and construction goes on.
    dataFolderPath = kelvarine::Platform::dataFolder().getFullPathName();
    dataFolder = juce::File (dataFolderPath);
    const auto created = dataFolder.createDirectory();
    if (created.failed())
        kelvarine::Platform::reportError (dataFolderPath, created.getErrorMessage());

    // 2. The one program.
    programName = "no name";

    // 3. Value atomics in table order (not the order the parameter state keeps them in).
    for (int row = 0; row < kNumParams; ++row)
        rawParams[(size_t) row] = apvts.getRawParameterValue (FxParams[row].id);

    // 4. Microtuning client; it exists even when the service is absent.
    mtsClient = MTS_RegisterClient();

    // 5. The voices, owned by the synthesiser from here on.
    for (int i = 0; i < numVoices; ++i)
        synth.addVoice (new SynthVoiceMPE());

    // 6. Only makes the framework's query report stealing; the synthesiser steals by its own rules.
    synth.setVoiceStealingEnabled (true);

    // 7. Start-up preset.
    presetManager.loadAllPresets();
    presetManager.selectPresetNamed ("Velloro Space");

    // 8. MIDI controller map.
    midiCCManager.mapFile = kelvarine::Platform::userPresetsDirectory().getChildFile ("midiCCMap.svd");
    midiCCManager.valueTreeState = &apvts;
    midiCCManager.startTimer (2000);
    midiCCManager.loadFromFile();

    // 9. Generator data with the parameters generation never writes.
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

        if (row == 12)
        {
            params.push_back (std::make_unique<juce::AudioParameterChoice> (id, p.name, oscLabels, 0));
            continue;
        }
        if (row == 5)
        {
            params.push_back (std::make_unique<juce::AudioParameterChoice> (id, p.name, typeLabels, 1));
            continue;
        }

        juce::NormalisableRange<float> range (p.minValue, p.maxValue, p.step, 1.0f, false);
        Texts toText;
        Parse fromText;

        switch (row)
        {
            case 0: case 2: toText = plain (semitoneText); break;
            case 1: toText = withProcessor (pitchTimeText); break;
            case 4: toText = withProcessor (pitchText); break;
            case 6: toText = plain (beatingText); break;
            case 11: range.skew = 0.6f; break;
            case 15: range.skew = 0.4f; break;
            case 16:
            {
                range.setSkewForCentre (0.5f);
                const float step = p.step;
                toText = [step] (float v, int) { return noiseEnvText (v, step); };
                fromText = [step] (const juce::String& t) { return noiseEnvFromText (t, step); };
                break;
            }
            case 17: toText = plain (noiseHighPassText); break;
            case 21: range.skew = 0.8f; break;
            case 22: toText = plain (filterModeText); break;
            case 24: toText = plain (resonanceText); break;
            case 26: toText = plain (saturationText); break;
            case 27: range.skew = 0.8f; break;
            case 31: range.skew = 0.5f; break;
            case 32: range.skew = 1.4f; break;
            case 34: case 35: case 37: toText = plain (envTimeText); break;
            case 36: toText = plain (sustainText); break;
            case 38: toText = plain (velocityText); break;
            case 42: toText = plain (arpRateText); break;
            case 49: toText = plain (lfoWaveText); break;
            case 50: toText = withProcessor (lfoRateText); break;
            case 61: toText = plain (vibratoRateText); break;
            case 63: case 67: case 69: case 72: case 73: toText = plain (hertzText); break;
            case 77: toText = withProcessor (delayTimeText); break;
            case 79: range.skew = 0.4f; break;
            case 89: range.skew = 0.5f; break;
            case 90:
                toText = plain (masterPitchText);
                fromText = masterPitchFromText;
                break;
            case 95: toText = plain (mixRatioText); break;
            case 96: toText = plain (mixDelayText); break;
            case 97: toText = plain (mixDecayText); break;
            default: break;   // row 87 included: an empty function keeps the framework's text
        }

        auto attributes = juce::AudioParameterFloatAttributes().withStringFromValueFunction (std::move (toText));
        if (fromText)
            attributes = attributes.withValueFromStringFunction (std::move (fromText));

        // Rows 11 and 61 have a table default below their range. The framework would
        // clamp it to the minimum anyway; handing it the clamped value gives the same
        // parameter without tripping the range's assertion on every read.
        params.push_back (std::make_unique<juce::AudioParameterFloat> (id, p.name, range, effectiveDefault (row), attributes));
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

void DrovaneAudioProcessor::prepareToPlay (double sampleRate, int)
{
    currentSampleRate = sampleRate;
    synth.setCurrentPlaybackSampleRate (sampleRate);
}

void DrovaneAudioProcessor::releaseResources()
{
    keyboardState.reset();
}

void DrovaneAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    buffer.clear();
}

void DrovaneAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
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

    auto tree = juce::ValueTree::fromXml (*xml);
    if (! tree.isValid())
        return;

    const auto tempo = tree.getChildWithName (bpmInternalId);
    bpmInternal.store (PluginStateBlock::restoredTempo (tempo.getProperty (valueId, 120.0)));

    // Only the roots the microtuner panel offers; text is read like atoi.
    const auto tuner = tree.getChildWithName (microtunerId);
    scaleRoot.store (juce::jlimit (0, 11, parseIntSaturating (tuner.getProperty (scaleRootId, 0).toString())));

    // The browser may hold this very tree: its content is replaced, the object stays.
    const auto filter = tree.getChildWithName (filterTreeState.getType());
    if (filter.isValid())
        filterTreeState.copyPropertiesAndChildrenFrom (filter, nullptr);

    // Every child of the three types goes, not just the first: one left behind would
    // come before the fresh one in every later save and win the next restore.
    for (int i = tree.getNumChildren(); --i >= 0;)
    {
        const auto child = tree.getChild (i);
        if (child.hasType (bpmInternalId) || child.hasType (microtunerId) || child.hasType (filterTreeState.getType()))
            tree.removeChild (i, nullptr);
    }

    if (tree.hasType ("Quarn_Pad"))
    {
        juce::ValueTree converted (apvts.state.getType());
        converted.copyPropertiesAndChildrenFrom (tree, nullptr);
        tree = converted;
    }

    if (! tree.hasType (apvts.state.getType()))
        return;

    PluginStateBlock::sanitiseParameterValues (tree);
    apvts.replaceState (tree);   // also clears the undo history
    presetManager.adoptRestoredState (tree);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new DrovaneAudioProcessor();
}
