// Numbers read from outside text: the framework's own reader overflows an int on
// long exponents, so files, restored states and typed values go through ours.
#include <gtest/gtest.h>

#include "engine/PluginProcessor.h"
#include "engine/TextNumbers.h"

#include <cmath>
#include <limits>

TEST (TextNumbers, DecimalReaderCases)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case { const char* text; double value; bool isNumber; };
    const Case cases[] = {
        { "0.5", 0.5, true }, { "  -2.25e1 hz", -22.5, true }, { "+7", 7.0, true }, { "440", 440.0, true },
        { "1e99999999999", inf, true }, { "-1e99999999999", -inf, true }, { "1e-99999999999", 0.0, true },
        { "abc", 0.0, false }, { "", 0.0, false }, { "-", 0.0, false }, { ".5", 0.5, true }, { "3.", 3.0, true },
    };
    for (const auto& c : cases)
    {
        bool isNumber = ! c.isNumber;
        EXPECT_EQ (parseDoubleSafely (c.text, isNumber), c.value) << c.text;
        EXPECT_EQ (isNumber, c.isNumber) << c.text;
    }
    EXPECT_EQ (parseIntSaturating ("99999999999999"), std::numeric_limits<int>::max());

    // Typed values: "nan" reads as no number at all, infinities stop at the float range.
    EXPECT_EQ (floatFromText ("nan"), 0.0f);
    EXPECT_EQ (floatFromText ("-nan"), 0.0f);
    EXPECT_EQ (floatFromText ("inf"), 3.0e38f);
    EXPECT_EQ (floatFromText ("-1e99999999999"), -3.0e38f);
    EXPECT_EQ (floatFromText (" 441.5 hz"), 441.5f);
    EXPECT_EQ (parseIntSaturating (" -12abc"), -12);
}

TEST (TextNumbers, HostileNumbersInTypedTextAndStates)
{
    DrovaneAudioProcessor processor;
    // "banana" and "d nan" reach the noise envelope's attack and decay readers.
    for (const char* typed : { "1e99999999999", "nan", "-nan", "NaN", "inf", "-inf", "banana", "a nan", "d nan", "a1e400", "D-1e400" })
    {
        for (auto* p : processor.getParameters())
        {
            const float v = p->getValueForText (typed);
            EXPECT_TRUE (std::isfinite (v) && v >= 0.0f && v <= 1.0f) << p->getName (64) << " from " << typed;
        }
    }

    // A restored state whose values overflow a double restores the defaults.
    auto state = processor.apvts.copyState();
    for (auto child : state)
        child.setProperty ("value", "1e99999999999", nullptr);
    juce::MemoryBlock block;
    if (auto xml = state.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, block);
    processor.setStateInformation (block.getData(), (int) block.getSize());
    for (int row = 0; row < kNumParams; ++row)
        EXPECT_FLOAT_EQ (processor.getRawValue (row), effectiveDefault (row)) << FxParams[row].id;
}
