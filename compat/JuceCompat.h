#pragma once

// A few newer framework APIs, written for the framework version this project
// builds with, so that code can use them as it would on the newer version.

#include <juce_graphics/juce_graphics.h>

#if JUCE_MAJOR_VERSION < 8
namespace juce
{
    // Builder of a font description; converts to juce::Font where one is expected.
    class FontOptions
    {
    public:
        FontOptions() = default;
        explicit FontOptions (float fontHeight) : height (fontHeight) {}
        FontOptions (float fontHeight, int styleFlags) : height (fontHeight), flags (styleFlags) {}
        FontOptions (const String& typefaceName, float fontHeight, int styleFlags)
            : name (typefaceName), height (fontHeight), flags (styleFlags) {}
        explicit FontOptions (Typeface::Ptr face) : typeface (std::move (face)) {}

        [[nodiscard]] FontOptions withName (const String& x) const { auto c = *this; c.name = x; return c; }
        [[nodiscard]] FontOptions withStyle (const String& x) const { auto c = *this; c.style = x; return c; }
        [[nodiscard]] FontOptions withTypeface (Typeface::Ptr x) const { auto c = *this; c.typeface = std::move (x); return c; }
        [[nodiscard]] FontOptions withHeight (float x) const { auto c = *this; c.height = x; c.pointHeight = -1.0f; return c; }
        [[nodiscard]] FontOptions withPointHeight (float x) const { auto c = *this; c.pointHeight = x; c.height = -1.0f; return c; }
        [[nodiscard]] FontOptions withKerningFactor (float x) const { auto c = *this; c.kerning = x; return c; }
        [[nodiscard]] FontOptions withHorizontalScale (float x) const { auto c = *this; c.horizontalScale = x; return c; }
        [[nodiscard]] FontOptions withUnderline (bool x = true) const { auto c = *this; c.underline = x; return c; }

        String getName() const { return name; }
        String getStyle() const { return style; }
        Typeface::Ptr getTypeface() const { return typeface; }
        float getHeight() const { return height; }
        float getPointHeight() const { return pointHeight; }
        float getKerningFactor() const { return kerning; }
        float getHorizontalScale() const { return horizontalScale; }
        bool getUnderline() const { return underline; }

        operator Font() const
        {
            Font f = typeface != nullptr ? Font (typeface) : Font();
            if (name.isNotEmpty())
                f.setTypefaceName (name);
            if (style.isNotEmpty())
                f.setTypefaceStyle (style);
            else if (flags != Font::plain)
                f.setStyleFlags (flags);
            if (pointHeight > 0.0f)
                f = f.withPointHeight (pointHeight);
            else
                f.setHeight (height > 0.0f ? height : 14.0f);
            f.setExtraKerningFactor (kerning);
            f.setHorizontalScale (horizontalScale);
            if (underline)
                f.setUnderline (true);
            return f;
        }

    private:
        String name, style;
        Typeface::Ptr typeface;
        float height = 14.0f, pointHeight = -1.0f, kerning = 0.0f, horizontalScale = 1.0f;
        int flags = Font::plain;
        bool underline = false;
    };

    // The newer framework's look-and-feels add their default font metrics kind to
    // font options; this version has a single kind, so the options pass unchanged.
    // Found by argument-dependent lookup where the newer framework has the member.
    inline FontOptions withDefaultMetrics (FontOptions options) { return options; }
}
#endif
