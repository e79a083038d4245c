// The shipped factory presets: complete, valid, unique, and the start-up sound.
#include "engine/PitchGrid.h"
#include "presets/PresetFixtures.h"
#include "support/TestHelpers.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
    // Collects the preset files at any depth below the source tree's preset folder. A missing or
    // empty folder gives an empty array rather than an error, and the order of the files is not
    // guaranteed, so callers must not rely on either.
    juce::Array<juce::File> factoryFiles()
    {
        return juce::File (VELLORO_SOURCE_DIR).getChildFile ("resources/Presets")
            .findChildFiles (juce::File::findFiles, true, "*.xml");
    }
}

TEST (FactoryPresets, AreCompleteValidAndUnique)
{
    DrovaneAudioProcessor processor;
    const auto files = factoryFiles();
    // Fatal on purpose: with no files found, the loop below would run zero times and its checks
    // would pass unseen.
    ASSERT_GE (files.size(), 12);
    ASSERT_LE (files.size(), 20);

    // These collect over the whole loop. A repeated name fails at once, while the spread of types
    // and authors can only be judged after the last file.
    std::set<juce::String> names, types, authors;
    for (const auto& file : files)
    {
        SCOPED_TRACE (file.getFileName().toStdString());
        const auto xml = juce::XmlDocument::parse (file);
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getTagName(), "Velloro_Synth");

        const auto* program = xml->getFirstChildElement();
        ASSERT_NE (program, nullptr);
        ASSERT_EQ (program->getTagName(), "PROGRAM");
        const auto name = program->getStringAttribute ("NAME");
        const auto type = program->getStringAttribute ("TYPE");
        EXPECT_TRUE (names.insert (name).second) << "name used twice";
        types.insert (type);
        authors.insert (program->getStringAttribute ("AUTHOR"));
        EXPECT_TRUE (program->getStringAttribute ("AUTHOR").isNotEmpty());
        // The file name has to be what the naming code makes of the metadata: name "Velloro Space"
        // with type "Pad" gives "Pad - Velloro Space".
        EXPECT_EQ (file.getFileNameWithoutExtension(), kelvarine::PresetFileName::makeStem (name, type));

        // One child per parameter plus PROGRAM in front and NOTES at the end. The loop fetches
        // children by position, so a wrong count must stop the test here.
        ASSERT_EQ (xml->getNumChildElements(), kNumParams + 2);
        const auto& params = processor.getParameters();
        for (int i = 0; i < kNumParams; ++i)
        {
            // The offset of one steps over PROGRAM. Parameters are matched by position, so a file
            // that has the right ids in another order fails too.
            const auto* child = xml->getChildElement (i + 1);
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
            ASSERT_EQ (child->getTagName(), "PARAM");
            ASSERT_EQ (child->getStringAttribute ("id"), ranged->getParameterID());
            // Values are stored in the parameter's own units, not as 0 to 1, hence the comparison
            // with the range ends. Narrowing to float comes first because ten-digit text can land
            // just past a float limit: 0.1f is about 0.10000000149 but is written as 0.1000000015,
            // which narrows back to 0.1f.
            const auto value = (float) child->getDoubleAttribute ("value");
            const auto& range = ranged->getNormalisableRange();
            EXPECT_GE (value, range.start) << ranged->getParameterID();
            EXPECT_LE (value, range.end) << ranged->getParameterID();
        }
        const auto* notes = xml->getChildElement (xml->getNumChildElements() - 1);
        EXPECT_EQ (notes->getTagName(), "NOTES");
        EXPECT_TRUE (notes->getStringAttribute ("TEXT").isNotEmpty());

        // Saved again through the program's own path, the file is byte for byte the same.
        processor.apvts.replaceState (juce::ValueTree::fromXml (*xml));
        // Metadata is taken from the state just loaded and then put back into the cleaned copy, so
        // both halves of the saving path are exercised.
        const kelvarine::ProgramMetadata metadata (processor.apvts.copyState());
        const auto again = metadata.createUpdatedValueTree (processor.presetManager.cleanStateForSaving (processor.apvts.copyState()));
        // Picks a name not yet in use, so nothing already in the home folder is overwritten.
        const auto out = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getNonexistentChildFile ("again", ".xml");
        ASSERT_TRUE (kelvarine::PresetText::writeXmlFile (*again.createXml(), out));
        EXPECT_EQ (out.loadFileAsString(), file.loadFileAsString());
        out.deleteFile();
    }

    EXPECT_TRUE (names.count ("Velloro Space") == 1);
    // A set holds a type once however many presets use it, so a count of 1 means at least one
    // preset has it.
    for (const char* t : { "Pad", "Lead", "Bass", "Keys", "Pluck", "FX" })
        EXPECT_TRUE (types.count (t) == 1) << t;
    EXPECT_GE (authors.size(), 2u);
}

