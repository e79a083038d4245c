/*
 * Checks plug-in state where it passes between stored bytes and live parameters. When loading, a
 * block is validated and parsed, and parameter values in the resulting tree become usable numbers;
 * when saving, empty values are filled with defaults. The functions share no data, so the caller
 * keeps the order: sanitising comes before the parameter state reads the tree.
 */
#include "engine/PluginStateBlock.h"
#include "engine/MusicalTables.h"
#include "engine/TextNumbers.h"

#include "engine/FxParams.h"

#include <cfloat>
#include <cmath>

std::unique_ptr<juce::XmlElement> PluginStateBlock::readXml (const void* data, int sizeInBytes)
{
    constexpr juce::uint32 magic = 0x21324356;   // "VC2!"

    if (data == nullptr || sizeInBytes <= 8)
        return {};

    const auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != magic)
        return {};

    // Read as a signed length like the framework does: above 2^31 it is refused.
    const auto storedLength = (int) juce::ByteOrder::littleEndianInt (bytes + 4);
    if (storedLength <= 0)
        return {};

    // A stored length larger than the block is cut to the bytes present: 100 bytes claiming 500
    // hand over only 92.
    return StoredXmlReader::parse (bytes + 8, (size_t) juce::jmin (sizeInBytes - 8, storedLength), limits);
}

void PluginStateBlock::fillInEmptyValues (juce::XmlElement& stateXml)
{
    for (auto* element : stateXml.getChildIterator())
    {
        if (! element->getTagName().equalsIgnoreCase ("PARAM"))
            continue;

        // By position, as the parameter state writes them: id first, value second.
        const int numAttributes = element->getNumAttributes();
        const auto idText = numAttributes > 0 ? element->getAttributeValue (0) : juce::String();
        const auto valueText = numAttributes > 1 ? element->getAttributeValue (1) : juce::String();

        if (valueText.isNotEmpty())
            continue;

        const int row = findParamRow (idText.toRawUTF8());
        // Zero decimal places selects the default number format here, not rounding to a whole
        // number.
        if (row >= 0)
            element->setAttribute ("value", juce::String ((double) effectiveDefault (row), 0));
    }
}

void PluginStateBlock::sanitiseParameterValues (juce::ValueTree& state, const juce::AudioProcessorValueTreeState& parameters)
{
    static const juce::Identifier idProperty ("id"), valueProperty ("value");

    for (auto child : state)
    {
        if (! child.hasProperty (valueProperty))
            continue;

        if (auto* parameter = parameters.getParameter (child.getProperty (idProperty).toString()))
        {
            const auto stored = child.getProperty (valueProperty);
            const auto range = storedRangeOf (*parameter);
            // Text that passes the check stays exactly as stored; anything else is replaced by a
            // number, without an undo step.
            if (! (stored.isString() && keepsStoredText (stored.toString(), range)))
                child.setProperty (valueProperty, sanitisedNumber (stored, range), nullptr);
        }
    }
}

float PluginStateBlock::restoredTempo (const juce::var& stored)
{
    // The widest double range leaves finite tempos to the later limits; 120 is the fallback.
    const double value = sanitisedNumber (stored, { -DBL_MAX, DBL_MAX, 120.0 });

    // Narrowing a double beyond the float range is undefined; such a tempo is no tempo.
    if (std::abs (value) > (double) FLT_MAX)
        return 120.0f;

    return (float) sanitisedTempo ((double) (float) value);
}
