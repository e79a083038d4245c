#pragma once

// What the control tests share: a display check, a small processor whose
// parameters the controls bind to, and a desktop window that receives mouse
// gestures the way the window system delivers them.
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "support/TestHelpers.h"
#include "tests/ui/theme/GraphicsProbe.h"
#include "ui/theme/Ostrel_LookAndFeel_V2.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#if JUCE_LINUX
 #include <dlfcn.h>
#endif

namespace velloro::test
{
    // The framework ignores X errors only in a standalone application; a test
    // process would otherwise be ended by Xlib's default handler, for instance
    // when a window asks for a window-manager property that Xvfb never defined.
    inline void ignoreXErrorsAsTheAppDoes()
    {
       #if JUCE_LINUX
        static const bool installed = []
        {
            using Handler = int (*) (void*, void*);
            using SetHandler = Handler (*) (Handler);
            if (auto* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL))
                if (auto set = reinterpret_cast<SetHandler> (dlsym (x11, "XSetErrorHandler")))
                {
                    set ([] (void*, void*) { return 0; });
                    return true;
                }
            return false;
        }();
        juce::ignoreUnused (installed);
       #endif
    }

    inline bool hasDisplay()
    {
        const char* display = std::getenv ("DISPLAY");
        if (display == nullptr || *display == 0)
            return false;
        ignoreXErrorsAsTheAppDoes();
        return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
    }

#define VELLORO_SKIP_WITHOUT_DISPLAY()                     \
    if (! velloro::test::hasDisplay())                     \
        GTEST_SKIP() << "needs a display (run under Xvfb)"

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

    // The pointer and the keyboard focus (which follows the pointer on a display
    // without a window manager) belong to the whole display: test processes that
    // run side by side take turns with them.
    inline juce::InterProcessLock& displayPointerLock()
    {
        static juce::InterProcessLock lock ("velloro-test-pointer" + juce::String (std::getenv ("DISPLAY")).retainCharacters ("0123456789"));
        return lock;
    }

    // A top-level window on the desktop holding one control; mouse gestures go
    // through its peer, so the framework tracks the pointer, focus and buttons.
    // (Mouse events are handled at once; the message loop is not run in between.)
    class DesktopHost : public juce::Component
    {
    public:
        explicit DesktopHost (juce::Component& content, juce::Rectangle<int> contentBounds = { 0, 0, 60, 24 })
        {
            ignoreXErrorsAsTheAppDoes();
            EXPECT_TRUE (displayPointerLock().enter (60000)) << "the display stayed taken";
            setLookAndFeel (&look);
            content.setBounds (contentBounds);
            addAndMakeVisible (content);
            setBounds (80, 80, juce::jmax (160, contentBounds.getRight() + 20), juce::jmax (80, contentBounds.getBottom() + 40));
            addToDesktop (0);
            setVisible (true);
            runMessageLoopUntil ([this] { return isShowing(); }, 3000);
        }

        ~DesktopHost() override
        {
            // End any gesture still open, so the next test starts with the buttons up.
            juce::ModifierKeys::currentModifiers = {};
            send ({ -10.0f, -10.0f }, {});
            removeFromDesktop();
            setLookAndFeel (nullptr);
            displayPointerLock().exit();
        }

        // One mouse event at a point of this window: the keys and buttons held.
        void send (juce::Point<float> position, juce::ModifierKeys mods)
        {
            if (auto* peer = getPeer())
            {
                // The framework reads the pointer itself while dragging: put it there.
                juce::Desktop::setMousePosition (localPointToGlobal (position).roundToInt());
                juce::ModifierKeys::currentModifiers = mods.withoutMouseButtons();
                peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, mods,
                                        juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                        juce::Time::currentTimeMillis());
            }
        }

        // Press at a point of the control, drag by the offsets given, release.
        void gesture (juce::Component& target, juce::Point<int> at, juce::ModifierKeys mods, std::initializer_list<juce::Point<int>> drags = {})
        {
            const auto start = getLocalPoint (&target, at).toFloat();
            send (start, mods.withoutMouseButtons());                 // move there
            send (start, mods);                                         // press
            for (auto d : drags)
                send (start + d.toFloat(), mods);                       // drag
            const auto end = drags.size() > 0 ? start + std::data (drags)[drags.size() - 1].toFloat() : start;
            send (end, mods.withoutMouseButtons());                    // release
        }

        kelvarine::OstrelLookAndFeel_V2 look;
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
