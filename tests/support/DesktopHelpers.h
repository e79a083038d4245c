#pragma once

// For user-interface tests that need a real desktop: components that must be
// showing (value pop-up, windows) and synthetic mouse events.
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace velloro::test
{
    inline bool hasDisplay() { return ! juce::Desktop::getInstance().getDisplays().displays.isEmpty(); }

    // A plain top-level window holding the components under test.
    struct DesktopWindow : juce::Component
    {
        DesktopWindow (int w, int h)
        {
            setSize (w, h);
            addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
            setVisible (true);
        }
        ~DesktopWindow() override { removeFromDesktop(); }
    };

    // A mouse event on `c` at `pos` (its own coordinates).
    inline juce::MouseEvent mouseEventOn (juce::Component& c, juce::Point<float> pos, juce::ModifierKeys mods,
                                          int clicks = 1)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), pos, mods,
                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                 juce::MouseInputSource::defaultTiltY, &c, &c, now, pos, now, clicks, false };
    }
}

// Skips a test that needs a display when there is none (scripts/test runs one).
#define VELLORO_REQUIRE_DISPLAY()                        \
    if (! velloro::test::hasDisplay())                   \
    GTEST_SKIP() << "needs a display (run under Xvfb)"
