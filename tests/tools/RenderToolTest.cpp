// The offline host end to end: a small Standard MIDI File in, a WAV file out.
#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace
{
    // The two string literals join at compile time, so VELLORO_BINARY_DIR has to be a quoted
    // string. The object holds just a path; whether a file is there is looked up in SetUp, before
    // each test.
    const juce::File renderTool (VELLORO_BINARY_DIR "/velloro-render");

    // The exit code stays at -1 when the child could not be started, which matches neither the 0
    // nor the 2 the tests ask for, so a failed start shows up as a failed test.
    struct RunResult
    {
        int exitCode = -1;
        juce::String output;
    };

    // Takes its arguments by value because the program's path is put in front of them. JUCE
    // captures standard output and standard error together by default, so `output` holds both.
    RunResult runTool (juce::StringArray args)
    {
        args.insert (0, renderTool.getFullPathName());
        juce::ChildProcess child;
        if (! child.start (args))
            return {};
        // Reading comes before waiting: a child that fills its output pipe blocks until someone
        // reads it, so waiting first could use up the whole timeout. The read returns when the
        // output ends, and the 60 s limit covers just the wait after that.
        auto output = child.readAllProcessOutput();
        child.waitForProcessToFinish (60000);
        return { (int) child.getExitCode(), output };
    }

    // The home folder is the temporary one that main() creates and removes, so nothing here needs
    // cleaning up. Tests in one process share it and need different names.
    juce::File tempFile (const juce::String& name)
    {
        return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (name);
    }

    // Two tracks: tempo 120 (a quarter note = 0.5 s) and the notes, 480 ticks per quarter.
    void writeMidiFile (const juce::File& file, const std::vector<std::tuple<int, double, double>>& notes, double bpm)
    {
        juce::MidiFile midi;
        midi.setTicksPerQuarterNote (480);
        juce::MidiMessageSequence tempo, track;
        tempo.addEvent (juce::MidiMessage::tempoMetaEvent ((int) std::lround (60.0e6 / bpm)), 0.0);
        // Times come in seconds and are stored as ticks. At 120 BPM there are 480 * 120 / 60 = 960
        // ticks per second, so a note at 0.25 s lands on tick 240. The tempo event above says
        // 500000 microseconds per quarter, which brings the reader back to the same seconds.
        const double ticksPerSecond = 480.0 * bpm / 60.0;
        for (const auto& [key, on, off] : notes)
        {
            track.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 100), on * ticksPerSecond);
            track.addEvent (juce::MidiMessage::noteOff (1, key), off * ticksPerSecond);
        }
        track.updateMatchedPairs();
        midi.addTrack (tempo);
        midi.addTrack (track);
        // JUCE opens an existing file for appending, so the name must not have been written
        // before. The stream is flushed when it goes out of scope, before the tool is started.
        juce::FileOutputStream out (file);
        // A fatal assertion returns from this helper alone; the calling test goes on with its
        // failure already recorded.
        ASSERT_TRUE (out.openedOk());
        midi.writeTo (out);
    }

    // An unreadable file gives an empty buffer and leaves `rate` as it was. The callers start it
    // at 0, so their checks on rate or length fail in that case.
    juce::AudioBuffer<float> readWav (const juce::File& file, double& rate)
    {
        juce::WavAudioFormat wav;
        // The `true` hands the stream over for deletion when no reader can be made; otherwise the
        // reader owns it.
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::FileInputStream (file), true));
        juce::AudioBuffer<float> buffer;
        if (reader == nullptr)
            return buffer;
        rate = reader->sampleRate;
        buffer.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&buffer, 0, (int) reader->lengthInSamples, 0, true, true);
        return buffer;
    }

    // First sample from `from` on whose level passes the threshold.
    int onsetAfter (const juce::AudioBuffer<float>& b, int from, float threshold)
    {
        // Looks at the first channel only.
        for (int i = from; i < b.getNumSamples(); ++i)
            if (std::abs (b.getSample (0, i)) > threshold)
                return i;
        // No onset gives -1, which is outside the tolerance of both expected positions and so
        // fails the comparison.
        return -1;
    }

    // Fundamental from the first autocorrelation peak near the highest one (lags for
    // 60 .. 2000 Hz), refined between lags by a parabola.
    double pitchOf (const juce::AudioBuffer<float>& b, int start, int length, double rate)
    {
        const float* x = b.getReadPointer (0) + start;
        // At 44100 Hz the lags run from 22 to 735. One more is computed on either side, 21 and
        // 736, so that the peak test below has both neighbours. The caller must leave `length`
        // samples after `start`.
        const int minLag = (int) (rate / 2000.0), maxLag = (int) (rate / 60.0);
        std::vector<double> r ((size_t) maxLag + 2, 0.0);
        for (int lag = minLag - 1; lag <= maxLag + 1; ++lag)
            for (int i = 0; i + lag < length; ++i)
                r[(size_t) lag] += (double) x[i] * x[i + lag];
        const double best = *std::max_element (r.begin() + minLag, r.begin() + maxLag);
        // A periodic tone correlates almost as well at two or three periods as at one, so taking
        // the highest peak could land an octave too low. The first local peak above 90 % of the
        // best is used instead: for 220 Hz that is near lag 200, not 401. Silence has no value
        // above 0 and falls through to 0.0.
        for (int lag = minLag; lag < maxLag; ++lag)
            if (r[(size_t) lag] > 0.9 * best && r[(size_t) lag] >= r[(size_t) lag - 1] && r[(size_t) lag] >= r[(size_t) lag + 1])
            {
                const double a = r[(size_t) lag - 1], c = r[(size_t) lag], d = r[(size_t) lag + 1];
                // Offset of the parabola's top from the middle lag, toward the higher neighbour.
                // With a = 8, c = 10 and d = 9 it is 0.5 * (-1) / (-3), about 0.17 of a lag later.
                const double shift = 0.5 * (a - d) / (a - 2.0 * c + d);
                return rate / ((double) lag + shift);
            }
        return 0.0;
    }

    class RenderToolTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Skipping in SetUp keeps the test body from running, so a build without the tool
            // reports skips instead of failures.
            if (! renderTool.existsAsFile())
                GTEST_SKIP() << "render tool not built";
        }
    };
}

