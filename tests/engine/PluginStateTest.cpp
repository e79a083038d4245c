/*
 * Exercises how the plugin processor writes its state to a memory block and takes one back, with
 * good, outdated, damaged and random input. Most tests build XML text, wrap it in a binary block,
 * restore it into a processor and read back parameters, tempo, scale root and filter tree. Where
 * nothing may change, the state is saved before and after and the bytes are compared. The last
 * part mutates a valid state thousands of times and requires that values stay in range and audio
 * keeps rendering.
 */
#include <gtest/gtest.h>

#include "engine/PluginProcessor.h"
#include "engine/PluginStateBlock.h"
#include "presets/PresetGenerator.h"
#include "support/StateBlock.h"
#include "support/TestHelpers.h"

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace
{
    using velloro::test::stateBlockFromText;

    // Strips the frame from a block: eight bytes of header in front and one zero byte behind. A
    // block under nine bytes cannot hold the frame and gives an empty string, which also keeps the
    // size - 9 from wrapping around.
    std::string textOf (const juce::MemoryBlock& block)
    {
        if (block.getSize() < 9)
            return {};
        return std::string (static_cast<const char*> (block.getData()) + 8, block.getSize() - 9);
    }

    juce::MemoryBlock save (DrovaneAudioProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }

    void restore (DrovaneAudioProcessor& p, const juce::MemoryBlock& block)
    {
        p.setStateInformation (block.getData(), (int) block.getSize());
    }

    // The text gets a valid header from the helper, so a refusal in tests that use this comes from
    // the text and not from the frame.
    void restoreText (DrovaneAudioProcessor& p, const std::string& xmlText)
    {
        restore (p, stateBlockFromText (xmlText));
    }

    // The value is in the parameter's own units, not normalised, which is why tests can expect
    // 1400 or -24 here.
    float valueOf (DrovaneAudioProcessor& p, const char* id)
    {
        return p.getRawValue (findParamRow (id));
    }

    // Every parameter moved away from its default, plus the three extras.
    void scramble (DrovaneAudioProcessor& p, juce::int64 seed)
    {
        juce::Random random (seed);
        for (auto* parameter : p.getParameters())
            parameter->setValueNotifyingHost (random.nextFloat());
        // 87.25 is exact in binary floating point, so tests can compare it with == after a trip
        // through text. It also differs from the fallback tempo of 120, so a lost value shows.
        p.bpmInternal = 87.25f;
        p.scaleRoot = 7;
        // The filter tree gets a property and a child, so a comparison of trees covers nested
        // content as well.
        p.filterTreeState.setProperty ("expanded", "Pads", nullptr);
        juce::ValueTree folder ("FOLDER");
        folder.setProperty ("name", "Bass", nullptr);
        p.filterTreeState.appendChild (folder, nullptr);
    }

    ::testing::AssertionResult sameParameters (DrovaneAudioProcessor& a, DrovaneAudioProcessor& b)
    {
        // Compares exactly, without tolerance, because saving and restoring must not drift by even
        // one rounding step. The first row that differs is reported with its ID and both values.
        for (int row = 0; row < kNumParams; ++row)
            if (a.getRawValue (row) != b.getRawValue (row))
                return ::testing::AssertionFailure() << FxParams[row].id << ": " << a.getRawValue (row) << " vs " << b.getRawValue (row);
        return ::testing::AssertionSuccess();
    }

    // Uses the same declaration, single space and lack of line breaks that the processor itself
    // writes, as the wrapper test below confirms.
    std::string stateWith (const std::string& root, const std::string& children)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <" + root + ">" + children + "</" + root + ">";
    }

    // Each test gets a new processor, so nothing restored in one test reaches the next. Tests that
    // compare two instances create the second one themselves.
    class PluginState : public ::testing::Test
    {
    protected:
        DrovaneAudioProcessor processor;
    };

    //==============================================================================
    TEST_F (PluginState, BlockIsTheFrameworksBinaryXmlWrapper)
    {
        processor.bpmInternal = 133.0f;
        processor.scaleRoot = 2;
        const auto block = save (processor);
        const auto* bytes = static_cast<const unsigned char*> (block.getData());

        ASSERT_GT (block.getSize(), 9u);
        EXPECT_EQ (std::string ((const char*) bytes, 4), "VC2!");
        // The stored length is little-endian and counts the text alone: a block of 109 bytes has 8
        // of header, 100 of text and 1 closing zero, and stores 100.
        EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) block.getSize() - 9);
        EXPECT_EQ (bytes[block.getSize() - 1], 0);

        const auto text = textOf (block);
        EXPECT_EQ (text.find ('\n'), std::string::npos);
        // rfind with position 0 can match only at the start, so this is a prefix test that does
        // not scan the whole text.
        EXPECT_EQ (text.rfind ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Velloro_Synth>", 0), 0u);

        auto xml = juce::parseXML (juce::String (text));
        ASSERT_NE (xml, nullptr);
        int params = 0;
        for (auto* e : xml->getChildWithTagNameIterator ("PARAM"))
        {
            // Both the number and the order of the attributes are pinned, because the writer test
            // further down shows that attributes are taken by position. This is an ASSERT since
            // the next two lines index them.
            ASSERT_EQ (e->getNumAttributes(), 2);
            EXPECT_EQ (e->getAttributeName (0), "id");
            EXPECT_EQ (e->getAttributeName (1), "value");
            ++params;
        }
        EXPECT_EQ (params, kNumParams);

        // The extras follow the parameters, in this order.
        const int n = xml->getNumChildElements();
        EXPECT_EQ (xml->getChildElement (n - 3)->getTagName(), "BPMinternal");
        EXPECT_EQ (xml->getChildElement (n - 3)->getDoubleAttribute ("value"), 133.0);
        EXPECT_EQ (xml->getChildElement (n - 2)->getTagName(), "Microtuner");
        EXPECT_EQ (xml->getChildElement (n - 2)->getStringAttribute ("ScaleRoot"), "2");
        EXPECT_EQ (xml->getChildElement (n - 1)->getTagName(), "FilterTreeState");
    }

    TEST_F (PluginState, RoundTripKeepsEveryValueAndLeavesNoExtrasInTheParameterState)
    {
        scramble (processor, 42);
        const auto block = save (processor);

        DrovaneAudioProcessor restored;
        // Copying a ValueTree copies a reference to the same underlying node. The handle therefore
        // stands for a browser that took its reference before the restore.
        const auto browserHandle = restored.filterTreeState;
        restore (restored, block);

        EXPECT_TRUE (sameParameters (processor, restored));
        EXPECT_EQ (restored.bpmInternal.load(), 87.25f);
        EXPECT_EQ (restored.scaleRoot.load(), 7);
        // isEquivalentTo compares content across two separate trees, while the == on the handle
        // below asks whether both refer to the same node.
        EXPECT_TRUE (restored.filterTreeState.isEquivalentTo (processor.filterTreeState));

        // Copied into the tree the browser already holds, not swapped for another.
        EXPECT_EQ (browserHandle, restored.filterTreeState);

        for (const char* extra : { "BPMinternal", "Microtuner", "FilterTreeState" })
            EXPECT_FALSE (restored.apvts.state.getChildWithName (extra).isValid()) << extra;

        // And writing again gives the same bytes.
        EXPECT_EQ (save (restored), block);
    }

    TEST_F (PluginState, RestoreClearsTheUndoHistory)
    {
        // A transaction of its own gives the edit something to be undone as. The ASSERT after it
        // proves that the history was not empty to begin with.
        processor.undoManager.beginNewTransaction();
        processor.apvts.getParameterAsValue ("ps1").setValue (0.7f);
        ASSERT_TRUE (processor.undoManager.canUndo());

        // The processor gets its own state back, so the history has to be cleared even when the
        // restore alters no value.
        restore (processor, save (processor));
        EXPECT_FALSE (processor.undoManager.canUndo());
    }

    //==============================================================================
    TEST_F (PluginState, RefusedBlocksChangeNothing)
    {
        scramble (processor, 7);
        // One byte comparison of the saved state covers all parameters, the tempo, the scale root
        // and the filter tree together.
        const auto before = save (processor);
        // This text would move ps1 to 0.1 and the tempo to 60 if it were accepted, so a block that
        // slips through cannot go unnoticed. The cases below damage only its frame.
        const auto valid = textOf (stateBlockFromText (stateWith ("Velloro_Synth", R"(<PARAM id="ps1" value="0.1"/><BPMinternal value="60"/>)")));

        auto raw = [] (std::initializer_list<int> bytes)
        {
            juce::MemoryBlock b;
            // Appends one byte of the int, the low one on a little-endian machine, so each list
            // entry becomes a single byte.
            for (int x : bytes)
                b.append (&x, 1);
            return b;
        };

        auto wrongMagic = stateBlockFromText (valid);
        // Turns the last character of "VC2!" into '?' and leaves length and text valid, so the
        // magic alone decides.
        static_cast<char*> (wrongMagic.getData())[3] = '?';

        // The eight-byte case is a header that promises five bytes and has none. 0xFFFFFFFF is -1
        // when read as a signed 32-bit length. The document type case is otherwise well formed and
        // carries a tempo of 60, so only the DOCTYPE can be the reason to refuse it. In the last
        // case a single attribute value already has maxBytes characters, so the text around it
        // pushes the total over the limit.
        const std::pair<const char*, juce::MemoryBlock> cases[] = {
            { "empty", juce::MemoryBlock() },
            { "eight bytes", raw ({ 0x56, 0x43, 0x32, 0x21, 5, 0, 0, 0 }) },
            { "header and zero", raw ({ 0x56, 0x43, 0x32, 0x21, 0, 0, 0, 0, 0 }) },
            { "wrong magic", wrongMagic },
            { "length zero", stateBlockFromText (valid, 0) },
            { "length negative", stateBlockFromText (valid, 0xFFFFFFFFLL) },
            { "garbage xml", stateBlockFromText ("<?xml version=\"1.0\"?> <Velloro_Synth><PARAM id=") },
            { "not xml", stateBlockFromText ("hello, world") },
            { "open character reference", stateBlockFromText ("<?xml version=\"1.0\"?> <Velloro_Synth><BPMinternal value=\"&#x") },
            { "document type", stateBlockFromText ("<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY a \"aaaa\">]><Velloro_Synth><BPMinternal value=\"60\"/></Velloro_Synth>") },
            { "beyond the size limit", stateBlockFromText (stateWith ("Velloro_Synth", "<BPMinternal value=\"60\" x=\"" + std::string (PluginStateBlock::limits.maxBytes, 'x') + "\"/>")) },
        };

        for (const auto& [name, block] : cases)
        {
            SCOPED_TRACE (name);
            restore (processor, block);
            EXPECT_EQ (save (processor), before);
        }

        // A null pointer with a non-zero size must be turned away before any byte is read.
        processor.setStateInformation (nullptr, 100);
        EXPECT_EQ (save (processor), before);
    }

    // The header claims 5000 bytes more than the block holds. Unlike a zero or negative length
    // this is no reason to refuse: the length is cut to the data and the values load.
    TEST_F (PluginState, StoredLengthBeyondTheDataReadsWhatIsThere)
    {
        const auto text = stateWith ("Velloro_Synth", R"(<PARAM id="ps1" value="0.125"/><BPMinternal value="61"/>)");
        restore (processor, stateBlockFromText (text, (juce::int64) text.size() + 5000));
        EXPECT_EQ (valueOf (processor, "ps1"), 0.125f);
        EXPECT_EQ (processor.bpmInternal.load(), 61.0f);
    }

    TEST_F (PluginState, TruncatedMultiByteTextIsNeverReadPast)
    {
        // Ends inside a four-byte sequence; the block is exactly as long as its bytes.
        const auto text = stateWith ("Velloro_Synth", R"(<FilterTreeState n="x"/>)") + "\xF0";
        // The stray byte comes after the closing root tag, and the state is still expected to
        // load. In the next test the broken bytes sit inside an attribute value and the block is
        // refused.
        restore (processor, stateBlockFromText (text, -1, false));
        EXPECT_EQ (processor.filterTreeState.getProperty ("n").toString(), "x");
    }

    // Text is UTF-8 or the block is refused: nothing reads a broken sequence, and the
    // framework's string code never walks past the end of one.
    TEST_F (PluginState, MalformedUtf8RefusesTheBlock)
    {
        struct Case { std::string text; bool accepted; };
        const Case cases[] = {
            { "abc", true },
            { "a\xC3\xA9z", true },                   // e acute
            { "\xF0\x9F\x8E\xB9", true },             // four bytes
            { "a\xC3", false },                       // cut sequence
            { "\xC3\x28", false },                    // bad continuation
            { "\xC0\xAF", false },                    // overlong
            { "\xED\xA0\x80", false },                // surrogate
            { "\xF5\x80\x80\x80", false },            // beyond U+10FFFF
            { "\xFF", false },
        };
        for (const auto& c : cases)
        {
            // Set again for each case, so a refusal shows as "before" and a value accepted in an
            // earlier case cannot pass for the current one.
            processor.filterTreeState.setProperty ("n", "before", nullptr);
            restoreText (processor, stateWith ("Velloro_Synth", "<FilterTreeState n=\"" + c.text + "\"/>"));
            EXPECT_EQ (processor.filterTreeState.getProperty ("n").toString().toStdString(), c.accepted ? c.text : "before")
                << juce::String::toHexString (c.text.data(), (int) c.text.size());
        }

        // A block that ends inside a quoted value on a lead byte, exactly as long as its bytes.
        restore (processor, stateBlockFromText ("<?xml version=\"1.0\"?> <Velloro_Synth><FilterTreeState n=\"x\xC3", -1, false));
        // The last case of the table was refused, so the property still holds "before" from that
        // round.
        EXPECT_EQ (processor.filterTreeState.getProperty ("n").toString(), "before");
    }

    //==============================================================================
    TEST_F (PluginState, TempoIsSanitisedOnRestore)
    {
        struct Case { const char* text; float expected; };
        // Zero, negative, non-finite and unreadable values give the default of 120, while other
        // values are clamped to 1 to 999, so 0.5 becomes 1 and 2000 becomes 999. 1e300 is finite
        // as a double but too large for a float, and 1e-300 is too small for one, so they count as
        // infinite and zero and take the default too.
        const Case cases[] = {
            { "0", 120.0f }, { "-5", 120.0f }, { "inf", 120.0f }, { "nan", 120.0f }, { "-inf", 120.0f },
            { "1e999", 120.0f }, { "1e300", 120.0f }, { "abc", 120.0f }, { "1e-300", 120.0f },
            { "0.5", 1.0f }, { "2000", 999.0f }, { "87.25", 87.25f }, { "999", 999.0f },
        };

        for (const auto& c : cases)
        {
            // 55 is neither the default nor any expected result, so a restore that leaves the
            // tempo alone fails in each case.
            processor.bpmInternal = 55.0f;
            restoreText (processor, stateWith ("Velloro_Synth", std::string ("<BPMinternal value=\"") + c.text + "\"/>"));
            EXPECT_EQ (processor.bpmInternal.load(), c.expected) << c.text;
        }

        processor.bpmInternal = 55.0f;
        // A state without a tempo element resets the tempo to 120 and does not keep the current
        // 55.
        restoreText (processor, stateWith ("Velloro_Synth", ""));
        EXPECT_EQ (processor.bpmInternal.load(), 120.0f);
    }

    TEST_F (PluginState, ScaleRootIsKeptWithinTheOctave)
    {
        struct Case { const char* text; int expected; };
        // Numbers are clamped to 0 to 11 and fractions are cut, so 12 gives 11, -3 gives 0 and 7.9
        // gives 7. Text that is no number gives 0. The long ones do not fit 32 bits, and the
        // longest not even 64, yet they must land on the end that matches their sign instead of
        // wrapping around.
        const Case cases[] = {
            { "5", 5 }, { "11", 11 }, { "12", 11 }, { "-3", 0 }, { "abc", 0 }, { "7.9", 7 },
            { "99999999999", 11 }, { "-2147483648", 0 }, { "-99999999999999999999", 0 },
        };

        for (const auto& c : cases)
        {
            // 4 is not among the expected results, so an untouched root is caught.
            processor.scaleRoot = 4;
            restoreText (processor, stateWith ("Velloro_Synth", std::string ("<Microtuner ScaleRoot=\"") + c.text + "\"/>"));
            EXPECT_EQ (processor.scaleRoot.load(), c.expected) << c.text;
        }

        processor.scaleRoot = 4;
        // With the element present but its attribute missing, the root becomes 0 and does not stay
        // at 4.
        restoreText (processor, stateWith ("Velloro_Synth", "<Microtuner/>"));
        EXPECT_EQ (processor.scaleRoot.load(), 0);
    }

    TEST_F (PluginState, LegacyRootRestoresLikeTheCurrentOne)
    {
        scramble (processor, 99);
        auto text = textOf (save (processor));

        // Renames the root by replacing its opening and its closing tag once each; the second
        // character tells which of the two is being handled. Both tags have to be in the text,
        // because replace throws when find returns npos.
        const auto replaceRoot = [] (std::string s, const std::string& root)
        {
            for (const std::string old : { "<Velloro_Synth>", "</Velloro_Synth>" })
            {
                auto at = s.find (old);
                s.replace (at, old.size(), old[1] == '/' ? "</" + root + ">" : "<" + root + ">");
            }
            return s;
        };

        DrovaneAudioProcessor legacy;
        restoreText (legacy, replaceRoot (text, "Quarn_Pad"));
        EXPECT_TRUE (sameParameters (processor, legacy));
        EXPECT_EQ (legacy.scaleRoot.load(), 7);
        // The old root name is accepted on reading only. The live parameter state keeps the
        // current type, so the next save is written under the current name.
        EXPECT_TRUE (legacy.apvts.state.hasType ("Velloro_Synth"));

        // Any other root: only tempo, root and filter state are taken.
        DrovaneAudioProcessor other;
        std::vector<float> before;
        for (int row = 0; row < kNumParams; ++row)
            before.push_back (other.getRawValue (row));
        // The text holds scrambled values for all parameters, so unchanged rows show that the
        // foreign root made the restore skip them and not that they were missing.
        restoreText (other, replaceRoot (text, "Somebody_Else"));
        EXPECT_EQ (other.bpmInternal.load(), 87.25f);
        EXPECT_EQ (other.scaleRoot.load(), 7);
        EXPECT_TRUE (other.filterTreeState.isEquivalentTo (processor.filterTreeState));
        for (int row = 0; row < kNumParams; ++row)
            EXPECT_EQ (other.getRawValue (row), before[(size_t) row]) << FxParams[row].id;

        // With nothing inside the foreign root, tempo and scale root fall back to 120 and 0, but
        // the filter tree keeps what the previous restore gave it: a missing tree is not treated
        // as an empty one.
        restoreText (other, stateWith ("Somebody_Else", ""));
        EXPECT_EQ (other.bpmInternal.load(), 120.0f);
        EXPECT_EQ (other.scaleRoot.load(), 0);
        EXPECT_TRUE (other.filterTreeState.isEquivalentTo (processor.filterTreeState));
    }

    // The first extra of each type is read; a second one must not linger in the
    // parameter state, or every later save would carry the stale value first.
    TEST_F (PluginState, DuplicateExtrasAreReadOnceAndDropped)
    {
        restoreText (processor, stateWith ("Velloro_Synth",
                                           R"(<BPMinternal value="70"/><BPMinternal value="80"/><Microtuner ScaleRoot="3"/>)"
                                           R"(<Microtuner ScaleRoot="9"/><FilterTreeState a="1"/><FilterTreeState a="2"/>)"));
        // The first of each pair wins: 70 over 80, 3 over 9, and a="1" over a="2".
        EXPECT_EQ (processor.bpmInternal.load(), 70.0f);
        EXPECT_EQ (processor.scaleRoot.load(), 3);
        EXPECT_EQ (processor.filterTreeState.getProperty ("a").toString(), "1");
        for (const char* extra : { "BPMinternal", "Microtuner", "FilterTreeState" })
            EXPECT_FALSE (processor.apvts.state.getChildWithName (extra).isValid()) << extra;

        // 100 appears nowhere in the restored text. If the 80 had stayed behind in the parameter
        // state, it would be saved ahead of the 100 and be the one read back here.
        processor.bpmInternal = 100.0f;
        restore (processor, save (processor));
        EXPECT_EQ (processor.bpmInternal.load(), 100.0f);
    }

    TEST_F (PluginState, RestoredValuesAreBroughtIntoRange)
    {
        restoreText (processor, stateWith ("Velloro_Synth",
                                           R"(<PARAM id="ps1" value="nan"/><PARAM id="kbhz2" value="1e30"/>)"
                                           R"(<PARAM id="volume2" value="-1e300"/><PARAM id="wr3" value="abc"/>)"
                                           R"(<PARAM id="vibrate" value="inf"/><PARAM id="md1" value="7"/>)"));
        // nan has no place in a range, so it takes the row's effective default. Huge finite
        // numbers and unreadable text must end inside the range as well: 1e30 becomes 1400 and
        // "abc" becomes 10.
        EXPECT_EQ (valueOf (processor, "ps1"), effectiveDefault (findParamRow ("ps1")));
        EXPECT_EQ (valueOf (processor, "kbhz2"), 1400.0f);
        EXPECT_EQ (valueOf (processor, "volume2"), -24.0f);
        EXPECT_EQ (valueOf (processor, "wr3"), 10.0f);
        EXPECT_EQ (valueOf (processor, "vibrate"), 0.5f);
        EXPECT_EQ (valueOf (processor, "md1"), 2.0f);

        // Exponents beyond any double: the framework's own number reader overflows on
        // them, so what reaches the parameter state is the sanitised number, not the text.
        restoreText (processor, stateWith ("Velloro_Synth",
                                           R"(<PARAM id="ps1" value="1e-99999999999999999999"/><PARAM id="pt1" value="1e99999999999999999999"/>)"
                                           R"(<PARAM id="hr1" value="0.25"/>)"));
        // The two extremes part ways: an exponent too small for a double underflows to 0, which is
        // a usable value, while one too large counts as infinite and takes the default.
        EXPECT_EQ (valueOf (processor, "ps1"), 0.0f);
        EXPECT_EQ (valueOf (processor, "pt1"), effectiveDefault (findParamRow ("pt1")));
        EXPECT_EQ (valueOf (processor, "hr1"), 0.25f);
        // The stored property must be a number by now. Left as text, it would be parsed again by
        // whatever reads the state next.
        for (const char* id : { "ps1", "pt1" })
            EXPECT_FALSE (processor.apvts.state.getChildWithProperty ("id", id).getProperty ("value").isString()) << id;
        EXPECT_EQ (processor.apvts.state.getChildWithProperty ("id", "hr1").getProperty ("value").toString(), "0.25");   // plain text stays

        // The framework binds by ID whatever the element is called.
        restoreText (processor, stateWith ("Velloro_Synth", R"(<PARAM id="pt1" value="0.5"/><Other id="pt1" value="nan"/>)"));
        // Both children carry the ID pt1 and the later one is bound, so its nan decides and the
        // result is the default, not 0.5. Sanitising only elements named PARAM would let the nan
        // through.
        EXPECT_EQ (valueOf (processor, "pt1"), effectiveDefault (findParamRow ("pt1")));
    }

    // A restored state may carry values the parameter state never binds (deeper down, in
    // a child of a later version); whatever else reads them reads them as sanitised numbers.
    TEST_F (PluginState, ValuesDeepInsideARestoredStateAreReadSafely)
    {
        restoreText (processor, stateWith ("Velloro_Synth",
                                           R"(<Later><PARAM id="ps1" value="1e-99999999999999999999"/><PARAM id="pt1" value="nan"/>)"
                                           R"(<PARAM id="kbhz2" value="1e99999999999999999999"/></Later><PARAM id="hr1" value="0.5"/>)"));
        // The copy still contains the Later element with its nested children, which is what the
        // two readers below have to cope with.
        const auto state = processor.apvts.copyState();

        const auto vector = processor.brain.extractParamVector (state);
        EXPECT_EQ (vector[(size_t) findParamRow ("ps1")], 0.0f);
        // The vector holds normalised values in row order, so the default has to be converted to
        // 0..1 before the comparison. The live values further down are in the parameter's own
        // units.
        EXPECT_EQ (vector[(size_t) findParamRow ("pt1")], processor.apvts.getParameter ("pt1")->convertTo0to1 (effectiveDefault (findParamRow ("pt1"))));

        // Here the nested values do reach the live parameters, so any nan or infinity left in the
        // tree would end up in the sound.
        kelvarine::PresetGenerator::applyParameterTree (state, processor.apvts);
        EXPECT_EQ (valueOf (processor, "ps1"), 0.0f);
        EXPECT_EQ (valueOf (processor, "pt1"), effectiveDefault (findParamRow ("pt1")));
        EXPECT_FLOAT_EQ (valueOf (processor, "kbhz2"), effectiveDefault (findParamRow ("kbhz2")));   // through the skewed range
        EXPECT_EQ (valueOf (processor, "hr1"), 0.5f);
    }

    // Empty values in what is written take the row's default. The parameter state
    // fills the children it binds (the last one per ID), so the case is made with
    // earlier ones that it leaves alone.
    TEST_F (PluginState, WriterFillsInEmptyValues)
    {
        // A restored state's values are all numbers by now, so the children go in directly.
        for (const char* child : { R"(<param id="wr3" value=""/>)", R"(<Param id="hr1"/>)", R"(<param id="nosuch" value=""/>)",
                                   R"(<param value="" id="ps1"/>)" })
            processor.apvts.state.appendChild (juce::ValueTree::fromXml (child), nullptr);
        auto xml = juce::parseXML (juce::String (textOf (save (processor))));
        ASSERT_NE (xml, nullptr);

        std::map<juce::String, juce::String> written;
        for (auto* e : xml->getChildIterator())
            if (e->getTagName() != "PARAM" && e->getTagName().equalsIgnoreCase ("PARAM"))
                written[e->getAttributeValue (0)] = e->getStringAttribute ("value", "<none>");

        // The clamped default, not the table's 0 below the range.
        EXPECT_EQ (written["wr3"], juce::String (10.0, 0));
        EXPECT_EQ (written["wr3"].getDoubleValue(), 10.0);
        // The text spells out the float widened to double, not the short 0.304. Reading it back
        // and narrowing gives the identical float, as the next line checks.
        EXPECT_EQ (written["hr1"], juce::String ((double) 0.304f, 0));
        EXPECT_EQ ((float) written["hr1"].getDoubleValue(), 0.304f);
        EXPECT_EQ (written["nosuch"], "");       // no row: left as it is
        EXPECT_EQ (written[""], "");             // attributes count by position: first is "value"
    }

    // Long runs of characters in one value: as character references (the framework's
    // parser decoded them in quadratic time) and as raw text, which the framework's
    // writer turns into references. Both load, and so does each written-back copy.
    TEST_F (PluginState, LongTextsAndTheirWrittenBackCopiesLoad)
    {
        // Each pair holds the spelling in the XML and the character it must decode to. One is a
        // six-byte reference, the other three raw UTF-8 bytes, so 400000 of them make 2.4 and 1.2
        // million bytes of text.
        const std::pair<std::string, juce::String> notes[] = {
            { "&#233;", juce::String::charToString (0xE9) },
            { "\xE2\x82\xAC", juce::String::charToString (0x20AC) },
        };
        for (const auto& [written, character] : notes)
        {
            std::string text;
            for (int i = 0; i < 400000; ++i)
                text += written;
            restoreText (processor, stateWith ("Velloro_Synth", R"(<PROGRAM NAME="Long"/><NOTES TEXT=")" + text + R"("/>)"));
            const auto expected = juce::String::repeatedString (character, 400000);
            EXPECT_EQ (processor.presetManager.program->metadata.text, expected);

            // The saved copy may spell the characters differently from the input. A new processor
            // loads it, so the text it ends up with can only come from that copy.
            const auto copy = save (processor);
            DrovaneAudioProcessor again;
            restore (again, copy);
            EXPECT_EQ (again.presetManager.program->metadata.text, expected);
            EXPECT_TRUE (sameParameters (processor, again));
        }
    }

    //==============================================================================
    TEST_F (PluginState, NestingIsBoundedByTheParser)
    {
        // Puts all openings before all closings, so depth 2 gives <n><n></n></n>. An empty close
        // string leaves the elements open, which one of the cases below needs.
        const auto nested = [] (int depth, const std::string& open = "<n>", const std::string& close = "</n>")
        {
            std::string s;
            for (int i = 0; i < depth; ++i)
                s += open;
            for (int i = 0; i < depth; ++i)
                s += close;
            return s;
        };

        // Within the limit (the root and the filter tree count too).
        restoreText (processor, stateWith ("Velloro_Synth", "<FilterTreeState ok=\"1\">" + nested (200) + "</FilterTreeState>"));
        EXPECT_EQ (processor.filterTreeState.getProperty ("ok").toString(), "1");

        // The first text is just over the limit: the root and the filter tree add two levels to
        // maxDepth - 1, which makes maxDepth + 1. The ones with 100000 levels would exhaust the
        // stack of a parser that recurses without a bound.
        const std::string tooDeep[] = {
            stateWith ("Velloro_Synth", "<FilterTreeState ok=\"2\">" + nested (PluginStateBlock::limits.maxDepth - 1) + "</FilterTreeState>"),
            stateWith ("Velloro_Synth", "<FilterTreeState ok=\"2\">" + nested (100000) + "</FilterTreeState>"),
            // A value with markup in it: a pre-scan took it for one quoted value while
            // the framework's parser nested every element.
            stateWith ("Velloro_Synth", "<FilterTreeState ok=\"2\"/><PARAM id=\"ps1\" value=\"0" + nested (100000, "<a b=\"x\">", "") + "\"/>"),
            // Text that looks like the end of an empty element between the openings.
            stateWith ("Velloro_Synth", "<FilterTreeState ok=\"2\">" + nested (100000, "<a>/>", "</a>") + "</FilterTreeState>"),
        };

        for (const auto& text : tooDeep)
        {
            // Taken anew for each text, so a failure is reported for the text that caused it and
            // does not repeat for those after it.
            const auto before = save (processor);
            restoreText (processor, text);
            // An accepted text would leave ok="2" in the saved filter tree, where the accepted one
            // above left "1". Only the first 120 characters are printed because the texts run to
            // hundreds of thousands.
            EXPECT_EQ (save (processor), before) << text.substr (0, 120);
        }
    }

    //==============================================================================
    // Seeded mutations of a valid block: whatever arrives, the processor must stay
    // consistent and keep rendering.
    std::string mutate (std::string text, juce::Random& random)
    {
        // Gives a position from 0 to the size inclusive. The end itself is valid for resize,
        // insert, find and substr, and the size is read at each call, so the result still fits
        // after the text has changed or become empty.
        const auto anywhere = [&] { return (size_t) random.nextInt ((int) text.size() + 1); };
        static const char* numbers[] = { "1e308", "-1e308", "nan", "-nan", "inf", "-inf", "99999999999999999999",
                                         "-2147483648", "4294967296", "1e-320", "-0", "0x7f", "" };
        static const char* junk[] = { "abc", "[]", "{}", "&amp;", "&#99999999;", "&bogus;", "\"", "<", "]]>", "\xC3\x28", "\xF0\x9F" };

        // Kinds 0 to 6 have their own labels and 7 falls to the default. Kinds 2 and 3 share one
        // body and differ only in the table they draw from.
        const int kind = random.nextInt (8);
        switch (kind)
        {
            case 0:   // truncation
                text.resize (anywhere());
                break;
            case 1:   // bit flips
                // Flips one to eight single bits. The check for empty text matters because nextInt
                // needs a range above zero.
                for (int i = random.nextInt (8) + 1; --i >= 0 && ! text.empty();)
                    text[(size_t) random.nextInt ((int) text.size())] ^= (char) (1 << random.nextInt (8));
                break;
            case 2:   // a value replaced by a huge, negative or not-a-number text
            case 3:   // ... or by something that is no number at all
            {
                // Looks for an attribute value from a random place onwards and falls back to the
                // first one in the text, so a start behind the last attribute is not wasted. Text
                // without any attribute is left as it is.
                auto at = text.find ("=\"", anywhere());
                if (at == std::string::npos)
                    at = text.find ("=\"");
                if (at == std::string::npos)
                    break;
                at += 2;
                const auto end = text.find ('"', at);
                // 13 and 11 are the lengths of the two tables. They have to follow when an entry
                // is added or removed, or the new entry is never drawn or the index runs past the
                // end.
                const std::string replacement = kind == 2 ? numbers[random.nextInt (13)] : junk[random.nextInt (11)];
                // Without a closing quote there is no value to cut out, so the replacement is only
                // inserted.
                text.replace (at, end == std::string::npos ? 0 : end - at, replacement);
                break;
            }
            case 4:   // deep nesting
            {
                // About one time in three the depth may reach 19999, otherwise it stays below 300,
                // so the mutations include both nests that the parser takes and nests that it must
                // refuse.
                const int depth = random.nextInt (3) == 0 ? random.nextInt (20000) : random.nextInt (300);
                std::string open, close;
                std::vector<bool> params;
                for (int i = 0; i < depth; ++i)
                {
                    params.push_back (random.nextBool());
                    open += params.back() ? "<PARAM id=\"ps1\" value=\"0.5\">" : "<FilterTreeState>";
                }
                // Walks the recorded choices backwards, so each closing tag matches its opening
                // one. The nest itself is well formed and its depth is what gets tested.
                for (auto it = params.rbegin(); it != params.rend(); ++it)
                    close += *it ? "</PARAM>" : "</FilterTreeState>";
                auto at = text.find ("<PARAM");
                text.insert (at == std::string::npos ? anywhere() : at, open + close);
                break;
            }
            case 5:   // a random byte run
            {
                // Up to 31 bytes of any value, which can include zero bytes, markup characters and
                // broken UTF-8.
                std::string run ((size_t) random.nextInt (32), ' ');
                for (auto& c : run)
                    c = (char) random.nextInt (256);
                text.insert (anywhere(), run);
                break;
            }
            case 6:   // wrong element names
            {
                static const char* names[] = { "BPMinternal", "Microtuner", "FilterTreeState", "Quarn_Pad", "PARAM", "param", "X" };
                const auto at = text.find ('<', anywhere());
                // The new name goes in front of the old one, which then reads as an attribute:
                // <PARAM id="ps1" becomes <Microtuner PARAM id="ps1". Declarations and closing
                // tags are left out.
                if (at != std::string::npos && at + 1 < text.size() && text[at + 1] != '?' && text[at + 1] != '/')
                    text.insert (at + 1, std::string (names[random.nextInt (7)]) + " ");
                break;
            }
            default:  // duplicated slice
            {
                const auto from = anywhere();
                const auto length = (size_t) random.nextInt (200);
                // substr stops at the end of the text, so a slice that starts near the end is
                // merely shorter than the drawn length.
                text.insert (anywhere(), text.substr (from, length));
                break;
            }
        }
        return text;
    }

    ::testing::AssertionResult consistent (DrovaneAudioProcessor& p)
    {
        // Checks what must hold after any restore, accepted or refused: each parameter finite and
        // within its row's limits, the tempo from 1 to 999 and the root from 0 to 11.
        for (int row = 0; row < kNumParams; ++row)
        {
            const float v = p.getRawValue (row);
            if (! std::isfinite (v) || v < FxParams[row].minValue || v > FxParams[row].maxValue)
                return ::testing::AssertionFailure() << FxParams[row].id << " = " << v;
        }
        const float tempo = p.bpmInternal.load();
        // Written as a negated range because a NaN fails both comparisons. Testing for tempo < 1
        // or tempo > 999 would let it pass.
        if (! (tempo >= 1.0f && tempo <= 999.0f))
            return ::testing::AssertionFailure() << "tempo " << tempo;
        if (p.scaleRoot.load() < 0 || p.scaleRoot.load() > 11)
            return ::testing::AssertionFailure() << "root " << p.scaleRoot.load();
        return ::testing::AssertionSuccess();
    }

    ::testing::AssertionResult renders (DrovaneAudioProcessor& p)
    {
        // 512 samples match the block size given to prepareToPlay, which has to be called before
        // this helper is used.
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 0);
        for (int i = 0; i < 4; ++i)
        {
            p.processBlock (buffer, midi);
            // The note is sent with the first block only. The other three let it sound on, so 2048
            // samples are checked in all.
            midi.clear();
            if (auto r = velloro::test::allFiniteAndBounded (buffer, 1.0f); ! r)
                return r;
        }
        return ::testing::AssertionSuccess();
    }

    TEST_F (PluginState, SurvivesTenThousandMutatedBlocks)
    {
        processor.prepareToPlay (44100.0, 512);
        scramble (processor, 5);
        const auto valid = textOf (save (processor));
        // The fixed seed makes the whole sequence repeatable, so the mutation number in a failure
        // message leads back to the same block.
        juce::Random random (20261221);

        for (int i = 0; i < 10000; ++i)
        {
            // Each mutation starts from the same valid text, so damage does not pile up in the
            // input. The processor is reused, however, and carries over whatever the earlier
            // restores left in it.
            auto text = mutate (valid, random);
            if (random.nextInt (4) == 0)
                text = mutate (text, random);

            auto block = stateBlockFromText (text);
            // Flips one bit within the eight header bytes, so either the magic or the stored
            // length goes wrong while the text stays as mutated.
            if (random.nextInt (20) == 0)   // a broken header now and then
                static_cast<char*> (block.getData())[random.nextInt (8)] ^= (char) (1 << random.nextInt (8));
            // Cuts the block to any size from zero to its full length, so the stored length can
            // exceed the data and even the header can be incomplete.
            if (random.nextInt (20) == 0)
                block.setSize ((size_t) random.nextInt ((int) block.getSize() + 1));

            restore (processor, block);

            // Whether the block was taken or refused is not asked, only that the processor is in a
            // valid state afterwards. The ASSERT stops at the first failure, before later restores
            // can hide it.
            ASSERT_TRUE (consistent (processor)) << "mutation " << i;
            // Rendering and saving run at 20 of the 10000 steps, from 0 to 9500, and the render
            // after the loop covers the final state.
            if (i % 500 == 0)
            {
                ASSERT_TRUE (renders (processor)) << "mutation " << i;
                juce::MemoryBlock again;
                processor.getStateInformation (again);
                // More than nine bytes means that the saved block has text in it and not just the
                // frame.
                ASSERT_GT (again.getSize(), 9u);
            }
        }

        EXPECT_TRUE (renders (processor));
    }
}