// The window snaps the Pitch to the grid of its pitch mode whenever it shows a sound;
// a factory preset must already lie on it, or loading it would be an edit.
TEST (FactoryPresets, StoreTheirPitchOnTheGridOfTheirPitchMode)
{
    DrovaneAudioProcessor processor;
    auto& apvts = processor.apvts;
    for (const auto& file : factoryFiles())
    {
        SCOPED_TRACE (file.getFileName().toStdString());
        const auto xml = juce::XmlDocument::parse (file);
        ASSERT_NE (xml, nullptr);
        apvts.replaceState (juce::ValueTree::fromXml (*xml));

        const float v = apvts.getParameter ("qt1")->getValue();
        const auto grid = PitchGrid::forModel (apvts.getParameter ("oscchoice")->getValue(), apvts.getParameter ("md1")->getValue());
        EXPECT_TRUE (grid.known);
        EXPECT_FALSE (PitchGrid::moveOntoGrid (grid, v).has_value()) << "qt1 " << v << " is off its grid of " << grid.steps << " steps";
    }
}

TEST (FactoryPresets, ProcessorStartsWithVelloroSpace)
{
    DrovaneAudioProcessor processor;
    ASSERT_EQ (processor.presetManager.getProgramName(), "Velloro Space");
    EXPECT_TRUE (processor.presetManager.selected != nullptr && processor.presetManager.selected->isFactory);

    const auto xml = juce::XmlDocument::parse (juce::File (VELLORO_SOURCE_DIR).getChildFile ("resources/Presets/Pad - Velloro Space.xml"));
    ASSERT_NE (xml, nullptr);
    // Every value in the file must have reached the live parameters. The comparison allows a few
    // units in the last place, since the values have passed through decimal text.
    for (auto* child : xml->getChildWithTagNameIterator ("PARAM"))
    {
        const auto id = child->getStringAttribute ("id");
        EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue (id)->load(), (float) child->getDoubleAttribute ("value")) << id;
    }
    // The loop above only proves agreement with the file. These two checks also fail when the file
    // itself is changed to switch fxon off or set shimmer to zero.
    EXPECT_EQ (processor.apvts.getRawParameterValue ("fxon")->load(), 1.0f);
    EXPECT_GT (processor.apvts.getRawParameterValue ("shimmer")->load(), 0.0f);
    // Loading the start-up preset sets many parameters, and none of that may count as an edit by
    // the user.
    EXPECT_FALSE (processor.presetManager.program->modified);
}

// Each factory preset through the offline host: a four-note chord for four seconds
// must sound, stay finite, stay below the output clamp and carry no DC.
TEST (FactoryPresets, RenderAudibleCleanAudio)
{
    const juce::File tool (VELLORO_BINARY_DIR "/velloro-render");
    ASSERT_TRUE (tool.existsAsFile());

    // All renders run at once; each writes its own file.
    struct Render
    {
        juce::String name;
        juce::File wav;
        // Held by pointer because a ChildProcess can be neither copied nor moved, while Render has
        // to move into the vector.
        std::unique_ptr<juce::ChildProcess> process;
    };
    std::vector<Render> renders;
    for (const auto& file : factoryFiles())
    {
        Render r;
        // The tool is given the preset's NAME attribute, not its file name, so the name is read
        // from the file first.
        r.name = juce::XmlDocument::parse (file)->getChildByName ("PROGRAM")->getStringAttribute ("NAME");
        r.wav = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (file.getFileNameWithoutExtension() + ".wav");
        r.process = std::make_unique<juce::ChildProcess>();
        ASSERT_TRUE (r.process->start (juce::StringArray { tool.getFullPathName(), "--preset", r.name, "--chord", "4",
                                                           "--seconds", "4", "--out", r.wav.getFullPathName() }));
        renders.push_back (std::move (r));
    }

    for (auto& r : renders)
    {
        SCOPED_TRACE (r.name.toStdString());
        // Output is drained before waiting: a child that fills its pipe would block on writing and
        // never exit. The wait after it is limited to five minutes.
        const auto output = r.process->readAllProcessOutput();
        r.process->waitForProcessToFinish (300000);
        ASSERT_EQ (r.process->getExitCode(), 0u) << output;
        // Seventeen first starts at once share one fresh home: none may report a failure.
        EXPECT_FALSE (output.contains ("velloro-render: ")) << output;
        const auto& wavFile = r.wav;

        juce::WavAudioFormat wav;
        // The reader takes over the stream, and the true argument has the stream deleted if no
        // reader can be made.
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::FileInputStream (wavFile), true));
        ASSERT_NE (reader, nullptr);
        juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
        ASSERT_GT (audio.getNumSamples(), 0);

        EXPECT_TRUE (velloro::test::allFiniteAndBounded (audio, 0.99f));
        for (int c = 0; c < audio.getNumChannels(); ++c)
        {
            const auto* x = audio.getReadPointer (c);
            // Summed in double, because adding a long run of small samples in float would lose the
            // tiny mean being measured. The squares give the RMS level and the plain sum gives the
            // DC offset, as a symmetric wave cancels to about zero.
            double sum = 0.0, squares = 0.0;
            for (int i = 0; i < audio.getNumSamples(); ++i)
            {
                sum += x[i];
                squares += (double) x[i] * x[i];
            }
            const auto n = (double) audio.getNumSamples();
            EXPECT_GT (std::sqrt (squares / n), 0.02) << "channel " << c;   // -34 dBFS at least
            EXPECT_LT (std::abs (sum / n), 0.005) << "channel " << c;
        }
        wavFile.deleteFile();
    }
}