TEST_F (RenderToolTest, MidiFileSoundsItsNotesOnTime)
{
    const auto mid = tempFile ("notes.mid");
    const auto wavFile = tempFile ("notes.wav");
    writeMidiFile (mid, { { 57, 0.25, 0.75 }, { 69, 1.0, 1.5 } }, 120.0);

    const auto result = runTool ({ "--midi", mid.getFullPathName(), "--out", wavFile.getFullPathName(),
                                   "--set", "attack1=0.0024", "--set", "release1=0.01", "--set", "fxon=0",
                                   "--set", "ampli=0", "--set", "eqon=0", "--set", "md1=1", "--set", "qt1=0.5",
                                   "--set", "oscchoice=0", "--set", "lfowave=0", "--set", "pl1=0", "--set", "wr1=0" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (result.output.contains ("nonfinite=0")) << result.output;

    double rate = 0.0;
    const auto audio = readWav (wavFile, rate);
    ASSERT_EQ (rate, 44100.0);
    ASSERT_EQ (audio.getNumChannels(), 2);
    // Default length: the file's length plus two seconds.
    EXPECT_NEAR (audio.getNumSamples(), (int) (3.5 * rate), 512);

    // 0.25 s is sample 11025, and the tolerance of 10 ms is 441 samples. The window measured next
    // runs from 0.45 s for 4096 samples, to about 0.54 s, well inside the note. Key 57 is an
    // octave below 440 Hz, hence 220.
    const int first = onsetAfter (audio, 0, 0.01f);
    EXPECT_NEAR (first, 0.25 * rate, 0.01 * rate);
    EXPECT_NEAR (pitchOf (audio, (int) (0.45 * rate), 4096, rate), 220.0, 220.0 * 0.01);

    // Silence between the notes, then the second one.
    EXPECT_LT (audio.getMagnitude (0, (int) (0.85 * rate), (int) (0.1 * rate)), 0.01f);
    // The search starts in the gap between the notes; from 0 it would find the first note again.
    const int second = onsetAfter (audio, (int) (0.9 * rate), 0.01f);
    EXPECT_NEAR (second, 1.0 * rate, 0.01 * rate);
    EXPECT_NEAR (pitchOf (audio, (int) (1.2 * rate), 4096, rate), 440.0, 440.0 * 0.01);
}

TEST_F (RenderToolTest, BadInputGivesOneLineAndExitCodeTwo)
{
    const auto notMidi = tempFile ("not.mid");
    notMidi.replaceWithText ("hello");
    // Each entry must be refused, from unreadable files and bad values to options in a wrong
    // combination. The last one runs the tool with no arguments.
    const std::vector<juce::StringArray> cases = {
        { "--midi", tempFile ("missing.mid").getFullPathName() },
        { "--midi", notMidi.getFullPathName() },
        { "--chord", "4", "--set", "nosuchparam=1" },
        { "--chord", "4", "--set", "volume1=3" },
        { "--chord", "4", "--seconds", "abc" },
        { "--chord", "0" },
        { "--hold" },
        { "--bogus" },
        { "--chord", "4", "--vectors", "64" },
        {},
    };
    for (const auto& args : cases)
    {
        const auto result = runTool (args);
        EXPECT_EQ (result.exitCode, 2) << args.joinIntoString (" ");
        // One line of ours (a debug build of the framework prints its banner first).
        auto lines = juce::StringArray::fromLines (result.output.trim());
        // Walks backwards so that removing a line does not shift those still to be looked at.
        for (int i = lines.size(); --i >= 0;)
            if (lines[i].startsWith ("JUCE v"))
                lines.remove (i);
        EXPECT_EQ (lines.size(), 1) << result.output;
        // With no output at all, JUCE's out-of-range index gives an empty string, so this fails
        // without reading past the array.
        EXPECT_TRUE (lines[0].startsWith ("velloro-render: ")) << result.output;
    }
}

TEST_F (RenderToolTest, ChordPatternReportsItsFigures)
{
    const auto result = runTool ({ "--chord", "8", "--seconds", "2", "--block", "64", "--report-blocks", "3" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    // The summary is the last line and the three block lines stand right before it, so they are
    // counted from the end: with four lines they are 0, 1 and 2. Lines printed earlier do not
    // disturb this.
    const auto lines = juce::StringArray::fromLines (result.output.trim());
    const auto last = lines.strings.getLast();
    for (const char* key : { "audio_seconds=2.000", "cpu_seconds=", "cpu_per_audio_second=", "worst_block_share=", "worst_block=", "peak=", "nonfinite=0" })
        EXPECT_TRUE (last.contains (key)) << last;
    // The first blocks one by one, before the summary.
    for (int b = 0; b < 3; ++b)
        EXPECT_TRUE (lines[lines.size() - 4 + b].startsWith ("block=" + juce::String (b) + " share=")) << result.output;
    // The number is read up to the first character that cannot belong to it, so the fields behind
    // it do not matter.
    const auto peak = last.fromFirstOccurrenceOf ("peak=", false, false).getDoubleValue();
    EXPECT_GT (peak, 0.01);
    EXPECT_LE (peak, 0.99);
}

TEST_F (RenderToolTest, HoldKeepsTheChordSoundingWhereThePatternLetsItGo)
{
    struct Case { bool hold; bool soundsAt0_9s; };
    // Both runs differ only in --hold and the file name, so a difference at 0.9 s comes from the
    // option.
    for (const auto c : { Case { false, false }, Case { true, true } })
    {
        const auto wavFile = tempFile (c.hold ? "held.wav" : "pattern.wav");
        juce::StringArray args { "--chord", "4", "--seconds", "2", "--out", wavFile.getFullPathName(),
                                 "--set", "release1=0.01", "--set", "fxon=0", "--set", "ampli=0" };
        if (c.hold)
            args.add ("--hold");
        const auto result = runTool (args);
        ASSERT_EQ (result.exitCode, 0) << result.output;

        double rate = 0.0;
        const auto audio = readWav (wavFile, rate);
        // The pattern lets its chord go at 0.8 s; the held chord sounds on.
        EXPECT_EQ (audio.getMagnitude (0, (int) (0.9 * rate), (int) (0.05 * rate)) > 0.01f, c.soundsAt0_9s) << c.hold;
    }
}

TEST_F (RenderToolTest, HeldChordArpeggiatesInTime)
{
    const auto mid = tempFile ("chord.mid");
    const auto wavFile = tempFile ("arp.wav");
    writeMidiFile (mid, { { 60, 0.0, 2.5 }, { 64, 0.0, 2.5 }, { 67, 0.0, 2.5 } }, 120.0);

    // Eighth notes at the internal 120 BPM: a step every 0.25 s, each a short blip.
    const auto result = runTool ({ "--midi", mid.getFullPathName(), "--out", wavFile.getFullPathName(), "--seconds", "3",
                                   "--set", "arpon=1", "--set", "arprate=6", "--set", "arpmode=0", "--set", "arpshift=0",
                                   "--set", "attack1=0.0024", "--set", "decay1=0.05", "--set", "sustain1=0",
                                   "--set", "release1=0.01", "--set", "fxon=0", "--set", "ampli=0" });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    double rate = 0.0;
    const auto audio = readWav (wavFile, rate);
    // Makes sure that the windows below stay inside the buffer; an unread file, with rate 0 and no
    // samples, stops here too.
    ASSERT_GT (audio.getNumSamples(), (int) (2.5 * rate));

    // Onsets: 5 ms windows whose level jumps from quiet to loud.
    const int window = (int) (0.005 * rate);
    std::vector<double> onsets;
    bool loud = false;
    for (int start = 0; start + window < (int) (2.5 * rate); start += window)
    {
        const float level = audio.getMagnitude (0, start, window);
        if (! loud && level > 0.05f)
            onsets.push_back (start / rate);
        // Two thresholds keep one blip from counting twice: loud starts above 0.05 and ends below
        // 0.01, and levels between keep the state. Levels 0.2, 0.03, 0.06, 0.005, 0.2 give two
        // onsets, the first and the last.
        loud = level > 0.05f ? true : (level < 0.01f ? false : loud);
    }
    // 2.5 s hold ten steps of 0.25 s. Without a minimum, an empty list would pass the loop below
    // unchecked.
    ASSERT_GE (onsets.size(), 8u);
    // Onsets are known only to the 5 ms window grid, so a distance can be off by a window; 12 ms
    // leaves room for that.
    for (size_t i = 1; i < onsets.size(); ++i)
        EXPECT_NEAR (onsets[i] - onsets[i - 1], 0.25, 0.012) << "step " << i;
}
