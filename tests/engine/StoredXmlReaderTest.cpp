// The reader of every stored document: what it keeps, what it refuses, and that its
// limits hold against the text that would defeat a pre-scan.
#include <gtest/gtest.h>

#include "engine/StoredXmlReader.h"

#include <string>
#include <sys/stat.h>

namespace
{
    // Bounds small enough for a test to step just past each one. The first figure is the byte
    // limit, 1 MiB. An element may carry 4 attributes, so the five-attribute case below is
    // refused.
    constexpr StoredXmlReader::Limits small { 1u << 20, 8, 100, 4, 16 };

    // A null result means the document was refused. Tests that need room for longer text pass
    // their own limits.
    std::unique_ptr<juce::XmlElement> read (const std::string& text, const StoredXmlReader::Limits& limits = small)
    {
        // The length is passed along with the pointer, so a zero byte inside the text reaches the
        // parser as data instead of ending the string early.
        return StoredXmlReader::parse (text.data(), text.size(), limits);
    }

    // Builds the long inputs. The reserve sizes the string once, which matters when a test asks
    // for a million repeats.
    std::string repeated (const std::string& s, int n)
    {
        std::string r;
        r.reserve (s.size() * (size_t) n);
        for (int i = 0; i < n; ++i)
            r += s;
        return r;
    }

    TEST (StoredXmlReader, BuildsTheTreeTheFrameworkWouldOfElementsAndAttributes)
    {
        // One document with a declaration, a comment, both quote styles, entities, decimal and
        // hexadecimal references, loose text and CDATA. The references 65 and 42 hex decode to A
        // and B, which is why the value of b must end in "AB".
        const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!-- a comment -->\r\n"
                                 "<root a=\"1\" b='two &amp; &lt;3&gt; &quot;q&quot; &#65;&#x42;'>\r\n"
                                 "  <first x=\"\xC3\xA9\"/>text<![CDATA[<no/>]]>\r\n"
                                 "  <second><inner/><inner n=\"2\"/></second>\r\n"
                                 "</root>\r\n";
        const auto xml = read (text);
        ASSERT_NE (xml, nullptr);

        // The framework's own parser, with the text it keeps removed, gives the same tree.
        auto expected = juce::parseXML (juce::String::fromUTF8 (text.data(), (int) text.size()));
        ASSERT_NE (expected, nullptr);
        // A std::function, because the lambda calls itself and a plain auto variable can't be
        // named in its own initialiser. Each call strips the direct text children first, so the
        // recursion visits only elements.
        std::function<void (juce::XmlElement&)> dropText = [&] (juce::XmlElement& e)
        {
            e.deleteAllTextElements();
            for (auto* c : e.getChildIterator())
                dropText (*c);
        };
        dropText (*expected);
        // With false as the second argument the comparison also requires the attributes to be in
        // the same order.
        EXPECT_TRUE (xml->isEquivalentTo (expected.get(), false));

        EXPECT_EQ (xml->getStringAttribute ("b"), "two & <3> \"q\" AB");
        EXPECT_EQ (xml->getChildByName ("first")->getStringAttribute ("x"), juce::String (juce::CharPointer_UTF8 ("\xC3\xA9")));
        // The framework counts text nodes as children too, so a count of 2 shows that neither the
        // loose text nor the CDATA section left one behind, and that the markup inside the CDATA
        // did not become an element.
        EXPECT_EQ (xml->getNumChildElements(), 2);
        EXPECT_EQ (xml->getChildByName ("second")->getChildElement (1)->getStringAttribute ("n"), "2");
        EXPECT_EQ (xml->getAttributeName (0), "a");   // attribute order kept
    }

    TEST (StoredXmlReader, WhatFollowsTheRootIsIgnored)
    {
        // Several of these tails hold bytes that are refused inside the root, such as broken UTF-8
        // and a zero byte. Accepting them here shows that reading stops where the root closes. The
        // entry with the zero byte gives its length, as the literal would otherwise end there.
        const std::string tails[] = { "junk", "<second/>", "\xFF\xC3", std::string ("\0\x01", 2), "</root>" };
        for (const auto& tail : tails)
        {
            const auto xml = read ("<root a=\"1\"/>" + tail);
            ASSERT_NE (xml, nullptr) << tail;
            EXPECT_EQ (xml->getStringAttribute ("a"), "1");
        }
    }

