// The version text and the build date it shows, written by the build itself.
#include <gtest/gtest.h>

#include "ui/editor/BuildInfo.h"

#include <regex>

using kelvarine::BuildInfo;

namespace
{
    // The processor name expected in the version text, fixed when the tests are compiled. On a
    // processor that is neither Intel nor ARM it is empty, so the expected text then has two
    // blanks in a row before "App".
    const juce::String family =
       #if JUCE_INTEL
        "Intel";
       #elif JUCE_ARM
        "ARM";
       #else
        "";
       #endif

    // The flag decides only whether "App" follows the last blank; the blank itself stays. Days
    // carry no leading zero, so the first of January reads "1 Jan 2027".
    TEST (VersionText, NamesVersionBuildDateFamilyAndApp)
    {
        EXPECT_EQ (BuildInfo::versionText ({ 2026, 12, 18 }, true), "v1.0.0 [18 Dec 2026] " + family + " App");
        EXPECT_EQ (BuildInfo::versionText ({ 2027, 1, 1 }, false), "v1.0.0 [1 Jan 2027] " + family + " ");
        EXPECT_EQ (BuildInfo::dateText ({ 2030, 5, 31 }), "31 May 2030");
    }

    TEST (VersionText, ThisBuildShowsTheDayItWasBuilt)
    {
        // Tests are no standalone application: the text ends with the family and a blank.
        const auto text = BuildInfo::versionText().toStdString();
        // regex_match must cover the whole text, so a missing last blank or anything after it
        // fails. The day pattern refuses a leading zero.
        const std::regex format (R"(v1\.0\.0 \[[1-9][0-9]? (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) 2[0-9]{3}\] )"
                                 + family.toStdString() + " ");
        EXPECT_TRUE (std::regex_match (text, format)) << text;

        const auto built = BuildInfo::buildDate();
        const auto today = juce::Time::getCurrentTime();
        // juce::Time counts months from 0 and BuildInfo from 1, so December goes in as 11.
        // Midnight is used, so a build made earlier today does not count as later than now.
        const juce::Time builtDay (built.year, built.month - 1, built.day, 0, 0);
        EXPECT_GE (built.year, 2024);
        EXPECT_LE (builtDay.toMilliseconds(), today.toMilliseconds());
        // "v1.0.0 [" takes up positions 0 to 7, so the date starts at 8.
        EXPECT_EQ (text.find (BuildInfo::dateText (built).toStdString()), 8u);
    }

    // The generator the build runs: it writes the day of SOURCE_DATE_EPOCH and
    // leaves the file untouched while the day stays the same.
    TEST (VersionText, TheBuildRewritesTheDateOnlyWhenTheDayChanges)
    {
        const auto out = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("BuildDate.cpp");
        const auto script = juce::File (VELLORO_SOURCE_DIR).getChildFile ("cmake/WriteBuildDate.cmake");
        auto write = [&] (juce::int64 epoch)
        {
            // Going through env sets both variables for the child process alone; the epoch is in
            // seconds.
            juce::ChildProcess p;
            ASSERT_TRUE (p.start (juce::StringArray { "/usr/bin/env", "TZ=UTC", "SOURCE_DATE_EPOCH=" + juce::String (epoch),
                                                      VELLORO_CMAKE_COMMAND, "-DOUTPUT=" + out.getFullPathName(), "-P",
                                                      script.getFullPathName() }));
            p.waitForProcessToFinish (30000);
            ASSERT_EQ (p.getExitCode(), 0u) << p.readAllProcessOutput();
        };

        const juce::int64 december18 = 1797552000;   // 2026-12-18 00:00 UTC
        write (december18 + 3600);
        const auto first = out.loadFileAsString();
        EXPECT_TRUE (first.contains ("return { 2026, 12, 18 };")) << first;

        // A stamp far in the past shows up a rewrite even where the file system keeps coarse
        // times.
        const auto stamp = juce::Time (2000, 0, 1, 0, 0);
        ASSERT_TRUE (out.setLastModificationTime (stamp));
        // 20:00 on the 18th is still the same day; the 24 hours added further down reach 00:00 on
        // the 19th.
        write (december18 + 20 * 3600);
        EXPECT_EQ (out.getLastModificationTime(), stamp) << "same day: not touched";

        write (december18 + 24 * 3600);
        EXPECT_TRUE (out.loadFileAsString().contains ("return { 2026, 12, 19 };"));
        EXPECT_NE (out.getLastModificationTime(), stamp);
    }
}
