/*
 * Describes the parameters as constant rows and turns an ID into a row number by two routes. An ID
 * known when compiling goes through paramRow, which costs nothing at run time; one that arrives as
 * text while running goes through findParamRow, whose result has to be checked. Both give a
 * position in the table, and effectiveDefault takes such a position to work out a usable start
 * value. Row order therefore matters as much as the IDs do. The label lists at the end name the
 * positions of stepped rows.
 */
#pragma once

#include <juce_core/juce_core.h>
#include <cstdint>
#include <cstring>
#include <string_view>

// The one table of the synthesizer's sound parameters. Everything else (layout,
// raw value pointers, presets, state fill-in, controls, randomizers) addresses a
// parameter by its row here or by its ID.
struct FxParam
{
    // Equals the row's position in the table. The lookups return the position and never read this
    // field, so a row that is inserted or moved needs the numbers after it changed too.
    int32_t index;
    // Holds at most 15 characters plus the terminating zero; a longer literal does not compile.
    // IDs must stay unique, because both lookups stop at the first match.
    char id[16];
    // Display text, not a key: "Time" names both row 1 and row 77.
    char name[128];
    float minValue;
    float maxValue;
    float defaultValue;   // not always inside the range (rows 11 and 61)
    // Stepped rows need not use whole numbers: row 22 runs from 0 to 1.5 in steps of 0.25, which
    // makes seven positions.
    float step;           // 0 = continuous
    int32_t randomGroup;  // 1 oscillator, 2 filter, 3 envelope/LFO, -1 never randomized
};

// Sizes the table and bounds both searches, so it must change together with the rows. Too many
// rows fail to compile, but missing ones would silently become zeroed entries with an empty ID.
inline constexpr int kNumParams = 98;

