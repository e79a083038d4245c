/*
 * Carries a preset's name, type, author and notes between plain strings and two children of a
 * state tree, and writes preset files. The constructor and createUpdatedValueTree share one set of
 * identifiers, so texts stored by the second are read back by the first. The number formatters go
 * through one helper that ignores the locale, and the file writer fills a temporary sibling before
 * it takes the target's name.
 */
#include "presets/ProgramMetadata.h"

#include <charconv>
#include <filesystem>

namespace kelvarine
{
    const juce::String ProgramMetadata::defaultName ("[init]");
    const juce::Identifier ProgramMetadata::programElement ("PROGRAM");
    const juce::Identifier ProgramMetadata::nameAttribute ("NAME");
    const juce::Identifier ProgramMetadata::typeAttribute ("TYPE");
    const juce::Identifier ProgramMetadata::authorAttribute ("AUTHOR");
    const juce::Identifier ProgramMetadata::notesElement ("NOTES");
    const juce::Identifier ProgramMetadata::textAttribute ("TEXT");

    ProgramMetadata::ProgramMetadata (const juce::ValueTree& state)
    {
        if (auto program = state.getChildWithName (programElement); program.isValid())
        {
            // The default covers a missing NAME only; a NAME that is present but empty stays
            // empty.
            name = program.getProperty (nameAttribute, defaultName).toString();
            type = program.getProperty (typeAttribute).toString();
            author = program.getProperty (authorAttribute).toString();
        }
        else
        {
            name = defaultName;
        }

        if (auto notes = state.getChildWithName (notesElement); notes.isValid())
            text = notes.getProperty (textAttribute).toString();
    }

    juce::ValueTree ProgramMetadata::createUpdatedValueTree (const juce::ValueTree& state) const
    {
        if (! state.isValid())
            return {};

        // A ValueTree is a handle to shared data, so editing `state` directly would change the
        // caller's tree.
        auto result = state.createCopy();

        auto program = result.getChildWithName (programElement);
        if (! program.isValid())
        {
            program = juce::ValueTree (programElement);
            result.appendChild (program, nullptr);
        }
        // Moves an existing PROGRAM as well as a new one to the front; the other children keep
        // their relative order.
        result.moveChild (result.indexOf (program), 0, nullptr);

        program.setProperty (nameAttribute, name, nullptr);
        program.setProperty (typeAttribute, type, nullptr);
        program.setProperty (authorAttribute, author, nullptr);

        auto notes = result.getChildWithName (notesElement);
        if (! notes.isValid())
        {
            notes = juce::ValueTree (notesElement);
            result.appendChild (notes, nullptr);
        }
        notes.setProperty (textAttribute, text, nullptr);

        return result;
    }

    namespace PresetText
    {
        namespace
        {
            juce::String format (double value, std::chars_format form, int precision)
            {
                // The longest result is a huge negative double in fixed form: sign, 309 digits,
                // point and 10 decimals, 321 characters in all.
                char buffer[400];
                const auto r = std::to_chars (buffer, buffer + sizeof (buffer), value, form, precision);
                if (r.ec != std::errc())
                    return "0";
                // to_chars writes no terminating zero, so the length has to come from the returned
                // end pointer.
                return juce::String (buffer, (size_t) (r.ptr - buffer));
            }
        }

        juce::String formatSignificant (double value) { return format (value, std::chars_format::general, 10); }
        juce::String formatFixed (double value) { return format (value, std::chars_format::fixed, 10); }

        bool writeXmlFile (const juce::XmlElement& xml, const juce::File& file)
        {
            if (file == juce::File())
                return false;

            // The framework's own temporary file is named after the target plus a
            // suffix, which overflows the file-name limit for long preset names; a
            // short sibling name and an atomic rename write any name that fits.
            const auto temp = file.getSiblingFile (".velloro-"
                                                   + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64())
                                                   + ".tmp");
            {
                // The inner scope closes the stream before the rename, since some platforms refuse
                // to rename an open file.
                juce::FileOutputStream out (temp);
                if (! out.openedOk())
                    return false;
                // The stream opens an existing file at its end; rewinding and truncating make it
                // overwrite instead of append.
                out.setPosition (0);
                out.truncate();
                xml.writeTo (out, juce::XmlElement::TextFormat());
                // Buffered bytes may reach the disk only here, so the status is read after the
                // flush to catch a full disk.
                out.flush();
                if (out.getStatus().failed())
                {
                    temp.deleteFile();
                    return false;
                }
            }

            std::error_code ec;
            // Replaces an existing target. The error_code overload reports failure without
            // throwing, and the old file then stays as it was.
            std::filesystem::rename (temp.getFullPathName().toStdString(), file.getFullPathName().toStdString(), ec);
            if (ec)
            {
                temp.deleteFile();
                return false;
            }
            return true;
        }
    }
}
