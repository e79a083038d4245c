#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace velloro::test
{
    // A plug-in state block laid out as the framework's wrapper lays it out ("VC2!",
    // the stored length, the text, a zero byte) around any text, damaged or not. A
    // negative `storedLength` stores the text's own; without the zero byte the block
    // ends with the text's last byte.
    inline juce::MemoryBlock stateBlockFromText (const std::string& xmlText, juce::int64 storedLength = -1, bool withZeroByte = true)
    {
        juce::MemoryBlock block;
        juce::MemoryOutputStream out (block, false);
        out.writeInt (0x21324356);
        out.writeInt ((int) (storedLength < 0 ? (juce::int64) xmlText.size() : storedLength));
        out.write (xmlText.data(), xmlText.size());
        if (withZeroByte)
            out.writeByte (0);
        out.flush();
        return block;
    }
}
