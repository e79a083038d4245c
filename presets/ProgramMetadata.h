#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace kelvarine
{
    // The four texts about a preset: what the browser shows, filters and edits.
    struct ProgramMetadata
    {
        juce::String name, author, type, text;

        ProgramMetadata() = default;
        ProgramMetadata (juce::String nameToUse, juce::String authorToUse, juce::String typeToUse, juce::String textToUse)
            : name (std::move (nameToUse)), author (std::move (authorToUse)),
              type (std::move (typeToUse)), text (std::move (textToUse)) {}

        // Reads PROGRAM's NAME/TYPE/AUTHOR and NOTES' TEXT; "[init]" without a name.
        explicit ProgramMetadata (const juce::ValueTree& state);

        // A deep copy of `state` with PROGRAM first holding these texts and a NOTES
        // child holding the notes. Invalid in, invalid out.
        juce::ValueTree createUpdatedValueTree (const juce::ValueTree& state) const;

        static const juce::String defaultName;
        static const juce::Identifier programElement, nameAttribute, typeAttribute, authorAttribute,
            notesElement, textAttribute;
    };

    // Text forms shared by every file the preset code writes. Both ignore the
    // process locale: a preset written in Germany reads back in the US.
    namespace PresetText
    {
        // printf "%.10g": ten significant digits, trailing zeros dropped.
        juce::String formatSignificant (double value);
        // printf "%.10f": ten decimals.
        juce::String formatFixed (double value);

        // Writes with the framework's default text format (UTF-8 declaration,
        // 60-column wrap, CR LF), through a temporary file; true when written.
        bool writeXmlFile (const juce::XmlElement& xml, const juce::File& file);
    }
}
