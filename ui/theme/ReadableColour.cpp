#include "ui/theme/ReadableColour.h"

#include <algorithm>
#include <cmath>

namespace kelvarine
{
    namespace
    {
        double relativeLuminance (juce::Colour c) noexcept
        {
            const auto channel = [] (juce::uint8 v)
            {
                const double s = v / 255.0;
                return s <= 0.04045 ? s / 12.92 : std::pow ((s + 0.055) / 1.055, 2.4);
            };
            return 0.2126 * channel (c.getRed()) + 0.7152 * channel (c.getGreen()) + 0.0722 * channel (c.getBlue());
        }
    }

    double contrastRatio (juce::Colour a, juce::Colour b) noexcept
    {
        const double la = relativeLuminance (a), lb = relativeLuminance (b);
        return (std::max (la, lb) + 0.05) / (std::min (la, lb) + 0.05);
    }

    juce::Colour withContrastAgainst (juce::Colour ink, juce::Colour background, double minimumRatio) noexcept
    {
        if (contrastRatio (ink, background) >= minimumRatio)
            return ink;

        // Outward from the ink's own lightness, one step each way in turn: the first
        // colour that reaches the ratio (after rounding to whole channel values) wins.
        const float hue = ink.getHue(), saturation = ink.getSaturationHSL(), lightness = ink.getLightness();
        const auto at = [&] (float l) { return juce::Colour::fromHSL (hue, saturation, juce::jlimit (0.0f, 1.0f, l), ink.getFloatAlpha()); };
        constexpr int steps = 1024;
        for (int i = 1; i <= steps; ++i)
        {
            const float d = (float) i / (float) steps;
            for (const float l : { lightness + d, lightness - d })
                if (l >= 0.0f && l <= 1.0f && contrastRatio (at (l), background) >= minimumRatio)
                    return at (l);
        }
        return contrastRatio (at (1.0f), background) >= contrastRatio (at (0.0f), background) ? at (1.0f) : at (0.0f);
    }
}
