// Every factory preset, played as a musician plays it: held notes through the real
// processor. Pitched presets sound the played note (or an octave of it) in tune from
// C2 to C5 with their energy on its partials; all sit at one level without reaching
// the limiter, and keep their level across the keys.
#include "support/TestHelpers.h"
#include "tools/make-presets/PresetSound.h"

#include <gtest/gtest.h>

namespace
{
    using namespace velloro::presetsound;

    juce::File factoryFolder() { return juce::File (VELLORO_SOURCE_DIR).getChildFile ("resources/Presets"); }

    std::vector<std::string> factoryFileNames()
    {
        std::vector<std::string> names;
        auto files = factoryFolder().findChildFiles (juce::File::findFiles, true, "*.xml");
        files.sort();
        for (const auto& file : files)
            names.push_back (file.getFileName().toStdString());
        return names;
    }

    std::string testName (const ::testing::TestParamInfo<std::string>& info)
    {
        std::string name;
        for (char c : juce::File::createFileWithoutCheckingPath (info.param).getFileNameWithoutExtension().toStdString())
            if (std::isalnum ((unsigned char) c))
                name += c;
        return name;
    }

    class FactoryPresetSound : public ::testing::TestWithParam<std::string> {};
}

TEST_P (FactoryPresetSound, PlaysInTuneAtTheSharedLevel)
{
    const auto preset = readPreset (factoryFolder().getChildFile (GetParam()));
    ASSERT_TRUE (preset.has_value());
    const auto m = measure (*preset);
    const double c4 = m.at (levelNote).level.loudestDb;

    for (const auto& n : m.notes)
    {
        SCOPED_TRACE ("note " + std::to_string (n.note));
        EXPECT_TRUE (n.level.finite);
        EXPECT_LT (n.level.peakDb, peakLimit) << "one held note reaches the limiter";

        if (! preset->isPitched())
            continue;
        ASSERT_GT (n.pitch.hz, 0.0) << "no pitch found";
        EXPECT_LE (std::abs (n.error.cents), pitchTolerance) << n.pitch.hz << " Hz";
        EXPECT_GE (n.error.octave, lowestOctave) << n.pitch.hz << " Hz";
        EXPECT_LE (n.error.octave, highestOctave) << n.pitch.hz << " Hz";
        EXPECT_GE (n.pitch.harmonicity, leastHarmonicity) << "energy between the partials";
        EXPECT_LE (std::abs (n.level.loudestDb - c4), keyLevelSpread) << n.level.loudestDb << " dBFS against " << c4 << " at C4";
    }

    if (preset->isPitched())
    {
        EXPECT_GE (c4, levelBandLow);
        EXPECT_LE (c4, levelBandHigh);
    }
    else
    {
        EXPECT_LE (std::abs (c4 - 0.5 * (levelBandLow + levelBandHigh)), fxLevelSpread) << c4 << " dBFS";
    }
}

INSTANTIATE_TEST_SUITE_P (FactoryPresets, FactoryPresetSound, ::testing::ValuesIn (factoryFileNames()), testName);

// The start-up sound is the tuning reference a user hears first.
TEST (FactoryPresetSoundReference, StartUpPresetPlaysA4At440Hz)
{
    const auto preset = readPreset (factoryFolder().getChildFile ("Pad - Velloro Space.xml"));
    ASSERT_TRUE (preset.has_value());
    const int start = pitchStart (*preset->xml);
    const auto pitch = pitchOf (renderHeldNote (*preset->xml, 69, start + pitchWindow, Setting::steadyPitch), start);
    EXPECT_NEAR (pitch.hz, 440.0, 0.44);
}
