/*
 * Builds the version line from the build date, the processor family and whether the code runs as a
 * standalone app, and hands out the web addresses set at build time.
 */
#include "ui/editor/BuildInfo.h"

#include <juce_events/juce_events.h>

namespace kelvarine
{
    namespace
    {
        // The processor family the build runs on, as the about box names it.
        constexpr const char* processorFamily()
        {
           #if JUCE_INTEL
            return "Intel";
           #elif JUCE_ARM
            return "ARM";
           #else
            return "";
           #endif
        }
    }

    juce::String BuildInfo::dateText (Date d)
    {
        // The month is clamped before it becomes the zero-based index the framework expects, so 0
        // reads as January and 13 as December.
        const auto month = juce::Time::getMonthName (juce::jlimit (1, 12, d.month) - 1, true);
        return (juce::String (d.day) + " " + month + " " + juce::String (d.year)).trimEnd();
    }

    juce::String BuildInfo::versionText (Date built, bool standaloneApp)
    {
        return "v" + juce::String ("1.0.0") + " [" + dateText (built) + "] " + processorFamily() + " "
               + (standaloneApp ? "App" : "");
    }

    juce::String BuildInfo::versionText()
    {
        return versionText (buildDate(), juce::JUCEApplicationBase::isStandaloneApp());
    }

    juce::String BuildInfo::translatorPage() { return VELLORO_TRANSLATOR_PAGE; }
    juce::String BuildInfo::supportPage() { return VELLORO_SUPPORT_PAGE; }
    juce::String BuildInfo::homePage() { return VELLORO_HOME_PAGE; }
}
