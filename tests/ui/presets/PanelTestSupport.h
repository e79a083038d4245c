#pragma once

// Shared by the MIDI-learn and generator panel tests: the two themes as the main
// window sets them, a check for a display, real mouse and key presses through a
// window's peer, snapshots, and pictures written for a person to look at.
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

#if JUCE_LINUX
 #include <dlfcn.h>
#endif

#include "support/TestHelpers.h"
#include "ui/theme/Ostrel_LookAndFeel_V2.h"
#include "ui/theme/SharedUIConstants.h"

namespace velloro::test
{
    inline void setTheme (kelvarine::OstrelLookAndFeel_V2& look, bool dark)
    {
        look.colourScheme = dark ? kelvarine::OstrelLookAndFeel_V1::getDarkColourScheme()
                                 : kelvarine::OstrelLookAndFeel_V1::getBlueColourScheme();
        look.initialiseColours();
        look.dark = dark;
        kelvarine::rewritePanelColours (dark);
    }

    // The framework ignores X errors only inside a standalone application; a test
    // process would be ended by Xlib's default handler the first time a window asks
    // for a window-manager property that a bare Xvfb never defined (WM_STATE).
    inline void ignoreXErrors()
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

    inline bool displayAvailable()
    {
        const char* display = std::getenv ("DISPLAY");
        if (display == nullptr || *display == 0)
            return false;
        ignoreXErrors();
        return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
    }

    // A top-level window for events that need a peer; closed with the object.
    struct PeerWindow
    {
        explicit PeerWindow (juce::Component& c) : content (c)
        {
            content.addToDesktop (0);
            content.setVisible (true);
            runMessageLoopUntil ([this] { return content.isShowing(); }, 2000);
        }

        ~PeerWindow()
        {
            juce::PopupMenu::dismissAllActiveMenus();
            content.removeFromDesktop();
        }

        // A press and release at `position` (in `target`), with these buttons and keys.
        void click (juce::Component& target, juce::Point<int> position, juce::ModifierKeys mods)
        {
            auto* peer = content.getPeer();
            const auto at = content.getLocalPoint (&target, position).toFloat();
            const auto now = juce::Time::currentTimeMillis();
            const auto source = juce::MouseInputSource::InputSourceType::mouse;
            peer->handleMouseEvent (source, at, juce::ModifierKeys(), juce::MouseInputSource::defaultPressure,
                                    juce::MouseInputSource::defaultOrientation, now);
            peer->handleMouseEvent (source, at, mods, juce::MouseInputSource::defaultPressure,
                                    juce::MouseInputSource::defaultOrientation, now + 1);
            peer->handleMouseEvent (source, at, mods.withoutMouseButtons(), juce::MouseInputSource::defaultPressure,
                                    juce::MouseInputSource::defaultOrientation, now + 2);
        }

        // A key delivered as the window delivers it: to the focused component first.
        bool press (const juce::KeyPress& key)
        {
            return content.getPeer()->handleKeyPress (key);
        }

        juce::Component& content;
    };

    inline bool anyMenuShowing()
    {
        return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0;
    }

    // The component with its children, at a scale, over a backdrop.
    inline juce::Image snapshot (juce::Component& c, int scale = 1, juce::Colour backdrop = {})
    {
        juce::Image image (juce::Image::ARGB, c.getWidth() * scale, c.getHeight() * scale, true);
        juce::Graphics g (image);
        g.fillAll (backdrop);
        g.addTransform (juce::AffineTransform::scale ((float) scale));
        c.paintEntireComponent (g, false);
        return image;
    }

    // Writes NAME.png into $VELLORO_PICTURES_DIR when that is set.
    inline void savePicture (const juce::Image& image, const juce::String& name)
    {
        const char* dir = std::getenv ("VELLORO_PICTURES_DIR");
        if (dir == nullptr || *dir == 0)
            return;
        const juce::File folder (juce::String::fromUTF8 (dir));
        folder.createDirectory();
        auto file = folder.getChildFile (name + ".png");
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
}

#define VELLORO_REQUIRE_DISPLAY()                                      \
    if (! velloro::test::displayAvailable())                           \
        GTEST_SKIP() << "needs a display (run under Xvfb)"
