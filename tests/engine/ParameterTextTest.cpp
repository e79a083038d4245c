/*
 * Checks the text shown for parameter values and the parsing of typed text, partly through live
 * parameters and partly by calling the ParamTexts functions directly. The fixture's helpers go
 * through the normalised 0..1 value in both directions, so the range, step and skew of a row take
 * part in the result. Some texts depend on the current values of other parameters, which a case
 * sets on the shared processor before it asks for its own text.
 */
#include <gtest/gtest.h>

#include "engine/FxParams.h"
#include "engine/ParameterTexts.h"
#include "engine/PluginProcessor.h"

#include <cmath>

namespace
{
    class ParameterTextTest : public ::testing::Test
    {
    protected:
        DrovaneAudioProcessor processor;

        juce::RangedAudioParameter& param (int row)
        {
            return *dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[row]);
        }

        void set (int row, float value) { param (row).setValueNotifyingHost (param (row).convertTo0to1 (value)); }

        // Formats a value without storing it, unlike set(), so the row under test keeps its
        // current value.
        juce::String text (int row, float value) { return param (row).getText (param (row).convertTo0to1 (value), 0); }

        float parse (int row, const juce::String& t) { return param (row).convertFrom0to1 (param (row).getValueForText (t)); }
    };

    struct TextCase
    {
        int row;
        float value;
        const char* expected;
        // These are set before the text is read and are not restored, so a case that depends on
        // another row must list it itself.
        std::vector<std::pair<int, float>> otherRows;
    };
}

TEST_F (ParameterTextTest, ValueTextsThroughTheParameters)
{
    // For row 4, row 12 at 1 gives a plain number with row 5 at 2 or at 0; with row 12 at 0, row 5
    // picks ratio (2), semitones (1) or hertz (0). Rows 50 and 77 switch to note lengths when rows
    // 51 and 83 are 1. Row 97 changes from ms to seconds at 1000 and reads "hold" at 4000.
    const std::vector<TextCase> cases = {
        // pitch: oscillator choice first, then the pitch-track mode
        { 4, 0.0f, "1", { { 12, 1.0f }, { 5, 2.0f } } },
        { 4, 1.0f, "9", { { 12, 1.0f }, { 5, 0.0f } } },
        { 4, 0.0f, "1/6 xP", { { 12, 0.0f }, { 5, 2.0f } } },
        { 4, 0.5f, "2 xP", { { 12, 0.0f }, { 5, 2.0f } } },
        { 4, 1.0f, "7 xP", { { 12, 0.0f }, { 5, 2.0f } } },
        { 4, 0.0f, "-12 ST", { { 12, 0.0f }, { 5, 1.0f } } },
        { 4, 0.5f, "0 ST", { { 12, 0.0f }, { 5, 1.0f } } },
        { 4, 1.0f, "+12 ST", { { 12, 0.0f }, { 5, 1.0f } } },
        { 4, 0.0f, "10 Hz", { { 12, 0.0f }, { 5, 0.0f } } },
        { 4, 1.0f, "16000 Hz", { { 12, 0.0f }, { 5, 0.0f } } },
        { 0, 0.0f, "-36 ST", {} },
        { 0, 0.5f, "0 ST", {} },
        { 2, 0.501f, "+0 ST", {} },
        { 2, 1.0f, "+36 ST", {} },
        { 1, 0.0f, "2 ms", {} },
        { 1, 1.0f, "6302 ms", {} },
        { 6, -0.005f, "-10.000 hz offset", {} },
        { 6, 0.005f, "10.000 hz offset", {} },
        { 16, 0.0f, "20", {} },
        { 16, 0.5f, "off", {} },
        { 16, 1.0f, "2000", {} },
        { 17, 0.0f, "HP 250", {} },
        { 17, 1.0f, "HP 12.0k", {} },
        { 22, 0.0f, "off", {} },
        { 22, 1.5f, "CZ PD Blender", {} },
        { 24, 0.3f, "resonance", {} },
        { 26, 0.0f, "off", {} },
        { 26, 4.0f, "10.0", {} },
        { 34, 0.0024f, "2 ms", {} },
        { 35, 0.9995f, "1000 ms", {} },
        { 37, 1.0f, "1.0 s", {} },
        { 37, 8.0f, "8.0 s", {} },
        { 36, 0.5f, "50 lvl", {} },
        { 38, 1.0f, "10", {} },
        { 42, 6.0f, "1/8", {} },
        { 49, 2.0f, "stairup", {} },
        { 49, 0.25f, "sinus", {} },
        { 50, 0.0f, "0.10 Hz", { { 51, 0.0f }, { 58, 1.0f } } },
        { 50, 1.0f, "10.00 Hz", { { 51, 0.0f } } },
        { 50, 1.0f, "1/4", { { 51, 1.0f } } },
        { 50, 0.0f, "1/32", { { 51, 1.0f } } },
        { 61, 0.5f, "0.50 hz", {} },
        { 67, 250.0f, "250.0 hz", {} },
        { 73, 18000.0f, "18000.0 hz", {} },
        { 77, 0.0f, "10 ms", { { 83, 0.0f } } },
        { 77, 1.0f, "200 ms", { { 83, 0.0f } } },
        { 77, 1.0f, "1/4", { { 83, 1.0f } } },
        { 77, 0.0f, "1/32", { { 83, 1.0f } } },
        { 90, 440.0f, "440.0", {} },
        { 95, 5.0f, "+Third", {} },
        { 95, 0.0f, "-2x8va", {} },
        { 96, 0.0f, "zero", {} },
        { 96, 16.0f, "1/4", {} },
        { 97, 4000.0f, "hold", {} },
        { 97, 3999.0f, "4.0 s", {} },
        { 97, 999.0f, "999 ms", {} },
        { 97, 1000.0f, "1.0 s", {} },
        // plain framework texts: decimals follow the step
        { 19, 60.0f, "60", {} },
        { 20, 0.5f, "0.50", {} },
        { 3, 0.25f, "0.2500000", {} },
        { 87, 22.0f, "22", {} },
    };

    for (const auto& c : cases)
    {
        for (const auto& [row, value] : c.otherRows)
            set (row, value);
        EXPECT_EQ (text (c.row, c.value), c.expected) << FxParams[c.row].id << " at " << c.value;
    }
}

