/*
 * Checks what a plug-in host sees of a newly built DrovaneAudioProcessor: its fixed answers, bus
 * layouts, single program, voice setup and the data folder it makes while being constructed.
 * Errors reach the tests through the shared reporter of kelvarine::Platform, which ErrorReports
 * replaces with a recording one, so that object has to exist before the processor it watches. The
 * last test builds no processor; it runs the render tool as a child process and compares the
 * parameter table it prints.
 */
#include <gtest/gtest.h>

#include "engine/PluginProcessor.h"
#include "presets/Kelvarine_Platform.h"
#include "support/TestHelpers.h"

namespace
{
    using Layout = juce::AudioProcessor::BusesLayout;

    Layout makeLayout (std::vector<juce::AudioChannelSet> inputs, std::vector<juce::AudioChannelSet> outputs)
    {
        Layout l;
        for (auto& s : inputs) l.inputBuses.add (s);
        for (auto& s : outputs) l.outputBuses.add (s);
        return l;
    }

    // Counts the errors the processor reports instead of showing them.
    struct ErrorReports
    {
        std::vector<std::pair<juce::String, juce::String>> reports;
        ErrorReports()
        {
            // The callback captures this, so the object must stay where it is and outlive any
            // report. The destructor puts an empty function back before the vector is destroyed.
            kelvarine::Platform::setErrorReporter ([this] (const juce::String& t, const juce::String& m) { reports.push_back ({ t, m }); });
        }
        ~ErrorReports() { kelvarine::Platform::setErrorReporter ({}); }
    };
}

TEST (ProcessorShell, FixedAnswers)
{
    DrovaneAudioProcessor p;
    EXPECT_EQ (p.getName(), "Velloro Synth");
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_FALSE (p.supportsMPE());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getOutputChannelName (0), "1");
    EXPECT_EQ (p.getInputChannelName (1), "2");
    EXPECT_EQ (p.getTotalNumInputChannels(), 0);
    EXPECT_EQ (p.getTotalNumOutputChannels(), 2);
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
}

TEST (ProcessorShell, BusLayouts)
{
    DrovaneAudioProcessor p;
    EXPECT_TRUE (p.isBusesLayoutSupported (makeLayout ({}, { juce::AudioChannelSet::stereo() })));
    // A disabled input bus still counts as a bus, so this layout differs from the accepted one
    // with no input bus at all.
    EXPECT_FALSE (p.isBusesLayoutSupported (makeLayout ({ juce::AudioChannelSet::disabled() }, { juce::AudioChannelSet::stereo() })));
    EXPECT_FALSE (p.isBusesLayoutSupported (makeLayout ({}, { juce::AudioChannelSet::mono() })));
    EXPECT_FALSE (p.isBusesLayoutSupported (makeLayout ({}, {})));
}

TEST (ProcessorShell, OneProgram)
{
    DrovaneAudioProcessor p;
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getProgramName (5), "no name");
    p.setCurrentProgram (7);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    // The index is ignored: a rename through 3 changes the one shared name, which 0 and 9 both
    // read back.
    p.changeProgramName (3, "Renamed");
    EXPECT_EQ (p.getProgramName (0), "Renamed");
    EXPECT_EQ (p.getProgramName (9), "Renamed");
}

TEST (ProcessorShell, FortyVoicesAndStealingOn)
{
    DrovaneAudioProcessor p;
    EXPECT_EQ (p.getNumSynthVoices(), 40);
    EXPECT_TRUE (p.isVoiceStealingOn());
    EXPECT_NE (p.mtsClient, nullptr);
    EXPECT_EQ (p.filterTreeState.getType().toString(), "FilterTreeState");
}

TEST (ProcessorShell, CreatesTheDataFolderWithoutReporting)
{
    ErrorReports errors;
    DrovaneAudioProcessor p;
    EXPECT_TRUE (errors.reports.empty());
    EXPECT_TRUE (p.dataFolder.isDirectory());
    EXPECT_EQ (p.dataFolder.getFullPathName(), p.dataFolderPath);
    EXPECT_TRUE (p.dataFolderPath.endsWith ("Kelvarine Data/Velloro_Synth"));
    EXPECT_TRUE (p.dataFolder.isAChildOf (juce::File::getSpecialLocation (juce::File::userHomeDirectory)));
}

TEST (ProcessorShell, UncreatableDataFolderReportsOnceAndStillRenders)
{
    // A file where the parent folder should be makes creation fail.
    const auto blocker = kelvarine::Platform::dataFolder().getParentDirectory();
    // The grandparent must exist first, or the blocking file could not be written in place of the
    // parent folder.
    ASSERT_TRUE (blocker.getParentDirectory().createDirectory());
    ASSERT_TRUE (blocker.replaceWithText ("not a folder"));

    ErrorReports errors;
    DrovaneAudioProcessor p;
    ASSERT_EQ (errors.reports.size(), 1u);
    EXPECT_EQ (errors.reports[0].first, p.dataFolderPath);
    EXPECT_TRUE (errors.reports[0].second.isNotEmpty());

    p.prepareToPlay (44100.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    // A note at the first sample makes the block render with a note to play, not from an idle
    // synth.
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    p.processBlock (buffer, midi);
    EXPECT_TRUE (velloro::test::allFiniteAndBounded (buffer, 1.0f));
    p.releaseResources();
}

TEST (ProcessorShell, ValueTextsNeverReadThroughNullDuringConstruction)
{
    // Before the value pointers are looked up the texts read the rows' defaults.
    DrovaneAudioProcessor p;
    for (int row : { 1, 4, 17, 50, 77 })
        EXPECT_TRUE (p.getParameters()[row]->getCurrentValueAsText().isNotEmpty()) << row;
}

TEST (ProcessorShell, ListParamsToolPrintsTheTable)
{
    const juce::File tool (VELLORO_BINARY_DIR "/velloro-render");
    if (! tool.existsAsFile())
        GTEST_SKIP() << "render tool not built";
    juce::ChildProcess child;
    ASSERT_TRUE (child.start (juce::StringArray { tool.getFullPathName(), "--list-params" }, juce::ChildProcess::wantStdOut));
    // Reading to the end comes before waiting. The other way round, a child with much to print
    // could block on a full pipe until the timeout.
    const auto output = child.readAllProcessOutput();
    child.waitForProcessToFinish (60000);
    EXPECT_EQ (child.getExitCode(), 0u);
    auto lines = juce::StringArray::fromLines (output.trim());
    // One header line plus one line for each of the 98 parameters.
    ASSERT_EQ (lines.size(), 99);
    EXPECT_EQ (lines[0], "index,id,name,min,max,default,step,group");
    EXPECT_EQ (lines[12], "11,wr3,\"Warp Time\",10,5000,10,1,1");
    EXPECT_EQ (lines[46], "45,arpmult,\"Rate xN \",1,12,1,1,-1");
}
