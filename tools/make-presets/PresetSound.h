// How a preset sounds, measured on held notes rendered through the real processor
// the way velloro-render drives it: its pitch from the partials of a held note, its
// level from RMS windows. The factory-preset check and velloro-preset-report share it,
// so the report shows exactly what the check judges.
#pragma once

#include "engine/LFO.h"
#include "engine/PluginProcessor.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace velloro::presetsound
{
    constexpr double sampleRate = 44100.0;
    constexpr int blockSize = 512;
    constexpr int velocity = 100;

    // The notes a preset is judged on: C2, C3, C4, C5.
    constexpr int judgedNotes[] = { 36, 48, 60, 72 };
    constexpr int levelNote = 60;

    // The limits a factory preset is held to.
    constexpr double levelBandLow = -17.0, levelBandHigh = -11.0;   // loudest 100 ms of a held C4, in dBFS
    constexpr double fxLevelSpread = 10.0;                          // FX presets: from the band's middle, in dB
    constexpr double peakLimit = -3.5;                              // below the limiter's ceiling, in dBFS
    constexpr double keyLevelSpread = 10.0;                         // C2..C5 from the preset's own C4, in dB
    constexpr double pitchTolerance = 10.0;                         // cents from the note or an octave of it
    constexpr int lowestOctave = -2, highestOctave = 2;             // octaves of the note that count as it
    constexpr double leastHarmonicity = 0.85;                       // share of the power on the partials

    inline double noteHz (int note) { return 440.0 * std::exp2 ((note - 69) / 12.0); }
    inline double toDb (double x) { return 20.0 * std::log10 (std::max (x, 1.0e-12)); }

    struct PresetFile
    {
        juce::String name, type;
        std::unique_ptr<juce::XmlElement> xml;

        bool isPitched() const { return type != "FX"; }
    };

    inline std::optional<PresetFile> readPreset (const juce::File& file)
    {
        auto xml = juce::XmlDocument::parse (file);
        if (xml == nullptr || xml->getChildByName ("PROGRAM") == nullptr)
            return std::nullopt;
        const auto* program = xml->getChildByName ("PROGRAM");
        return PresetFile { program->getStringAttribute ("NAME"), program->getStringAttribute ("TYPE"), std::move (xml) };
    }

    inline std::vector<PresetFile> readPresets (const juce::File& folder)
    {
        auto files = folder.findChildFiles (juce::File::findFiles, true, "*.xml");
        files.sort();
        std::vector<PresetFile> presets;
        for (const auto& file : files)
            if (auto preset = readPreset (file))
                presets.push_back (std::move (*preset));
        return presets;
    }

    // As saved, or with what moves or colours the pitch switched off: the three
    // effects, vibrato, the LFO's pitch depth and the arpeggiator.
    enum class Setting { asSaved, steadyPitch };

    inline double parameterValue (const juce::XmlElement& preset, const char* id, double fallback)
    {
        for (auto* param : preset.getChildWithTagNameIterator ("PARAM"))
            if (param->getStringAttribute ("id") == id)
                return param->getDoubleAttribute ("value", fallback);
        return fallback;
    }

    // Seconds until a held note has shown its loudest: the attack, then time for the
    // decay, the filter and the effects' echoes to settle.
    inline double levelSeconds (const juce::XmlElement& preset)
    {
        return std::min (4.0, parameterValue (preset, "attack1", 0.01) + 1.5);
    }

    // Where the pitch is read: past the pitch envelope's sweep, for a long FFT window.
    constexpr int pitchWindow = 16384;   // 0.37 s: 2.7 Hz bins, interpolated far finer
    inline int pitchStart (const juce::XmlElement& preset)
    {
        const double time = parameterValue (preset, "pt1", 0.0);
        const double sweepSamples = time * time * time * sampleRate * 6.3 + 128.0;
        return (int) (sweepSamples + 0.03 * sampleRate);
    }

    // One note held from the first sample, on a fresh processor holding the preset.
    // The LFOs' random walk starts from the same seed every time, so a render does not
    // depend on what was rendered before it.
    inline juce::AudioBuffer<float> renderHeldNote (const juce::XmlElement& preset, int note, int samples, Setting setting)
    {
        lfoRandom::seed (1);
        auto processor = std::make_unique<DrovaneAudioProcessor>();
        auto& apvts = processor->apvts;
        apvts.replaceState (juce::ValueTree::fromXml (preset));
        if (setting == Setting::steadyPitch)
            for (const char* id : { "eqon", "ampli", "fxon", "vibdepth", "lfoend", "arpon" })
                if (auto* p = apvts.getParameter (id))
                    p->setValueNotifyingHost (p->convertTo0to1 (0.0f));

        processor->setPlayConfigDetails (0, 2, sampleRate, blockSize);
        processor->prepareToPlay (sampleRate, blockSize);

        juce::AudioBuffer<float> audio (2, samples);
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        for (int pos = 0; pos < samples; pos += blockSize)
        {
            const int n = std::min (blockSize, samples - pos);
            midi.clear();
            if (pos == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity), 0);
            block.setSize (2, n, false, false, true);
            block.clear();
            processor->processBlock (block, midi);
            for (int c = 0; c < 2; ++c)
                audio.copyFrom (c, pos, block, c, 0, n);
        }
        processor->releaseResources();
        return audio;
    }

    struct Level
    {
        double loudestDb = -240.0;   // loudest 100 ms RMS over both channels
        double peakDb = -240.0;
        bool finite = true;
        double loudestAt = 0.0;      // seconds to the start of the loudest window
        double endDb = -240.0;       // the last 100 ms: how much of it is left
    };

    inline Level levelOf (const juce::AudioBuffer<float>& audio)
    {
        Level level;
        const int n = audio.getNumSamples(), channels = audio.getNumChannels();
        std::vector<double> sums ((size_t) n + 1, 0.0);
        float peak = 0.0f;
        for (int i = 0; i < n; ++i)
        {
            double square = 0.0;
            for (int c = 0; c < channels; ++c)
            {
                const float x = audio.getSample (c, i);
                if (! std::isfinite (x))
                    level.finite = false;
                else
                    peak = std::max (peak, std::abs (x));
                square += std::isfinite (x) ? (double) x * x : 0.0;
            }
            sums[(size_t) i + 1] = sums[(size_t) i] + square / channels;
        }
        const int window = (int) (0.1 * sampleRate);
        double loudest = 0.0;
        for (int i = 0; i + window <= n; i += window / 10)
            if (const double mean = (sums[(size_t) (i + window)] - sums[(size_t) i]) / window; mean > loudest)
            {
                loudest = mean;
                level.loudestAt = i / sampleRate;
            }
        level.loudestDb = toDb (std::sqrt (loudest));
        if (n >= window)
            level.endDb = toDb (std::sqrt ((sums[(size_t) n] - sums[(size_t) (n - window)]) / window));
        level.peakDb = toDb (peak);
        return level;
    }

    struct Pitch
    {
        double hz = 0.0;            // the fundamental the partials agree on; 0 when none sounds
        double harmonicity = 0.0;   // share of the power that lies on its partials
        double centroidHz = 0.0;    // the spectrum's centre of power: how bright it is
    };

    // The fundamental of a steady stretch, by its partials: the peaks of a long
    // Hann-windowed FFT (zero-padded four times, interpolated on the log magnitude),
    // then the highest frequency whose whole-number multiples hold nearly all the
    // peaks' power (so a strong upper partial cannot pass for the fundamental, nor
    // can a subharmonic that explains no more than the true one), refined by a
    // least-squares fit over its partials.
    inline Pitch pitchOf (const juce::AudioBuffer<float>& audio, int start)
    {
        constexpr int order = 16, size = 1 << order;   // four times the window
        static_assert (size == 4 * pitchWindow);
        Pitch result;
        if (start + pitchWindow > audio.getNumSamples())
            return result;

        std::vector<float> data ((size_t) size * 2, 0.0f);
        for (int i = 0; i < pitchWindow; ++i)
        {
            const double hann = 0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * i / (pitchWindow - 1));
            double mono = 0.0;
            for (int c = 0; c < audio.getNumChannels(); ++c)
                mono += audio.getSample (c, start + i);
            data[(size_t) i] = (float) (hann * mono / audio.getNumChannels());
        }
        juce::dsp::FFT (order).performFrequencyOnlyForwardTransform (data.data(), true);

        const double binHz = sampleRate / size;
        const int low = (int) (15.0 / binHz), high = (int) (10000.0 / binHz);
        std::vector<double> power ((size_t) high + 2);
        double strongest = 0.0;
        for (int k = 0; k <= high + 1; ++k)
        {
            power[(size_t) k] = (double) data[(size_t) k] * data[(size_t) k];
            if (k >= low && k <= high)
                strongest = std::max (strongest, power[(size_t) k]);
        }
        if (strongest <= 1.0e-14)
            return result;

        struct Peak { double hz, power; };
        std::vector<Peak> peaks;
        for (int k = std::max (low, 1); k <= high; ++k)
        {
            const double p = power[(size_t) k];
            if (p < strongest * 1.0e-5 || p <= power[(size_t) k - 1] || p < power[(size_t) k + 1])
                continue;
            const double a = std::log (power[(size_t) k - 1] + 1e-30), b = std::log (p), c = std::log (power[(size_t) k + 1] + 1e-30);
            const double curve = a - 2.0 * b + c;
            const double offset = curve < 0.0 ? juce::jlimit (-0.5, 0.5, 0.5 * (a - c) / curve) : 0.0;
            peaks.push_back ({ (k + offset) * binHz, std::exp (b - 0.25 * (a - c) * offset) });
        }
        double total = 0.0;
        for (const auto& peak : peaks)
            total += peak.power;

        // Power of the peaks lying on whole-number multiples of f.
        auto onPartials = [&] (double f, double* fitted)
        {
            double explained = 0.0, hf = 0.0, hh = 0.0;
            for (const auto& peak : peaks)
            {
                const double h = std::round (peak.hz / f);
                if (h < 1.0 || std::abs (peak.hz - h * f) > 0.006 * h * f + 1.5 * binHz)
                    continue;
                explained += peak.power;
                hf += peak.power * h * peak.hz;
                hh += peak.power * h * h;
            }
            if (fitted != nullptr && hh > 0.0)
                *fitted = hf / hh;
            return explained / total;
        };

        std::vector<Peak> loudest (peaks);
        std::sort (loudest.begin(), loudest.end(), [] (const Peak& a, const Peak& b) { return a.power > b.power; });
        loudest.resize (std::min<size_t> (loudest.size(), 12));

        std::vector<std::pair<double, double>> candidates;   // frequency, share explained
        double best = 0.0;
        for (const auto& peak : loudest)
            for (int d = 1; d <= 16; ++d)
                if (const double f = peak.hz / d; f >= 15.0 && f <= 2500.0)
                {
                    const double share = onPartials (f, nullptr);
                    candidates.emplace_back (f, share);
                    best = std::max (best, share);
                }

        double chosen = 0.0;
        for (const auto& [f, share] : candidates)
            if (share >= 0.9 * best)
                chosen = std::max (chosen, f);
        if (chosen <= 0.0)
            return result;

        double fitted = chosen;
        onPartials (chosen, &fitted);
        onPartials (fitted, &fitted);
        result.hz = fitted;

        // The share of the whole spectrum's power (not only the peaks') within a
        // main lobe of the partials: energy between them counts against it.
        double onLobes = 0.0, all = 0.0, moment = 0.0;
        for (int k = low; k <= high; ++k)
        {
            const double f = k * binHz;
            moment += f * power[(size_t) k];
            const double h = std::max (1.0, std::round (f / fitted));
            all += power[(size_t) k];
            if (std::abs (f - h * fitted) <= 0.006 * h * fitted + 8.0 * binHz)
                onLobes += power[(size_t) k];
        }
        result.harmonicity = all > 0.0 ? onLobes / all : 0.0;
        result.centroidHz = all > 0.0 ? moment / all : 0.0;
        return result;
    }

    // Cents from the played note to the nearest octave of it, and that octave.
    struct PitchError
    {
        double cents = 0.0;
        int octave = 0;
    };

    inline PitchError pitchErrorOf (double hz, int note)
    {
        const double cents = 1200.0 * std::log2 (hz / noteHz (note));
        const double octave = std::round (cents / 1200.0);
        return { cents - 1200.0 * octave, (int) octave };
    }

    // Everything the check judges of one preset.
    struct NoteMeasure
    {
        int note = 0;
        Pitch pitch;        // steady pitch setting
        PitchError error;
        Level level;        // as saved
    };

    struct PresetMeasure
    {
        std::vector<NoteMeasure> notes;   // in the order of judgedNotes

        const NoteMeasure& at (int note) const
        {
            for (const auto& n : notes)
                if (n.note == note)
                    return n;
            return notes.front();
        }
    };

    inline PresetMeasure measure (const PresetFile& preset)
    {
        PresetMeasure result;
        const auto& xml = *preset.xml;
        const int levelSamples = (int) (levelSeconds (xml) * sampleRate);
        const int start = pitchStart (xml);
        for (int note : judgedNotes)
        {
            NoteMeasure m;
            m.note = note;
            m.level = levelOf (renderHeldNote (xml, note, levelSamples, Setting::asSaved));
            if (preset.isPitched())
            {
                m.pitch = pitchOf (renderHeldNote (xml, note, start + pitchWindow, Setting::steadyPitch), start);
                if (m.pitch.hz > 0.0)
                    m.error = pitchErrorOf (m.pitch.hz, note);
            }
            result.notes.push_back (m);
        }
        return result;
    }
}