TEST (ParameterTexts, SinglePrecisionEdges)
{
    // The step just above the middle of the noise envelope: single precision gives 19.
    EXPECT_EQ (ParamTexts::noiseEnvText (0.505f, 0.005f), "19");
    EXPECT_EQ (ParamTexts::noiseEnvText (0.495f, 0.005f), "2000");
    EXPECT_EQ (ParamTexts::semitoneText (0.5f), "0 ST");
    // Input outside the known values still gives a text: a fixed message for 17, an empty string
    // for -1.
    EXPECT_EQ (ParamTexts::mixDelayText (17.0f), "bad value for GUI");
    EXPECT_EQ (ParamTexts::filterModeText (-1.0f), "");
}

TEST_F (ParameterTextTest, TextToValue)
{
    struct Case { int row; const char* text; float expected; };
    // In row 16 an "a" in either case selects the side below 0.5, while "D" or no letter before
    // the number selects the side above it. The attack values fit ms / 4000 - 0.005: 20 gives 0
    // and 2000 gives 0.495.
    const Case cases[] = {
        { 16, "A 20", 0.0f }, { 16, "a2000", 0.495f }, { 16, "D 2000", 1.0f },
        { 16, "2000", 1.0f }, { 16, "off", 0.51f }, { 16, "D", 0.51f },
        { 90, "441.5", 441.5f }, { 90, "445 hz", 445.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (parse (c.row, c.text), c.expected, 1.0e-6f) << c.text;

    EXPECT_FLOAT_EQ (ParamTexts::noiseEnvFromText ("a2000", 0.005f), 0.495f);

    // A number that reads "nan" counts as 0 ("banana": attack "nana"); infinities stay finite.
    EXPECT_FLOAT_EQ (ParamTexts::noiseEnvFromText ("banana", 0.005f), -0.005f);
    // 1e400 is too large for a double, so overflow from digits is covered as well as the typed
    // word.
    for (const char* typed : { "inf", "d inf", "a inf", "a-1e400", "-inf" })
        EXPECT_TRUE (std::isfinite (ParamTexts::noiseEnvFromText (typed, 0.005f))) << typed;
}
