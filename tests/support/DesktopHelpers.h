#pragma once

// What the user-interface tests share: the check for a display, turns with the
// display's pointer and focus, windows on the desktop that take mouse and key input
// through their peers, made-up mouse events, the two themes as the main window sets
// them, snapshots, and pictures written for a person to look at. (The quiet X error
// handler is installed by the test main, before any test runs.)
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <initializer_list>

#include "support/TestHelpers.h"
#include "ui/theme/Ostrel_LookAndFeel_V2.h"
#include "ui/theme/SharedUIConstants.h"

namespace velloro::test
{
    // True when windows can be opened (an X display is there).
    inline bool hasDisplay()
    {
        static const bool available = []
        {
            const char* display = std::getenv ("DISPLAY");
            return display != nullptr && *display != 0
                   && juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
        }();
        return available;
    }

    //==============================================================================
    // The pointer and the keyboard focus belong to the whole display, and ctest runs
    // test processes side by side on one display: a window that one test shows or
    // clicks can take the focus from another test's window (the framework also
    // dismisses a pop-up menu once no window of its process has the focus), and a
    // pointer moved by one test moves for all. So a test holds a turn for as long as
    // it has a window on the screen; the desktop windows below take one themselves.
    // (The test main fails a test that shows a window without one.)
    class DisplayTurn
    {
    public:
        DisplayTurn()
        {
            held = lock().enter (waitMs);
            EXPECT_TRUE (held) << "the display stayed taken for " << waitMs / 1000 << " s";
            if (held)
                ++depth();
        }

        ~DisplayTurn()
        {
            if (! held)
                return;
            --depth();
            lock().exit();
        }

        static bool isHeld() { return depth() > 0; }

    private:
        static constexpr int waitMs = 300000;

        // One lock per display (the app test and other servers have their own).
        static juce::InterProcessLock& lock()
        {
            static juce::InterProcessLock l ("velloro-test-display"
                                             + juce::String (std::getenv ("DISPLAY")).retainCharacters ("0123456789"));
            return l;
        }

        static int& depth()
        {
            static int n = 0;
            return n;
        }

        bool held = false;

        JUCE_DECLARE_NON_COPYABLE (DisplayTurn)
    };

    //==============================================================================
    // A component shown on the desktop as a top-level window of its own for as long as
    // this object lives. Mouse and key input go through its peer, as the window system
    // delivers them, so the framework tracks the pointer, the buttons and the focus.
    // (Mouse events are handled at once; the message loop is not run in between.)
    class DesktopWindow
    {
    public:
        explicit DesktopWindow (juce::Component& c, int styleFlags = 0) : content (c)
        {
            // The pointer away from where the window appears, so that it hovers nothing.
            if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
                juce::Desktop::setMousePosition (display->totalArea.getBottomRight() - juce::Point<int> (1, 1));
            content.addToDesktop (styleFlags);
            content.setVisible (true);
            EXPECT_TRUE (runMessageLoopUntil ([this] { return content.isShowing(); })) << "the window never showed";
        }

        ~DesktopWindow()
        {
            // End any gesture still open, so the next window starts with the buttons up.
            juce::ModifierKeys::currentModifiers = {};
            send ({ -10.0f, -10.0f }, {});
            juce::PopupMenu::dismissAllActiveMenus();
            if (content.isOnDesktop())
                content.removeFromDesktop();
        }

        // The window system gives the focus only to a window it has mapped, which can be
        // a while after the framework shows it on a loaded machine: ask until it has it.
        bool takeFocus()
        {
            return runMessageLoopUntil ([this]
            {
                auto* peer = content.getPeer();
                if (peer == nullptr)
                    return false;
                if (! peer->isFocused())
                    peer->grabFocus();
                return peer->isFocused();
            }, 3000);
        }

        // One mouse event at a point of the window, with these buttons and keys held.
        void send (juce::Point<float> position, juce::ModifierKeys mods)
        {
            auto* peer = content.getPeer();
            if (peer == nullptr)
                return;
            // The framework reads the pointer itself while dragging: put it there.
            juce::Desktop::setMousePosition (content.localPointToGlobal (position).roundToInt());
            juce::ModifierKeys::currentModifiers = mods.withoutMouseButtons();
            lastEventTime = juce::jmax (juce::Time::currentTimeMillis(), lastEventTime + 1);
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, mods,
                                    juce::MouseInputSource::defaultPressure,
                                    juce::MouseInputSource::defaultOrientation, lastEventTime);
        }

