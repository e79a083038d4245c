/*
 * Builds a plain font and looks its typeface up through the component, so callers make their fonts
 * again when the component's parent or look-and-feel changes.
 */
#include "ui/presets/PresetsFont.h"

#include "compat/JuceCompat.h"

namespace kelvarine
{
    juce::Font makePresetsFont (const juce::Component& component, float height, float kerning)
    {
        auto options = juce::FontOptions (height, juce::Font::plain).withKerningFactor (kerning);

        if (auto typeface = component.getLookAndFeel().getTypefaceForFont (juce::Font (options));
            typeface != nullptr && typeface->getStyle().isEmpty())
            options = options.withTypeface (typeface);

        return juce::Font (options);
    }
}
