// Preset file names: the fold, the character rules and finding a free name.
#include <gtest/gtest.h>

#include "presets/Kelvarine_Platform.h"
#include "presets/PresetFileName.h"
#include "presets/ProgramMetadata.h"

#include <random>

namespace pfn = kelvarine::PresetFileName;

namespace
{
    // Matches whole device names in either case: "con" and "com3" are reserved, but "COM10" has
    // five characters and "CONSOLE" is a different word, so neither is.
    bool isReserved (const std::string& s)
    {
        for (const char* r : { "CON", "PRN", "AUX", "NUL" })
            if (juce::String (s).equalsIgnoreCase (r))
                return true;
        // The length test comes first so that the fourth character exists when it is read.
        return s.size() == 4 && (juce::String (s.substr (0, 3)).equalsIgnoreCase ("COM") || juce::String (s.substr (0, 3)).equalsIgnoreCase ("LPT"))
            && s[3] >= '1' && s[3] <= '9';
    }

    // What every stem must be, whatever the input.
    ::testing::AssertionResult isSafeStem (const std::string& stem)
    {
        // Must come before the edge checks, since front() and back() need at least one character.
        if (stem.empty())
            return ::testing::AssertionFailure() << "empty";
        if (stem.size() > pfn::maxStemBytes)
            return ::testing::AssertionFailure() << "too long: " << stem.size();
        for (auto c : stem)
            if ((unsigned char) c >= 128 || c == '/' || c == '\\' || c == ':' || c == 0)
                return ::testing::AssertionFailure() << "bad byte " << (int) (unsigned char) c << " in " << stem;

        // A name or type that folds to nothing stands as "_unnamed_"; a reserved
        // device name ends in the '_' that defuses it.
        if (stem == "_unnamed_")
            return ::testing::AssertionSuccess();
        // A type that folds to nothing leaves a leading underscore in the stem, as in "_unnamed_ -
        // X", which the edge rule would otherwise reject.
        const bool unnamedType = stem.rfind ("_unnamed_ - ", 0) == 0;
        // Takes the last underscore off and tests the rest: "con_" gives "con", so its underscore
        // is allowed, while "pad_" gives "pad" and stays a bad edge.
        const bool reserved = stem.back() == '_' && isReserved (stem.substr (0, stem.size() - 1));
        const auto isEdge = [] (char c) { return c == '.' || c == ' ' || c == '_'; };
        if ((isEdge (stem.front()) && ! unnamedType) || (isEdge (stem.back()) && ! reserved))
            return ::testing::AssertionFailure() << "bad edge in '" << stem << "'";
        return ::testing::AssertionSuccess();
    }
}

TEST (PresetFileNameTest, Examples)
{
    struct Case { const char* name; const char* type; const char* stem; };
    // Names and types are written as UTF-8 bytes. Some literals are split, as in "\xc3\xa9" "e",
    // because a hex escape would swallow a following hex digit. The type loses surrounding blanks
    // and braces but keeps inner ones, so "{Le}ad}" becomes "Le}ad"; if nothing is left, as with "
    // {} ", the separator goes too.
    const Case cases[] = {
        { "Deep Sub", "Bass", "Bass - Deep Sub" },
        { "Deep Sub", "", "Deep Sub" },
        { "Deep Sub", "  {} ", "Deep Sub" },
        { "X", "{Lead}", "Lead - X" },
        { "X", "{Le}ad}", "Le}ad - X" },
        { "X", "\xe3\x80\x80{{Pad}}\xc2\xa0", "Pad - X" },
        { "Cr\xc3\xa8me br\xc3\xbbl\xc3\xa9" "e", "", "Creme brulee" },
        { "Stra\xc3\x9f" "e", "", "Strasse" },
        { "\xc3\x86ther", "", "AEther" },
        { "\xc2\xbd time", "", "12 time" },
        { "A:B", "", "A--B" },
        { "a/b", "", "a_b" },
        { "a\\b", "", "a_b" },
        { "x__y", "", "x_y" },
        { "x_/_y", "", "x_y" },
        { "what?", "", "what" },
        { "...hidden", "", "hidden" },
        { "   ", "", "_unnamed_" },
        { "\xd0\x9f\xd1\x80\xd0\xb8", "", "_unnamed_" },          // Cyrillic
        { "\xe3\x83\x91\xe3\x83\x83\xe3\x83\x89", "", "_unnamed_" },  // Japanese
        { "con", "", "con_" },
        { "Nul", "", "Nul_" },
        { "com3", "", "com3_" },
        { "COM10", "", "COM10" },
        { "CONSOLE", "", "CONSOLE" },
        { "\xe2\x80\x98Lead\xe2\x80\x99", "", "Lead" },
        { "\xe2\x80\x9c" "A\xe2\x80\x9d \xe2\x80\x93 B", "", "A  B" },
        { "\xef\xac\x81ne \xe2\x84\xa2 \xe2\x91\xb4", "", "fine TM (1)" },
        { "\xef\xbc\xa1\xe2\x80\xa6", "", "A" },                  // fullwidth A, ellipsis trimmed
        { "", "Lead", "Lead - _unnamed" },
        { "tab\there", "", "tab_here" },
        { "../../etc/x", "", "etc_x" },
    };

    // Both strings pass through fromUTF8 because the plain String constructor expects ASCII and
    // would not decode the accented bytes.
    for (const auto& c : cases)
        EXPECT_EQ (pfn::makeStem (juce::String::fromUTF8 (c.name), juce::String::fromUTF8 (c.type)), juce::String (c.stem))
            << "name '" << c.name << "' type '" << c.type << "'";
}

