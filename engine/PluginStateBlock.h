#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// The pieces of the plug-in state that sit between the byte block and the
// parameter state. The block is the framework's binary XML wrapper ("VC2!", a
// 32-bit length, single-line XML, a zero byte); a state comes from outside (a
// host, a saved file), so reading it must hold against any bytes.
struct PluginStateBlock
{
    // Deeper than any state this program writes, shallow enough that the
    // recursive XML parser and tree copies stay far from the stack limit.
    static constexpr int maxNestingDepth = 256;

    // Same acceptance as juce::AudioProcessor::getXmlFromBinary (more than 8 bytes,
    // the magic, a stored length above 0, min (length, size - 8) bytes of UTF-8),
    // but the text is decoded strictly (see decodeUtf8), and documents nested deeper
    // than maxNestingDepth or carrying a document type (whose entities the parser
    // would expand without bound) are refused. Null when the block is refused.
    static std::unique_ptr<juce::XmlElement> readXml (const void* data, int sizeInBytes);

    // UTF-8 text up to the first zero byte, with every malformed, overlong or
    // truncated sequence replaced by U+FFFD: the framework's string code trusts its
    // text to be well formed and reads past the end of a broken sequence.
    static juce::String decodeUtf8 (const char* data, size_t numBytes);

    // A cheap pre-scan of the XML text: false for nesting beyond `maxDepth`, a
    // document type declaration, or text ending inside a hexadecimal character
    // reference (which the framework's parser would read past).
    static bool isSafeToParse (const juce::String& xmlText, int maxDepth = maxNestingDepth);

    // Text elements anywhere below `element` are dropped.
    static void removeTextElements (juce::XmlElement& element);

    // Writer's fill-in: every direct "PARAM" child (tag case ignored) whose second
    // attribute is empty or missing gets the default of the table row named by its
    // first attribute, as text; rows whose default lies below their range give the
    // clamped value, the one the parameter really starts at.
    static void fillInEmptyValues (juce::XmlElement& stateXml);

    // Reader's guard: the child each parameter will be bound to (the last one
    // carrying its ID) gets a value the parameter can hold. Values outside the row's range are clamped (as the
    // framework would, without its assertion); values that are not numbers would
    // otherwise make the parameter NaN, so they take the row's default.
    static void sanitiseParameterValues (juce::ValueTree& state);

    // The internal tempo from its stored value: not a positive finite number gives
    // 120, the rest is kept within 1..999.
    static float restoredTempo (const juce::var& stored) noexcept;
};
