/*
 * Formats parameter values as display text and reads typed text back for two of the rows. Most
 * functions are plain arithmetic on the value plus a unit. Those that take the processor also read
 * its sample rate or another row's current value, so their text can change while v stays the same.
 * The helpers in the unnamed namespace hold what several rows share: label lookup, signed
 * semitones and finding a number behind a letter.
 */
#include "engine/ParameterTexts.h"

#include "engine/FxParams.h"
#include "engine/MusicalTables.h"
#include "engine/PluginProcessor.h"
#include "engine/TextNumbers.h"

#include <cmath>

namespace ParamTexts
{
    namespace
    {
        juce::String fixed (double x, int decimals) { return juce::String (x, decimals); }
        // Zero decimals selects the framework's default formatting, not rounding, so noiseEnvText
        // floors its value first.
        juce::String whole (double x) { return juce::String (x, 0); }

        // Entry trunc(4 v) of a label list, wrapped; empty outside the list.
        juce::String quarterStepLabel (float v, const juce::StringArray& labels)
        {
            const float scaled = 4.0f * v;
            // Converting a float outside the int range is undefined, so such values leave before
            // the cast.
            if (! std::isfinite (scaled) || std::abs (scaled) > 1.0e6f)
                return {};
            // v = 0.5 gives entry 2. A negative index stays negative after the modulo and ends as
            // an empty text.
            const int index = ((int) scaled) % labels.size();
            return juce::isPositiveAndBelow (index, labels.size()) ? labels[index] : juce::String();
        }

        juce::String syncedLabel (float v)
        {
            juce::String label;
            // v = 0.5 selects step 4; only the label is used, not the returned factor.
            multfactForRate (std::floor (9.0f * v), label);
            return label;
        }

        juce::String signedSemitones (float v, float range)
        {
            const int n = juce::roundToInt ((v + v - 1.0f) * range);
            // The sign follows v, not the rounded number: with a range of 12, 0.75 reads +6 ST and
            // 0.51 reads +0 ST.
            return (v > 0.5f ? "+" : "") + juce::String (n) + " ST";
        }

        // The number after the first occurrence of either letter, read the way the
        // framework reads doubles (leading blanks skipped; no number reads 0).
        double numberAfter (const juce::String& text, juce::juce_wchar upper, juce::juce_wchar lower, bool& found)
        {
            auto i = text.indexOfChar (upper);
            const auto j = text.indexOfChar (lower);
            if (i < 0 || (j >= 0 && j < i))
                i = j;
            // Written on each call, so a caller can reuse one flag for several searches.
            found = i >= 0;
            if (! found)
                return 0.0;
            return parseDoubleSafely (text.substring (i + 1));
        }
    }

    juce::String pitchText (float v, const DrovaneAudioProcessor& p)
    {
        if (p.getRawValue (paramRow ("oscchoice")) >= 0.5f)
            return juce::String (juce::roundToInt (8.0f * v) + 1);

        const int m = (int) (p.getRawValue (paramRow ("md1")) + 0.5f);
        switch (m)
        {
            case 2:
            {
                // The tiny offset lifts exact halves, which would otherwise round to the even
                // neighbour: 4.5 becomes 5, not 4.
                const int k = juce::jlimit (0, 11, juce::roundToInt ((double) (11.0f * v) + 0.000000015));
                return juce::String (kelvarine::RatiosLbl[k].label) + " xP";
            }
            case 1:
                return signedSemitones (v, 12.0f);
            case 0:
                // Exponential from 10 Hz to 16000 Hz; v = 0.5 gives 40 * 10 = 400 Hz.
                return juce::String ((int) (std::pow (1600.0, (double) v) * 10.0 + 0.5)) + " Hz";
            default:
                return {};
        }
    }

    juce::String semitoneText (float v) { return signedSemitones (v, 36.0f); }

    juce::String pitchTimeText (float v, const DrovaneAudioProcessor& p)
    {
        const float s = (float) p.getCurrentSampleRate();
        // A length in samples, so the 128 added here lasts longer at lower rates. At 48000, v =
        // 0.5 gives 37928 samples, shown as 790 ms.
        const float t = v * v * v * s * 6.3f + 128.0f;
        const int ms = (int) (1000.0f / ((1.0f / t) * s));
        return juce::String (ms) + " ms";
    }

    juce::String beatingText (float v)
    {
        return fixed ((double) ((v + v) * 100.0f * 10.0f), 3) + " hz offset";
    }

