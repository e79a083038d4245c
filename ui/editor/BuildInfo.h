#pragma once

#include <juce_core/juce_core.h>

namespace kelvarine
{
    // What the build decides: the version text with the day of the build, and the
    // web addresses the window opens (settings of the build, see CMakeLists.txt).
    struct BuildInfo
    {
        struct Date
        {
            int year, month, day;   // month 1..12
        };

        // The day this program was built, in local time. Written by every build
        // (cmake/WriteBuildDate.cmake); the framework's compilation date is that of
        // its own module and says nothing about ours.
        static Date buildDate() noexcept;

        // "18 Dec 2026": the day without a leading zero and the month's short name
        // through the framework's translation.
        static juce::String dateText (Date);

        // "v1.0.0 [18 Dec 2026] Intel App"; a plug-in ends with the family and a blank.
        static juce::String versionText (Date built, bool standaloneApp);
        static juce::String versionText();

        static juce::String translatorPage();
        static juce::String supportPage();
        static juce::String homePage();
    };
}
