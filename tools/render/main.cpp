// velloro-render: the project's offline host. It drives the real processor the
// way a host does.
//   velloro-render --list-params   one CSV line per parameter, in table order
#include <juce_audio_processors/juce_audio_processors.h>

#include "engine/FxParams.h"
#include "engine/PluginProcessor.h"

#include <cstdio>
#include <memory>

namespace
{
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
            const int tableRow = findParamRow (id.toRawUTF8());
            std::printf ("%d,%s,\"%s\",%s,%s,%s,%s,%d\n", row, id.toRawUTF8(), ranged->getName (128).toRawUTF8(),
                         juce::String (range.start).toRawUTF8(), juce::String (range.end).toRawUTF8(),
                         juce::String (range.convertFrom0to1 (ranged->getDefaultValue())).toRawUTF8(),
                         juce::String (range.interval).toRawUTF8(),
                         tableRow >= 0 ? FxParams[tableRow].randomGroup : -1);
        }
        return 0;
    }

    void usage()
    {
        std::fprintf (stderr, "usage: velloro-render --list-params\n");
    }
}

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    const juce::StringArray args (argv + 1, argc - 1);

    if (args.contains ("--list-params"))
        return listParams();

    usage();
    return 2;
}
