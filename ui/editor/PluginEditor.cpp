#include "ui/editor/PluginEditor.h"

#include "engine/PluginProcessor.h"

DrovaneAudioProcessorEditor::DrovaneAudioProcessorEditor (DrovaneAudioProcessor& p)
    : juce::AudioProcessorEditor (p), generic (p)
{
    addAndMakeVisible (generic);
    setResizable (true, true);
    setResizeLimits (600, 600 * 440 / 804, 1920, 1920 * 440 / 804);
    setSize (1238, 1238 * 440 / 804);
}

DrovaneAudioProcessorEditor::~DrovaneAudioProcessorEditor() = default;

void DrovaneAudioProcessorEditor::resized()
{
    generic.setBounds (getLocalBounds());
}
