#pragma once

#include <juce_graphics/juce_graphics.h>

namespace kelvarine
{
    // The WCAG 2 contrast ratio of two colours, alpha ignored: 1 (the same
    // luminance) up to 21 (black on white). Text wants at least 3 to be read.
    double contrastRatio (juce::Colour a, juce::Colour b) noexcept;

    // `ink` unchanged when it stands out from `background` by `minimumRatio`;
    // otherwise the same hue and saturation at the nearest lightness that does
    // (alpha kept). When no lightness reaches the ratio, the end (black or white
    // side) that comes closest.
    juce::Colour withContrastAgainst (juce::Colour ink, juce::Colour background, double minimumRatio) noexcept;
}
