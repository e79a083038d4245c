#include "engine/MusicalTables.h"

#include <cmath>

namespace
{
    struct RateRow
    {
        const char* label;
        double fraction;
    };

    constexpr RateRow rateRows[10] = {
        { "1/32", 0.03125 }, { "1/16T", 1.0 / 24.0 }, { "1/32D", 0.046875 }, { "1/16", 0.0625 },
        { "1/8T", 1.0 / 12.0 }, { "1/16D", 0.09375 }, { "1/8", 0.125 }, { "1/4T", 1.0 / 6.0 },
        { "1/8D", 0.1875 }, { "1/4", 0.25 },
    };

    // Rounds by adding 0.5 and truncating toward zero, so -0.9 still lands on row 0.
    // NaN and huge values fall outside the rows, like any other index beyond 0..9.
    int rateRow (float index) noexcept
    {
        const double shifted = (double) index + 0.5;
        return shifted > -1.0 && shifted < 10.0 ? (int) shifted : -1;
    }
}

double multfactForRate (float index, juce::String& label)
{
    const int row = rateRow (index);
    label = row >= 0 ? rateRows[row].label : " ";
    return row >= 0 ? rateRows[row].fraction : 1.0;
}

double sanitisedTempo (double bpm) noexcept
{
    if (! (bpm > 0.0) || ! std::isfinite (bpm))
        return 120.0;
    return bpm < 1.0 ? 1.0 : (bpm > 999.0 ? 999.0 : bpm);
}

double tempoRateFraction (float index) noexcept
{
    const int row = rateRow (index);
    return row >= 0 ? rateRows[row].fraction : 1.0;
}
