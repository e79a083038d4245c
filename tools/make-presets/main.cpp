// Writes the factory presets. Each one starts from every parameter at its default,
// sets the values below through the parameters themselves (so they are snapped to
// their ranges and steps) and is saved exactly as the save panel saves: cleaned
// state, updated metadata, makeStem file name, the program's XML text format.
//
//   velloro-make-presets <output folder>      (normally resources/Presets)

#include "engine/PitchGrid.h"
#include "engine/PluginProcessor.h"
#include "presets/Kelvarine_Presets.h"
#include "tools/make-presets/ScratchHome.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <utility>
#include <vector>

namespace
{
    // One row of the table below, filled by aggregate initialisation, so the order of the fields
    // is the order of the strings in each entry. The first four fields share one type, and a
    // swapped type and author would still compile and end up in the saved preset.
    struct FactoryPreset
    {
        // Has to be unique in the table: main skips an entry whose name it has already met. It
        // also goes into the file name, together with the type.
        const char* name;
        const char* type;
        const char* author;
        const char* notes;
        // Parameter ID and value in real units, such as 900.0f for vibatck, not the 0 to 1
        // position that hosts use. IDs are plain strings, so a misspelt one compiles and shows up
        // only when the tool runs. Pairs are applied from first to last, so if an ID is listed
        // twice the later value stands.
        std::vector<std::pair<const char*, float>> values;
    };

    // The entries below take their author from these two constants, so editing a text here changes
    // the credit stored in each preset that uses it.
    const char* const team = "Kelvarine";
    const char* const guest = "Velloro Team";

