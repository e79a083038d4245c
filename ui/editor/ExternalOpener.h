#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace kelvarine
{
    // Hands web addresses, documents and folders to the desktop: the translator,
    // the maker's pages, the help document and the presets folder.
    //
    // On Linux the framework's calls cannot be trusted to say whether anything
    // opened (a browser launch reports success whenever fork works), they hand the
    // text to a shell, and a document that happens to be executable is run instead
    // of shown. Here an opener program is looked for first, and the text is passed
    // to it as one argument, unchanged and never through a shell.
    struct ExternalOpener
    {
        enum class Outcome
        {
            opened,     // handed to an opener
            noOpener,   // nothing on this system can open it: the caller tells the user
            failed      // the opener could not be started, or the file is missing
        };

        enum class Action
        {
            webAddress,
            document,
            folder
        };

        // The address is passed on exactly as given (fragments included).
        static Outcome openWebAddress (const juce::String& address);

        // Opens a file in the default application for it.
        static Outcome openDocument (const juce::File& document);

        // Shows a folder, or the folder a file is in, in the file manager. On Linux
        // the folder is opened and the file is not selected.
        static Outcome revealInFileManager (const juce::File& fileOrFolder);

        // Replaces the system for tests: every request reaches the handler, which
        // tells the outcome. An empty handler restores the system.
        using Handler = std::function<Outcome (Action, const juce::String& target)>;
        static void setHandler (Handler);

        //==============================================================================
        // The pieces of the Linux road, for tests.

        // The first program that can show a web page: xdg-open on the search path,
        // else the configured browser; a nonexistent file when there is none.
        static juce::File findWebOpener (const juce::String& searchPath, const juce::File& alternativesBrowser);

        // The executable named `program` in a colon-separated search path.
        static juce::File findOnSearchPath (const juce::String& program, const juce::String& searchPath);

        // The folder the file manager opens for a file or folder.
        static juce::File folderToShow (const juce::File& fileOrFolder);

        // Starts `opener` with the one argument in its own session, detached (it
        // outlives this program and leaves no zombie behind). `failed` when it could
        // not be executed.
        static Outcome launch (const juce::File& opener, const juce::String& argument);
    };
}
