#pragma once

// What the command-line tools share: bad input as one exception with one message,
// strict numbers, NAME=VALUE pairs and parameter values set by ID.
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

namespace velloro::tools
{
    // Bad input: the tool prints the message on one line and exits with code 2.
    struct UsageError
    {
        juce::String message;
    };

    [[noreturn]] inline void fail (const juce::String& message) { throw UsageError { message }; }

    // A number that must be the whole argument (no trailing text, finite).
    inline double parseNumber (const juce::String& text, const juce::String& what)
    {
        const auto utf8 = text.trim().toStdString();
        char* end = nullptr;
        const double v = std::strtod (utf8.c_str(), &end);
        if (utf8.empty() || end == nullptr || *end != 0 || ! std::isfinite (v))
            fail ("bad number for " + what + ": \"" + text + "\"");
        return v;
    }

    // A whole number from lo to hi that must be the whole argument.
    inline int parseWholeNumber (const juce::String& text, const juce::String& option, int lo, int hi)
    {
        const double n = parseNumber (text, option);
        if (n != std::floor (n) || n < lo || n > hi)
            fail (option + " takes a whole number from " + juce::String (lo) + " to " + juce::String (hi));
        return (int) n;
    }

    // The command line, option by option: value() takes the argument after the option.
    class Arguments
    {
    public:
        explicit Arguments (const juce::StringArray& list) : args (list) {}

        bool next() { return ++index < args.size(); }
        const juce::String& option() const { return args[index]; }

        juce::String value()
        {
            if (index + 1 >= args.size())
                fail ("missing value after " + args[index]);
            return args[++index];
        }

        // A file named by the next argument, relative to the working folder.
        juce::File file() { return juce::File::getCurrentWorkingDirectory().getChildFile (value()); }

    private:
        const juce::StringArray& args;
        int index = -1;
    };

    using Assignments = std::vector<std::pair<juce::String, juce::String>>;

    // "NAME=VALUE" as its two sides.
    inline Assignments::value_type splitAssignment (const juce::String& text, const juce::String& option)
    {
        if (! text.containsChar ('='))
            fail (option + " takes ID=VALUE, got \"" + text + "\"");
        return { text.upToFirstOccurrenceOf ("=", false, false), text.fromFirstOccurrenceOf ("=", false, false) };
    }

    // Sets each parameter to its value, in the parameter's own units and range.
    inline void setParameters (juce::AudioProcessorValueTreeState& state, const Assignments& sets)
    {
        for (const auto& [id, text] : sets)
        {
            auto* param = state.getParameter (id);
            if (param == nullptr)
                fail ("unknown parameter ID \"" + id + "\"");
            const double v = parseNumber (text, id);
            const auto& range = param->getNormalisableRange();
            if ((float) v < range.start || (float) v > range.end)
                fail ("value " + text + " out of range for " + id + " (" + juce::String (range.start) + " .. "
                      + juce::String (range.end) + ")");
            param->setValueNotifyingHost (param->convertTo0to1 ((float) v));
        }
    }
}
