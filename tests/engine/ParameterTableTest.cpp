/*
 * Pins the parameter table, and the plug-in parameters built from it, to expected values, many of
 * them stored outside the code. Two readers load golden CSV files, one with the table's fields and
 * one with the value texts at the defaults. Plain tests compare the static tables, while the
 * fixture tests query the live parameters of a processor. The row number ties these together: it
 * indexes FxParams, the golden lists and getParameters() alike, so the row order must agree in
 * them. Rows 5 and 12 are choice parameters and are left out where float properties are tested.
 */
#include <gtest/gtest.h>

#include "engine/FxParams.h"
#include "engine/MusicalTables.h"
#include "engine/PluginProcessor.h"

#include <fstream>
#include <sstream>

namespace
{
    struct GoldenRow
    {
        int index;
        std::string id, name;
        float min, max, def, step;
        int group;
    };

    // Golden rows kept apart from the code's table: one line per row, the name quoted.
    std::vector<GoldenRow> readGolden()
    {
        // If the file cannot be opened, the reads fail and the list stays empty, which the size
        // check in the calling test catches.
        std::ifstream in (VELLORO_SOURCE_DIR "/tests/engine/golden/parameter_table.csv");
        std::vector<GoldenRow> rows;
        std::string line;
        std::getline (in, line);   // header
        while (std::getline (in, line))
        {
            GoldenRow r;
            // The name may contain commas, so the line is cut at its first and last quote before
            // the rest is split. For 7,AB,"x, y",0,1 the head is 7,AB, and the tail, starting at
            // q2 + 2, is 0,1.
            const auto q1 = line.find ('"'), q2 = line.rfind ('"');
            r.name = line.substr (q1 + 1, q2 - q1 - 1);
            std::stringstream head (line.substr (0, q1));
            std::string cell;
            std::getline (head, cell, ',');
            r.index = std::stoi (cell);
            std::getline (head, r.id, ',');
            std::stringstream tail (line.substr (q2 + 2));
            std::vector<std::string> cells;
            while (std::getline (tail, cell, ','))
                cells.push_back (cell);
            // at() throws when a row has too few numbers, so a short line fails the test instead
            // of reading past the list.
            r.min = std::stof (cells.at (0));
            r.max = std::stof (cells.at (1));
            r.def = std::stof (cells.at (2));
            r.step = std::stof (cells.at (3));
            r.group = std::stoi (cells.at (4));
            rows.push_back (r);
        }
        return rows;
    }

    // The value text of every row at its default, one line per row: index, ID, the quoted text.
    std::vector<juce::String> readDefaultTexts()
    {
        std::ifstream in (VELLORO_SOURCE_DIR "/tests/engine/golden/default_texts.csv");
        std::vector<juce::String> texts;
        std::string line;
        std::getline (in, line);   // header
        while (std::getline (in, line))
        {
            const auto q1 = line.find ('"'), q2 = line.rfind ('"');
            // Just the quoted text is kept; its position in the list stands for the row, so the
            // lines must stay in table order.
            texts.push_back (juce::String (line.substr (q1 + 1, q2 - q1 - 1)));
        }
        return texts;
    }

    // The test framework builds a new fixture per test, so values set in one test do not reach the
    // next.
    class ParameterLayoutTest : public ::testing::Test
    {
    protected:
        DrovaneAudioProcessor processor;

        juce::RangedAudioParameter& param (int row)
        {
            return *dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[row]);
        }
    };
}

TEST (ParameterTable, MatchesGoldenRows)
{
    const auto golden = readGolden();
    ASSERT_EQ (golden.size(), (size_t) kNumParams);
    for (int r = 0; r < kNumParams; ++r)
    {
        SCOPED_TRACE (r);
        const auto& row = FxParams[r];
        const auto& g = golden[(size_t) r];
        EXPECT_EQ (row.index, r);
        EXPECT_EQ (g.index, r);
        EXPECT_EQ (std::string (row.id), g.id);
        EXPECT_EQ (std::string (row.name), g.name);
        EXPECT_EQ (row.minValue, g.min);
        EXPECT_EQ (row.maxValue, g.max);
        EXPECT_EQ (row.defaultValue, g.def);
        EXPECT_EQ (row.step, g.step);
        EXPECT_EQ (row.randomGroup, g.group);
        EXPECT_EQ (findParamRow (row.id), r);
    }
    EXPECT_EQ (findParamRow ("PS1"), -1);
}