    // Values in real units. Everything not named stays at its default. The Pitch is put
    // on the grid of its pitch mode when the preset is written.
    //
    // Every preset but an FX plays the key it is played on (or an octave of it), at
    // one level: a held C4 about -14 dBFS at its loudest, no note reaching the
    // limiter (the factory-preset check in tests/presets holds them to it, and
    // velloro-preset-report shows the figures). So: AMFM pitch ratios that keep the
    // partials harmonic (ST unison or octaves, xP whole numbers), never the free
    // "off" mode; the equaliser's notch off, since at 250 Hz it takes middle C's
    // fundamental; a high-pass where the low keys would otherwise reach the limiter.
    const std::vector<FactoryPreset> factoryPresets {
        { "Velloro Space", "Pad", team,
          "Wide, slow pad: soft attack and long release, breathing LFO width, "
          "chorus and long delay with shimmer. Play slow chords.",
          { { "hr1", 0.55f }, { "qt1", 0.5f }, { "pl1", 0.18f }, { "md1", 1.0f },
            { "attack1", 1.4f }, { "decay1", 3.5f }, { "sustain1", 0.8f }, { "release1", 5.5f },
            { "volume1", 0.55f }, { "bpfilter1", 1.25f }, { "envfilter1", 0.25f }, { "qafilter1", 0.25f },
            { "drymix", 0.2f }, { "submix", 0.15f }, { "sub8a", 1.0f },
            { "lfowave", 0.25f }, { "lforate", 0.22f }, { "lfoquantize", 0.35f }, { "lfomix", 0.2f },
            { "vibdepth", 0.08f }, { "vibrate", 4.5f }, { "vibatck", 900.0f },
            { "fxon", 1.0f }, { "delay", 0.62f }, { "regen", 0.6f }, { "mod", 0.7f },
            { "shimmer", 0.5f }, { "mix", 0.65f }, { "lim", 1.0f }, { "volume2", -2.0f },
            { "nfon", 0.0f }, { "lphertz", 12000.0f } } },

        { "Glass Horizon", "Pad", team,
          "Bright glassy pad from the phase-distortion oscillator with a slow filter sweep and chorus.",
          { { "oscchoice", 1.0f }, { "hr1", 0.35f }, { "qt1", 0.3f }, { "pl1", 0.3f },
            { "attack1", 0.9f }, { "decay1", 2.5f }, { "sustain1", 0.7f }, { "release1", 3.0f },
            { "volume1", 0.42f }, { "bpfilter1", 0.5f }, { "envfilter1", 0.4f }, { "qafilter1", 0.4f },
            { "env2harmonics", 0.3f }, { "lfowave", 0.5f }, { "lforate", 0.15f }, { "lfomix", 0.3f },
            { "fxon", 1.0f }, { "delay", 0.35f }, { "regen", 0.3f }, { "mod", 0.75f },
            { "shimmer", 0.2f }, { "mix", 0.35f }, { "lim", 1.0f }, { "nfon", 0.0f } } },

        { "Dusk Choir", "Pad", guest,
          "Vocal-like band-pass pad: fifth-spaced formants, gentle noise breath, slow vibrato.",
          { { "hr1", 0.7f }, { "qt1", 0.55f }, { "md1", 2.0f },
            { "attack1", 0.7f }, { "decay1", 2.0f }, { "sustain1", 0.75f }, { "release1", 2.5f },
            { "volume1", 0.6f }, { "bpfilter1", 0.75f }, { "qafilter1", 0.55f }, { "envfilter1", 0.1f },
            { "ss1", 1.0f }, { "sv1", 0.12f }, { "sf1", 0.6f },
            { "vibdepth", 0.12f }, { "vibrate", 5.2f }, { "vibatck", 600.0f },
            { "fxon", 1.0f }, { "delay", 0.5f }, { "regen", 0.35f }, { "mod", 0.4f }, { "mix", 0.3f },
            { "lim", 1.0f }, { "nfon", 0.0f }, { "volume2", -12.0f } } },

        { "Brass Needle", "Lead", team,
          "Punchy brassy lead: filter opens with the envelope, a touch of saturation and a short delay.",
          { { "hr1", 0.45f }, { "qt1", 0.5f }, { "pl1", 0.45f },
            { "attack1", 0.03f }, { "decay1", 0.6f }, { "sustain1", 0.65f }, { "release1", 0.25f },
            { "volume1", 0.5f }, { "bpfilter1", 1.25f }, { "envfilter1", 0.6f }, { "qafilter1", 0.35f },
            { "crap", 0.8f }, { "velocity1", 0.4f }, { "numvoices", 8.0f },
            { "vibdepth", 0.06f }, { "vibrate", 5.5f }, { "vibatck", 400.0f },
            { "fxon", 1.0f }, { "delay", 0.25f }, { "regen", 0.25f }, { "mix", 0.18f },
            { "lim", 1.0f }, { "volume2", -4.0f }, { "nfon", 0.0f } } },

        { "Solo Glide", "Lead", guest,
          "Monophonic lead with glide and delayed vibrato; hold notes and slide between them.",
          { { "oscchoice", 1.0f }, { "hr1", 0.6f }, { "qt1", 0.375f }, { "pl1", 0.2f },
            { "attack1", 0.01f }, { "decay1", 0.8f }, { "sustain1", 0.8f }, { "release1", 0.3f },
            { "volume1", 0.42f }, { "bpfilter1", 1.25f }, { "envfilter1", 0.3f }, { "qafilter1", 0.5f },
            { "numvoices", 1.0f }, { "gliderate", 120.0f }, { "monoretrig1", 0.0f },
            { "vibdepth", 0.1f }, { "vibrate", 6.0f }, { "vibatck", 700.0f },
            { "fxon", 1.0f }, { "delay", 0.4f }, { "regen", 0.4f }, { "mix", 0.25f },
            { "lim", 1.0f }, { "nfon", 0.0f }, { "volume2", -4.0f }, { "hphertz", 70.0f } } },

        { "Harmonic Lead", "Lead", team,
          "Sweeping harmonics lead: the envelope drives the harmonic index of the raw oscillator.",
          { { "oscchoice", 1.0f }, { "hr1", 0.3f }, { "qt1", 0.75f }, { "pl1", 0.5f },
            { "env2harmonics", 0.7f }, { "attack1", 0.02f }, { "decay1", 1.2f }, { "sustain1", 0.5f },
            { "release1", 0.4f }, { "volume1", 0.45f }, { "bpfilter1", 0.0f }, { "drymix", 0.0f },
            { "lfowave", 0.25f }, { "lforate", 0.45f }, { "lfoquantize", 0.25f }, { "lfo2quantize", 1.0f },
            { "numvoices", 6.0f }, { "ampli", 1.0f }, { "ampliWet", 0.35f },
            { "lim", 1.0f }, { "nfon", 0.0f }, { "volume2", 4.0f }, { "hphertz", 80.0f } } },

        { "Deep Sub", "Bass", team,
          "Round sub bass: low-passed carrier with the one-octave sub oscillator underneath.",
          { { "hr1", 0.2f }, { "qt1", 0.35f }, { "md1", 1.0f },
            { "attack1", 0.005f }, { "decay1", 0.9f }, { "sustain1", 0.7f }, { "release1", 0.15f },
            { "volume1", 0.45f }, { "bpfilter1", 1.25f }, { "envfilter1", 0.2f }, { "qafilter1", 0.2f },
            { "submix", 0.75f }, { "sub8a", 1.0f }, { "substrain", 1.0f }, { "drymix", 0.1f },
            { "numvoices", 4.0f }, { "hphertz", 25.0f }, { "lphertz", 6000.0f }, { "nfon", 0.0f },
            { "lim", 1.0f }, { "volume2", -6.0f } } },

        { "Rubber Bass", "Bass", guest,
          "Bouncy bass with a fast filter envelope and saturation; velocity brightens it.",
          { { "hr1", 0.5f }, { "qt1", 0.5f }, { "pl1", 0.35f },
            { "attack1", 0.003f }, { "decay1", 0.35f }, { "sustain1", 0.35f }, { "release1", 0.12f },
            { "volume1", 0.55f }, { "bpfilter1", 1.25f }, { "envfilter1", 0.8f }, { "qafilter1", 0.6f },
            { "crap", 1.5f }, { "squaredenv", 0.6f }, { "velocity1", 0.6f }, { "submix", 0.3f },
            { "numvoices", 2.0f }, { "gliderate", 40.0f },
            { "lim", 1.0f }, { "volume2", -4.0f }, { "nfon", 0.0f } } },

        { "Blender Bass", "Bass", team,
          "Growling bass from the CZ blender: audio-rate filter modulation with a decaying mix.",
          { { "oscchoice", 1.0f }, { "hr1", 0.4f }, { "qt1", 0.4f },
            { "attack1", 0.004f }, { "decay1", 0.7f }, { "sustain1", 0.6f }, { "release1", 0.2f },
            { "volume1", 0.38f }, { "bpfilter1", 1.5f }, { "envfilter1", 0.3f },
            { "modstap", 14.0f }, { "env2st", 0.4f }, { "mixmodap", 0.6f }, { "mixratioap", 3.0f },
            { "msphaseap", 2.0f }, { "mixdecay", 600.0f }, { "submix", 0.35f },
            { "numvoices", 4.0f }, { "lim", 1.0f }, { "volume2", 2.0f }, { "nfon", 0.0f } } },

        { "Soft Electric", "Keys", team,
          "Electric-piano keys: quick attack, long natural decay, gentle tremolo and chorus.",
          { { "hr1", 0.25f }, { "qt1", 0.5f }, { "pl1", 0.1f },
            { "attack1", 0.004f }, { "decay1", 2.8f }, { "sustain1", 0.15f }, { "release1", 0.6f },
            { "volume1", 0.6f }, { "bpfilter1", 1.25f }, { "envfilter1", 0.35f }, { "qafilter1", 0.15f },
            { "velocity1", 0.7f }, { "lfowave", 0.25f }, { "lforate", 0.55f }, { "lfovolume", 0.3f },
            { "fxon", 1.0f }, { "delay", 0.15f }, { "mod", 0.8f }, { "mix", 0.25f },
            { "lim", 1.0f }, { "nfon", 0.0f }, { "volume2", -4.0f } } },

        { "Bell Keys", "Keys", guest,
          "Bell-like keys from the phase-distortion oscillator with inharmonic shimmer.",
          { { "oscchoice", 1.0f }, { "hr1", 0.15f }, { "qt1", 0.9f }, { "pl1", 0.6f },
            { "env2harmonics", -0.4f }, { "attack1", 0.003f }, { "decay1", 3.5f }, { "sustain1", 0.0f },
            { "release1", 1.8f }, { "volume1", 0.42f }, { "bpfilter1", 0.0f }, { "velocity1", 0.5f },
            { "fxon", 1.0f }, { "delay", 0.45f }, { "regen", 0.3f }, { "shimmer", 0.3f }, { "mix", 0.3f },
            { "lim", 1.0f }, { "nfon", 0.0f }, { "volume2", 6.0f }, { "hphertz", 90.0f } } },

        { "Drawbar Haze", "Keys", team,
          "Organ-style keys: an octave drawbar that follows the keys, no decay, key click "
          "from the noise layer, amplifier colour.",
          { { "hr1", 0.8f }, { "qt1", 1.0f }, { "md1", 1.0f }, { "pl1", 0.25f },
            { "attack1", 0.005f }, { "decay1", 0.2f }, { "sustain1", 1.0f }, { "release1", 0.08f },
            { "volume1", 0.8f }, { "bpfilter1", 1.0f }, { "qafilter1", 0.3f }, { "drymix", 0.3f },
            { "ss1", 1.0f }, { "sv1", 0.05f }, { "se1", 0.2f }, { "sf1", 0.8f },
            { "ampli", 1.0f }, { "ampliWet", 0.5f }, { "lfowave", 0.25f }, { "lforate", 0.6f },
            { "lfomix", 0.15f },
            { "lim", 1.0f }, { "nfon", 0.0f }, { "volume2", 2.0f }, { "hphertz", 150.0f } } },

        { "Kalimba Drop", "Pluck", team,
          "Woody pluck: a short downward pitch blip on the attack and a soft body.",
          { { "ps1", 0.56f }, { "pt1", 0.35f }, { "hr1", 0.2f }, { "qt1", 0.55f },
            { "attack1", 0.0024f }, { "decay1", 0.9f }, { "sustain1", 0.0f }, { "release1", 0.5f },
            { "volume1", 0.6f }, { "bpfilter1", 0.5f }, { "envfilter1", 0.5f }, { "qafilter1", 0.2f },
            { "squaredenv", 0.8f }, { "velocity1", 0.5f },
            { "fxon", 1.0f }, { "delay", 0.3f }, { "regen", 0.2f }, { "mix", 0.2f },
            { "lim", 1.0f }, { "nfon", 0.0f } } },

        { "Nylon Pick", "Pluck", guest,
          "Guitar-like pick: bright transient into a warm low-passed decay.",
          { { "hr1", 0.4f }, { "qt1", 0.5f }, { "pl1", 0.5f }, { "plv", 0.3f },
            { "attack1", 0.0024f }, { "decay1", 1.5f }, { "sustain1", 0.0f }, { "release1", 0.7f },
            { "volume1", 0.55f }, { "bpfilter1", 1.25f }, { "envfilter1", 0.7f }, { "qafilter1", 0.1f },
            { "squaredenv", 0.5f }, { "velocity1", 0.6f },
            { "lim", 1.0f }, { "nfon", 0.0f }, { "volume2", -2.0f }, { "hphertz", 80.0f } } },

        { "Arp Pluck", "Pluck", team,
          "Tempo-synced arpeggio of short plucks through a synced delay. Hold a chord.",
          { { "hr1", 0.35f }, { "qt1", 0.6f }, { "pl1", 0.3f },
            { "attack1", 0.004f }, { "decay1", 0.45f }, { "sustain1", 0.0f }, { "release1", 0.2f },
            { "volume1", 0.55f }, { "bpfilter1", 1.25f }, { "envfilter1", 0.6f }, { "qafilter1", 0.3f },
            { "arpon", 1.0f }, { "arprate", 6.0f }, { "arpmode", 1.0f }, { "arpVelo", 1.0f },
            { "fxon", 1.0f }, { "fxsync", 1.0f }, { "delay", 0.5f }, { "regen", 0.35f }, { "mix", 0.25f },
            { "lim", 1.0f }, { "nfon", 0.0f }, { "volume2", -2.0f } } },

        { "Noise Wind", "FX", team,
          "Filtered noise wind: slow swells with a wandering band-pass; no pitch needed.",
          { { "ss1", 1.0f }, { "sv1", 2.5f }, { "se1", 0.6f }, { "sf1", 0.3f }, { "s21", 0.0f },
            { "volume1", 0.25f }, { "attack1", 1.6f }, { "decay1", 4.0f }, { "sustain1", 0.8f },
            { "release1", 4.0f }, { "bpfilter1", 0.25f }, { "qafilter1", 0.7f },
            { "lfowave", 1.5f }, { "lforate", 0.3f }, { "lfoshift", 0.4f },
            { "fxon", 1.0f }, { "delay", 0.7f }, { "regen", 0.6f }, { "mod", 0.7f }, { "mix", 0.45f },
            { "lim", 1.0f }, { "nfon", 0.0f }, { "volume2", -4.0f } } },

        { "Warp Riser", "FX", guest,
          "Warped, rising effect: the warp folds in over two seconds while the pitch envelope climbs.",
          { { "ps1", 0.4f }, { "pt1", 0.9f }, { "hr1", 0.6f }, { "qt1", 0.7f },
            { "wr1", 0.8f }, { "wr2", 0.0f }, { "wr3", 2000.0f },
            { "attack1", 0.5f }, { "decay1", 4.0f }, { "sustain1", 0.7f }, { "release1", 2.0f },
            { "volume1", 0.4f }, { "bpfilter1", 0.75f }, { "envfilter1", 0.5f }, { "qafilter1", 0.4f },
            { "fxon", 1.0f }, { "delay", 0.55f }, { "regen", 0.5f }, { "shimmer", 0.5f }, { "mix", 0.4f },
            { "lim", 1.0f }, { "volume2", -4.0f }, { "nfon", 0.0f } } },
    };

