// velloro-render: the project's offline host. It drives the real processor the
// way a host does (prepare, blocks of MIDI and audio, release) and reports what
// the render cost.
//
//   velloro-render --list-params
//   velloro-render (--midi FILE.mid | --chord N [--hold]) [--seconds S] [--rate HZ] [--block N]
//                  [--set ID=VALUE ...] [--preset NAME] [--out FILE.wav] [--report-blocks N]
//                  [--vectors 128|256|512]
// --report-blocks N prints the cost of each of the first N blocks as a share of its period;
// --vectors renders the voices' lanes on vectors of that width (the widest the processor
// has by default), for comparing their costs: every width gives the same output.
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "engine/FxParams.h"
#include "engine/PluginProcessor.h"
#include "engine/VoiceGroupRenderer.h"
#include "presets/Kelvarine_Platform.h"
#include "tools/common/ToolOptions.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>

namespace
{
    // chordPattern walks this table from the left and wraps with a literal 20, so the number of
    // entries and that literal must change together.
    constexpr int chordNotes[] = { 36, 43, 48, 52, 55, 60, 64, 67, 70, 72, 74, 76, 79, 82, 84, 86, 88, 91, 94, 96 };

    using velloro::tools::fail;
    using velloro::tools::parseNumber;
    using velloro::tools::UsageError;

