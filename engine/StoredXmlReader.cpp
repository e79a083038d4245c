#include "engine/StoredXmlReader.h"

#include <expat.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace
{
    // Bytes the framework's writer (juce::XmlElement::writeTo, default text format:
    // indented, wrapped, CR LF) can need for one byte of an attribute value: letters,
    // digits and some punctuation pass as they are; other ASCII becomes an entity or a
    // character reference of up to six bytes; a multi-byte character becomes a decimal
    // reference of up to ten.
    struct WrittenBytesTable
    {
        constexpr WrittenBytesTable()
        {
            constexpr std::string_view plain (" .,;:-()_+=?!$#@[]/|*%~{}'\\");
            for (int c = 0; c < 256; ++c)
            {
                const bool passes = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                                 || (c < 0x80 && plain.find ((char) c) != std::string_view::npos);
                bytes[c] = c < 0x80 ? (passes ? 1 : 6)
                         : c < 0xC0 ? 0     // continuation byte: counted with its lead byte
                         : c < 0xE0 ? 7     // up to &#2047;
                         : c < 0xF0 ? 8     // up to &#65535;
                                    : 10;   // up to &#1114111;
            }
        }

        unsigned char bytes[256] {};
    };

    constexpr WrittenBytesTable writtenBytes;

    // Whether XML 1.0 can carry this character at all.
    bool isXmlCharacter (juce::uint64 c) noexcept
    {
        return c == 0x9 || c == 0xA || c == 0xD
            || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
    }

    // The framework's writer turns a control character into a character reference that
    // no conforming parser accepts ("&#1;"); files it wrote that way keep loading, with
    // the character replaced. Null when the text holds no such reference.
    std::unique_ptr<std::string> withCharacterReferencesRepaired (const char* text, size_t size)
    {
        std::unique_ptr<std::string> repaired;
        size_t copiedUpTo = 0;

        for (size_t at = 0; at + 1 < size; ++at)
        {
            if (text[at] != '&' || text[at + 1] != '#')
                continue;

            size_t i = at + 2;
            const bool hex = i < size && (text[i] == 'x' || text[i] == 'X');
            if (hex)
                ++i;

            juce::uint64 code = 0;
            const size_t firstDigit = i;
            for (; i < size; ++i)
            {
                const int d = hex ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) text[i])
                                  : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
                if (d < 0)
                    break;
                if (code <= 0x10FFFF)
                    code = code * (hex ? 16 : 10) + (juce::uint64) d;
            }

            if (i > firstDigit && i < size && text[i] == ';' && ! isXmlCharacter (code))
            {
                if (repaired == nullptr)
                    repaired = std::make_unique<std::string> (text, 0);
                repaired->append (text + copiedUpTo, at - copiedUpTo);
                repaired->append ("&#xFFFD;");
                copiedUpTo = i + 1;
            }
            at = i - 1;
        }

        if (repaired != nullptr)
            repaired->append (text + copiedUpTo, size - copiedUpTo);
        return repaired;
    }

    // Builds the element tree from expat's events, enforcing the limits as it goes.
    class TreeBuilder
    {
    public:
        TreeBuilder (XML_Parser p, const StoredXmlReader::Limits& l) : parser (p), limits (l)
        {
            // The declaration, two line ends before the root and one after it.
            written = 64 + StoredXmlReader::writeBackRoom;
        }

        static void XMLCALL startElement (void* self, const XML_Char* name, const XML_Char** attributes)
        {
            static_cast<TreeBuilder*> (self)->start (name, attributes);
        }

        static void XMLCALL endElement (void* self, const XML_Char*)
        {
            static_cast<TreeBuilder*> (self)->end();
        }

        static void XMLCALL startDocumentType (void* self, const XML_Char*, const XML_Char*, const XML_Char*, int)
        {
            static_cast<TreeBuilder*> (self)->refuse();
        }

        std::unique_ptr<juce::XmlElement> takeTree() { return rootClosed && ! refused ? std::move (root) : nullptr; }

    private:
        struct OpenElement
        {
            std::unique_ptr<juce::XmlElement> element;
            std::vector<std::unique_ptr<juce::XmlElement>> children;
        };

        void refuse()
        {
            refused = true;
            XML_StopParser (parser, XML_FALSE);
        }

        bool fits (size_t bytes)
        {
            written += bytes;
            return written <= limits.maxBytes;
        }

        bool knownName (const char* name)
        {
            if (! juce::XmlElement::isValidXmlName (juce::CharPointer_UTF8 (name)))
                return false;
            names.emplace (name);
            return (int) names.size() <= limits.maxNames;
        }

        void start (const XML_Char* name, const XML_Char** attributes)
        {
            const int depth = (int) open.size() + 1;
            if (refused || depth > limits.maxDepth || ++elements > limits.maxElements || ! knownName (name))
                return refuse();

            const size_t tagBytes = std::strlen (name);
            const size_t indent = 2 * (size_t) (depth - 1);

            // Opening and closing tag, their indentation and line ends, and room for
            // what a rewrite of the element may add.
            if (! fits (2 * indent + 2 * tagBytes + 10 + 64))
                return refuse();

            auto element = std::make_unique<juce::XmlElement> (juce::String::fromUTF8 (name, (int) tagBytes));

            int count = 0;
            for (auto** a = attributes; *a != nullptr; a += 2)
            {
                const char* attributeName = a[0];
                const char* value = a[1];
                if (++count > limits.maxAttributes || ! knownName (attributeName))
                    return refuse();

                const size_t valueBytes = std::strlen (value);
                size_t escaped = 0;
                for (size_t i = 0; i < valueBytes; ++i)
                    escaped += writtenBytes.bytes[(unsigned char) value[i]];

                // Name, quotes and blank, a wrapped line's indentation, and room for the
                // value to be written back as a number in full.
                if (! fits (std::strlen (attributeName) + 4 + juce::jmax (escaped, (size_t) 24) + indent + tagBytes + 3))
                    return refuse();

                element->setAttribute (juce::Identifier (attributeName), juce::String::fromUTF8 (value, (int) valueBytes));
            }

            open.push_back ({ std::move (element), {} });
        }

        void end()
        {
            if (refused || open.empty())
                return refuse();

            auto closing = std::move (open.back());
            open.pop_back();

            // Appending walks the child list; prepending in reverse keeps this linear.
            for (auto it = closing.children.rbegin(); it != closing.children.rend(); ++it)
                closing.element->prependChildElement (it->release());

            if (! open.empty())
            {
                open.back().children.push_back (std::move (closing.element));
                return;
            }

            root = std::move (closing.element);
            rootClosed = true;
            XML_StopParser (parser, XML_FALSE);   // what follows the root is not read
        }

        XML_Parser parser;
        const StoredXmlReader::Limits& limits;
        std::vector<OpenElement> open;
        std::unique_ptr<juce::XmlElement> root;
        std::unordered_set<std::string> names;
        size_t written = 0;
        int elements = 0;
        bool refused = false, rootClosed = false;
    };
}