    // Clears what the previous preset left behind, since one processor serves the whole table. For
    // example, Harmonic Lead sets ampli to 1 and Deep Sub, the next entry, doesn't mention it;
    // without this reset Deep Sub would be saved with ampli still at 1.
    void setToDefaults (juce::AudioProcessor& processor)
    {
        // getDefaultValue is already normalised to 0 to 1, so it goes in without the conversion
        // that setValue needs.
        for (auto* p : processor.getParameters())
            p->setValueNotifyingHost (p->getDefaultValue());
    }

    // The window keeps the Pitch on the grid of its pitch mode; a preset stores the
    // value the grid gives, so that loading it changes nothing.
    void putPitchOnItsGrid (juce::AudioProcessorValueTreeState& apvts)
    {
        auto* pitch = apvts.getParameter ("qt1");
        const auto grid = PitchGrid::forModel (apvts.getParameter ("oscchoice")->getValue(), apvts.getParameter ("md1")->getValue());
        if (const auto target = PitchGrid::moveOntoGrid (grid, pitch->getValue()))
            pitch->setValueNotifyingHost (*target);
    }

    // Looks the parameter up by its ID and sets it from a real-unit value. False means that the ID
    // is unknown and nothing was changed. A value outside the parameter's range is no error here:
    // it is moved to a legal one and the result is still true.
    bool setValue (juce::AudioProcessorValueTreeState& apvts, const char* id, float value)
    {
        auto* param = apvts.getParameter (id);
        if (param == nullptr)
            return false;
        // setValueNotifyingHost takes a 0 to 1 position, so a real value such as 8 for numvoices
        // must be converted first; convertTo0to1 also snaps it to the range and step. The
        // notifying call matters too: the value tree state listens for it, and a bare setValue on
        // the parameter would leave the saved state with the old value.
        param->setValueNotifyingHost (param->convertTo0to1 (value));
        return true;
    }
}

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }

    const auto outputDir = std::filesystem::absolute (argv[1]).string();

    const velloro::tools::ScratchHome home ("velloro-make-presets");
    if (! home.made())
        return 1;

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juceInit;
        DrovaneAudioProcessor processor;
        auto& apvts = processor.apvts;

        const juce::File folder (outputDir);
        if (! folder.createDirectory())
        {
            std::fprintf (stderr, "cannot create %s\n", outputDir.c_str());
            return 1;
        }

        std::set<juce::String> names, stems;

        for (const auto& preset : factoryPresets)
        {
            setToDefaults (processor);
            for (const auto& [id, value] : preset.values)
            {
                if (! setValue (apvts, id, value))
                {
                    std::fprintf (stderr, "%s: no parameter %s\n", preset.name, id);
                    result = 1;
                }
            }
            putPitchOnItsGrid (apvts);

            const kelvarine::ProgramMetadata metadata { preset.name, preset.author, preset.type, preset.notes };
            const auto stem = kelvarine::PresetFileName::makeStem (metadata.name, metadata.type);

            if (! names.insert (metadata.name).second || ! stems.insert (stem).second)
            {
                std::fprintf (stderr, "%s: name or file name used twice\n", preset.name);
                result = 1;
                continue;
            }

            const auto tree = metadata.createUpdatedValueTree (processor.presetManager.cleanStateForSaving (apvts.copyState()));
            const auto xml = tree.createXml();
            const auto file = folder.getChildFile (stem + kelvarine::PresetManager::extension);

            if (xml == nullptr || ! kelvarine::PresetText::writeXmlFile (*xml, file))
            {
                std::fprintf (stderr, "cannot write %s\n", file.getFullPathName().toRawUTF8());
                result = 1;
                continue;
            }

            std::printf ("%s\n", file.getFileName().toRawUTF8());
        }
    }

    return result;
}
