#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace kelvarine::PresetFileName
{
    // File stem of a preset: "<type> - <name>", or "<name>" without a type, folded
    // to plain ASCII that every file system and shell accepts.
    juce::String makeStem (const juce::String& name, const juce::String& type);

    // First free "<stem>.xml", "<stem>_2.xml", ... in `folder`. `ignore` counts as free
    // (the preset's own file when it is renamed). The stem is shortened where a
    // suffix would push the name past the file system's 255-byte limit.
    juce::File uniqueFile (const juce::File& folder, const juce::String& stem, const juce::File& ignore);

    // Longest file name the file systems we run on accept, in bytes.
    inline constexpr std::size_t maxFileNameBytes = 255;
    // Longest stem makeStem returns: room for ".xml".
    inline constexpr std::size_t maxStemBytes = 251;

    namespace detail
    {
        struct FoldRow
        {
            char32_t codePoint;
            const char* replacement;
        };

        extern const FoldRow foldTable[];
        extern const std::size_t foldTableSize;

        // ASCII replacement of a code point, or nullptr when it has none.
        const char* foldCodePoint (char32_t c) noexcept;

        // Strict UTF-8 decoding; every invalid or overlong sequence gives one U+FFFD.
        std::u32string toUtf32 (std::string_view bytes);
        std::u32string toUtf32 (const juce::String& s);

        std::string sanitize (const std::u32string& u);

        // The folded type part of a stem; empty when the type is only blanks and braces.
        std::string typePrefix (const std::u32string& type);
    }
}
