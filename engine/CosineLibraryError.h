#pragma once

// Written by velloro-cosine-check --measure: where the library's cosf lies before it
// rounds, relative to the exact cosine, as a function of the reduced argument r of the
// oscillator's vector cosine: in the library's sine branch (|r| below pi/4) a curve in
// r^2 and a spread around it, elsewhere a spread around the exact value.
namespace kelvarine::cosine
{
    inline constexpr double librarySineCurve[5] = { -6.489784764948952e-11, 1.2235936236663893e-07, -1.2052557460560023e-06, 3.3777311359491333e-06, -2.8551938696363114e-06 };
    inline constexpr double librarySineSpread = 4.090e-10;
    inline constexpr double libraryTinySpread = 1.049e-09;
    inline constexpr double libraryCosineSpread = 1.240e-10;
}
