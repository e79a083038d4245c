/*
 * Turns a text into a small icon using just its characters and hash, so equal text, size and
 * background give the same picture. gen() walks a grid of cells, painting some at once and
 * collecting others in a path that is filled last, on top of them. Certain words in the text
 * switch on a noise or a mirrored variant.
 */
#include "ui/presets/Makeicons.h"

#include <algorithm>

namespace kelvarine
{
    namespace
    {
        // Opaque cell colour: the hue from the character, saturation and brightness
        // from the first three bytes of the text's hash.
        juce::Colour cellColour (juce::juce_wchar ch, juce::uint8 b0, juce::uint8 b1, juce::uint8 b2)
        {
            const auto hi = std::max ({ b0, b1, b2 });
            const auto lo = std::min ({ b0, b1, b2 });
            // Bytes 200, 100 and 50 give a saturation of 150 / 200 = 0.75; three zero bytes would
            // divide by zero, hence the check.
            const float saturation = hi == 0 ? 0.0f : (float) (hi - lo) / (float) hi;
            const float brightness = (float) hi / 255.0f;
            return juce::Colour::fromHSV ((float) (ch % 128) / 128.0f, saturation, brightness, 1.0f);
        }
    }

    void Makeicons::gen (juce::Graphics& g, const juce::String& text, juce::Colour background, int size)
    {
        if (text.isEmpty())
            return;

        const int n = text.length();
        const auto hash = (juce::uint64) text.hash();
        const auto b0 = (juce::uint8) (hash & 0xff);
        const auto b1 = (juce::uint8) ((hash >> 8) & 0xff);
        const auto b2 = (juce::uint8) ((hash >> 16) & 0xff);

        const bool isNoise = text.containsIgnoreCase ("noise");
        const bool isWorld = text.containsIgnoreCase ("world") || text.containsIgnoreCase ("ethno");

        const float S = (float) (size - 2);
        // Up to 16 characters the divisor stays 4: size 13 gives S = 11, c = 2.75 and a count of
        // 16, four cells in each of four rows. Sizes of 2 or less give no cells.
        const float c = S / std::max (0.25f * (float) n, 4.0f);
        const int count = c > 0.0f ? (int) (S * S / (c * c)) : 0;

        juce::Path path;

        if (count > 0 && S > 1.0f)
        {
            float x = 1.0f, y = 1.0f;
            for (int j = 0; j < count && y < S; ++j)
            {
                const auto ch = text[j % n];
                const float f = ((ch + j) % 2 != 0) ? 1.0f : 0.6f;

                // Only odd character codes add a cell to the path; even ones leave a gap.
                if (ch % 2 != 0)
                    path.addRectangle (x, y, c, f * c);

                if (n <= 3)
                {
                    g.setColour (cellColour (ch, b0, b1, b2));
                    g.fillRect (x, y, 0.6f * c, f * c);
                }

                if (isNoise && j % 3 != 0)
                {
                    g.setColour (juce::Colour (0xff999999));
                    g.fillRect (x, y, 0.6f * c, 0.6f * c);
                }

                x += c;
                if (x > S)
                {
                    x = 1.0f;
                    y += c;
                }
            }
        }

        if (isWorld)
        {
            // A quarter turn about the icon's centre, then the whole flipped upside down.
            const auto turned = path;
            // The turn maps (x, y) to (S - y, x) and is added to the unturned cells. Cells already
            // painted directly are not affected.
            path.addPath (turned, juce::AffineTransform (0.0f, -1.0f, S, 1.0f, 0.0f, 0.0f));
            path.applyTransform (juce::AffineTransform (1.0f, 0.0f, 0.0f, 0.0f, -1.0f, S));
        }

        if (g.isClipEmpty() || path.isEmpty())
            return;

        // Noise icons fill the path at alpha 36, so the grey cells beneath show through.
        const auto alpha = (juce::uint8) (isNoise ? juce::roundToInt (0.14f * 255.0f) : 255);
        g.setColour (background.contrasting (juce::Colour ((juce::uint32) (hash & 0xffffffffu)), 0.4f).withAlpha (alpha));
        g.fillPath (path);
    }
}
