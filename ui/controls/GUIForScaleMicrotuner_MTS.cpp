/*
 * Shows what the microtuning client reports and lets the user choose the scale root. The
 * constructor turns the client's state into text once through statusTextFor(), then links the
 * slider to the processor's scaleRoot. From then on, data flows from the slider to the processor,
 * with rootName() supplying the note name shown beside it.
 */
#include "ui/controls/GUIForScaleMicrotuner_MTS.h"

#include "engine/MTSClient.h"
#include "engine/PluginProcessor.h"
#include "ui/controls/GUIForKBtilt_AndHQ.h"

namespace kelvarine
{
    namespace
    {
        // Note name with octave, middle C written C3; empty outside 0..127.
        juce::String noteNameWithOctave (int key)
        {
            // Key 60 gives "C3" and 69 gives "A3", whereas the keyboard-tilt curve labels middle C
            // as C4.
            return juce::MidiMessage::getMidiNoteName (key, true, true, 3);
        }
    }

    juce::String GUIForScaleMicrotuner_MTS::statusTextFor (MTSClient* client)
    {
        if (client == nullptr)
            return {};

        const bool connected = client->isLoaded() && MTS_HasMaster (client);
        if (! connected)
            return " MTS-ESP Not Connected";

        // Reference key 60 and map start 0 read "C3 (60), Map starts at: C-2". A key outside the
        // MIDI range loses its name, but the reference number is still shown.
        const int ref = MTS_GetRefKey (client);
        const auto refPart = noteNameWithOctave (ref) + " (" + juce::String (ref) + ")";
        const auto mapPart = ", Map starts at: " + noteNameWithOctave (MTS_GetMapStartKey (client));

        // The name comes from another program: read it as UTF-8, whatever it holds.
        const auto scaleName = juce::String::fromUTF8 (MTS_GetScaleName (client));

        return "File: " + scaleName + "\nRoot on file: " + refPart + mapPart + "\n Root can be transposed using the slider";
    }

    juce::String GUIForScaleMicrotuner_MTS::rootName (double value)
    {
        const int n = juce::roundToInt (value);
        if (n < 0 || n >= 128)
            return {};
        return juce::MidiMessage::getMidiNoteName (n, true, false, 3);
    }

    GUIForScaleMicrotuner_MTS::GUIForScaleMicrotuner_MTS (DrovaneAudioProcessor& p) : processor (p)
    {
        statusLabel.setEditable (false, false, false);

        statusText = statusTextFor (processor.mtsClient);
        statusLabel.setText (statusText, juce::dontSendNotification);
        addAndMakeVisible (statusLabel);

        // The range has to be set before the value so that a stored root is clamped: 14 becomes
        // 11.
        rootSlider.setRange (0.0, 11.0, 1.0);
        // The suffix is appended to this text, so value 9 reads "A =Root".
        rootSlider.textFromValueFunction = [] (double v) { return rootName (v); };
        rootSlider.setTextValueSuffix (" =Root");
        addAndMakeVisible (rootSlider);

        // A stored root that is not 0 arrives after the handler is set, which stores
        // the slider's (clamped) value back.
        rootSlider.setValue ((double) processor.scaleRoot.load(), juce::sendNotificationAsync);
        rootSlider.onValueChange = [this] { processor.scaleRoot.store (juce::roundToInt (rootSlider.getValue())); };
    }

    GUIForScaleMicrotuner_MTS::~GUIForScaleMicrotuner_MTS() = default;

    void GUIForScaleMicrotuner_MTS::resized()
    {
        const int w = getWidth(), h = getHeight();

        labelArea = { 2, 0, std::max (0, w - 4), std::max (0, h - 20) };
        statusLabel.setBounds (labelArea);
        // The full status has three lines, so a quarter of the height for each leaves some room.
        // At panel height 100 the label is 80 high and the font 20.
        const auto font = getLookAndFeel().getPopupMenuFont().withHeight (0.25f * (float) labelArea.getHeight());
        if (statusLabel.getFont() != font)
            statusLabel.setFont (font);

        sliderArea = { 2, labelArea.getBottom(), w - 4, 19 };
        rootSlider.setBounds (sliderArea);
        // The text box is read-only, so a note name is not parsed back into a number.
        rootSlider.setTextBoxStyle (juce::Slider::TextBoxLeft, true, w / 3, 19);
    }

    void GUIForScaleMicrotuner_MTS::paint (juce::Graphics& g)
    {
        paintTopPanelBackground (g, *this);
    }
}
