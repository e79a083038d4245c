/*
 * Turns each request for a web address, document or folder into one call of dispatch, which passes
 * it to the installed handler or, without one, to the system. On Linux and BSD the system road
 * finds an opener program, starts it through two forks and learns of a failed exec through a pipe;
 * elsewhere JUCE does the opening. The Outcome travels back unchanged, so a caller can tell a
 * missing opener from one that failed. The handler is the only state kept between calls, and no
 * lock guards it.
 */
#include "ui/editor/ExternalOpener.h"

#if JUCE_LINUX || JUCE_BSD
 #include <cerrno>
 #include <cstdlib>
 #include <fcntl.h>
 #include <string>
 #include <sys/wait.h>
 #include <unistd.h>
#endif

namespace kelvarine
{
    namespace
    {
        // A function-local static is built on first use, so a handler can be set even while other
        // statics are being initialised. The reference lets setHandler replace the very object
        // that dispatch reads.
        ExternalOpener::Handler& customHandler()
        {
            static ExternalOpener::Handler handler;
            return handler;
        }

       #if JUCE_LINUX || JUCE_BSD
        juce::String searchPath()
        {
            // getenv gives null when the variable is unset. The empty string used then has no
            // folders to search, so xdg-open is not found.
            const char* path = std::getenv ("PATH");
            return path != nullptr ? juce::String::fromUTF8 (path) : juce::String();
        }

        bool isExecutableFile (const juce::File& f)
        {
            // The file test comes first because folders usually carry the execute bit too and
            // would pass access on their own.
            return f.existsAsFile() && ::access (f.getFullPathName().toRawUTF8(), X_OK) == 0;
        }

        ExternalOpener::Outcome openWithXdgOpen (const juce::File& target)
        {
            const auto opener = ExternalOpener::findOnSearchPath ("xdg-open", searchPath());
            if (opener == juce::File())
                return ExternalOpener::Outcome::noOpener;
            return ExternalOpener::launch (opener, target.getFullPathName());
        }
       #endif

        ExternalOpener::Outcome openWithSystem (ExternalOpener::Action action, const juce::String& target)
        {
            using Outcome = ExternalOpener::Outcome;

           #if JUCE_LINUX || JUCE_BSD
            switch (action)
            {
                case ExternalOpener::Action::webAddress:
                {
                    // A system without xdg-open may still have a browser configured behind this
                    // link, so a web address can open where a document gives noOpener.
                    const auto opener = ExternalOpener::findWebOpener (searchPath(), juce::File ("/etc/alternatives/x-www-browser"));
                    if (opener == juce::File())
                        return Outcome::noOpener;
                    return ExternalOpener::launch (opener, target);
                }
                case ExternalOpener::Action::document:
                {
                    const juce::File document (target);
                    // The file is tested here because launch reports only whether the opener
                    // started: a complaint by xdg-open itself about a missing file would not come
                    // back.
                    return document.existsAsFile() ? openWithXdgOpen (document) : Outcome::failed;
                }
                case ExternalOpener::Action::folder:
                {
                    const auto folder = ExternalOpener::folderToShow (juce::File (target));
                    return folder.isDirectory() ? openWithXdgOpen (folder) : Outcome::failed;
                }
            }
            return Outcome::failed;
           #else
            // Elsewhere the framework hands the text to the system as it stands.
            switch (action)
            {
                case ExternalOpener::Action::webAddress:
                case ExternalOpener::Action::document:
                    return juce::Process::openDocument (target, {}) ? Outcome::opened : Outcome::failed;
                case ExternalOpener::Action::folder:
                {
                    const juce::File f (target);
                    // revealToUser returns nothing, so this test is the only source of `failed`
                    // for a folder request here.
                    if (! f.exists())
                        return Outcome::failed;
                    f.revealToUser();
                    return Outcome::opened;
                }
            }
            return Outcome::failed;
           #endif
        }

        ExternalOpener::Outcome dispatch (ExternalOpener::Action action, const juce::String& target)
        {
            // An empty std::function converts to false, which is how setHandler ({}) brings the
            // system back.
            if (auto& handler = customHandler())
                return handler (action, target);
            return openWithSystem (action, target);
        }
    }

    ExternalOpener::Outcome ExternalOpener::openWebAddress (const juce::String& address)
    {
        return dispatch (Action::webAddress, address);
    }

    ExternalOpener::Outcome ExternalOpener::openDocument (const juce::File& document)
    {
        return dispatch (Action::document, document.getFullPathName());
    }

    ExternalOpener::Outcome ExternalOpener::revealInFileManager (const juce::File& fileOrFolder)
    {
        return dispatch (Action::folder, fileOrFolder.getFullPathName());
    }

    void ExternalOpener::setHandler (Handler handler)
    {
        customHandler() = std::move (handler);
    }