// Being constexpr, the table can be searched by paramRow during compilation. Each row lists its
// values in the order of the struct's fields.
inline constexpr FxParam FxParams[kNumParams] = {
    { 0, "ps1", "Start", 0.0f, 1.0f, 0.5f, 0.0f, 1 },
    { 1, "pt1", "Time", 0.0f, 1.0f, 0.0f, 0.0f, 1 },
    { 2, "pe1", "Sus", 0.0f, 1.0f, 0.5f, 0.0f, -1 },
    { 3, "hr1", "Width", 0.0f, 1.0f, 0.304f, 0.0f, 1 },
    { 4, "qt1", "Pitch", 0.0f, 1.0f, 0.5f, 0.0f, 1 },
    { 5, "md1", "PitchTrack", 0.0f, 2.0f, 1.0f, 1.0f, 1 },
    { 6, "oscfix", "Beating", -0.005f, 0.005f, 0.0f, 0.0f, -1 },
    { 7, "pl1", "Pulse Mix", 0.0f, 1.0f, 0.0f, 0.0f, 1 },
    { 8, "plv", "Velo Shift", 0.0f, 1.0f, 0.0f, 0.0f, -1 },
    { 9, "wr1", "Warp Mix", 0.0f, 1.0f, 0.0f, 0.0f, 1 },
    { 10, "wr2", "Warp Begin", 0.0f, 1.0f, 0.0f, 0.0f, 1 },
    { 11, "wr3", "Warp Time", 10.0f, 5000.0f, 0.0f, 1.0f, 1 },
    { 12, "oscchoice", "Osc Choice", 0.0f, 1.0f, 0.0f, 1.0f, 1 },
    { 13, "oversmpld", "oversampled", 0.0f, 1.0f, 1.0f, 1.0f, -1 },
    { 14, "ss1", "Noise", 0.0f, 1.0f, 0.0f, 1.0f, 1 },
    { 15, "sv1", "Noise Vol", 0.001f, 8.0f, 0.001f, 0.0f, 1 },
    { 16, "se1", "Noise Env", 0.0f, 1.0f, 0.5f, 0.005f, 1 },
    { 17, "sf1", "Noise HP", 0.0f, 1.0f, 0.5f, 0.0f, 1 },
    { 18, "s21", "Noise Stage", 0.0f, 1.0f, 1.0f, 1.0f, 1 },
    { 19, "keyxtrack", "KeyNum", 48.0f, 96.0f, 96.0f, 1.0f, -1 },
    { 20, "gainatkey", "Gain@Key", 0.01f, 1.0f, 1.0f, 0.01f, -1 },
    { 21, "volume1", "Gain", 0.0f, 1.0f, 0.5f, 0.0f, -1 },
    { 22, "bpfilter1", "Filter Mode", 0.0f, 1.5f, 0.0f, 0.25f, 2 },
    { 23, "envfilter1", "Env Filter", -1.0f, 1.0f, 0.0f, 0.001f, 2 },
    { 24, "qafilter1", "Reso", 0.0f, 1.0f, 0.5f, 0.0f, 2 },
    { 25, "fffilter1", "shift Hz", -24.0f, 24.0f, 0.0f, 1.0f, 2 },
    { 26, "crap", "Sat", 0.0f, 4.0f, 0.0f, 0.0f, 2 },
    { 27, "drymix", "Dry Gain", 0.0f, 1.0f, 0.0f, 0.0f, 2 },
    { 28, "submix", "Sub Gain", 0.0f, 1.0f, 0.0f, 0.0f, 2 },
    { 29, "substrain", "Sub Strain", 0.0f, 1.0f, 0.0f, 1.0f, 2 },
    { 30, "sub8a", "Sub +8a", 0.0f, 1.0f, 1.0f, 1.0f, 2 },
    { 31, "kbhz2", "KB Hz", 60.0f, 1400.0f, 200.0f, 0.0f, -1 },
    { 32, "kbgain", "KB Gain", 0.4f, 1.0f, 0.9f, 0.0f, -1 },
    { 33, "kbEndingSp", "KB Slope", 0.0f, 0.5f, 0.25f, 0.0f, -1 },
    { 34, "attack1", "A", 0.0024f, 2.0f, 0.01f, 0.0f, 3 },
    { 35, "decay1", "D", 0.0024f, 6.0f, 0.5f, 0.0f, 3 },
    { 36, "sustain1", "S", 0.0f, 1.0f, 0.5f, 0.0f, 3 },
    { 37, "release1", "R", 0.01f, 8.0f, 0.1f, 0.0f, 3 },
    { 38, "velocity1", "Velo", 0.0f, 1.0f, 0.0f, 0.1f, -1 },
    { 39, "monoretrig1", "Retrig", 0.0f, 1.0f, 0.0f, 1.0f, -1 },
    { 40, "squaredenv", "Fast Env", 0.0f, 1.0f, 0.0f, 0.0f, 3 },
    { 41, "env2harmonics", "Env Har", -1.0f, 1.0f, 0.0f, 0.001f, 1 },
    { 42, "arprate", "Rate arp", 0.0f, 9.0f, 6.0f, 1.0f, -1 },
    { 43, "arpmode", "Mode", 0.0f, 5.0f, 0.0f, 1.0f, -1 },
    { 44, "arpVelo", "Velo Pattern", 0.0f, 4.0f, 0.0f, 1.0f, -1 },
    { 45, "arpmult", "Rate xN ", 1.0f, 12.0f, 1.0f, 1.0f, -1 },
    { 46, "arpshift", "Flam or Swing", -1.0f, 1.0f, 0.0f, 0.0f, -1 },
    { 47, "arpjump", "ST jump", -12.0f, 12.0f, 0.0f, 1.0f, -1 },
    { 48, "arpon", "Arp/Retrig On", 0.0f, 1.0f, 0.0f, 1.0f, -1 },
    { 49, "lfowave", "LFO", 0.0f, 2.0f, 0.0f, 0.25f, 3 },
    { 50, "lforate", "Rate", 0.0f, 1.0f, 0.0f, 0.0f, 3 },
    { 51, "lfosync", "bpm sync", 0.0f, 1.0f, 0.0f, 1.0f, 3 },
    { 52, "lfoend", "pitch depth", 0.0f, 1.0f, 0.0f, 0.0f, -1 },
    { 53, "lfoquantize", "depth 2", 0.0f, 1.0f, 0.0f, 0.0f, 3 },
    { 54, "lfo2quantize", "send 2 Width", 0.0f, 1.0f, 0.0f, 1.0f, 3 },
    { 55, "lfomix", "mix depth", 0.0f, 1.0f, 0.0f, 0.0f, 3 },
    { 56, "lfovolume", "gain depth", 0.0f, 1.0f, 0.0f, 0.0f, 3 },
    { 57, "lfoshift", "shift depth", 0.0f, 1.0f, 0.0f, 0.0f, 3 },
    { 58, "lforatediv", "rate Div", 0.0f, 1.0f, 0.0f, 1.0f, 3 },
    { 59, "lfoslewrate", "Slope", 0.0f, 1.0f, 0.5f, 0.001f, 3 },
    { 60, "vibdepth", "Vibrato", 0.0f, 1.0f, 0.0f, 0.0f, -1 },
    { 61, "vibrate", "Vib Rate", 0.5f, 100.0f, 0.0f, 0.0f, -1 },
    { 62, "vibatck", "Vib A ms", 0.0f, 4000.0f, 0.0f, 1.0f, -1 },
    { 63, "sweeprate", "Mod Rate", 0.1f, 10.0f, 1.0f, 0.0f, -1 },
    { 64, "sweeptrgt1", "NF fm", 0.0f, 1.0f, 0.0f, 0.0f, -1 },
    { 65, "sweeptrgt2", "HS fm", 0.0f, 1.0f, 0.0f, 0.0f, -1 },
    { 66, "eqon", "FX1", 0.0f, 1.0f, 1.0f, 1.0f, -1 },
    { 67, "nfhertz", "NF hz", 102.0f, 8000.0f, 250.0f, 0.0f, -1 },
    { 68, "nfon", "NF on", 0.0f, 1.0f, 1.0f, 1.0f, -1 },
    { 69, "hshertz", "HS hz", 102.0f, 8000.0f, 250.0f, 0.0f, -1 },
    { 70, "hsq", "HS Q", 0.5f, 5.0f, 0.9f, 0.0f, -1 },
    { 71, "hson", "HS on", 0.0f, 1.0f, 0.0f, 1.0f, -1 },
    { 72, "hphertz", "HP hz", 20.0f, 2500.0f, 40.0f, 0.0f, -1 },
    { 73, "lphertz", "LP hz", 600.0f, 18000.0f, 18000.0f, 0.0f, -1 },
    { 74, "ampliPunch", "Amp Punch", -0.005f, 0.005f, 0.0f, 0.0f, -1 },
    { 75, "ampliWet", "Amp Mix", 0.0f, 1.0f, 0.5f, 0.0f, -1 },
    { 76, "ampli", "FX2", 0.0f, 1.0f, 0.0f, 1.0f, -1 },
    { 77, "delay", "Time", 0.0f, 1.0f, 0.0f, 0.0f, -1 },
    { 78, "regen", "Feed", 0.0f, 1.0f, 0.0f, 0.0f, -1 },
    { 79, "mod", "Mod", 0.0f, 1.0f, 0.0f, 0.0f, -1 },
    { 80, "shimmer", "Shim", 0.0f, 1.0f, 0.0f, 0.0f, -1 },
    { 81, "mix", "Mix", 0.0f, 1.0f, 0.0f, 0.0f, -1 },
    { 82, "fxon", "FX3", 0.0f, 1.0f, 0.0f, 1.0f, -1 },
    { 83, "fxsync", "fx sync", 0.0f, 1.0f, 0.0f, 1.0f, -1 },
    { 84, "lim", "Lim", 0.0f, 1.0f, 0.0f, 1.0f, -1 },
    { 85, "volume2", "Master Gain", -24.0f, 12.0f, 0.0f, 2.0f, -1 },
    { 86, "pbrange", "PB", 1.0f, 12.0f, 5.0f, 1.0f, -1 },
    { 87, "mwtarget", "MW (unused)", 0.0f, 22.0f, 22.0f, 1.0f, -1 },
    { 88, "numvoices", "Voices", 1.0f, 20.0f, 16.0f, 1.0f, -1 },
    { 89, "gliderate", "Glide", 4.0f, 550.0f, 200.0f, 1.0f, -1 },
    { 90, "masterpitch", "pitch", 410.0f, 480.0f, 440.0f, 0.1f, -1 },
    { 91, "microtuner", "MT", 0.0f, 1.0f, 1.0f, 1.0f, -1 },
    { 92, "modstap", "cz FM Depth", 0.0f, 36.0f, 12.0f, 0.01f, 2 },
    { 93, "env2st", "cz FM Env", -1.0f, 1.0f, 0.0f, 0.001f, 2 },
    { 94, "mixmodap", "cz Mix Depth", -1.0f, 1.0f, 0.0f, 0.01f, 2 },
    { 95, "mixratioap", "cz Mix Ratio", 0.0f, 10.0f, 5.0f, 1.0f, 2 },
    { 96, "msphaseap", "cz Mix Delay", 0.0f, 16.0f, 0.0f, 1.0f, 2 },
    { 97, "mixdecay", "cz Mix Decay", 55.0f, 4000.0f, 4000.0f, 1.0f, 2 },
};

