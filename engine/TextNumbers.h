#pragma once

#include <juce_core/juce_core.h>

#include <climits>

// Reads whole numbers from text that came from outside (files, restored states)
// the way C's atoi does: leading blanks and one sign allowed, digits up to the
// first non-digit, no digits at all gives 0. Unlike atoi (and the framework's own
// parser, which negates an unsigned value), it saturates at the int range instead
// of overflowing, so hostile text can never reach undefined behaviour.
inline int parseIntSaturating (const juce::String& text) noexcept
{
    auto p = text.getCharPointer().findEndOfWhitespace();
    bool negative = false;

    if (*p == '-' || *p == '+')
    {
        negative = (*p == '-');
        ++p;
    }

    long long magnitude = 0;
    const long long limit = negative ? -(long long) INT_MIN : (long long) INT_MAX;

    for (;;)
    {
        const auto c = *p;
        if (c < '0' || c > '9')
            break;
        magnitude = juce::jmin (limit, magnitude * 10 + (long long) (c - '0'));
        ++p;
    }

    return (int) (negative ? -magnitude : magnitude);
}