    juce::File ExternalOpener::folderToShow (const juce::File& fileOrFolder)
    {
        // A path that is not an existing folder gives its parent: /a/b/c.txt gives /a/b, whether
        // or not c.txt exists.
        return fileOrFolder.isDirectory() ? fileOrFolder : fileOrFolder.getParentDirectory();
    }

   #if JUCE_LINUX || JUCE_BSD
    juce::File ExternalOpener::findOnSearchPath (const juce::String& program, const juce::String& path)
    {
        // Only absolute folders: an empty or relative entry would make the result
        // depend on the current folder.
        for (const auto& folder : juce::StringArray::fromTokens (path, ":", ""))
        {
            // With "/usr/bin::bin" the tokens are "/usr/bin", an empty one and "bin", and only the
            // first is searched.
            if (! juce::File::isAbsolutePath (folder))
                continue;
            const auto candidate = juce::File (folder).getChildFile (program);
            // The first match in path order wins. A file of that name without execute permission
            // is passed over and the search goes on.
            if (isExecutableFile (candidate))
                return candidate;
        }
        return {};
    }

    juce::File ExternalOpener::findWebOpener (const juce::String& path, const juce::File& alternativesBrowser)
    {
        if (auto xdgOpen = findOnSearchPath ("xdg-open", path); xdgOpen != juce::File())
            return xdgOpen;
        // The access test follows symbolic links, so a link whose browser has been removed counts
        // as no browser.
        return isExecutableFile (alternativesBrowser) ? alternativesBrowser : juce::File();
    }

    ExternalOpener::Outcome ExternalOpener::launch (const juce::File& opener, const juce::String& argument)
    {
        if (! isExecutableFile (opener))
            return Outcome::failed;

        // Everything the children use is made before fork: between fork and exec
        // only async-signal-safe calls are allowed.
        std::string program = opener.getFullPathName().toStdString();
        std::string text = argument.toStdString();
        // execv wants a null-terminated array of writable pointers. They point into the two
        // strings above, which must stay unchanged until the fork.
        char* const argv[] = { program.data(), text.data(), nullptr };

        // The opener's exec failure comes back through this pipe; a successful exec
        // closes it (close-on-exec) without a word.
        int errorPipe[2];
        // pipe2 sets close-on-exec in the same step as it creates the pipe. A program started by
        // another thread at that moment therefore cannot keep the write end open and hold up the
        // read below.
        if (::pipe2 (errorPipe, O_CLOEXEC) != 0)
            return Outcome::failed;

        const pid_t child = ::fork();
        if (child < 0)
        {
            ::close (errorPipe[0]);
            ::close (errorPipe[1]);
            return Outcome::failed;
        }

        if (child == 0)
        {
            // The middle process leaves at once, so the opener is adopted by init
            // and never waits as a zombie of ours.
            ::close (errorPipe[0]);
            const pid_t grandchild = ::fork();
            // A freshly forked process leads no process group, so setsid can give it a session of
            // its own. If exec fails it leaves by _exit, which skips the exit handlers and stream
            // buffers copied from this program.
            if (grandchild == 0)
            {
                ::setsid();
                ::execv (argv[0], argv);
                // errno is saved at once, as the write could change it.
                const int error = errno;
                [[maybe_unused]] const auto written = ::write (errorPipe[1], &error, sizeof (error));
                ::_exit (127);
            }
            ::_exit (grandchild < 0 ? 1 : 0);
        }

        ::close (errorPipe[1]);
        int status = 0;
        // The middle process exits right after its fork, so this wait is short, and it reaps that
        // process. If waitpid fails for a reason other than a signal, status stays 0, which reads
        // as a normal exit, and the pipe alone decides.
        while (::waitpid (child, &status, 0) < 0 && errno == EINTR)
        {
        }

        int execError = 0;
        ssize_t got = 0;
        // Blocks until the opener's exec closes the last write end (got is 0) or the error number
        // arrives (got is its size). This works only because the parent has closed its own write
        // end above.
        do
            got = ::read (errorPipe[0], &execError, sizeof (execError));
        while (got < 0 && errno == EINTR);
        ::close (errorPipe[0]);

        // A good start gives exit status 0 and got 0. A failed exec gives status 0 but a positive
        // got, and a failed second fork gives status 1. `opened` therefore means the opener is
        // running, not that it has shown anything.
        if (! WIFEXITED (status) || WEXITSTATUS (status) != 0 || got != 0)
            return Outcome::failed;
        return Outcome::opened;
    }
   #else
    // openWithSystem does not use these two outside Linux and BSD, so they find nothing there.
    juce::File ExternalOpener::findOnSearchPath (const juce::String&, const juce::String&) { return {}; }
    juce::File ExternalOpener::findWebOpener (const juce::String&, const juce::File&) { return {}; }

    ExternalOpener::Outcome ExternalOpener::launch (const juce::File& opener, const juce::String& argument)
    {
        return opener.startAsProcess (argument) ? Outcome::opened : Outcome::failed;
    }
   #endif
}