        // Moves to a point of `target`, presses with these buttons and keys, drags by
        // the offsets given and releases.
        void gesture (juce::Component& target, juce::Point<int> at, juce::ModifierKeys mods,
                      std::initializer_list<juce::Point<int>> drags = {})
        {
            const auto start = content.getLocalPoint (&target, at).toFloat();
            send (start, mods.withoutMouseButtons());
            send (start, mods);
            auto end = start;
            for (auto d : drags)
                send (end = start + d.toFloat(), mods);
            send (end, mods.withoutMouseButtons());
        }

        void click (juce::Component& target, juce::Point<int> at, juce::ModifierKeys mods) { gesture (target, at, mods); }

        // A key delivered as the window delivers it: to the focused component first.
        bool press (const juce::KeyPress& key)
        {
            auto* peer = content.getPeer();
            return peer != nullptr && peer->handleKeyPress (key);
        }

        juce::Component& content;

    private:
        // Taken before the window appears, given back after it has gone.
        DisplayTurn turn;
        juce::int64 lastEventTime = 0;
    };

    // A window in the main look-and-feel around one control, on the desktop.
    class DesktopHost : public juce::Component
    {
    public:
        explicit DesktopHost (juce::Component& control, juce::Rectangle<int> controlBounds = { 0, 0, 60, 24 })
        {
            setLookAndFeel (&look);
            control.setBounds (controlBounds);
            addAndMakeVisible (control);
            setBounds (80, 80, juce::jmax (160, controlBounds.getRight() + 20), juce::jmax (80, controlBounds.getBottom() + 40));
            window = std::make_unique<DesktopWindow> (*this);
        }

        ~DesktopHost() override
        {
            window.reset();
            setLookAndFeel (nullptr);
        }

        void send (juce::Point<float> position, juce::ModifierKeys mods) { window->send (position, mods); }

        void gesture (juce::Component& target, juce::Point<int> at, juce::ModifierKeys mods,
                      std::initializer_list<juce::Point<int>> drags = {})
        {
            window->gesture (target, at, mods, drags);
        }

        kelvarine::OstrelLookAndFeel_V2 look;

    private:
        std::unique_ptr<DesktopWindow> window;
    };

    // True while a pop-up menu (or another modal component) is open.
    inline bool anyMenuShowing()
    {
        return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0;
    }

    //==============================================================================
    // A mouse event of the main mouse source at a position in `c`, for calling a
    // component's mouse callbacks directly.
    inline juce::MouseEvent mouseEventOn (juce::Component& c, juce::Point<float> position,
                                          juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier,
                                          int clicks = 1, bool wasDragged = false)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                 juce::MouseInputSource::defaultTiltY, &c, &c, now, position, now, clicks, wasDragged };
    }

    //==============================================================================
    // The dark or the light theme as the main window sets it: the main look-and-feel's
    // scheme and dark flag, and the panel colours.
    inline void applyTheme (kelvarine::OstrelLookAndFeel_V2& look, bool dark)
    {
        look.colourScheme = dark ? kelvarine::OstrelLookAndFeel_V1::getDarkColourScheme()
                                 : kelvarine::OstrelLookAndFeel_V1::getBlueColourScheme();
        look.initialiseColours();
        look.dark = dark;
        kelvarine::rewritePanelColours (dark);
    }

    //==============================================================================
    // Paints a component with its children into an image at a scale, over a backdrop.
    inline juce::Image snapshot (juce::Component& c, float scale = 1.0f, juce::Colour backdrop = {})
    {
        juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) c.getWidth() * scale),
                           juce::roundToInt ((float) c.getHeight() * scale), true);
        juce::Graphics g (image);
        g.fillAll (backdrop);
        g.addTransform (juce::AffineTransform::scale (scale));
        c.paintEntireComponent (g, false);
        return image;
    }

    // Writes a picture as NAME.png into $VELLORO_PICTURES_DIR when that is set (for
    // looking at the windows by eye).
    inline void savePicture (const juce::Image& image, const juce::String& name)
    {
        const char* dir = std::getenv ("VELLORO_PICTURES_DIR");
        if (dir == nullptr || *dir == 0)
            return;

        const juce::File folder (juce::String::fromUTF8 (dir));
        folder.createDirectory();
        const auto file = folder.getChildFile (name + ".png");
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat png;
        EXPECT_TRUE (out.openedOk() && png.writeImageToStream (image, out)) << file.getFullPathName();
    }
}

// Skips a test that needs a display when there is none (scripts/test runs one).
#define VELLORO_REQUIRE_DISPLAY()                        \
    if (! velloro::test::hasDisplay())                   \
    GTEST_SKIP() << "needs a display (run under Xvfb)"
