/*
 * Draws text buttons as bare words in an embedded typeface, with no body of their own. The
 * typeface is loaded once in the constructor and serves both the text requests and the font that
 * sizes the words. textIndent ties that font to the drawing area, so the two share one height.
 */
#include "ui/theme/LookAndFeel_SimplyCenteredTextButtons.h"

#include <BinaryData.h>

namespace kelvarine
{
    LookAndFeel_SimplyCenteredTextButtons::LookAndFeel_SimplyCenteredTextButtons()
        : cibreoTypeface (juce::Typeface::createSystemTypefaceFor (BinaryData::cibreo__ttf, (size_t) BinaryData::cibreo__ttfSize)),
          cibreoFont (juce::FontOptions (cibreoTypeface).withHeight (16.0f))
    {
        // A failed load leaves the pointer null, and the default typeface is then left alone.
        if (cibreoTypeface != nullptr)
            setDefaultSansSerifTypeface (cibreoTypeface);
    }

    LookAndFeel_SimplyCenteredTextButtons::~LookAndFeel_SimplyCenteredTextButtons()
    {
        cibreoFont = juce::Font();
        cibreoTypeface = nullptr;
    }

    juce::Typeface::Ptr LookAndFeel_SimplyCenteredTextButtons::getTypefaceForFont (const juce::Font& font)
    {
        // Without the embedded face, text falls back to the base look's typeface.
        if (cibreoTypeface == nullptr)
            return OstrelLookAndFeel_V1::getTypefaceForFont (font);
        return cibreoTypeface;
    }

    namespace
    {
        // A tenth of the height above and below: a button 20 high has 2 pixels on each side and a
        // font 16 high.
        int textIndent (int buttonHeight) { return juce::roundToInt (0.1f * (float) buttonHeight); }
    }

    juce::Font LookAndFeel_SimplyCenteredTextButtons::getTextButtonFont (juce::TextButton&, int buttonHeight)
    {
        return cibreoFont.withHeight ((float) (buttonHeight - 2 * textIndent (buttonHeight)));
    }

    void LookAndFeel_SimplyCenteredTextButtons::drawButtonText (juce::Graphics& g, juce::TextButton& button,
                                                                bool highlighted, bool)
    {
        const int w = button.getWidth();
        const int h = button.getHeight();
        const int yIndent = textIndent (h);
        const int textHeight = h - 2 * yIndent;
        g.setFont (getTextButtonFont (button, h));

        const auto id = button.getToggleState() ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId;
        auto colour = button.findColour (id).withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f);
        if (highlighted)
            colour = colour.interpolatedWith (juce::Colours::red, 0.5f);
        g.setColour (colour);

        // The words stay on one line and may be squeezed to 90 percent of their width. At 4 pixels
        // or less no width is left between the side margins.
        if (w > 4)
            g.drawFittedText (button.getButtonText(), 2, yIndent - 1, w - 4, textHeight, juce::Justification::centred, 1, 0.9f);

        // The body stays see-through; only the outline and the pressed tint show.
        button.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    }
}
