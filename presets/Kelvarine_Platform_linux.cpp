/*
 * Finds the program's folders on Linux, creates folders and shows errors. The folder getters only
 * build paths; createFolder is what touches the disk. reportError tries the custom reporter, then
 * a message box, then stderr, and setErrorReporter changes the first of these through the one
 * shared reporter object.
 */
#include "presets/Kelvarine_Platform.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <cstdio>
#include <cstdlib>

namespace kelvarine
{
    namespace
    {
        // Built on first use, so a reporter can be set even while other static objects are being
        // constructed. The reference lets callers read and replace the same object.
        Platform::ErrorReporter& customReporter()
        {
            static Platform::ErrorReporter reporter;
            return reporter;
        }

        bool displayAvailable()
        {
            // An empty DISPLAY counts as none. The cheap tests go first so that the desktop object
            // is not asked for, and perhaps created, in a process without a message manager.
            const char* display = std::getenv ("DISPLAY");
            if (display == nullptr || *display == 0)
                return false;
            if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
                return false;
            return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
        }
    }

    juce::File Platform::userPresetsDirectory()
    {
        return juce::File::getSpecialLocation (juce::File::userMusicDirectory)
            .getChildFile ("Kelvarine")
            .getChildFile ("Velloro_Synth");
    }

    juce::File Platform::dataFolder()
    {
        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
            .getChildFile ("Kelvarine Data")
            .getChildFile ("Velloro_Synth");
    }

    juce::File Platform::bundleResourcesDirectory()
    {
        return juce::File::getSpecialLocation (juce::File::currentExecutableFile)
            .getParentDirectory()
            .getChildFile ("Resources");
    }

    juce::Result Platform::createFolder (const juce::File& folder)
    {
        juce::Array<juce::File> missing;
        // Climbs to the nearest existing folder and puts each missing one in front. If only /a
        // exists and /a/b/c is wanted, the list is /a/b, /a/b/c. The root is its own parent, which
        // ends the climb.
        for (auto f = folder; ! f.isDirectory() && f.getParentDirectory() != f; f = f.getParentDirectory())
            missing.insert (0, f);

        // Top down, so each step makes exactly one folder inside one that exists.
        for (const auto& f : missing)
        {
            const auto made = f.createDirectory();
            if (made.failed() && ! f.isDirectory())
                return made;
        }
        return folder.isDirectory() ? juce::Result::ok() : juce::Result::fail ("Cannot create " + folder.getFullPathName());
    }

    void Platform::reportError (const juce::String& title, const juce::String& message)
    {
        // An empty function tests as false, so the default ways below take over again.
        if (auto& reporter = customReporter())
        {
            reporter (title, message);
            return;
        }

        if (displayAvailable())
        {
            juce::NativeMessageBox::showMessageBoxAsync (juce::MessageBoxIconType::NoIcon, title, message);
            return;
        }

        std::fprintf (stderr, "%s: %s\n", title.toRawUTF8(), message.toRawUTF8());
    }

    void Platform::setErrorReporter (ErrorReporter reporter)
    {
        customReporter() = std::move (reporter);
    }
}