TEST (PresetFileNameTest, LengthCap)
{
    const juce::String letters = juce::String::repeatedString ("a", 300);
    // 251 characters plus the four of ".xml" make 255, the longest file name many file systems
    // accept.
    EXPECT_EQ (pfn::makeStem (letters, {}).length(), 251);

    // The dot is character 251, so cutting leaves it at the end. The result of 250 shows that
    // edges are trimmed after the cut as well.
    const auto dotAt251 = juce::String::repeatedString ("b", 250) + "." + "cccc";
    EXPECT_EQ (pfn::makeStem (dotAt251, {}), juce::String::repeatedString ("b", 250));

    // The type counts towards the cap: "Pad - " takes six characters and leaves room for 245 of
    // the 300 letters.
    const auto typed = pfn::makeStem (letters, "Pad");
    EXPECT_EQ (typed.length(), 251);
    EXPECT_TRUE (typed.startsWith ("Pad - aaa"));
}

TEST (PresetFileNameTest, FoldTable)
{
    ASSERT_EQ (pfn::detail::foldTableSize, 891u);
    // Strictly rising code points mean the table is sorted and holds no code point twice. With the
    // first and last entries checked below, it also follows that no ASCII character has an entry.
    for (size_t i = 1; i < pfn::detail::foldTableSize; ++i)
        ASSERT_LT (pfn::detail::foldTable[i - 1].codePoint, pfn::detail::foldTable[i].codePoint);
    EXPECT_EQ (pfn::detail::foldTable[0].codePoint, 0xA0u);
    EXPECT_EQ (pfn::detail::foldTable[pfn::detail::foldTableSize - 1].codePoint, 0xFF5Eu);

    struct Row { char32_t c; const char* text; };
    // One code point may fold to several characters, such as 0x2474 to "(1)", so folding can make
    // a name longer and the length cap has to apply to the folded text.
    const Row rows[] = { { 0xE9, "e" }, { 0xA0, " " }, { 0x2005, " " }, { 0xA8, " " }, { 0xBD, "12" },
                         { 0xBC, "14" }, { 0x2026, "..." }, { 0x2122, "TM" }, { 0x2116, "No" },
                         { 0x2474, "(1)" }, { 0x24B6, "A" }, { 0xFB01, "fi" }, { 0xFF21, "A" },
                         { 0xDE, "Th" }, { 0x153, "oe" } };
    for (const auto& r : rows)
    {
        const auto* text = pfn::detail::foldCodePoint (r.c);
        ASSERT_NE (text, nullptr) << std::hex << (unsigned) r.c;
        EXPECT_STREQ (text, r.text);
    }
    // A null result means no replacement text, and the character vanishes from the stem: a dash
    // between two blanks leaves both blanks, which is why the example above expects "A  B". 0xFFFD
    // is among them, so undecodable bytes disappear in the same way.
    for (char32_t c : { 0x2013u, 0x2014u, 0x2018u, 0x2019u, 0x201Cu, 0x201Du, 0xFFFDu, 0x41Fu })
        EXPECT_EQ (pfn::detail::foldCodePoint (c), nullptr) << std::hex << (unsigned) c;
}

