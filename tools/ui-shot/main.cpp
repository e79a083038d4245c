// ui-shot: a picture of the editor. It builds a processor and its editor at a
// width and theme, shows the editor on the desktop, lets its timers run and
// writes what the editor draws as a PNG.
//
//   ui-shot --out FILE.png [--width W] [--theme dark|light]
//           [--set ID=VALUE ...]          parameter values, in the parameter's own units
//           [--publish NAME=VALUE ...]    outputLevel, displayEnvValue, displayLfoValue
//           [--keys NOTE,NOTE,...]        keys held in the keyboard state (MIDI note numbers)
//           [--click X,Y ...]             left clicks, in order, at points of the 804 x 440 design grid,
//                                          0.4 s apart
//           [--settle MS]                 time the timers run before the picture (default 500)
//   ui-shot --print-knob ID                the knob of parameter ID: its bounds on the design grid
//                                          (x y w h), then on the next line its tooltip
//   ui-shot --print-keyboard               the on-screen keyboard's bounds on the design grid
//                                          (x y w h); exit code 1 when the window shows none
//
// Without a display it runs itself again under xvfb-run on a 2560x1440x24 screen.
// It runs in a fresh HOME, so no user preset or setting changes the picture.
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "engine/FxParams.h"
#include "engine/PluginProcessor.h"
#include "presets/Kelvarine_Platform.h"
#include "ui/editor/MainWindow.h"
#include "ui/editor/PluginEditor.h"
#include "tools/common/ToolOptions.h"
#include "ui/theme/SharedUIConstants.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace
{
    using velloro::tools::fail;
    using velloro::tools::parseNumber;
    using velloro::tools::splitAssignment;
    using velloro::tools::UsageError;

    struct Options
    {
        juce::File outFile;
        int width = 1238;
        bool dark = true;
        velloro::tools::Assignments sets, published;
        std::vector<int> keys;
        std::vector<juce::Point<float>> clicks;
        int settleMs = 500;
        juce::String knobOf;
        bool printKeyboard = false;
    };

    Options parseOptions (const juce::StringArray& list)
    {
        Options o;
        for (velloro::tools::Arguments args (list); args.next();)
        {
            const auto& a = args.option();
            if (a == "--out")
                o.outFile = args.file();
            else if (a == "--width")
                o.width = velloro::tools::parseWholeNumber (args.value(), a, 1, 100000);
            else if (a == "--theme")
            {
                const auto t = args.value();
                if (t != "dark" && t != "light")
                    fail ("--theme is dark or light, got \"" + t + "\"");
                o.dark = t == "dark";
            }
            else if (a == "--set")
                o.sets.push_back (splitAssignment (args.value(), a));
            else if (a == "--publish")
                o.published.push_back (splitAssignment (args.value(), a));
            else if (a == "--keys")
            {
                for (const auto& k : juce::StringArray::fromTokens (args.value(), ",", {}))
                    o.keys.push_back (velloro::tools::parseWholeNumber (k, a, 0, 127));
            }
            else if (a == "--click")
            {
                const auto xy = juce::StringArray::fromTokens (args.value(), ",", {});
                if (xy.size() != 2)
                    fail ("--click takes X,Y on the design grid, got \"" + xy.joinIntoString (",") + "\"");
                o.clicks.push_back ({ (float) parseNumber (xy[0], a), (float) parseNumber (xy[1], a) });
            }
            else if (a == "--settle")
                o.settleMs = velloro::tools::parseWholeNumber (args.value(), a, 0, 60000);
            else if (a == "--print-knob")
                o.knobOf = args.value();
            else if (a == "--print-keyboard")
                o.printKeyboard = true;
            else
                fail ("unknown option \"" + a + "\"");
        }
        if (o.outFile == juce::File() && o.knobOf.isEmpty() && ! o.printKeyboard)
            fail ("--out FILE.png is required");
        return o;
    }

    // The values the audio thread publishes; nothing runs the audio thread here,
    // so they stay as set while the views poll them.
    void publishDisplayValues (DrovaneAudioProcessor& processor, const Options& o)
    {
        for (const auto& [name, text] : o.published)
        {
            const float v = (float) parseNumber (text, name);
            if (name == "outputLevel")
                processor.outputLevel.store (v);
            else if (name == "displayEnvValue")
                processor.displayEnvValue.store (v);
            else if (name == "displayLfoValue")
                processor.displayLfoValue.store (v);
            else
                fail ("--publish names outputLevel, displayEnvValue or displayLfoValue, got \"" + name + "\"");
        }
        for (int note : o.keys)
            processor.keyboardState.noteOn (1, note, 1.0f);
    }

    // A JUCE application, so the framework sets up the X connection as it does for
    // the real one (a bare X server's harmless errors included). It builds the
    // editor, lets the timers run, writes the picture and quits with the result.
    class UiShot : public juce::JUCEApplication
    {
    public:
        const juce::String getApplicationName() override { return "ui-shot"; }
        const juce::String getApplicationVersion() override { return "1.0"; }
        bool moreThanOneInstanceAllowed() override { return true; }

        void initialise (const juce::String&) override
        {
            kelvarine::Platform::setErrorReporter ([] (const juce::String& title, const juce::String& message)
                                                   { std::fprintf (stderr, "ui-shot: %s: %s\n", title.toRawUTF8(), message.toRawUTF8()); });
            run ([this] { start(); });
        }

        void shutdown() override
        {
            if (editor != nullptr)
            {
                editor->removeFromDesktop();
                processor->editorBeingDeleted (editor.get());
            }
            editor.reset();
            processor.reset();
        }

    private:
        // Reports failures the way the other tools do: one line, exit code 2 for bad input.
        void run (const std::function<void()>& step)
        {
            try
            {
                step();
                return;
            }
            catch (const UsageError& e)
            {
                std::fprintf (stderr, "ui-shot: %s\n", e.message.toRawUTF8());
                setApplicationReturnValue (2);
            }
            catch (const std::exception& e)
            {
                std::fprintf (stderr, "ui-shot: %s\n", e.what());
                setApplicationReturnValue (1);
            }
            quit();
        }

        void start()
        {
            options = parseOptions (getCommandLineParameterArray());
            if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
                throw std::runtime_error ("no display to show the editor on");

            processor = std::make_unique<DrovaneAudioProcessor>();
            velloro::tools::setParameters (processor->apvts, options.sets);
            publishDisplayValues (*processor, options);

            editor.reset (processor->createEditorIfNeeded());
            auto* ours = dynamic_cast<DrovaneAudioProcessorEditor*> (editor.get());
            if (ours == nullptr || ours->mainWindow == nullptr)
                throw std::runtime_error ("the processor made no editor of its own");

            if (options.knobOf.isNotEmpty())
                return printKnob (*ours->mainWindow);
            if (options.printKeyboard)
                return printKeyboard (*ours->mainWindow);

            const int monitorWidth = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea.getWidth();
            const int widest = std::max (DrovaneAudioProcessorEditor::maximumWidth, monitorWidth);
            if (options.width < DrovaneAudioProcessorEditor::minimumWidth || options.width > widest)
                fail ("--width takes " + juce::String (DrovaneAudioProcessorEditor::minimumWidth) + " .. " + juce::String (widest));
            editor->setSize (options.width, editor->getHeight());

            // The theme as the Help and Options menu switches it.
            auto& window = *ours->mainWindow;
            window.darkTheme = options.dark;
            kelvarine::rewritePanelColours (options.dark);
            window.updateTextBoxColourAndLookAndFeelChange();
            window.repaint();

            editor->setTopLeftPosition (0, 0);
            editor->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
            editor->setVisible (true);
            clickThenFinish (0);
        }

        // One click at a time, with time between them as a hand leaves it: what a click
        // opens (a fading panel, a tree that lays itself out) is there for the next.
        void clickThenFinish (size_t next)
        {
            if (next >= options.clicks.size())
            {
                juce::Timer::callAfterDelay (options.settleMs, [this] { run ([this] { finish(); }); });
                return;
            }
            clickThroughTheWindow (*editor, options.clicks[next]);
            juce::Timer::callAfterDelay (clickGapMs, [this, next] { clickThenFinish (next + 1); });
        }

        // Where a test finds the knob, and the text the copy gesture puts on the clipboard for it.
        void printKnob (MainWindow& window)
        {
            const int row = findParamRow (options.knobOf.toRawUTF8());
            if (row < 0)
                fail ("--print-knob names a parameter ID, got \"" + options.knobOf + "\"");
            auto* knob = window.knobs[(size_t) row].get();
            if (knob == nullptr || knob->getTooltip().isEmpty())
                fail ("the window shows no knob with a tooltip for \"" + options.knobOf + "\"");
            const auto b = window.getLocalArea (knob->getParentComponent(), knob->getBounds());
            std::printf ("%d %d %d %d\n%s\n", b.getX(), b.getY(), b.getWidth(), b.getHeight(), knob->getTooltip().toRawUTF8());
            setApplicationReturnValue (0);
            quit();
        }

        void printKeyboard (MainWindow& window)
        {
            const auto& keys = window.keyboard;
            if (keys.getParentComponent() != &window || ! keys.isVisible() || keys.getBounds().isEmpty())
            {
                std::fprintf (stderr, "ui-shot: the window shows no on-screen keyboard\n");
                setApplicationReturnValue (1);
                return quit();
            }
            const auto b = keys.getBounds();
            std::printf ("%d %d %d %d\n", b.getX(), b.getY(), b.getWidth(), b.getHeight());
            setApplicationReturnValue (0);
            quit();
        }

        // A click as the window system delivers one, through the editor's window.
        static void clickThroughTheWindow (juce::Component& editor, juce::Point<float> click)
        {
            auto* peer = editor.getPeer();
            if (peer == nullptr)
                return;
            const float scale = (float) editor.getWidth() / 804.0f;
            auto time = juce::Time::currentTimeMillis();
            for (const auto mods : { juce::ModifierKeys(), juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), juce::ModifierKeys() })
                peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, click * scale, mods,
                                        juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                        time += 30);
        }

        static constexpr int clickGapMs = 400;

        void finish()
        {
            const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
            const auto& out = options.outFile;
            out.deleteFile();
            if (! out.getParentDirectory().createDirectory())
                throw std::runtime_error ("cannot create the folder of " + out.getFullPathName().toStdString());
            {
                juce::FileOutputStream stream (out);
                if (! stream.openedOk() || ! juce::PNGImageFormat().writeImageToStream (image, stream))
                    throw std::runtime_error ("cannot write " + out.getFullPathName().toStdString());
            }
            std::printf ("ui-shot: %s (%d x %d)\n", out.getFullPathName().toRawUTF8(), image.getWidth(), image.getHeight());
            setApplicationReturnValue (0);
            quit();
        }

        Options options;
        std::unique_ptr<DrovaneAudioProcessor> processor;
        std::unique_ptr<juce::AudioProcessorEditor> editor;
    };

    juce::JUCEApplicationBase* createUiShot() { return new UiShot(); }

    // Runs this program again under xvfb-run when there is no display to show on.
    void runUnderXvfbIfNoDisplay (char** argv)
    {
        const char* display = std::getenv ("DISPLAY");
        if (display != nullptr && *display != 0)
            return;
        if (std::getenv ("VELLORO_UI_SHOT_UNDER_XVFB") != nullptr)
            return;   // xvfb-run gave no display either: the tool reports it below
        setenv ("VELLORO_UI_SHOT_UNDER_XVFB", "1", 1);

        std::error_code ec;
        auto self = std::filesystem::read_symlink ("/proc/self/exe", ec).string();
        if (ec)
            self = argv[0];
        std::vector<char*> args { (char*) "xvfb-run", (char*) "-a", (char*) "-s", (char*) "-screen 0 2560x1440x24",
                                  self.data() };
        for (char** a = argv + 1; *a != nullptr; ++a)
            args.push_back (*a);
        args.push_back (nullptr);
        execvp (args[0], args.data());
        std::fprintf (stderr, "ui-shot: no display, and xvfb-run cannot be started\n");
        std::exit (1);
    }

    // A fresh HOME of our own, removed again at the end.
    struct FreshHome
    {
        FreshHome()
        {
            char pattern[] = "/tmp/velloro-ui-shot-XXXXXX";
            if (const char* made = mkdtemp (pattern))
            {
                path = made;
                setenv ("HOME", made, 1);
                for (const char* var : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_MUSIC_DIR", "XDG_DOCUMENTS_DIR" })
                    unsetenv (var);
            }
        }
        ~FreshHome()
        {
            std::error_code ec;
            if (! path.empty())
                std::filesystem::remove_all (path, ec);
        }
        std::string path;
    };
}

int main (int argc, char** argv)
{
    runUnderXvfbIfNoDisplay (argv);
    const FreshHome home;
    if (home.path.empty())
    {
        std::fprintf (stderr, "ui-shot: cannot make a temporary HOME\n");
        return 1;
    }
    juce::JUCEApplicationBase::createInstance = &createUiShot;
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
}
