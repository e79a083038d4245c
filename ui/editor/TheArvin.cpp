#include "ui/editor/TheArvin.h"

#include "BinaryData.h"
#include "compat/JuceCompat.h"

namespace kelvarine
{
    namespace
    {
        juce::Typeface::Ptr makeBoldTypeface()
        {
            return juce::Typeface::createSystemTypefaceFor (BinaryData::ArvinBoldlYR0_ttf,
                                                             (size_t) BinaryData::ArvinBoldlYR0_ttfSize);
        }

        // Without the embedded face the window still needs fonts: the framework's default one.
        juce::Font boldFont (const juce::Typeface::Ptr& face, float height)
        {
            if (face == nullptr)
                return juce::Font (juce::FontOptions (height, juce::Font::bold));
            return juce::Font (juce::FontOptions (face).withHeight (height));
        }
    }

    TheArvin::TheArvin (juce::Component* owner)
        : typeface (makeBoldTypeface()),
          font20 (boldFont (typeface, 20.0f)),
          font18 (boldFont (typeface, 18.0f)),
          font16 (boldFont (typeface, 16.0f)),
          font14 (boldFont (typeface, 14.0f)),
          font12 (boldFont (typeface, 12.0f)),
          font9 (boldFont (typeface, 9.0f)),
          font11 (boldFont (typeface, 11.0f)),
          font8 (juce::Font::getDefaultSansSerifFontName(), 12.0f, juce::Font::plain)
    {
        // The faces of this framework version have no glyph fallback: the font
        // subset itself covers every character of the window's fixed texts.
        if (typeface == nullptr)
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, {},
                                                    "createSystemTypefaceFor() has failed\n custom font not installed!",
                                                    "OK", owner);
    }

    TheArvin::~TheArvin() = default;
}