    TEST (StoredXmlReader, RefusesWhatIsNotWellFormedUtf8Xml)
    {
        // Each label is printed on failure in place of text that may be unprintable. Among the
        // byte cases, C0 AF is a two-byte spelling of "/", ED A0 80 encodes the surrogate U+D800,
        // and F4 90 80 80 encodes U+110000, one past the last code point. The two entries with
        // zero bytes state their length (10 and 14) so that the whole text is kept.
        const std::pair<const char*, std::string> cases[] = {
            { "empty", "" },
            { "no root", "<?xml version=\"1.0\"?>" },
            { "truncated", "<root><child a=\"1\"/>" },
            { "cut in a value", "<root a=\"12" },
            { "cut lead byte in a value", "<root a=\"x\xC3" },
            { "cut four-byte sequence", "<root a=\"x\xF0\x9F\x8E" },
            { "bad continuation", "<root a=\"\xC3\x28\"/>" },
            { "overlong", "<root a=\"\xC0\xAF\"/>" },
            { "surrogate", "<root a=\"\xED\xA0\x80\"/>" },
            { "beyond U+10FFFF", "<root a=\"\xF4\x90\x80\x80\"/>" },
            { "not UTF-8 whatever the declaration", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><root a=\"\xE9\"/>" },
            { "UTF-16", std::string ("\xFF\xFE<\0r\0/\0>\0", 10) },
            { "mismatched tags", "<root><a></b></root>" },
            { "markup in a value", "<root a=\"0<b c=\"x\">\"/>" },
            { "duplicate attribute", "<root a=\"1\" a=\"2\"/>" },
            { "unknown entity", "<root a=\"&bogus;\"/>" },
            { "open character reference", "<root a=\"&#x" },
            { "document type", "<!DOCTYPE root [<!ENTITY e \"eeee\">]><root a=\"&e;\"/>" },
            { "zero byte inside", std::string ("<root a=\"1\0\"/>", 14) },
        };
        for (const auto& [name, text] : cases)
            EXPECT_EQ (read (text), nullptr) << name;
    }

    TEST (StoredXmlReader, LimitsAreEnforcedWhereTheTreeIsBuilt)
    {
        // Opens depth elements, each followed by the given filler text, then closes them all. The
        // outermost one is the root and counts as the first level, so a depth equal to maxDepth is
        // the deepest document accepted.
        const auto nested = [] (int depth, const std::string& open = "<n>", const std::string& between = "")
        {
            return repeated (open + between, depth) + repeated ("</n>", depth);
        };

        EXPECT_NE (read (nested (small.maxDepth)), nullptr);
        EXPECT_EQ (read (nested (small.maxDepth + 1)), nullptr);
        // At seven bytes a level this is 7,000,000 bytes, beyond the byte limit as well as the
        // depth limit. The line above is the one that fixes the exact depth.
        EXPECT_EQ (read (nested (1000000)), nullptr);

        // Text that a counting pre-scan took for the end of an empty element.
        EXPECT_EQ (read (nested (small.maxDepth + 1, "<n>", "/>")), nullptr);
        // Here "/>" is ordinary text between tags, so it neither closes a level nor makes the
        // document malformed.
        EXPECT_NE (read (nested (small.maxDepth, "<n>", "/>")), nullptr);

        // The root counts as an element: with 99 children the total is exactly 100, and the next
        // line makes it 101.
        EXPECT_NE (read ("<r>" + repeated ("<e/>", small.maxElements - 1) + "</r>"), nullptr);
        EXPECT_EQ (read ("<r>" + repeated ("<e/>", small.maxElements) + "</r>"), nullptr);

        EXPECT_NE (read ("<r a=\"\" b=\"\" c=\"\" d=\"\"/>"), nullptr);
        // Five different names, so the refusal comes from the number of attributes and not from a
        // duplicate.
        EXPECT_EQ (read ("<r a=\"\" b=\"\" c=\"\" d=\"\" e=\"\"/>"), nullptr);

        // Names e0 to e15 use up all 16. That makes 17 elements with the root, well under the
        // element limit, so only the name limit can refuse this text.
        std::string names = "<r>";
        for (int i = 0; i < small.maxNames; ++i)
            names += "<e" + std::to_string (i) + "/>";
        EXPECT_EQ (read (names + "</r>"), nullptr);   // with "r", one name too many

        // The text itself, and what the framework's writer would make of the tree: a
        // quote in a single-quoted value is written as six bytes.
        constexpr StoredXmlReader::Limits tight { 200u << 10, 8, 100 };
        EXPECT_EQ (read ("<r a='" + std::string (201u << 10, 'x') + "'/>", tight), nullptr);
        EXPECT_NE (read ("<r a='" + std::string (100u << 10, 'x') + "'/>", tight), nullptr);
        // As long as the accepted text above, but 100 KiB of quotes would grow to 600 KiB when
        // written, three times the limit.
        EXPECT_EQ (read ("<r a='" + std::string (100u << 10, '"') + "'/>", tight), nullptr);
    }