TEST (ParameterTable, CountsAndLabels)
{
    int continuous = 0, stepped = 0;
    // The 49 continuous and 47 stepped rows plus the two choices make 98 rows.
    for (int r = 0; r < kNumParams; ++r)
        if (r != 5 && r != 12)
            (FxParams[r].step == 0.0f ? continuous : stepped)++;
    EXPECT_EQ (continuous, 49);
    EXPECT_EQ (stepped, 47);

    EXPECT_EQ (filterLabels.size(), 7);
    EXPECT_EQ (lfoLabels.size(), 9);
    EXPECT_EQ (typeLabels[0], "off");
    EXPECT_EQ (filterLabels[0], "off");
    EXPECT_EQ (lfoLabels[0], "off");
    EXPECT_DOUBLE_EQ (kelvarine::STroot, std::pow (2.0, 1.0 / 12.0));
}

TEST (MusicalTables, RateDivisionsAndTableSizes)
{
    struct Case { float index; const char* label; double fraction; };
    // The index is rounded to an entry from 0 to 9: 8.4 picks entry 8 and -0.4 entry 0. Anything
    // else, such as 9.5, NaN or 1.0e30, gives a blank label and 1.0. A triplet is two thirds of
    // the plain length (1/16 * 2/3 = 1/24), a dotted value one and a half times (1/8 * 1.5 =
    // 0.1875).
    const Case cases[] = {
        { 0.0f, "1/32", 0.03125 }, { 1.0f, "1/16T", 1.0 / 24.0 }, { 4.0f, "1/8T", 1.0 / 12.0 },
        { 8.4f, "1/8D", 0.1875 }, { 9.0f, "1/4", 0.25 }, { -0.4f, "1/32", 0.03125 },
        { 9.5f, " ", 1.0 }, { -2.0f, " ", 1.0 }, { std::nanf (""), " ", 1.0 }, { 1.0e30f, " ", 1.0 },
    };
    for (const auto& c : cases)
    {
        // Starts non-empty so that the fallback cases show the label being overwritten.
        juce::String label ("previous");
        EXPECT_EQ (multfactForRate (c.index, label), c.fraction) << c.index;
        EXPECT_EQ (label, c.label) << c.index;
    }
    EXPECT_EQ (std::size (kelvarine::RatiosLbl), 12u);
    EXPECT_EQ (std::size (APsPairs), 11u);
    EXPECT_EQ (std::size (Multis), 23u);
    EXPECT_DOUBLE_EQ (kelvarine::RatiosLbl[0].ratio, 1.0 / 6.0);
    EXPECT_EQ (APsPairs[5].ratio, 2.5f);
    EXPECT_EQ (Multis[2].quarterNotes, 0.04167);
}

TEST_F (ParameterLayoutTest, OneParameterPerRowWithRangeStepAndDefault)
{
    ASSERT_EQ (processor.getParameters().size(), kNumParams);
    for (int r = 0; r < kNumParams; ++r)
    {
        SCOPED_TRACE (FxParams[r].id);
        auto& p = param (r);
        EXPECT_EQ (p.getParameterID(), FxParams[r].id);
        EXPECT_EQ (p.getName (128), FxParams[r].name);
        EXPECT_EQ (p.getVersionHint(), 1);
        const auto& range = p.getNormalisableRange();
        EXPECT_EQ (range.start, FxParams[r].minValue);
        EXPECT_EQ (range.end, FxParams[r].maxValue);
        EXPECT_EQ (range.interval, FxParams[r].step);
        EXPECT_FALSE (range.symmetricSkew);
        // Compares with effectiveDefault and not the table's defaultValue, since rows 11 and 61
        // have defaults below their minimum.
        EXPECT_FLOAT_EQ (range.convertFrom0to1 (p.getDefaultValue()), effectiveDefault (r));
        EXPECT_TRUE (p.isAutomatable());
        EXPECT_FALSE (p.isMetaParameter());
    }
}

