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

    // Where the measured cosf rounds otherwise than the exact cosine.
    inline constexpr float libraryRoundsOtherwiseAt[64] = {
        0x1.1e377ap-11f, 0x1.adbf88p-1f, 0x1.e5e41cp-1f, 0x1.0fc4d4p+0f,
        0x1.43780ep+0f, 0x1.620712p+0f, 0x1.c34b7ap+0f, 0x1.e209b2p+0f,
        0x1.13f168p+1f, 0x1.0b67a2p+2f, 0x1.3f5ecp+2f, 0x1.d2759p+2f,
        0x1.076c04p+3f, 0x1.6a8436p+3f, 0x1.ce41e2p+3f, 0x1.41c254p+4f,
        0x1.a3fd0ap+4f, 0x1.060de6p+5f, 0x1.69ebc4p+5f, 0x1.cd1b6ap+5f,
        0x1.2d22ep+6f, 0x1.8dd6a8p+6f, 0x1.f1633ap+6f, 0x1.5189e6p+7f,
        0x1.b465fp+7f, 0x1.168266p+8f, 0x1.7a01d6p+8f, 0x1.d9606ep+8f,
        0x1.3c2c6p+9f, 0x1.9e056ep+9f, 0x1.ff8b7cp+9f, 0x1.61b3c6p+10f,
        0x1.c34a2ep+10f, 0x1.250fb4p+11f, 0x1.873bdcp+11f, 0x1.e89e2p+11f,
        0x1.4a861ap+12f, 0x1.acc42cp+12f, 0x1.0f1358p+13f, 0x1.70692cp+13f,
        0x1.d26028p+13f, 0x1.351fb2p+14f, 0x1.973678p+14f, 0x1.f9c4aep+14f,
        0x1.5b5434p+15f, 0x1.be3296p+15f, 0x1.2081d8p+16f, 0x1.82144p+16f,
        0x1.e38402p+16f, 0x1.45cba6p+17f, 0x1.a6c656p+17f, 0x1.09b6c2p+18f,
        0x1.6bc6c4p+18f, 0x1.cd61fcp+18f, 0x1.2ec842p+19f, 0x1.9090fp+19f,
        0x1.f2268p+19f, 0x1.53cfeep+20f, 0x1.b5b21ep+20f, 0x1.16aabcp+21f,
        0x1.79145cp+21f, 0x1.db2df2p+21f, 0x1.3d3466p+22f, 0x1.9f3872p+22f,
    };
}
