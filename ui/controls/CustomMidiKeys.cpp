/*
 * Restyles the framework's keyboard without touching how it plays. The base class paints the keys
 * through drawWhiteNote and drawBlackNote, which both leave the key shape to drawKey, and paint
 * then lays the veil and the mark over the finished keys.
 */
#include "ui/controls/CustomMidiKeys.h"

#include <cmath>

CustomMidiKeys::CustomMidiKeys (juce::MidiKeyboardState& keyboardState)
    : juce::MidiKeyboardComponent (keyboardState, juce::KeyboardComponentBase::horizontalKeyboard)
{
}

CustomMidiKeys::~CustomMidiKeys() = default;

juce::Colour CustomMidiKeys::pressedColour (int midiNoteNumber) const noexcept
{
    // The double modulo keeps the array index in 0..11 for negative notes too: -1 gives 11. On a
    // black key each colour channel is scaled down, so a green of 66 becomes 47, while alpha is
    // kept.
    const float factor = blackPitchClasses[(size_t) (((midiNoteNumber % 12) + 12) % 12)] != 0 ? 0.71428573f : 1.0f;
    auto scaled = [factor] (juce::uint8 v) { return (juce::uint8) ((float) v * factor); };
    return juce::Colour (scaled (keyDownColour.getRed()), scaled (keyDownColour.getGreen()),
                         scaled (keyDownColour.getBlue()), keyDownColour.getAlpha());
}

void CustomMidiKeys::drawKey (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area, bool isDown,
                              bool isOver, juce::Colour idleColour)
{
    auto r = area;
    juce::Colour fill = idleColour;

    if (isDown)
    {
        fill = pressedColour (midiNoteNumber);
        // A pressed key is drawn slightly smaller, by 0.4 pixels on each side at a corner size of
        // 1.
        r = area.reduced (0.4f * cornerSize);
    }
    else if (isOver)
    {
        fill = keyOverColour;
    }

    g.setColour (fill);
    g.fillRoundedRectangle (r, cornerSize);
    g.setColour (isDown ? outlineDownColour : outlineColour);
    g.drawRoundedRectangle (r, cornerSize, 0.5f * cornerSize);
}

void CustomMidiKeys::drawWhiteNote (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area, bool isDown,
                                    bool isOver, juce::Colour lineColour, juce::Colour textColour)
{
    // lineColour serves as the fill of an idle white key; the outline colour comes from drawKey.
    drawKey (midiNoteNumber, g, area, isDown, isOver, lineColour);

    if (const auto text = getWhiteNoteText (midiNoteNumber); text.isNotEmpty())
    {
        g.setColour (textColour);
        g.setFont (juce::Font (getKeyWidth() * 0.6f * cornerSize).withHorizontalScale (0.8f));
        g.drawText (text, area.withTrimmedLeft (cornerSize).withTrimmedBottom (cornerSize), juce::Justification::centredBottom, false);
    }
}

void CustomMidiKeys::drawBlackNote (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area, bool isDown,
                                    bool isOver, juce::Colour noteFillColour)
{
    drawKey (midiNoteNumber, g, area, isDown, isOver, noteFillColour);
}

void CustomMidiKeys::paint (juce::Graphics& g)
{
    // The keys come first, since the translucent fills below have to lie on top of them.
    juce::MidiKeyboardComponent::paint (g);

    g.setColour (juce::Colour (veilColour));
    for (int note = getRangeStart(); note <= getRangeEnd(); ++note)
        if (note < lowestUnveiledKey || note > highestUnveiledKey)
            g.fillRect (getRectangleForKey (note));

    // Drawn after the veil, so the mark also shows on veiled keys such as its starting key 96.
    if (getRangeStart() <= keyTrackKey && keyTrackKey <= getRangeEnd())
    {
        g.setColour (juce::Colour (keyTrackMarkColour));
        g.fillRect (getRectangleForKey (keyTrackKey));
    }
}

bool CustomMidiKeys::setKeyTrackKey (float keyxtrackValue)
{
    // Checked before the limit and the cast: NaN would pass through jlimit unchanged, and
    // converting it to int is undefined.
    if (! std::isfinite (keyxtrackValue))
        return false;

    // Truncation drops the fraction, so 60.9 marks key 60.
    const auto key = (int) std::trunc (juce::jlimit (-1.0e6f, 1.0e6f, keyxtrackValue));
    // A key outside the range leaves the mark where it was, and an unchanged key costs no repaint.
    if (key < getRangeStart() || key > getRangeEnd() || key == keyTrackKey)
        return false;

    keyTrackKey = key;
    repaint();
    return true;
}
