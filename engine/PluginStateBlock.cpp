#include "engine/PluginStateBlock.h"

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

    // The decoder looks up to three bytes ahead inside a multi-byte sequence; the
    // zero padding stops it at the end of the copy.
    const auto length = (size_t) juce::jmin (sizeInBytes - 8, storedLength);
    juce::HeapBlock<char> text (length + 4, true);
    std::memcpy (text.get(), bytes + 8, length);

    const juce::String xmlText (juce::CharPointer_UTF8 (text.get()), juce::CharPointer_UTF8 (text.get() + length));
    if (! isSafeToParse (xmlText))
        return {};

    return juce::parseXML (xmlText);
}

bool PluginStateBlock::isSafeToParse (const juce::String& xmlText, int maxDepth)
{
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
        const double value = (double) child.getProperty (valueProperty);

        if (! std::isfinite (value))
            child.setProperty (valueProperty, (double) effectiveDefault (row), nullptr);
        else if (value < (double) p.minValue || value > (double) p.maxValue)
            child.setProperty (valueProperty, (double) (value < (double) p.minValue ? p.minValue : p.maxValue), nullptr);
    }
}

float PluginStateBlock::restoredTempo (const juce::var& stored) noexcept
{
    const double value = (double) stored;

    // Narrowing a double beyond the float range is undefined; such a tempo is no tempo.
    if (! std::isfinite (value) || std::abs (value) > (double) FLT_MAX)
        return 120.0f;

    const auto tempo = (float) value;
    if (! (tempo > 0.0f))
        return 120.0f;

    return juce::jlimit (1.0f, 999.0f, tempo);
}