namespace
{
    // One pass of expat over the text; the tree, or null with the reason expat stopped.
    std::unique_ptr<juce::XmlElement> parseOnce (const char* bytes, size_t numBytes, const StoredXmlReader::Limits& limits, XML_Error& error)
    {
        // The encoding is UTF-8 whatever the declaration says: that is what every writer
        // of these documents wrote.
        const std::unique_ptr<std::remove_pointer_t<XML_Parser>, decltype (&XML_ParserFree)> parser (XML_ParserCreate ("UTF-8"), &XML_ParserFree);
        error = XML_ERROR_NO_MEMORY;
        if (parser == nullptr)
            return nullptr;

        TreeBuilder builder (parser.get(), limits);
        XML_SetUserData (parser.get(), &builder);
        XML_SetElementHandler (parser.get(), &TreeBuilder::startElement, &TreeBuilder::endElement);
        XML_SetStartDoctypeDeclHandler (parser.get(), &TreeBuilder::startDocumentType);

        XML_Parse (parser.get(), bytes, (int) numBytes, XML_TRUE);
        error = XML_GetErrorCode (parser.get());
        return builder.takeTree();
    }
}

std::unique_ptr<juce::XmlElement> StoredXmlReader::parse (const void* text, size_t numBytes, const Limits& limits)
{
    if (text == nullptr || numBytes == 0 || numBytes > limits.maxBytes || numBytes > (size_t) std::numeric_limits<int>::max())
        return nullptr;

    const auto* bytes = static_cast<const char*> (text);

    // Expat would follow a UTF-16 byte order mark; every writer of these documents
    // wrote UTF-8.
    if (numBytes >= 2 && ((bytes[0] == '\xFF' && bytes[1] == '\xFE') || (bytes[0] == '\xFE' && bytes[1] == '\xFF')))
        return nullptr;

    XML_Error error = XML_ERROR_NONE;
    auto tree = parseOnce (bytes, numBytes, limits, error);

    // Only a text that holds a reference to a character XML cannot carry is read again.
    if (tree == nullptr && error == XML_ERROR_BAD_CHAR_REF)
        if (const auto repaired = withCharacterReferencesRepaired (bytes, numBytes))
            tree = parseOnce (repaired->data(), repaired->size(), limits, error);

    return tree;
}

std::unique_ptr<juce::XmlElement> StoredXmlReader::parseFile (const juce::File& file, const Limits& limits)
{
    if (file == juce::File())
        return nullptr;

    std::error_code ec;
    const std::filesystem::path path (file.getFullPathName().toStdString());
    if (! std::filesystem::is_regular_file (path, ec) || ec)
        return nullptr;
    const auto size = std::filesystem::file_size (path, ec);
    if (ec || size > limits.maxBytes)
        return nullptr;

    juce::FileInputStream in (file);
    if (! in.openedOk())
        return nullptr;

    // One byte more than allowed tells a file that grew since it was measured.
    juce::MemoryBlock bytes;
    in.readIntoMemoryBlock (bytes, (ssize_t) limits.maxBytes + 1);
    if (bytes.getSize() > limits.maxBytes)
        return nullptr;

    return parse (bytes.getData(), bytes.getSize(), limits);
}
