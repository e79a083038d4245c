#pragma once

#include <juce_core/juce_core.h>

#include "engine/FxParams.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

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

// Reads a decimal number from text that came from outside the way the framework's
// reader does (leading blanks, a sign, digits, a point, an exponent; the number
// ends at the first character that does not fit), in the C locale's notation
// whatever the process locale, and without the framework's integer overflow on
// long exponents: a magnitude beyond double gives +-inf, one below it 0.
// `isNumber` is false (and the result 0) when the text does not start with a number.
inline double parseDoubleSafely (const juce::String& text, bool& isNumber) noexcept
{
    const auto utf8 = text.toRawUTF8();
    const char* first = utf8;
    while (*first == ' ' || (*first >= '\t' && *first <= '\r'))
        ++first;
    const char* last = first + std::strlen (first);

    bool negative = false;
    if (*first == '+' || *first == '-')
        negative = (*first++ == '-');

    double value = 0.0;
    const auto result = std::from_chars (first, last, value, std::chars_format::general);
    isNumber = result.ec != std::errc::invalid_argument && first != last;
    if (! isNumber)
        return 0.0;

    if (result.ec == std::errc::result_out_of_range)
    {
        // Too large or too small for a double: tell the two apart by the exponent's sign.
        const char* e = first;
        while (e < result.ptr && *e != 'e' && *e != 'E')
            ++e;
        const bool tiny = e + 1 < result.ptr && e[1] == '-';
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    }
    return negative ? -value : value;
}

inline double parseDoubleSafely (const juce::String& text) noexcept
{
    bool isNumber = false;
    return parseDoubleSafely (text, isNumber);
}

// A number held by a value tree property or a var: text (as restored states and
// files give it) is read safely, anything else is converted as the framework does.
inline double numberFromVar (const juce::var& v) noexcept
{
    return v.isString() ? parseDoubleSafely (v.toString()) : (double) v;
}

// What a stored number may be: its range, and what stands for it when it is no
// number at all (unreadable text, nothing, not finite).
struct StoredRange
{
    double min, max, fallback;
};

// The gate every number from a file or a host passes before anything else reads it:
// not a number or not finite gives the fallback, anything else is clamped into the
// range. Whatever is handed on afterwards is this number, never the text it came as
// (the framework's own reader overflows on long exponents).
inline double sanitisedNumber (const juce::var& stored, StoredRange range)
{
    double value = range.fallback;

    if (stored.isString())
    {
        bool isNumber = false;
        value = parseDoubleSafely (stored.toString(), isNumber);
        if (! isNumber)
            return range.fallback;
    }
    else if (stored.isDouble() || stored.isInt() || stored.isInt64() || stored.isBool())
    {
        value = (double) stored;
    }
    else
    {
        return range.fallback;
    }

    if (! std::isfinite (value))
        return range.fallback;
    return value < range.min ? range.min : (value > range.max ? range.max : value);
}

// Whether stored text may be handed on as it stands: a plain decimal number (a sign,
// digits with at most one point, an exponent of at most three digits, nothing else)
// that the sanitiser keeps unchanged. Other text is replaced by the sanitised number.
inline bool keepsStoredText (const juce::String& text, StoredRange range)
{
    const auto* p = text.toRawUTF8();
    const auto digitsFrom = [] (const char*& q, int maxDigits)
    {
        int n = 0;
        while (*q >= '0' && *q <= '9' && n <= maxDigits)
            ++q, ++n;
        return n;
    };

    const char* q = p;
    if (*q == '-' || *q == '+')
        ++q;
    int mantissa = digitsFrom (q, 40);
    if (*q == '.')
        mantissa += digitsFrom (++q, 40);
    if (mantissa == 0 || mantissa > 40)
        return false;
    if (*q == 'e' || *q == 'E')
    {
        ++q;
        if (*q == '-' || *q == '+')
            ++q;
        const int exponent = digitsFrom (q, 3);
        if (exponent == 0 || exponent > 3)
            return false;
    }
    if (*q != 0)
        return false;

    const double value = parseDoubleSafely (text);
    return std::isfinite (value) && value >= range.min && value <= range.max;
}

// A parameter's range, with its default standing in for what is no number: the
// table's own values for the synthesizer's parameters (the default as written there,
// not as it comes back through the normalised range).
template <typename RangedParameter>
StoredRange storedRangeOf (const RangedParameter& parameter)
{
    if (const int row = findParamRow (parameter.paramID.toRawUTF8()); row >= 0)
        return { (double) FxParams[row].minValue, (double) FxParams[row].maxValue, (double) effectiveDefault (row) };

    const auto& range = parameter.getNormalisableRange();
    return { (double) range.start, (double) range.end, (double) parameter.convertFrom0to1 (parameter.getDefaultValue()) };
}

// A number read from typed text as a float that is always finite: "nan" reads 0,
// as text without a number does, and magnitudes beyond the float range stop at
// +-3e38. A slider handed a non-finite value never settles, so none may reach one.
inline float finiteFloat (double d) noexcept
{
    if (std::isnan (d))
        return 0.0f;
    return (float) (d < -3.0e38 ? -3.0e38 : (d > 3.0e38 ? 3.0e38 : d));
}

// A float parameter's value from typed text (the framework then clamps it into
// the parameter's own range).
inline float floatFromText (const juce::String& text) noexcept
{
    return finiteFloat (parseDoubleSafely (text));
}