TEST (PresetFileNameTest, StrictUtf8Decoding)
{
    using U = std::u32string;
    // The bytes are a std::string and not a char pointer, so the case with an embedded zero keeps
    // all three bytes.
    struct Case { std::string bytes; U decoded; };
    // Each broken sequence here yields a single 0xFFFD, and decoding resumes at the first byte
    // that cannot belong to it. The overlong slash matters most: decoded leniently, it would
    // become a path separator.
    const Case cases[] = {
        { "A\xc3\xa9", U { 'A', 0xE9 } },
        { "\xf0\x9f\x8e\xb9", U { 0x1F3B9 } },
        { "\xc0\xaf", U { 0xFFFD } },                        // overlong '/'
        { "\xe0\x80\xaf", U { 0xFFFD } },                    // overlong, 3 bytes
        { "\xf4\x90\x80\x80", U { 0xFFFD } },                // beyond U+10FFFF
        { "\x80x", U { 0xFFFD, 'x' } },                      // stray continuation
        { "\xe2\x82x", U { 0xFFFD, 'x' } },                  // cut short, resumes at 'x'
        { "\xc3", U { 0xFFFD } },                            // cut by the end
        { std::string ("a\0b", 3), U { 'a', 0, 'b' } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (pfn::detail::toUtf32 (std::string_view (c.bytes)), c.decoded);

    // The invalid pairs are dropped without closing the gap, so two blanks remain in the middle,
    // while the blank before the last pair ends up at the edge and is trimmed.
    EXPECT_EQ (pfn::detail::sanitize (pfn::detail::toUtf32 (std::string_view ("bad \xff\xfe bytes \xc0\xaf"))), "bad  bytes");
}

TEST (PresetFileNameTest, RandomAndInvalidBytesAlwaysGiveASafeStem)
{
    // The fixed seed repeats the same inputs on each run with the same standard library, so a
    // reported case number can be found again.
    std::mt19937 rng (20261221);
    // Lengths from 0 to 300 cover both the empty input and inputs beyond the 251-byte cap.
    std::uniform_int_distribution<int> length (0, 300), byte (0, 255), pick (0, 9);
    const char special[] = { '/', '\\', ':', '.', ' ', '_', '?', '*', '<', '>', '|', '"', 0, 127 };

    for (int n = 0; n < 100000; ++n)
    {
        std::string bytes ((size_t) length (rng), '\0');
        for (auto& b : bytes)
        {
            // About three bytes in ten are special characters, two in ten are lower-case letters
            // and half are arbitrary, so separators and edge characters turn up far more often
            // than in uniform noise.
            const int kind = pick (rng);
            b = kind < 3 ? special[(size_t) byte (rng) % sizeof (special)]
              : kind < 5 ? (char) ('a' + byte (rng) % 26)
                         : (char) byte (rng);
        }

        const auto stem = pfn::detail::sanitize (pfn::detail::toUtf32 (std::string_view (bytes)));
        ASSERT_TRUE (isSafeStem (stem)) << "input of " << bytes.size() << " bytes, case " << n;

        // The public path with a type, through the framework's string (valid UTF-8 only).
        if (n % 10 == 0)
        {
            // The added character lies between 0xA0 and 0xA0 + 255 * 50 = 0x326E, well below the
            // surrogate range, so it is a valid code point.
            const auto name = juce::String (stem.c_str()) + juce::String::charToString ((juce::juce_wchar) (0xA0 + byte (rng) * 50));
            juce::String type ("{");
            // Adds up to eight characters from a set of eight that includes blanks, separators,
            // dots and braces. The cast to unsigned char keeps the index from going negative.
            for (size_t i = 0; i < std::min<size_t> (8, bytes.size()); ++i)
                type += juce::String::charToString ((juce::juce_wchar) " ab/:.{}"[(unsigned char) bytes[i] % 8]);
            const auto full = pfn::makeStem (name, type).toStdString();
            ASSERT_TRUE (isSafeStem (full)) << full;
        }
    }
}

// Gives each test an empty folder. It is cleared before as well as after, because a leftover file
// from an interrupted run would change which name is free.
class UniqueFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("unique-file");
        folder.deleteRecursively();
        ASSERT_TRUE (folder.createDirectory());
    }
    void TearDown() override { folder.deleteRecursively(); }

    // Writes the file's own name as its content, so a test can later tell whether a file was
    // replaced by another.
    juce::File touch (const juce::String& name)
    {
        auto f = folder.getChildFile (name);
        EXPECT_TRUE (f.replaceWithText (name));
        return f;
    }

    juce::File folder;
};

