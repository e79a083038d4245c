// Prints how every preset of a folder sounds, as the factory-preset check measures it:
// pitch error in cents at C2, C3, C4 and C5 (the octave of the note it sounds in, when
// not its own, in brackets), the loudest 100 ms of a held C4 and its peak, and the
// loudest 100 ms at C2 and C5, as a Markdown table. With --before, each figure shows
// the earlier folder's value first. --detail lists, note by note, what lies behind
// the figures: the fundamental, the share of the power on its partials, the
// brightness (the spectrum's centre of power in partials of the note), when the
// held note is loudest and what is left of it at the end of the render.
//
//   velloro-preset-report [--before <folder>] [--detail] <folder>
#include "tools/make-presets/PresetSound.h"
#include "tools/make-presets/ScratchHome.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>

namespace
{
    using namespace velloro::presetsound;

    juce::String cents (const NoteMeasure& m, bool pitched)
    {
        if (! pitched)
            return "-";
        if (m.pitch.hz <= 0.0)
            return "none";
        auto text = juce::String (m.error.cents, 1);
        if (m.error.octave != 0)
            text << " (" << (m.error.octave > 0 ? "+" : "") << m.error.octave << ")";
        if (m.pitch.harmonicity < leastHarmonicity)
            text << " h" << juce::String (m.pitch.harmonicity, 2);
        return text;
    }

    juce::String db (double value) { return juce::String (value, 1); }

    std::vector<juce::String> cells (const PresetFile& preset, const PresetMeasure& m)
    {
        std::vector<juce::String> row;
        for (int note : judgedNotes)
            row.push_back (cents (m.at (note), preset.isPitched()));
        row.push_back (db (m.at (levelNote).level.loudestDb));
        row.push_back (db (m.at (levelNote).level.peakDb));
        row.push_back (db (m.at (36).level.loudestDb));
        row.push_back (db (m.at (72).level.loudestDb));
        return row;
    }
}

int main (int argc, char** argv)
{
    juce::String before, folder;
    bool detail = false;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String a (argv[i]);
        if (a == "--before" && i + 1 < argc)
            before = argv[++i];
        else if (a == "--detail")
            detail = true;
        else if (folder.isEmpty() && ! a.startsWith ("--"))
            folder = a;
        else
            folder = {};
    }
    if (folder.isEmpty())
    {
        std::fprintf (stderr, "usage: %s [--before <folder>] [--detail] <folder>\n", argv[0]);
        return 2;
    }
    const auto absolute = [] (const juce::String& path) { return juce::File (std::filesystem::absolute (path.toStdString()).string()); };
    const auto afterDir = absolute (folder);
    const auto beforeDir = before.isNotEmpty() ? absolute (before) : juce::File();

    const velloro::tools::ScratchHome home ("velloro-preset-report");
    if (! home.made())
        return 1;

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juceInit;
        std::map<juce::String, std::vector<juce::String>> earlier;
        if (beforeDir != juce::File())
            for (const auto& preset : readPresets (beforeDir))
                earlier[preset.name] = cells (preset, measure (preset));

        const auto presets = readPresets (afterDir);
        if (presets.empty())
        {
            std::fprintf (stderr, "no presets in %s\n", afterDir.getFullPathName().toRawUTF8());
            result = 1;
        }
        if (detail)
        {
            std::printf ("| preset | note | Hz | on partials | brightness | loudest dBFS | at s | peak | end dBFS |\n");
            std::printf ("|---|---|---|---|---|---|---|---|---|\n");
            for (const auto& preset : presets)
                for (const auto& n : measure (preset).notes)
                    std::printf ("| %s | %d | %.2f | %.2f | %.1f | %.1f | %.2f | %.1f | %.1f |\n", preset.name.toRawUTF8(), n.note,
                                 n.pitch.hz, n.pitch.harmonicity, n.pitch.centroidHz / noteHz (n.note), n.level.loudestDb,
                                 n.level.loudestAt, n.level.peakDb, n.level.endDb);
            return result;
        }
        std::printf ("| preset | C2 cents | C3 cents | C4 cents | C5 cents | C4 dBFS | C4 peak | C2 dBFS | C5 dBFS |\n");
        std::printf ("|---|---|---|---|---|---|---|---|---|\n");
        for (const auto& preset : presets)
        {
            const auto now = cells (preset, measure (preset));
            const auto then = earlier.find (preset.name);
            juce::String line = "| " + preset.type + " - " + preset.name + " |";
            for (size_t i = 0; i < now.size(); ++i)
                line << " " << (then != earlier.end() ? then->second[i] + " -> " : juce::String()) << now[i] << " |";
            std::printf ("%s\n", line.toRawUTF8());
        }
        for (const auto& [name, row] : earlier)
        {
            bool kept = false;
            for (const auto& preset : presets)
                kept = kept || preset.name == name;
            if (! kept)
                std::printf ("| %s (before only) | %s | %s | %s | %s | %s | %s | %s | %s |\n", name.toRawUTF8(),
                             row[0].toRawUTF8(), row[1].toRawUTF8(), row[2].toRawUTF8(), row[3].toRawUTF8(),
                             row[4].toRawUTF8(), row[5].toRawUTF8(), row[6].toRawUTF8(), row[7].toRawUTF8());
        }
    }

    return result;
}
