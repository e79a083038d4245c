#pragma once

// What the control tests share besides the desktop helpers: a small processor
// whose parameters the controls bind to, and checks on the text a control drew.
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "support/DesktopHelpers.h"
#include "support/TestHelpers.h"
#include "tests/ui/theme/GraphicsProbe.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace velloro::test
{
    // A processor with a few parameters of the kinds the controls edit, and the
    // undo manager its parameter state records into.
    class ParameterHost : public juce::AudioProcessor
    {
    public:
        ParameterHost() : apvts (*this, &undoManager, "Test", layout()) {}

        juce::RangedAudioParameter& param (const char* id) { return *apvts.getParameter (id); }
        float plain (const char* id) { return apvts.getRawParameterValue (id)->load(); }
        void setPlain (const char* id, float v) { param (id).setValueNotifyingHost (param (id).convertTo0to1 (v)); }

        // An edit as a knob drag makes it (its own transaction), recorded in the undo history.
        bool editAsGesture (const char* id, float normalised)
        {
            auto& p = param (id);
            undoManager.beginNewTransaction();
            p.beginChangeGesture();
            p.setValueNotifyingHost (normalised);
            p.endChangeGesture();
            return flushToState();
        }

        // Lets the parameter state copy its values into its tree (and so into the undo history).
        bool flushToState()
        {
            return runMessageLoopUntil ([this]
            {
                for (auto* p : getParameters())
                    if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
                        if ((float) apvts.state.getChildWithProperty ("id", ranged->paramID).getProperty ("value")
                            != ranged->convertFrom0to1 (ranged->getValue()))
                            return false;
                return true;
            }, 3000);
        }

        const juce::String getName() const override { return "ParameterHost"; }
        void prepareToPlay (double, int) override {}
        void releaseResources() override {}
        void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
        using juce::AudioProcessor::processBlock;
        double getTailLengthSeconds() const override { return 0.0; }
        bool acceptsMidi() const override { return false; }
        bool producesMidi() const override { return false; }
        juce::AudioProcessorEditor* createEditor() override { return nullptr; }
        bool hasEditor() const override { return false; }
        int getNumPrograms() override { return 1; }
        int getCurrentProgram() override { return 0; }
        void setCurrentProgram (int) override {}
        const juce::String getProgramName (int) override { return {}; }
        void changeProgramName (int, const juce::String&) override {}
        void getStateInformation (juce::MemoryBlock&) override {}
        void setStateInformation (const void*, int) override {}

        juce::UndoManager undoManager;
        juce::AudioProcessorValueTreeState apvts;

    private:
        static juce::AudioProcessorValueTreeState::ParameterLayout layout()
        {
            juce::AudioProcessorValueTreeState::ParameterLayout l;
            using Float = juce::AudioParameterFloat;
            // a continuous float over 0..4, so halves and out-of-row values can be set exactly
            l.add (std::make_unique<Float> (juce::ParameterID { "choice", 1 }, "Choice", juce::NormalisableRange<float> (0.0f, 4.0f), 0.0f));
            l.add (std::make_unique<Float> (juce::ParameterID { "switch", 1 }, "Switch", juce::NormalisableRange<float> (0.0f, 1.0f, 1.0f), 0.0f));
            l.add (std::make_unique<Float> (juce::ParameterID { "knob", 1 }, "Knob", juce::NormalisableRange<float> (0.0f, 1.0f), 0.25f));
            l.add (std::make_unique<Float> (juce::ParameterID { "noiseenv", 1 }, "Noise Env", juce::NormalisableRange<float> (0.0f, 1.0f, 0.005f), 0.5f));
            l.add (std::make_unique<Float> (juce::ParameterID { "pitch", 1 }, "Pitch", juce::NormalisableRange<float> (0.0f, 100.0f), 50.0f));
            return l;
        }
    };

    // The glyphs a font draws for a text (the renderer is handed no spaces).
    inline std::vector<int> glyphsOf (const juce::Font& font, const juce::String& text)
    {
        std::vector<int> out;
        for (auto c : text)
        {
            if (juce::CharacterFunctions::isWhitespace (c))
                continue;
            juce::Array<int> glyphs;
            juce::Array<float> offsets;
            font.getGlyphPositions (juce::String::charToString (c), glyphs, offsets);
            for (int g : glyphs)
                out.push_back (g);
        }
        return out;
    }

    // True when the probe drew the text's glyphs one after the other.
    inline bool drewText (const Probe& p, const juce::Font& font, const juce::String& text)
    {
        const auto want = glyphsOf (font, text);
        std::vector<int> drawn;
        for (const auto& g : p.renderer.glyphs)
            drawn.push_back (g.glyph);
        return ! want.empty() && std::search (drawn.begin(), drawn.end(), want.begin(), want.end()) != drawn.end();
    }
}