    // Reads the CPU time used by the whole process, all its threads added up, so time spent asleep
    // or preempted does not count. Only the difference between two readings is used.
    double cpuSeconds()
    {
        timespec ts;
        clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &ts);
        return (double) ts.tv_sec + (double) ts.tv_nsec * 1e-9;
    }

    struct Options
    {
        juce::File midiFile;
        int chord = 0;
        bool hold = false;
        std::optional<double> seconds;
        double rate = 44100.0;
        int block = 512;
        int reportBlocks = 0;
        velloro::tools::Assignments sets;
        juce::String preset;
        juce::File outFile;
        VoiceGroupRenderer::Vectors vectors = VoiceGroupRenderer::widestVectors();
    };

    Options parseOptions (const juce::StringArray& list)
    {
        Options o;
        for (velloro::tools::Arguments args (list); args.next();)
        {
            const auto& a = args.option();
            if (a == "--midi")
                o.midiFile = args.file();
            else if (a == "--chord")
                o.chord = velloro::tools::parseWholeNumber (args.value(), a, 1, 40);
            else if (a == "--hold")
                o.hold = true;
            else if (a == "--seconds")
            {
                o.seconds = parseNumber (args.value(), a);
                if (*o.seconds <= 0.0 || *o.seconds > 24.0 * 3600.0)
                    fail ("--seconds must be above 0 and at most a day");
            }
            else if (a == "--rate")
            {
                o.rate = parseNumber (args.value(), a);
                if (o.rate < 8000.0 || o.rate > 384000.0)
                    fail ("--rate must be between 8000 and 384000");
            }
            else if (a == "--block")
                o.block = velloro::tools::parseWholeNumber (args.value(), a, 1, 65536);
            else if (a == "--report-blocks")
                o.reportBlocks = velloro::tools::parseWholeNumber (args.value(), a, 1, 100000);
            else if (a == "--set")
                o.sets.push_back (velloro::tools::splitAssignment (args.value(), a));
            else if (a == "--preset")
                o.preset = args.value();
            else if (a == "--out")
                o.outFile = args.file();
            else if (a == "--vectors")
            {
                const auto bits = args.value();
                if (bits != "128" && bits != "256" && bits != "512")
                    fail ("--vectors takes 128, 256 or 512");
                o.vectors = bits == "512" ? VoiceGroupRenderer::Vectors::bits512
                          : bits == "256" ? VoiceGroupRenderer::Vectors::bits256 : VoiceGroupRenderer::Vectors::bits128;
                if (o.vectors > VoiceGroupRenderer::widestVectors())
                    fail ("this processor has no " + bits + "-bit vectors for the voices");
            }
            else
                fail ("unknown option " + a);
        }

        if (o.midiFile == juce::File() && o.chord == 0)
            fail ("give --midi FILE.mid or --chord N");
        if (o.midiFile != juce::File() && o.chord != 0)
            fail ("give either --midi or --chord, not both");
        if (o.hold && o.chord == 0)
            fail ("--hold holds the chord of --chord N");
        return o;
    }

    // All tracks merged into one sequence with time stamps in seconds (tempo map honoured).
    juce::MidiMessageSequence readMidiFile (const juce::File& file)
    {
        if (! file.existsAsFile())
            fail ("no such file: " + file.getFullPathName());
        juce::FileInputStream in (file);
        if (! in.openedOk())
            fail ("cannot read " + file.getFullPathName());
        juce::MidiFile midi;
        // Time format 0 gives a tick no length, so the time stamps could not become seconds.
        if (! midi.readFrom (in, true) || midi.getNumTracks() == 0 || midi.getTimeFormat() == 0)
            fail ("not a Standard MIDI File: " + file.getFullPathName());
        // Must come before the merge: the conversion uses the tempo events of the whole file and
        // rewrites the stamps in place, so the tracks copied below already share one clock in
        // seconds.
        midi.convertTimestampTicksToSeconds();
        juce::MidiMessageSequence merged;
        for (int t = 0; t < midi.getNumTracks(); ++t)
            merged.addSequence (*midi.getTrack (t), 0.0);
        // render stops at the first event that lies past its block, so an event out of order would
        // delay those behind it.
        merged.sort();
        return merged;
    }

    // The benchmark pattern: a chord on at every whole second, off 0.8 s later; held,
    // one chord from the start to the end, so exactly that many voices sound throughout.
    juce::MidiMessageSequence chordPattern (int voices, double seconds, bool hold)
    {
        juce::MidiMessageSequence seq;
        // Rounded up so that a partial last second still gets its chord: 2.5 s gives chords at 0,
        // 1 and 2 s. The last note-offs then fall at 2.8 s, which render does not reach.
        const int chords = hold ? 1 : (int) std::ceil (seconds);
        for (int s = 0; s < chords; ++s)
            for (int v = 0; v < voices; ++v)
            {
                // Voices past the end of the table start over: voice 20, counted from 0, plays
                // note 36 again.
                const int note = chordNotes[v % 20];
                seq.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), (double) s);
                if (! hold)
                    seq.addEvent (juce::MidiMessage::noteOff (1, note), (double) s + 0.8);
            }
        seq.sort();
        return seq;
    }

    void applySettings (DrovaneAudioProcessor& processor, const Options& o)
    {
        VoiceGroupRenderer::setVectors (o.vectors);
        if (o.preset.isNotEmpty() && ! processor.presetManager.loadPresetByName (o.preset))
            fail ("no preset named \"" + o.preset + "\"");

        velloro::tools::setParameters (processor.apvts, o.sets);
    }

    // Plays the whole sequence through one processor and prints one summary line. The result is 0
    // even when non-finite samples were found, so a caller has to read that field of the line.
    int render (const Options& o)
    {
        // The 10 s default stands here and in the next statement; the two must agree, or the
        // pattern would not fill the render.
        const auto sequence = o.chord > 0 ? chordPattern (o.chord, o.seconds.value_or (10.0), o.hold) : readMidiFile (o.midiFile);
        // A file whose last event is at 12.5 s renders 14.5 s, which leaves time for notes to ring
        // out.
        const double seconds = o.seconds.value_or (o.chord > 0 ? 10.0 : sequence.getEndTime() + 2.0);
        // Needs 64 bits: a day at 384000 Hz is 33,177,600,000 frames.
        const auto total = (juce::int64) std::llround (seconds * o.rate);

        auto processor = std::make_unique<DrovaneAudioProcessor>();
        applySettings (*processor, o);

        std::unique_ptr<juce::AudioFormatWriter> writer;
        if (o.outFile != juce::File())
        {
            // A FileOutputStream opens an existing file at its end, so an old render would
            // otherwise stay in front of the new one.
            o.outFile.deleteFile();
            auto stream = std::make_unique<juce::FileOutputStream> (o.outFile);
            if (! stream->openedOk())
                fail ("cannot write " + o.outFile.getFullPathName());
            juce::WavAudioFormat wav;
            // 32 bits makes JUCE write floating-point samples, so peaks above 1 are kept.
            writer.reset (wav.createWriterFor (stream.get(), o.rate, 2, 32, {}, 0));
            if (writer == nullptr)
                fail ("cannot write " + o.outFile.getFullPathName());
            // The writer owns the stream from here on. Releasing it only after the null check lets
            // the unique_ptr delete the stream when no writer was made.
            stream.release();
        }

        processor->setPlayConfigDetails (0, 2, o.rate, o.block);
        processor->prepareToPlay (o.rate, o.block);

        juce::AudioBuffer<float> buffer (2, o.block);
        juce::MidiBuffer midi;
        double cpu = 0.0, worstShare = 0.0;
        juce::int64 worstBlock = 0;
        float peak = 0.0f;
        juce::int64 nonFinite = 0;
        int nextEvent = 0;

        // The last block may be shorter: 44100 frames in blocks of 512 make 86 full blocks and one
        // of 68.
        for (juce::int64 pos = 0; pos < total; pos += o.block)
        {
            const int n = (int) std::min<juce::int64> (o.block, total - pos);
            midi.clear();
            while (nextEvent < sequence.getNumEvents())
            {
                const auto& m = sequence.getEventPointer (nextEvent)->message;
                // Time stamps become absolute frames, then offsets in the block: 0.8 s at 44100 Hz
                // is frame 35280, which is offset 464 of block 68. An event past the block stays
                // at nextEvent for a later round.
                const auto at = (juce::int64) std::llround (m.getTimeStamp() * o.rate);
                if (at >= pos + n)
                    break;
                // Meta events are skipped but still consumed. The clamp keeps the offset inside
                // the block, also for a time stamp below zero.
                if (! m.isMetaEvent())
                    midi.addEvent (m, (int) juce::jlimit<juce::int64> (0, n - 1, at - pos));
                ++nextEvent;
            }

            // The last argument keeps the existing allocation, so the shorter last block reuses
            // the memory.
            buffer.setSize (2, n, false, false, true);
            // The buffer still holds the previous block's output.
            buffer.clear();
            // Only processBlock lies between the two readings; collecting events, scanning samples
            // and writing the file are not charged to it.
            const double t0 = cpuSeconds();
            processor->processBlock (buffer, midi);
            const double used = cpuSeconds() - t0;
            cpu += used;
            // 512 frames at 44100 Hz last about 11.6 ms, so 0.58 ms of CPU is a share of 0.05.
            // Dividing by n rather than the full block size keeps a short last block comparable.
            const double share = used / ((double) n / o.rate);
            if (share > worstShare)
            {
                worstShare = share;
                worstBlock = pos / o.block;
            }
            if (pos / o.block < o.reportBlocks)
                std::printf ("block=%lld share=%.6f\n", (long long) (pos / o.block), share);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                {
                    const float s = buffer.getSample (c, i);
                    // Counted per channel and left out of the peak, where a single infinity would
                    // hide every real level.
                    if (! std::isfinite (s))
                        ++nonFinite;
                    else
                        peak = std::max (peak, std::abs (s));
                }
            if (writer != nullptr)
                writer->writeFromAudioSampleBuffer (buffer, 0, n);
        }

        processor->releaseResources();
        // Destroying the writer completes the WAV header and closes the file before the summary is
        // printed.
        writer.reset();

        const double audioSeconds = (double) total / o.rate;
        std::printf ("audio_seconds=%.3f cpu_seconds=%.6f cpu_per_audio_second=%.6f worst_block_share=%.6f worst_block=%lld peak=%.6f nonfinite=%lld\n",
                     audioSeconds, cpu, cpu / audioSeconds, worstShare, (long long) worstBlock, (double) peak, (long long) nonFinite);
        return 0;
    }

    // Prints the parameters as CSV from a processor that is never prepared. The index is the
    // position in the processor's own list, so a skipped parameter leaves a gap in the numbering.
    int listParams()
    {
        auto processor = std::make_unique<DrovaneAudioProcessor>();
        const auto& params = processor->getParameters();
        std::printf ("index,id,name,min,max,default,step,group\n");
        for (int row = 0; row < params.size(); ++row)
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (params[row]);
            if (ranged == nullptr)
                continue;
            const auto& range = ranged->getNormalisableRange();
            const auto id = ranged->getParameterID();
            // The table row is looked up by ID because it need not equal the list position; a
            // parameter without a row prints group -1.
            const int tableRow = findParamRow (id.toRawUTF8());
            std::printf ("%d,%s,\"%s\",%s,%s,%s,%s,%d\n", row, id.toRawUTF8(), ranged->getName (128).toRawUTF8(),
                         juce::String (range.start).toRawUTF8(), juce::String (range.end).toRawUTF8(),
                         juce::String (range.convertFrom0to1 (ranged->getDefaultValue())).toRawUTF8(),
                         juce::String (range.interval).toRawUTF8(),
                         tableRow >= 0 ? FxParams[tableRow].randomGroup : -1);
        }
        return 0;
    }
}

int main (int argc, char** argv)
{
    // Declared first so that it is destroyed last: JUCE's message system has to outlive the
    // processors made below.
    juce::ScopedJuceInitialiser_GUI juceInit;
    const juce::StringArray args (argv + 1, argc - 1);

    // A headless host: whatever the processor reports goes to stderr, never to a window.
    kelvarine::Platform::setErrorReporter ([] (const juce::String& title, const juce::String& message)
                                           { std::fprintf (stderr, "velloro-render: %s: %s\n", title.toRawUTF8(), message.toRawUTF8()); });

    try
    {
        // Wins wherever it stands, and the other arguments are then not parsed at all.
        if (args.contains ("--list-params"))
            return listParams();
        return render (parseOptions (args));
    }
    catch (const UsageError& e)
    {
        std::fprintf (stderr, "velloro-render: %s\n", e.message.toRawUTF8());
        return 2;
    }
}
