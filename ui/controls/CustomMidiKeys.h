#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

#include <array>

// The on-screen keyboard: the framework's keyboard on the processor's keyboard state,
// with rounded keys in our own pressed and hovered colours, a veil over the keys
// outside 36..95 and a red mark on the key-tracking key. Playing, lighting, computer
// keys and mouse handling are the framework keyboard's. Message thread only.
class CustomMidiKeys : public juce::MidiKeyboardComponent
{
public:
    static constexpr int lowestUnveiledKey = 36, highestUnveiledKey = 95;
    static constexpr juce::uint32 veilColour = 0x55111111, keyTrackMarkColour = 0x55aa1111;

    explicit CustomMidiKeys (juce::MidiKeyboardState& keyboardState);
    ~CustomMidiKeys() override;

    void paint (juce::Graphics&) override;
    void drawWhiteNote (int midiNoteNumber, juce::Graphics&, juce::Rectangle<float> area, bool isDown, bool isOver,
                        juce::Colour lineColour, juce::Colour textColour) override;
    void drawBlackNote (int midiNoteNumber, juce::Graphics&, juce::Rectangle<float> area, bool isDown, bool isOver,
                        juce::Colour noteFillColour) override;

    // Moves the red mark to the key of a "keyxtrack" value (its integer part) when that
    // key is on the keyboard and differs; true when it moved.
    bool setKeyTrackKey (float keyxtrackValue);

    // The fill of a pressed key: pressed white keys in keyDownColour, black ones darker.
    juce::Colour pressedColour (int midiNoteNumber) const noexcept;

    const juce::Colour keyDownColour { 0xff6242df };
    const juce::Colour keyOverColour { 0xff44577d };
    const juce::Colour outlineDownColour { 0xff222233 };
    const juce::Colour outlineColour { 0xff111111 };
    const float cornerSize = 1.0f;
    static constexpr std::array<int, 12> blackPitchClasses { 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0 };
    int keyTrackKey = 96;

private:
    void drawKey (int midiNoteNumber, juce::Graphics&, juce::Rectangle<float> area, bool isDown, bool isOver,
                  juce::Colour idleColour);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomMidiKeys)
};