// The parameter state starts from the normalised default and every reset goes through
// it: both must give the table default itself, not a float step beside it (KB Hz once
// showed 200.0000153).
TEST_F (ParameterLayoutTest, DefaultsReadBackExactly)
{
    const auto texts = readDefaultTexts();
    ASSERT_EQ ((int) texts.size(), kNumParams);
    for (int r = 0; r < kNumParams; ++r)
    {
        SCOPED_TRACE (FxParams[r].id);
        auto& p = param (r);
        const float exact = effectiveDefault (r);
        EXPECT_EQ (p.getNormalisableRange().convertFrom0to1 (p.getDefaultValue()), exact);
        EXPECT_EQ (p.getText (p.getDefaultValue(), 0), texts[(size_t) r]);

        // Repeats the check after a set through the host path, now on the stored raw value and the
        // current text.
        p.setValueNotifyingHost (p.getDefaultValue());
        EXPECT_EQ (processor.apvts.getRawParameterValue (FxParams[r].id)->load(), exact);
        EXPECT_EQ (p.convertFrom0to1 (p.getValue()), exact);
        EXPECT_EQ (p.getCurrentValueAsText(), texts[(size_t) r]);
    }

    // Everything else maps as the framework's plain range maps it.
    for (int r : { 20, 31, 35 })
    {
        const auto& row = FxParams[r];
        auto& p = param (r);
        // Has the same limits, step and skew as the parameter but no special care for the default.
        // The parameter also snaps to a legal step, so the plain range needs snapToLegalValue to
        // match it.
        const juce::NormalisableRange<float> plain (row.minValue, row.maxValue, row.step, p.getNormalisableRange().skew);
        for (float x : { 0.0f, 0.1f, 0.5f, 0.77f, 1.0f })
        {
            // The default position is skipped because it must return the table value itself, which
            // can differ from the plain mapping in the last bits.
            if (x != p.getDefaultValue())
            {
                EXPECT_EQ (p.convertFrom0to1 (x), plain.snapToLegalValue (plain.convertFrom0to1 (x))) << x;
            }
        }
        for (float v : { row.minValue, 0.7f * row.minValue + 0.3f * row.maxValue, row.maxValue })
        {
            if (v != row.defaultValue)
            {
                EXPECT_EQ (p.convertTo0to1 (v), plain.convertTo0to1 (plain.snapToLegalValue (v))) << v;
            }
        }
    }
}

TEST_F (ParameterLayoutTest, DefaultsBelowTheRangeStartAtTheMinimum)
{
    for (int r : { 11, 61 })
    {
        EXPECT_LT (FxParams[r].defaultValue, FxParams[r].minValue);
        EXPECT_EQ (param (r).getDefaultValue(), 0.0f);
        EXPECT_EQ (param (r).convertFrom0to1 (param (r).getDefaultValue()), FxParams[r].minValue);
    }
}

TEST_F (ParameterLayoutTest, SkewFactors)
{
    // Float rows missing from this map must have skew 1. A skew below 1 gives low values more
    // travel: at 0.5 the half-way point maps to 0.5 squared, 0.25 of the range. At 1.4 it maps to
    // about 0.61.
    const std::map<int, float> skews { { 11, 0.6f }, { 15, 0.4f }, { 21, 0.8f }, { 27, 0.8f },
                                       { 31, 0.5f }, { 32, 1.4f }, { 79, 0.4f }, { 89, 0.5f } };
    for (int r = 0; r < kNumParams; ++r)
    {
        if (r == 5 || r == 12)
            continue;
        const auto it = skews.find (r);
        EXPECT_EQ (param (r).getNormalisableRange().skew, it == skews.end() ? 1.0f : it->second) << FxParams[r].id;
    }
    // Row 16's skew is set for the centre 0.5, which on 0..1 is exactly 1.
    EXPECT_EQ (param (16).convertFrom0to1 (0.5f), 0.5f);
    EXPECT_EQ (param (16).getNormalisableRange().interval, 0.005f);
}

TEST_F (ParameterLayoutTest, ChoiceParameters)
{
    auto* md1 = dynamic_cast<juce::AudioParameterChoice*> (&param (5));
    auto* osc = dynamic_cast<juce::AudioParameterChoice*> (&param (12));
    ASSERT_NE (md1, nullptr);
    ASSERT_NE (osc, nullptr);
    EXPECT_EQ (md1->choices, typeLabels);
    // The default is held as a normalised position; mapped back, it is choice index 1, the second
    // entry of typeLabels.
    EXPECT_EQ (md1->getNormalisableRange().convertFrom0to1 (param (5).getDefaultValue()), 1.0f);
    EXPECT_EQ (osc->choices, oscLabels);
    EXPECT_EQ (param (12).getDefaultValue(), 0.0f);

    for (int r = 0; r < kNumParams; ++r)
        if (r != 5 && r != 12)
        {
            EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (&param (r)), nullptr) << r;
        }
}
