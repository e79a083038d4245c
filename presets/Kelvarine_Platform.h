#pragma once

#include <juce_core/juce_core.h>
#include <functional>

namespace kelvarine
{
    // What the program needs of the operating system beyond the framework: its
    // folders and a way to tell the user about a failure they must know about.
    struct Platform
    {
        // ~/Music/Kelvarine/Velloro_Synth (path only; nothing is checked or created).
        static juce::File userPresetsDirectory();

        // <application data>/Kelvarine Data/Velloro_Synth (path only).
        static juce::File dataFolder();

        // The application bundle's resources; on Linux a "Resources" folder beside
        // the executable (factory presets in Presets/, the help document in Docs/).
        static juce::File bundleResourcesDirectory();

        // Creates the folder and any missing parents. Another process creating the
        // same folders at the same moment is not a failure; only a folder still
        // missing afterwards is.
        static juce::Result createFolder (const juce::File& folder);

        // Shows a message box when a display exists, otherwise writes the text to
        // stderr. Never blocks; the program carries on either way.
        static void reportError (const juce::String& title, const juce::String& message);

        // Replaces the way errors are shown (tests observe reports through this);
        // an empty function restores the default.
        using ErrorReporter = std::function<void (const juce::String& title, const juce::String& message)>;
        static void setErrorReporter (ErrorReporter reporter);
    };
}