    juce::String noiseEnvText (float v, float step)
    {
        // With a step of 0.0625, v = 0.25 reads 1020 and v = 0.75 reads floor (0.3125 * 4000) - 20
        // = 1230.
        const float lo = 0.5f - step;
        const float hi = step + 0.5f;
        if (v <= lo)
            return whole ((double) (std::floor ((v + v) * 2000.0f) + 20.0f));
        if (v >= hi)
            return whole ((double) (std::floor (((v - lo) + (v - lo)) * 2000.0f) - 20.0f));
        return "off";
    }

    float noiseEnvFromText (const juce::String& text, float step)
    {
        bool found = false;
        // The attack letter is looked for first, so text holding both letters counts as attack; a
        // number without a letter counts as decay.
        const double attack = numberAfter (text, 'A', 'a', found);
        if (found)
            return (finiteFloat (attack) - 20.0f) / 4000.0f;

        double d = parseDoubleSafely (text);
        const double decay = numberAfter (text, 'D', 'd', found);
        if (found)
            d = decay;

        // Inverts the decay text exactly when step is 0.005, where the 20 and the step cancel:
        // 1000 gives 0.75.
        const float x = finiteFloat (d) / 4000.0f + 0.5f;
        return x > 0.5f + step ? x : 0.5f + 2.0f * step;
    }

    juce::String noiseHighPassText (float v)
    {
        // 250 Hz to 12000 Hz on a cubic curve; v = 0.5 gives 1718.75, shown as HP 1.7k.
        const float f = v * v * v * 11750.0f + 250.0f;
        if (f >= 1000.0f)
            return "HP " + fixed ((double) (f / 1000.0f), 1) + "k";
        return "HP " + juce::String (juce::roundToInt (f));
    }

    juce::String filterModeText (float v) { return quarterStepLabel (v, filterLabels); }

    juce::String resonanceText (float) { return "resonance"; }

    juce::String saturationText (float v)
    {
        return v > 0.0f ? fixed ((double) (v * 2.5f), 1) : juce::String ("off");
    }

    juce::String envTimeText (float v)
    {
        // The branch is chosen before rounding, so 0.9996 reads 1000 ms, not 1.0 s.
        if (v * 1000.0f < 1000.0f)
            return juce::String ((int) (v * 1000.0f + 0.5f)) + " ms";
        return fixed ((double) v, 1) + " s";
    }

    juce::String sustainText (float v) { return juce::String ((int) (v * 100.0f)) + " lvl"; }

    juce::String velocityText (float v) { return juce::String ((int) (v * 10.0f)); }

    juce::String arpRateText (float v)
    {
        juce::String label;
        // Here v is passed on as it is, without syncedLabel's factor of 9.
        multfactForRate (v, label);
        return label;
    }

    juce::String lfoWaveText (float v) { return quarterStepLabel (v, lfoLabels); }

    juce::String lfoRateText (float v, const DrovaneAudioProcessor& p)
    {
        if (p.getRawValue (paramRow ("lfosync")) > 0.0f)
            return syncedLabel (v);
        return fixed (std::pow (100.0, (double) v) * 0.1, 2) + " Hz";
    }

    juce::String vibratoRateText (float v) { return fixed ((double) v, 2) + " hz"; }

    juce::String hertzText (float v) { return fixed ((double) v, 1) + " hz"; }

    juce::String delayTimeText (float v, const DrovaneAudioProcessor& p)
    {
        if (p.getRawValue (paramRow ("fxsync")) > 0.0f)
            return syncedLabel (v);
        const float seconds = v * 0.19f + 0.01f;
        return juce::String ((int) ((double) seconds * 1000.0 + 0.5)) + " ms";
    }

    juce::String masterPitchText (float v) { return fixed ((double) v, 1); }

    float masterPitchFromText (const juce::String& text) { return floatFromText (text); }

    juce::String mixRatioText (float v)
    {
        // 12 wraps to entry 1; a negative remainder gives an empty text.
        const int i = juce::roundToInt (v) % 11;
        return juce::isPositiveAndBelow (i, 11) ? juce::String (APsPairs[i].label) : juce::String();
    }

    juce::String mixDelayText (float v)
    {
        const int i = juce::roundToInt (v);
        if (i >= 0 && i <= 16)
            return Multis[i].label;
        return "bad value for GUI";
    }

    juce::String mixDecayText (float v)
    {
        // Tested first, since 4000 would otherwise read 4.0 s.
        if (v == 4000.0f)
            return "hold";
        if (v < 1000.0f)
            return whole ((double) v) + " ms";
        return fixed ((double) (v * 0.001f), 1) + " s";
    }
}