TEST_F (UniqueFileTest, TakesTheFirstFreeName)
{
    // The third argument is the file being renamed or saved again, whose own name counts as free.
    // With "X.xml" and "X_2.xml" taken, a new file gets "X_3.xml", but the owner of "X.xml" keeps
    // it.
    EXPECT_EQ (pfn::uniqueFile (folder, "X", {}).getFileName(), "X.xml");
    touch ("X.xml");
    touch ("X_2.xml");
    EXPECT_EQ (pfn::uniqueFile (folder, "X", {}).getFileName(), "X_3.xml");
    EXPECT_EQ (pfn::uniqueFile (folder, "X", folder.getChildFile ("X.xml")).getFileName(), "X.xml");
    // Another spelling of the name is another file on this file system.
    EXPECT_EQ (pfn::uniqueFile (folder, "X", folder.getChildFile ("x.XML")).getFileName(), "X_3.xml");

    // A folder occupies a name just as a file does.
    ASSERT_TRUE (folder.getChildFile ("Y.xml").createDirectory());
    EXPECT_EQ (pfn::uniqueFile (folder, "Y", {}).getFileName(), "Y_2.xml");

    // Traversal in a stem cannot leave the folder once made by makeStem.
    EXPECT_EQ (pfn::uniqueFile (folder, pfn::makeStem ("../../etc/x", {}), {}).getParentDirectory(), folder);
}

TEST_F (UniqueFileTest, RenameToOtherCaseKeepsTheOtherFile)
{
    const auto lower = touch ("pad.xml");
    const auto upper = touch ("Pad.xml");
    // "Pad.xml" differs from the current file only in case and belongs to another preset, so it
    // counts as taken and the suffix is used.
    const auto target = pfn::uniqueFile (folder, "Pad", lower);
    EXPECT_EQ (target.getFileName(), "Pad_2.xml");
    ASSERT_TRUE (lower.moveFileTo (target));
    // The content still names the original file, which proves the move did not replace it.
    EXPECT_EQ (upper.loadFileAsString(), "Pad.xml");
}

TEST_F (UniqueFileTest, SuffixedLongNamesStillFitTheFileSystem)
{
    const auto stem = pfn::makeStem (juce::String::repeatedString ("L", 400), "Pad");
    ASSERT_EQ (stem.length(), 251);

    // Each pass writes its file, so the next must find another name: the first has no suffix, the
    // second gets "_2", and ten and eleven need two digits. A full stem with "_2.xml" would come
    // to 257 bytes, so the stem has to be shortened, not the suffix.
    for (int n = 1; n <= 11; ++n)
    {
        const auto f = pfn::uniqueFile (folder, stem, {});
        EXPECT_LE (f.getFileName().getNumBytesAsUTF8(), pfn::maxFileNameBytes);
        EXPECT_TRUE (f.getFileName().endsWith (".xml"));
        ASSERT_TRUE (kelvarine::PresetText::writeXmlFile (juce::XmlElement ("X"), f)) << f.getFileName();
        if (n > 1)
        {
            EXPECT_TRUE (f.getFileNameWithoutExtension().endsWith ("_" + juce::String (n)));
        }
    }
    // A cut that ends in a blank or dot loses it before the suffix.
    const auto dotted = juce::String::repeatedString ("d", 248) + " .x";
    ASSERT_TRUE (kelvarine::PresetText::writeXmlFile (juce::XmlElement ("X"), folder.getChildFile (dotted + ".xml")));
    // The stem is 248 letters, a blank, a dot and an "x". Shortening it for "_2" leaves a blank or
    // dot at the end, which is trimmed, so the name comes to 248 + 6 = 254 bytes.
    EXPECT_EQ (pfn::uniqueFile (folder, dotted, {}).getFileName(), juce::String::repeatedString ("d", 248) + "_2.xml");
}
