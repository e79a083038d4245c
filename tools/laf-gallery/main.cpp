// laf-gallery: paints every control the program's look-and-feels draw, in the dark
// and the light theme and at two sizes, into PNG files; no window, no display.
//   laf-gallery --out DIR
#include <juce_gui_basics/juce_gui_basics.h>

#include "tools/laf-gallery/Gallery.h"

#include <cstdio>

int main (int argc, char** argv)
{
    juce::String outDir;
    for (int i = 1; i < argc; ++i)
        if (juce::String (argv[i]) == "--out" && i + 1 < argc)
            outDir = argv[++i];

    if (outDir.isEmpty())
    {
        std::fprintf (stderr, "usage: laf-gallery --out DIR\n");
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI gui;
    const auto dir = juce::File::getCurrentWorkingDirectory().getChildFile (outDir);
    if (! dir.createDirectory())
    {
        std::fprintf (stderr, "laf-gallery: cannot create %s\n", dir.getFullPathName().toRawUTF8());
        return 1;
    }

    const auto written = gallery::writeAll (dir);
    for (const auto& f : written)
        std::printf ("%s\n", f.getFullPathName().toRawUTF8());
    return written.isEmpty() ? 1 : 0;
}
