#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "engine/StoredXmlReader.h"

#include <memory>

// The pieces of the plug-in state that sit between the byte block and the
// parameter state. The block is the framework's binary XML wrapper ("VC2!", a
// 32-bit length, single-line XML, a zero byte); a state comes from outside (a
// host, a saved file), so reading it must hold against any bytes.
struct PluginStateBlock
{
    // A state is a few kilobytes; these bound whatever else a block may carry
    // (the browser's filter state, children of later versions).
    static constexpr StoredXmlReader::Limits limits { 16u << 20, 256, 65536 };

    // Same acceptance as juce::AudioProcessor::getXmlFromBinary (more than 8 bytes,
    // the magic, a stored length above 0, min (length, size - 8) bytes of text),
    // read by the stored-data reader within `limits`. Null when the block is refused.
    static std::unique_ptr<juce::XmlElement> readXml (const void* data, int sizeInBytes);

    // Writer's fill-in: every direct "PARAM" child (tag case ignored) whose second
    // attribute is empty or missing gets the default of the table row named by its
    // first attribute, as text; rows whose default lies below their range give the
    // clamped value, the one the parameter really starts at.
    static void fillInEmptyValues (juce::XmlElement& stateXml);

    // Reader's guard: the parameter state reads the value of every child that carries
    // a parameter's ID, whatever the child is called, so each such value becomes the
    // sanitised number (out of range clamped, no number at all the default) before
    // the parameter state sees it.
    static void sanitiseParameterValues (juce::ValueTree& state, const juce::AudioProcessorValueTreeState& parameters);

    // The internal tempo from its stored value: not a positive finite number gives
    // 120, the rest is kept within 1..999.
    static float restoredTempo (const juce::var& stored);
};
