/*
 * Turns a preset's name and type into an ASCII file stem and finds a free file for that stem.
 * makeStem decodes both texts to UTF-32, folds and sanitises each on its own, then joins them.
 * uniqueFile takes a finished stem and probes the folder, adding a number while the name is taken.
 * The functions share no mutable state, and none of them creates or renames a file.
 */
#include "presets/PresetFileName.h"

#include <algorithm>
#include <array>

namespace kelvarine::PresetFileName
{
    namespace
    {
        constexpr char32_t replacementChar = 0xFFFD;

        // Windows drops trailing dots and blanks from file names. The underscore is here because
        // sanitize puts it in place of forbidden characters: "?Pad?" becomes "_Pad_" and then
        // "Pad".
        bool isTrimmedByte (char c) noexcept { return c == ' ' || c == '.' || c == '_'; }

        void trimTrailing (std::string& s)
        {
            while (! s.empty() && isTrimmedByte (s.back()))
                s.pop_back();
        }

        void trimBoth (std::string& s)
        {
            trimTrailing (s);
            std::size_t start = 0;
            while (start < s.size() && isTrimmedByte (s[start]))
                ++start;
            s.erase (0, start);
        }

        bool isUnicodeSpace (char32_t c) noexcept
        {
            return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20) || c == 0x85 || c == 0xA0
                || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029
                || c == 0x202F || c == 0x205F || c == 0x3000;
        }

        void trimUnicodeSpace (std::u32string& s)
        {
            while (! s.empty() && isUnicodeSpace (s.back()))
                s.pop_back();
            std::size_t start = 0;
            while (start < s.size() && isUnicodeSpace (s[start]))
                ++start;
            s.erase (0, start);
        }

        // Windows matches device names regardless of case, so "con" and "Lpt1" count, while "COM0"
        // and "COM10" do not.
        bool isReservedDeviceName (const std::string& stem)
        {
            if (stem.size() != 3 && stem.size() != 4)
                return false;

            std::string upper (stem);
            for (auto& c : upper)
                if (c >= 'a' && c <= 'z')
                    c = (char) (c - 'a' + 'A');

            for (const char* reserved : { "CON", "PRN", "AUX", "NUL" })
                if (upper == reserved)
                    return true;

            return upper.size() == 4 && (upper.compare (0, 3, "COM") == 0 || upper.compare (0, 3, "LPT") == 0)
                && upper[3] >= '1' && upper[3] <= '9';
        }

        juce::String fromAscii (const std::string& s)
        {
            return juce::String (s.data(), s.size());
        }

        // Cuts a UTF-8 string to at most `maxBytes` without splitting a character.
        juce::String truncateUtf8 (const juce::String& s, std::size_t maxBytes)
        {
            if (s.getNumBytesAsUTF8() <= maxBytes)
                return s;

            auto* start = s.toRawUTF8();
            std::size_t cut = maxBytes;
            // start[cut] is the first byte left out. While it is a continuation byte, the cut lies
            // inside a character and moves back: "aé" (61 C3 A9) limited to 2 bytes starts at A9,
            // steps to C3 and gives "a".
            while (cut > 0 && (((unsigned char) start[cut]) & 0xC0) == 0x80)
                --cut;
            return juce::String::fromUTF8 (start, (int) cut);
        }