// Row lookup by exact ID (case matters); -1 when no row has it.
inline int findParamRow (const char* id) noexcept
{
    // A plain scan from the top, up to 98 string comparisons for an unknown ID. "pt1" gives 1,
    // while "PT1" matches nothing.
    for (int r = 0; r < kNumParams; ++r)
        if (std::strcmp (FxParams[r].id, id) == 0)
            return r;
    // Test for this before using the result as an index, since -1 would read ahead of the table.
    return -1;
}

// Row of a parameter ID, resolved at compile time (an unknown ID does not compile).
consteval int paramRow (std::string_view id)
{
    // Compares through string_view because strcmp cannot run in a constant expression. The view
    // ends at the first zero, so the unused tail of the id array does not count.
    for (int r = 0; r < kNumParams; ++r)
        if (std::string_view (FxParams[r].id) == id)
            return r;
    // A throw cannot be evaluated at compile time, so reaching it turns a mistyped ID into a build
    // error.
    throw "unknown parameter id";
}

// The value a row's default becomes once the framework's normalisation has
// clamped it into the range (rows 11 and 61 start at their minimum).
inline float effectiveDefault (int row) noexcept
{
    // The row is not checked here: it must lie from 0 to kNumParams - 1, so a failed lookup must
    // not be passed on.
    const auto& p = FxParams[row];
    // Row 11 has default 0 in a range of 10 to 5000 and gives 10; row 61 has default 0 in 0.5 to
    // 100 and gives 0.5.
    return juce::jlimit (p.minValue, p.maxValue, p.defaultValue);
}

// Item labels of the selector rows; the position of a text is the value it names.
inline const juce::StringArray typeLabels { "off", "ST", "xP" };
inline const juce::StringArray oscLabels { "AMFM", "DWPM" };
// Seven texts for the seven positions of row 22. Counted in steps of 0.25, the value 0.75 is
// position 3, "BP 5th".
inline const juce::StringArray filterLabels { "off", "BP 4th-", "BP 4th+", "BP 5th", "BP 8va", "LP 8va", "CZ PD Blender" };
// Nine texts for row 49, 0 to 2 in steps of 0.25. Positions 1 to 8 follow the control numbers that
// LFO::setWaveformCtrl accepts, so keep both in the same order.
inline const juce::StringArray lfoLabels { "off", "sinus", "triangle", "square", "random", "fractosc", "staircase", "stairdown", "stairup" };

namespace kelvarine
{
    // One equal-tempered semitone as a frequency ratio.
    inline constexpr double STroot = 1.0594630943592953;
}
