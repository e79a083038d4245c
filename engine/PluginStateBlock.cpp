#include "engine/PluginStateBlock.h"
#include "engine/MusicalTables.h"
#include "engine/TextNumbers.h"

#include "engine/FxParams.h"

#include <bitset>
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

    const auto xmlText = decodeUtf8 (bytes + 8, (size_t) juce::jmin (sizeInBytes - 8, storedLength));
    if (! isSafeToParse (xmlText))
        return {};

    auto xml = juce::parseXML (xmlText);
    if (xml != nullptr)
        removeTextElements (*xml);
    return xml;
}

void PluginStateBlock::removeTextElements (juce::XmlElement& element)
{
    // States hold no text; a value tree cannot take it (the framework asserts).
    element.deleteAllTextElements();
    for (auto* child : element.getChildIterator())
        removeTextElements (*child);
}

juce::String PluginStateBlock::decodeUtf8 (const char* data, size_t numBytes)
{
    // The framework's strings assume valid UTF-8 and walk past the end of a broken
    // sequence; only well-formed sequences are kept, anything else becomes U+FFFD.
    std::string valid;
    valid.reserve (numBytes);
    const auto* bytes = reinterpret_cast<const unsigned char*> (data);

    for (size_t i = 0; i < numBytes;)
    {
        const unsigned char lead = bytes[i];
        if (lead == 0)
            break;   // where the framework's reader ends the text too

        if (lead < 0x80)
        {
            valid += (char) lead;
            ++i;
            continue;
        }

        size_t extra = 0;
        unsigned char low = 0x80, high = 0xBF;   // range of the second byte
        if (lead >= 0xC2 && lead <= 0xDF)      extra = 1;
        else if (lead == 0xE0)                 { extra = 2; low = 0xA0; }
        else if (lead == 0xED)                 { extra = 2; high = 0x9F; }   // no surrogates
        else if (lead >= 0xE1 && lead <= 0xEF) extra = 2;
        else if (lead == 0xF0)                 { extra = 3; low = 0x90; }
        else if (lead >= 0xF1 && lead <= 0xF3) extra = 3;
        else if (lead == 0xF4)                 { extra = 3; high = 0x8F; }

        bool wellFormed = extra > 0 && i + extra < numBytes;
        for (size_t k = 1; wellFormed && k <= extra; ++k)
        {
            const unsigned char c = bytes[i + k];
            wellFormed = (k == 1) ? (c >= low && c <= high) : (c >= 0x80 && c <= 0xBF);
        }

        if (wellFormed)
        {
            valid.append (data + i, extra + 1);
            i += extra + 1;
        }
        else
        {
            valid += "\xEF\xBF\xBD";
            ++i;
        }
    }

    return juce::String::fromUTF8 (valid.data(), (int) valid.size());
}

bool PluginStateBlock::isSafeToParse (const juce::String& xmlText, int maxDepth)
{
    // The framework's parser steps over the character that ends a hexadecimal
    // character reference, even when that is the end of the text.
    {
        const auto tail = xmlText.getLastCharacters (12);
        int end = tail.length(), hexDigits = 0;
        while (hexDigits <= 8 && end > 0 && juce::CharacterFunctions::getHexDigitValue (tail[end - 1]) >= 0)
        {
            --end;
            ++hexDigits;
        }
        if (hexDigits <= 8 && end >= 3 && tail.substring (end - 3, end).equalsIgnoreCase ("&#x"))
            return false;
    }

    int depth = 0;
    auto p = xmlText.getCharPointer();

    while (! p.isEmpty())
    {
        if (p.getAndAdvance() != '<')
            continue;

        const auto next = *p;

        if (next == '!')
        {
            if (p.compareIgnoreCaseUpTo (juce::CharPointer_ASCII ("!DOCTYPE"), 8) == 0)
                return false;
            continue;   // comments and CDATA do not nest
        }

        if (next == '?')
            continue;

        if (next == '/')
        {
            --depth;
            continue;
        }

        if (++depth > maxDepth)
            return false;

        // To the end of the opening tag, past quoted attribute values, to see
        // whether it closes itself.
        juce::juce_wchar quote = 0, previous = 0;
        while (! p.isEmpty())
        {
            const auto c = p.getAndAdvance();

            if (quote != 0)
            {
                if (c == quote)
                    quote = 0;
                continue;
            }

            if (c == '"' || c == '\'')
                quote = c;
            else if (c == '>')
            {
                if (previous == '/')
                    --depth;
                break;
            }

            previous = c;
        }
    }

    return true;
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
        if (row >= 0)
            element->setAttribute ("value", juce::String ((double) effectiveDefault (row), 0));
    }
}

void PluginStateBlock::sanitiseParameterValues (juce::ValueTree& state)
{
    static const juce::Identifier idProperty ("id"), valueProperty ("value");

    // The parameter state binds each parameter to the last child carrying its ID,
    // whatever the child's type; that is the one whose value reaches the parameter.
    std::bitset<kNumParams> bound;

    for (int i = state.getNumChildren(); --i >= 0;)
    {
        auto child = state.getChild (i);
        const int row = findParamRow (child.getProperty (idProperty).toString().toRawUTF8());
        if (row < 0 || bound[(size_t) row])
            continue;

        bound[(size_t) row] = true;
        if (! child.hasProperty (valueProperty))
            continue;

        const auto& p = FxParams[row];
        const double value = numberFromVar (child.getProperty (valueProperty));

        if (! std::isfinite (value))
            child.setProperty (valueProperty, (double) effectiveDefault (row), nullptr);
        else if (value < (double) p.minValue || value > (double) p.maxValue)
            child.setProperty (valueProperty, (double) (value < (double) p.minValue ? p.minValue : p.maxValue), nullptr);
    }
}

float PluginStateBlock::restoredTempo (const juce::var& stored) noexcept
{
    const double value = numberFromVar (stored);

    // Narrowing a double beyond the float range is undefined; such a tempo is no tempo.
    if (! std::isfinite (value) || std::abs (value) > (double) FLT_MAX)
        return 120.0f;

    return (float) sanitisedTempo ((double) (float) value);
}
