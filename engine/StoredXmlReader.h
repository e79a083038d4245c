#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// The one reader of every XML document the program keeps or is handed back: plug-in
// states, presets, the generator database and the controller map. Their bytes come
// from outside, so any of them may be damaged.
//
// The text is parsed by expat, which tokenises without recursion, checks that the
// text is well-formed UTF-8 and decodes character references in linear time, and the
// framework's element tree is built from expat's events. The limits are enforced in
// those events, by the same tokenisation that builds the tree, so no pre-scan can
// disagree with the parser. A document outside the limits, with a malformed byte or
// markup, or with a document type declaration (whose entities would expand) is
// refused as a whole.
//
// Elements and their attributes are kept; text, CDATA, comments and processing
// instructions are dropped (no stored format holds any), and whatever follows the
// root element is ignored, as the framework's own parser ignores it.
class StoredXmlReader
{
public:
    struct Limits
    {
        // Of the text, and of what the framework's writer can make of the tree: the
        // program can always write an accepted document back and read it again.
        size_t maxBytes;
        int maxDepth;          // the root counts 1
        int maxElements;
        int maxAttributes = 64;      // per element
        int maxNames = 1024;         // distinct element and attribute names
    };

    // Null when the document is refused.
    static std::unique_ptr<juce::XmlElement> parse (const void* text, size_t numBytes, const Limits& limits);

    // The same for a regular file of at most maxBytes; anything else (missing, a folder,
    // a pipe that would block, a file that grows while it is read) is refused.
    static std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file, const Limits& limits);

    // What writing a document back may add to what was read (the parameters it lacked,
    // the state's extras, numbers written out in full), kept free below maxBytes.
    static constexpr size_t writeBackRoom = 64 * 1024;
};
