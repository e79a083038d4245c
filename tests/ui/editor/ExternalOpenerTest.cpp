// Handing addresses, documents and folders to the desktop: finding an opener,
// saying when there is none, and passing the text on unchanged and unexecuted.
#include <gtest/gtest.h>

#include "tests/support/TestHelpers.h"
#include "ui/editor/ExternalOpener.h"

#include <cstdlib>
#include <sys/stat.h>

using kelvarine::ExternalOpener;
using Outcome = ExternalOpener::Outcome;

namespace
{
    // A scratch folder of programs, and PATH restored after each test.
    struct Openers : ::testing::Test
    {
        Openers()
        {
            // The value is copied into savedPath because the pointer from getenv may be
            // overwritten or left dangling once a test calls setenv on the same variable.
            if (const char* p = std::getenv ("PATH"))
                savedPath = p;
            folder.createDirectory();
        }

        // PATH and the handler belong to the whole process, not to the fixture, so both are put
        // back here. A destructor also runs after a failed or skipped test, which a reset at the
        // end of each test body would not guarantee.
        ~Openers() override
        {
            setenv ("PATH", savedPath.toRawUTF8(), 1);
            // An empty handler replaces the one that AHandlerTakesEveryRequest installs. That
            // lambda holds a reference to a local vector, so leaving it in place would let a later
            // request write to a vector that no longer exists.
            ExternalOpener::setHandler ({});
            folder.deleteRecursively();
        }

        // Missing parent folders are created first, so relativePath may name nested ones such as
        // "docs/x.pdf". The mode is set explicitly in both cases, because the execute bit is what
        // several tests turn on.
        juce::File makeFile (const juce::String& relativePath, const juce::String& text, bool executable)
        {
            auto f = folder.getChildFile (relativePath);
            f.getParentDirectory().createDirectory();
            // No Unicode header and plain "\n" endings: the system recognises a script by "#!" in
            // its very first bytes, and a carriage return would become part of the interpreter's
            // name.
            EXPECT_TRUE (f.replaceWithText (text, false, false, "\n"));
            ::chmod (f.getFullPathName().toRawUTF8(), executable ? 0755 : 0644);
            return f;
        }

        // An opener that writes the argument it was given into `record`.
        juce::File makeRecorder (const juce::String& relativePath)
        {
            // The script writes to a ".part" file and then renames it, so `record` never exists
            // half written and its mere presence means the argument is complete. The printf format
            // adds no newline, which keeps exact comparison possible. mv is named by its full path
            // because the tests cut PATH down to the scratch "bin" folder.
            return makeFile (relativePath,
                             "#!/bin/sh\nprintf '%s' \"$1\" > \"" + record.getFullPathName() + ".part\"\n/bin/mv \""
                                 + record.getFullPathName() + ".part\" \"" + record.getFullPathName() + "\"\n",
                             true);
        }

        juce::String recordedArgument()
        {
            // The opener is a separate process and may still be running when the open call
            // returns, hence the wait. If the record never appears, this expectation fails and the
            // text returned is empty.
            EXPECT_TRUE (velloro::test::runMessageLoopUntil ([this] { return record.existsAsFile(); }));
            return record.loadFileAsString();
        }

        // Must stay declared before `record`, whose initialiser uses it: members are initialised
        // in order of declaration.
        juce::File folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("openers");
        juce::File record = folder.getChildFile ("argument.txt");
        juce::String savedPath;
    };

    TEST_F (Openers, AnOpenerIsLookedUpOnTheSearchPathOnly)
    {
        makeFile ("plain/xdg-open", "not a program", false);
        const auto real = makeFile ("bin/xdg-open", "#!/bin/sh\n", true);
        const auto browser = makeFile ("alternatives/x-www-browser", "#!/bin/sh\n", true);
        const auto missingBrowser = folder.getChildFile ("alternatives/none");
        const auto dir = [this] (const char* name) { return folder.getChildFile (name).getFullPathName(); };

        // Only an executable file counts, and only in an absolute folder.
        EXPECT_EQ (ExternalOpener::findOnSearchPath ("xdg-open", dir ("plain") + ":" + dir ("bin")), real);
        // Two empty entries, the relative "bin" and a folder whose xdg-open lacks the execute bit:
        // none may match. Shells traditionally read an empty entry as the current directory, which
        // is not accepted here.
        EXPECT_EQ (ExternalOpener::findOnSearchPath ("xdg-open", "::bin:" + dir ("plain")), juce::File());
        EXPECT_EQ (ExternalOpener::findOnSearchPath ("xdg-open", ""), juce::File());

        // The search path wins over the browser passed as second argument. That one is used only
        // when the search finds nothing, and when it does not exist either the result is an empty
        // File.
        EXPECT_EQ (ExternalOpener::findWebOpener (dir ("bin"), browser), real);
        EXPECT_EQ (ExternalOpener::findWebOpener (dir ("plain"), browser), browser);
        EXPECT_EQ (ExternalOpener::findWebOpener (dir ("plain"), missingBrowser), juce::File());
    }

