#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>

namespace velloro::test
{
    // Seeded mutations of a valid stored document, of the kinds damaged files show: bit
    // flips, bytes inserted and deleted, truncation, a chunk repeated, a value replaced
    // by an extreme number, deep nesting, markup inside a value, cut and invalid UTF-8,
    // and floods of character references. The same seed gives the same inputs.
    class StoredDataMutator
    {
    public:
        explicit StoredDataMutator (std::uint32_t seed) : rng (seed) {}

        // One to three mutations of `valid`.
        std::string mutate (std::string text)
        {
            for (int n = 1 + below (3); --n >= 0;)
                mutateOnce (text);
            return text;
        }

        int below (int n) { return n <= 1 ? 0 : (int) (rng() % (std::uint32_t) n); }

    private:
        size_t anywhere (const std::string& s) { return (size_t) below ((int) s.size() + 1); }

        // Start and length of the content of an attribute value at or after a random
        // place (the first one when there is none after it); npos when there is none.
        std::pair<size_t, size_t> someValue (const std::string& s)
        {
            auto at = s.find ("=\"", anywhere (s));
            if (at == std::string::npos)
                at = s.find ("=\"");
            if (at == std::string::npos)
                return { std::string::npos, 0 };
            at += 2;
            const auto end = s.find ('"', at);
            return { at, end == std::string::npos ? s.size() - at : end - at };
        }

        static std::string repeated (const std::string& s, int n)
        {
            std::string r;
            r.reserve (s.size() * (size_t) n);
            while (--n >= 0)
                r += s;
            return r;
        }

        template <size_t N>
        const char* pick (const char* const (&list)[N]) { return list[below ((int) N)]; }

        void mutateOnce (std::string& s)
        {
            static const char* const extremeNumbers[] = {
                "nan", "-nan", "NaN", "inf", "-inf", "infinity", "1e-99999999999999999999", "1e99999999999999999999",
                "-1e99999999999999999999", "1e308", "-1e308", "1.8e308", "4.9e-324", "1e-320", "99999999999999999999",
                "-2147483649", "2147483648", "0x1p3", "", " ", "1,5", "+.5e+", "-0", "0.5.5", "1e", "abc",
            };
            static const char* const cutSequences[] = { "\xC3", "\xE2\x82", "\xF0\x9F\x8E", "\xF4" };
            static const char* const invalidSequences[] = { "\xC0\xAF", "\xED\xA0\x80", "\xFF", "\xFE", "\xF5\x80\x80\x80", "\x80", "\xC3\x28" };
            static const char* const references[] = { "&#233;", "&#x1F3B9;", "&#1;", "&#0;", "&#xFFFE;", "&amp;", "&#99999999;", "&lt;", "&#x;" };
            static const char* const openings[] = { "<a>", "<PARAM id=\"ps1\" value=\"0.5\">", "<a>/>", "<ENTRY name=\"n\">", "<Binding cc=\"1\">" };

            if (s.empty())
            {
                s = pick (openings);
                return;
            }

            switch (below (15))
            {
                case 0:   // bit flips
                    for (int n = 1 + below (8); --n >= 0;)
                        s[(size_t) below ((int) s.size())] ^= (char) (1 << below (8));
                    break;

                case 1:   // random bytes inserted
                {
                    std::string run ((size_t) (1 + below (32)), ' ');
                    for (auto& c : run)
                        c = (char) below (256);
                    s.insert (anywhere (s), run);
                    break;
                }

                case 2:   // bytes deleted
                {
                    const auto at = (size_t) below ((int) s.size());
                    s.erase (at, (size_t) (1 + below (64)));
                    break;
                }

                case 3:   // truncated, now and then inside a value on a cut character
                {
                    const auto [at, length] = someValue (s);
                    if (at != std::string::npos && below (2) == 0)
                        s = s.substr (0, at + (size_t) below ((int) length + 1)) + pick (cutSequences);
                    else
                        s.resize (anywhere (s));
                    break;
                }

                case 4:   // a chunk repeated
                {
                    const auto at = (size_t) below ((int) s.size());
                    const auto chunk = s.substr (at, (size_t) (1 + below (400)));
                    s.insert (at, repeated (chunk, 1 + below (20)));
                    break;
                }

                case 5:   // a value replaced by an extreme number
                case 6:
                case 12:
                {
                    const auto [at, length] = someValue (s);
                    if (at != std::string::npos)
                        s.replace (at, length, pick (extremeNumbers));
                    break;
                }

                case 7:   // deep nesting, closed or not
                {
                    const int depth = below (4) == 0 ? 1000 + below (100000) : 1 + below (300);
                    const std::string opening = pick (openings);
                    const auto name = opening.substr (1, opening.find_first_of (" >") - 1);
                    std::string run = repeated (opening, depth);
                    if (below (2) == 0)
                        run += repeated ("</" + name + ">", depth);
                    auto at = s.find ('<', anywhere (s));
                    s.insert (at == std::string::npos ? s.size() : at, run);
                    break;
                }

                case 8:   // markup inside a value
                {
                    const auto [at, length] = someValue (s);
                    if (at != std::string::npos)
                        s.insert (at + (size_t) below ((int) length + 1), repeated ("<a b=\"x\">", 1 + below (2000)));
                    break;
                }

                case 9:   // cut or invalid UTF-8
                    s.insert (anywhere (s), below (2) == 0 ? pick (cutSequences) : pick (invalidSequences));
                    break;

                case 10:  // a flood of character references in a value
                {
                    const auto [at, length] = someValue (s);
                    if (at != std::string::npos)
                        s.insert (at + (size_t) below ((int) length + 1), repeated (pick (references), 1 + below (20000)));
                    break;
                }

                case 13:  // a whole element repeated
                {
                    const auto start = s.find ('<', anywhere (s));
                    const auto end = start == std::string::npos ? start : s.find ("/>", start);
                    if (end != std::string::npos && s[start + 1] != '/' && s[start + 1] != '?')
                        s.insert (start, repeated (s.substr (start, end + 2 - start), 1 + below (50)));
                    break;
                }

                case 14:  // well-formed text in a value: other scripts, entities, references
                {
                    static const char* const pieces[] = { "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x8E\xB9", "&quot;", "&amp;", "&#x41;", "'", ">", " " };
                    const auto [at, length] = someValue (s);
                    if (at != std::string::npos)
                    {
                        std::string text;
                        for (int n = 1 + below (200); --n >= 0;)
                            text += pick (pieces);
                        s.insert (at + (size_t) below ((int) length + 1), text);
                    }
                    break;
                }

                default:  // an element's end lost or doubled
                {
                    const auto at = s.find ("/>", anywhere (s));
                    if (at != std::string::npos)
                        s.replace (at, 2, below (2) == 0 ? ">" : "/>/>");
                    break;
                }
            }
        }

        std::mt19937 rng;
    };
}
