#pragma once

// Headless drawing probes for look-and-feel tests: a software renderer that also
// records the fonts and glyphs drawn, and small pixel helpers.
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace velloro::test
{
    class RecordingRenderer : public juce::LowLevelGraphicsSoftwareRenderer
    {
    public:
        struct Glyph
        {
            int glyph;
            float fontHeight;
            juce::Point<float> origin;   // baseline origin in image pixels
            juce::Font font;             // as drawn: a squeezed text has a horizontal scale below 1
        };

        explicit RecordingRenderer (const juce::Image& image) : juce::LowLevelGraphicsSoftwareRenderer (image) {}

        void setFont (const juce::Font& f) override
        {
            fonts.push_back (f);
            juce::LowLevelGraphicsSoftwareRenderer::setFont (f);
        }

        void drawGlyph (int glyphNumber, const juce::AffineTransform& t) override
        {
            const auto& font = getFont();
            glyphs.push_back ({ glyphNumber, font.getHeight(), { t.getTranslationX(), t.getTranslationY() }, font });
            juce::LowLevelGraphicsSoftwareRenderer::drawGlyph (glyphNumber, t);
        }

        std::vector<juce::Font> fonts;
        std::vector<Glyph> glyphs;
    };

    // A painted image that helpers can hand back by value.
    struct Pixels
    {
        juce::Image image;
        juce::Colour at (int x, int y) const { return image.getPixelAt (x, y); }
    };

    // A fresh transparent image to paint into, recording text as it is drawn.
    struct Probe
    {
        Probe (int w, int h) : image (juce::Image::ARGB, w, h, true), renderer (image), g (renderer) {}

        juce::Colour at (int x, int y) const { return image.getPixelAt (x, y); }
        Pixels pixels() const { return { image }; }

        juce::Image image;
        RecordingRenderer renderer;
        juce::Graphics g;
    };

    inline bool near (juce::Colour a, juce::Colour b, int tolerance = 8)
    {
        return std::abs ((int) a.getRed() - (int) b.getRed()) <= tolerance
               && std::abs ((int) a.getGreen() - (int) b.getGreen()) <= tolerance
               && std::abs ((int) a.getBlue() - (int) b.getBlue()) <= tolerance
               && std::abs ((int) a.getAlpha() - (int) b.getAlpha()) <= tolerance;
    }

    // A typeface made from embedded font data, as the look-and-feels make theirs.
    inline juce::Typeface::Ptr loadTypeface (const char* data, int size)
    {
        return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
    }

    // The outline a face draws for one character, in units of the font height. A
    // character the face lacks draws its missing-glyph box, so it has the box's outline.
    inline juce::Path glyphPath (juce::Typeface& face, juce::juce_wchar c)
    {
        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        face.getGlyphPositions (juce::String::charToString (c), glyphs, offsets);
        juce::Path path;
        if (glyphs.size() == 1)
            face.getOutlineForGlyph (glyphs[0], path);
        return path;
    }

    // The same outline as text, to compare outlines.
    inline juce::String glyphOutline (juce::Typeface& face, juce::juce_wchar c)
    {
        return glyphPath (face, c).toString();
    }

    // Counts the pixels of a region that satisfy a test.
    inline int countPixels (const juce::Image& image, juce::Rectangle<int> area, const std::function<bool (juce::Colour)>& test)
    {
        int n = 0;
        area = area.getIntersection (image.getBounds());
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                n += test (image.getPixelAt (x, y)) ? 1 : 0;
        return n;
    }
}