    TEST_F (Openers, WithoutAnOpenerTheCallerIsToldSo)
    {
        // This browser is reached by its own path, so changing PATH below cannot hide it, and
        // noOpener could not be expected on such a system.
        if (juce::File ("/etc/alternatives/x-www-browser").existsAsFile())
            GTEST_SKIP() << "this system has a configured browser";

        setenv ("PATH", folder.getFullPathName().toRawUTF8(), 1);
        EXPECT_EQ (ExternalOpener::openWebAddress ("https://example.org/"), Outcome::noOpener);

        // The document has to exist: a missing one is reported as failed, as
        // ADocumentIsShownNeverRun checks, and would not show that the opener is what is lacking.
        const auto document = makeFile ("guide.pdf", "%PDF-1.4", false);
        EXPECT_EQ (ExternalOpener::openDocument (document), Outcome::noOpener);
        EXPECT_EQ (ExternalOpener::revealInFileManager (document), Outcome::noOpener);
    }

    TEST_F (Openers, TheAddressReachesTheOpenerUnchangedAndUnexecuted)
    {
        makeRecorder ("bin/xdg-open");
        setenv ("PATH", folder.getChildFile ("bin").getFullPathName().toRawUTF8(), 1);

        const auto marker = folder.getChildFile ("ran");
        // Each part would change on a wrong route. Decoding would turn %5C%2F into a backslash and
        // a slash, encoding again would alter the percent signs, and a shell would replace both
        // the $(...) and the backtick parts by their output, so the recorded text would differ.
        const juce::String address = "https://translator.example/#en/de/a%5C%2Fb%20c\"$(touch " + marker.getFullPathName()
                                     + ")\"`touch " + marker.getFullPathName() + "`;'x'";
        EXPECT_EQ (ExternalOpener::openWebAddress (address), Outcome::opened);
        EXPECT_EQ (recordedArgument(), address);
        EXPECT_FALSE (marker.exists()) << "the text went through a shell";
    }

    TEST_F (Openers, ADocumentIsShownNeverRun)
    {
        makeRecorder ("bin/xdg-open");
        setenv ("PATH", folder.getChildFile ("bin").getFullPathName().toRawUTF8(), 1);

        // An executable document: the framework's call would start it.
        const auto marker = folder.getChildFile ("ran");
        // The spaces, quotes and $HOME in the name check that the path arrives as one unexpanded
        // argument. The recorder keeps only its first argument, so a path split at spaces would be
        // recorded as ending in "docs/My".
        const auto document = makeFile ("docs/My \"Guide\" $HOME.pdf", "#!/bin/sh\ntouch '" + marker.getFullPathName() + "'\n", true);
        EXPECT_EQ (ExternalOpener::openDocument (document), Outcome::opened);
        EXPECT_EQ (recordedArgument(), document.getFullPathName());
        EXPECT_FALSE (marker.exists());

        EXPECT_EQ (ExternalOpener::openDocument (folder.getChildFile ("docs/missing.pdf")), Outcome::failed);
    }

    TEST_F (Openers, RevealingAFileOpensItsFolder)
    {
        makeRecorder ("bin/xdg-open");
        setenv ("PATH", folder.getChildFile ("bin").getFullPathName().toRawUTF8(), 1);
        const auto preset = makeFile ("presets/Pad.xml", "<PROGRAM/>", false);

        // A file leads to its parent folder, while a folder stands for itself and is not swapped
        // for its own parent.
        EXPECT_EQ (ExternalOpener::folderToShow (preset), preset.getParentDirectory());
        EXPECT_EQ (ExternalOpener::folderToShow (preset.getParentDirectory()), preset.getParentDirectory());

        EXPECT_EQ (ExternalOpener::revealInFileManager (preset), Outcome::opened);
        EXPECT_EQ (recordedArgument(), preset.getParentDirectory().getFullPathName());
        EXPECT_EQ (ExternalOpener::revealInFileManager (folder.getChildFile ("gone/x.xml")), Outcome::failed);
    }

    TEST_F (Openers, AnOpenerThatCannotStartIsAFailure)
    {
        const auto notExecutable = makeFile ("bin/plain", "#!/bin/sh\n", false);
        // This file exists and has its execute bit, so checks made beforehand would accept it. It
        // fails only when the system tries to run it, so launch has to learn the result of the
        // start itself.
        const auto badInterpreter = makeFile ("bin/broken", "#!/nonexistent/interpreter\n", true);
        EXPECT_EQ (ExternalOpener::launch (notExecutable, "x"), Outcome::failed);
        EXPECT_EQ (ExternalOpener::launch (badInterpreter, "x"), Outcome::failed);
        EXPECT_EQ (ExternalOpener::launch (folder.getChildFile ("bin/none"), "x"), Outcome::failed);
    }

    TEST_F (Openers, AHandlerTakesEveryRequest)
    {
        std::vector<std::pair<ExternalOpener::Action, juce::String>> requests;
        ExternalOpener::setHandler ([&requests] (ExternalOpener::Action a, const juce::String& target)
        {
            requests.emplace_back (a, target);
            return Outcome::noOpener;
        });

        // The file is never created, yet each request reaches the handler and returns the
        // handler's own outcome, so the handler comes before any check that the target exists. The
        // folder request also carries the file's path, not its parent's.
        const auto file = folder.getChildFile ("a.pdf");
        EXPECT_EQ (ExternalOpener::openWebAddress ("https://example.org/#x%2F"), Outcome::noOpener);
        EXPECT_EQ (ExternalOpener::openDocument (file), Outcome::noOpener);
        EXPECT_EQ (ExternalOpener::revealInFileManager (file), Outcome::noOpener);

        using A = ExternalOpener::Action;
        const std::vector<std::pair<A, juce::String>> expected { { A::webAddress, "https://example.org/#x%2F" },
                                                                 { A::document, file.getFullPathName() },
                                                                 { A::folder, file.getFullPathName() } };
        EXPECT_EQ (requests, expected);
    }
}
