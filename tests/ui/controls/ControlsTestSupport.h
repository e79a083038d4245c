#pragma once

// Shared by the control tests: the two themes as the main window sets them, made-up
// mouse events, a check for a display, and pictures written for a person to look at.
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <dlfcn.h>

#include "ui/theme/Ostrel_LookAndFeel_V2.h"
#include "ui/theme/SharedUIConstants.h"

namespace velloro::test
{
    // The dark or the light theme on the main look-and-feel and the panel colours.
    inline void applyTheme (kelvarine::OstrelLookAndFeel_V2& look, bool dark)
    {
        look.colourScheme = dark ? kelvarine::OstrelLookAndFeel_V1::getDarkColourScheme()
                                 : kelvarine::OstrelLookAndFeel_V1::getBlueColourScheme();
        look.initialiseColours();
        look.dark = dark;
        kelvarine::rewritePanelColours (dark);
    }

    // True when windows can be opened (an X display is there).
    //
    // A bare X server (Xvfb without a window manager) has none of the window manager's
    // atoms; the framework then sends requests naming atom 0, and Xlib's default error
    // handler ends the process. Like the framework's own standalone application, test
    // windows ignore X errors.
    inline bool hasDisplay()
    {
        static const bool available = []
        {
            const char* display = std::getenv ("DISPLAY");
            if (display == nullptr || *display == 0)
                return false;

            if (void* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL))
            {
                using ErrorHandler = int (*) (void*, void*);
                using SetErrorHandler = ErrorHandler (*) (ErrorHandler);
                if (auto setHandler = reinterpret_cast<SetErrorHandler> (dlsym (x11, "XSetErrorHandler")))
                    setHandler ([] (void*, void*) { return 0; });
            }
            return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
        }();
        return available;
    }

    // A mouse event of the main mouse source at a position in `c`.
    inline juce::MouseEvent mouseEventAt (juce::Component& c, juce::Point<float> position, bool wasDragged = false,
                                          juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                 juce::MouseInputSource::defaultTiltY, &c, &c, now, position, now, 1, wasDragged };
    }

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

    // Writes a picture as NAME.png into $VELLORO_PICTURES_DIR when that is set.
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
        ASSERT_TRUE (out.openedOk() && png.writeImageToStream (image, out)) << file.getFullPathName();
    }
}