    // A document accepted within its limits can be written by the framework and read again.
    TEST (StoredXmlReader, WhatItAcceptsItAcceptsAgainOnceWrittenBack)
    {
        // The limit has to hold the written form, not just the input: 50,000 quotes at six bytes
        // each come to 300,000 bytes, within the 409,600 allowed.
        constexpr StoredXmlReader::Limits limits { 400u << 10, 8, 100 };
        const std::string values[] = {   // as they stand between single quotes
            std::string (50000, '"'), repeated ("\xE2\x82\xAC", 30000), repeated ("\xF0\x9F\x8E\xB9", 20000),
            repeated ("&#1;", 30000), repeated ("&lt;>&amp;", 15000),
        };
        for (const auto& v : values)
        {
            const auto text = "<r a='" + v + "'/>";
            const auto xml = read (text, limits);
            ASSERT_NE (xml, nullptr) << v.substr (0, 8);
            for (const auto& format : { juce::XmlElement::TextFormat(), juce::XmlElement::TextFormat().singleLine() })
            {
                const auto written = xml->toString (format).toStdString();
                const auto again = read (written, limits);
                ASSERT_NE (again, nullptr) << v.substr (0, 8);
                // Compared with the first tree, not with the source text, because control
                // characters have already been replaced by the first reading.
                EXPECT_TRUE (again->isEquivalentTo (xml.get(), false));
            }
        }
    }

    // The framework writes a control character as a reference no parser accepts; such
    // files keep loading, the character replaced. A long run of references is decoded
    // in one pass (the framework's own parser took seconds for this).
    TEST (StoredXmlReader, CharacterReferences)
    {
        juce::XmlElement written ("r");
        written.setAttribute ("a", juce::String ("x") + juce::String::charToString (1) + "y");
        const auto xml = read (written.toString().toStdString());
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getStringAttribute ("a"), juce::String (juce::CharPointer_UTF8 ("x\xEF\xBF\xBDy")));

        const auto replacement = juce::String::charToString (0xFFFD);
        // A noncharacter, a number too large for 64 bits and zero: each gives exactly one U+FFFD.
        // The large number must not wrap round into some valid character while its digits are
        // added up.
        EXPECT_EQ (read ("<r a=\"&#xFFFE;&#99999999999999999999;&#0;\"/>")->getStringAttribute ("a"), replacement + replacement + replacement);

        // Each pair of references takes 15 bytes, so the value is 3,000,000 bytes long and needs a
        // larger byte limit than the shared one.
        const auto flood = read ("<r a=\"" + repeated ("&#233;&#x1F3B9;", 200000) + "\"/>", { 8u << 20, 8, 100 });
        ASSERT_NE (flood, nullptr);
        const auto value = flood->getStringAttribute ("a");
        // The length is in characters: two for each of the 200,000 pairs.
        EXPECT_EQ (value.length(), 400000);
        EXPECT_EQ (value.substring (399998), juce::String (juce::CharPointer_UTF8 ("\xC3\xA9\xF0\x9F\x8E\xB9")));
    }

    TEST (StoredXmlReader, FilesAreReadOnlyWhenRegularAndWithinTheLimit)
    {
        const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("reader");
        ASSERT_TRUE (folder.createDirectory());

        const auto good = folder.getChildFile ("good.xml");
        ASSERT_TRUE (good.replaceWithText ("<r a=\"1\"/>"));
        EXPECT_NE (StoredXmlReader::parseFile (good, small), nullptr);

        const auto big = folder.getChildFile ("big.xml");
        // The x's alone fill the limit of 1,048,576 bytes, and the nine bytes of markup push the
        // file over it.
        ASSERT_TRUE (big.replaceWithText ("<r a=\"" + juce::String::repeatedString ("x", 1 << 20) + "\"/>"));
        EXPECT_EQ (StoredXmlReader::parseFile (big, small), nullptr);

        const auto fifo = folder.getChildFile ("fifo.xml");
        // Opening a pipe for reading waits until something opens it for writing. Nothing does
        // here, so a reader that opened it the ordinary way would hang the test.
        ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0644), 0);
        EXPECT_EQ (StoredXmlReader::parseFile (fifo, small), nullptr);   // would block

        // A folder, a path with nothing at it and an empty File all end in null, just like a
        // malformed document.
        EXPECT_EQ (StoredXmlReader::parseFile (folder, small), nullptr);
        EXPECT_EQ (StoredXmlReader::parseFile (folder.getChildFile ("missing.xml"), small), nullptr);
        EXPECT_EQ (StoredXmlReader::parseFile (juce::File(), small), nullptr);
        // The next run depends on this, since mkfifo fails when the path already exists.
        folder.deleteRecursively();
    }
}