        juce::String trimStemEnd (juce::String s)
        {
            while (s.isNotEmpty() && isTrimmedByte ((char) s.getLastCharacter()))
                s = s.dropLastCharacters (1);
            return s;
        }
    }

    namespace detail
    {
        const char* foldCodePoint (char32_t c) noexcept
        {
            const auto* end = foldTable + foldTableSize;
            // The binary search needs foldTable sorted by ascending codePoint; a row out of order
            // can make lookups miss.
            const auto* row = std::lower_bound (foldTable, end, c,
                                                [] (const FoldRow& r, char32_t v) { return r.codePoint < v; });
            return (row != end && row->codePoint == c) ? row->replacement : nullptr;
        }

        std::u32string toUtf32 (std::string_view bytes)
        {
            std::u32string out;
            out.reserve (bytes.size());

            std::size_t i = 0;
            const auto n = bytes.size();

            while (i < n)
            {
                const auto lead = (unsigned char) bytes[i];

                if (lead < 0x80)
                {
                    out.push_back (lead);
                    ++i;
                    continue;
                }

                if (lead < 0xC0)   // stray continuation byte
                {
                    out.push_back (replacementChar);
                    ++i;
                    continue;
                }

                const int length = lead < 0xE0 ? 2 : (lead < 0xF0 ? 3 : 4);
                char32_t value = lead & (length == 2 ? 0x1F : (length == 3 ? 0x0F : 0x07));
                std::size_t j = i + 1;
                bool complete = true;

                for (int k = 1; k < length; ++k, ++j)
                {
                    if (j >= n || (((unsigned char) bytes[j]) & 0xC0) != 0x80)
                    {
                        complete = false;
                        break;
                    }
                    value = (value << 6) | (((unsigned char) bytes[j]) & 0x3F);
                }

                if (! complete)
                {
                    // The bytes so far give one U+FFFD; decoding resumes at the offending byte.
                    out.push_back (replacementChar);
                    // j is at least i + 1, so the loop always advances. E2 82 41 gives one U+FFFD,
                    // and then 41 is decoded as "A".
                    i = j;
                    continue;
                }

                // Smallest value that needs each sequence length, indexed by that length (2 to 4
                // here). C0 80 decodes to 0, below 0x80, and so becomes U+FFFD. The upper bound
                // matters because four bytes can encode values past 0x10FFFF.
                static constexpr std::array<char32_t, 5> minimum { 0, 0, 0x80, 0x800, 0x10000 };
                out.push_back ((value < minimum[(std::size_t) length] || value >= 0x110000) ? replacementChar : value);
                i = j;
            }

            return out;
        }

        std::u32string toUtf32 (const juce::String& s)
        {
            return toUtf32 (std::string_view (s.toRawUTF8(), s.getNumBytesAsUTF8()));
        }

        // Works in two passes: fold to ASCII, where a code point without a replacement disappears,
        // then replace forbidden characters. The second pass reads the folded text, so it also
        // catches forbidden characters that a replacement brought in. The result is never empty.
        std::string sanitize (const std::u32string& u)
        {
            std::string folded;
            folded.reserve (u.size());

            for (auto c : u)
            {
                if (c < 128)
                    folded.push_back ((char) c);
                else if (const auto* r = foldCodePoint (c))
                    folded += r;
            }

            std::string out;
            out.reserve (folded.size() + 8);

            for (auto ch : folded)
            {
                const auto b = (unsigned char) ch;

                if (ch == ':')
                {
                    out += "--";
                }
                else if (b < 32 || ch == '_' || ch == '<' || ch == '>' || ch == '"' || ch == '/'
                         || ch == '\\' || ch == '|' || ch == '?' || ch == '*')
                {
                    // Runs collapse into one underscore, so "a<>b" becomes "a_b".
                    if (out.empty() || out.back() != '_')
                        out.push_back ('_');
                }
                else
                {
                    out.push_back (ch);
                }
            }

            trimBoth (out);

            if (out.empty())
                return "_unnamed_";

            // Has to follow trimBoth, which would strip the added underscore again: "con" becomes
            // "con_".
            if (isReservedDeviceName (out))
                out.push_back ('_');

            // The cut can leave a blank, dot or underscore at the end, hence the second trim. The
            // first byte is none of these after trimBoth, so something always remains.
            if (out.size() > maxStemBytes)
            {
                out.resize (maxStemBytes);
                trimTrailing (out);
            }

            return out;
        }

        // Blanks are trimmed outside and then inside the braces, so " { Bass } " gives "Bass".
        std::string typePrefix (const std::u32string& type)
        {
            auto t = type;
            trimUnicodeSpace (t);

            std::size_t start = 0, end = t.size();
            while (start < end && (t[start] == U'{' || t[start] == U'}'))
                ++start;
            while (end > start && (t[end - 1] == U'{' || t[end - 1] == U'}'))
                --end;
            t = t.substr (start, end - start);

            trimUnicodeSpace (t);
            // Tested before sanitize, which would turn an empty type into "_unnamed_" and give the
            // stem a prefix.
            return t.empty() ? std::string() : sanitize (t);
        }
    }

    // Type "Bass" and name "Pad: 1" give "Bass - Pad-- 1".
    juce::String makeStem (const juce::String& name, const juce::String& type)
    {
        const auto prefix = detail::typePrefix (detail::toUtf32 (type));
        const auto base = detail::sanitize (detail::toUtf32 (name));

        if (prefix.empty())
            return fromAscii (base);

        auto stem = prefix + " - " + base;
        // Both parts may be 251 bytes long, 505 with the separator. The cut takes from the end, so
        // the name is shortened before the type. The trim also reaches the fallback name: type
        // "Bass" with an empty name ends as "Bass - _unnamed".
        if (stem.size() > maxStemBytes)
            stem.resize (maxStemBytes);
        trimTrailing (stem);
        return fromAscii (stem);
    }

    // Only looks for a free name. The caller has to create the file before asking again, or the
    // same name comes back.
    juce::File uniqueFile (const juce::File& folder, const juce::String& stem, const juce::File& ignore)
    {
        static const juce::String extension (".xml");
        const auto roomForStem = maxFileNameBytes - (std::size_t) extension.getNumBytesAsUTF8();

        auto candidate = folder.getChildFile (truncateUtf8 (stem, roomForStem) + extension);

        // Compared as the file system compares: on a case-sensitive one "Pad.xml" is
        // another file than "pad.xml", and must not be taken for the one being renamed.
        for (juce::int64 n = 2; candidate.exists() && candidate != ignore; ++n)
        {
            const auto suffix = "_" + juce::String (n);
            // Starts from the original stem each time, so "Pad_2" is followed by "Pad_3" and not
            // "Pad_2_3". The suffix "_2" leaves 249 of the 251 bytes, and trimming turns "Pad_"
            // into "Pad_2" instead of "Pad__2".
            auto shortened = trimStemEnd (truncateUtf8 (stem, roomForStem - (std::size_t) suffix.getNumBytesAsUTF8()));
            candidate = folder.getChildFile (shortened + suffix + extension);
        }

        return candidate;
    }
}
