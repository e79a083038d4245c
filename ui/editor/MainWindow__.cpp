// The main window's sections, handlers, menus, timer and painting. The window's
// skeleton (members, construction order, teardown, its own layout) is MainWindow.cpp.
#include "ui/editor/MainWindow.h"

#include "engine/PluginProcessor.h"
#include "ui/presets/MidiCCMapViewer.h"

#include <algorithm>
#include <cmath>

//==============================================================================
// Sections of the sound controls: not built yet, so the window shows its frame.
void MainWindow::buildSoundControls() {}
void MainWindow::createTopSliders() {}
void MainWindow::setOscControlsVisibility (bool) {}
void MainWindow::updatePitchMulti1Range() {}
void MainWindow::sEditValuesUpdate() {}
void MainWindow::applyVisibilityStateArp() {}
void MainWindow::doLFOWaveActivatesKoobs() {}
void MainWindow::makeCVoices() {}
void MainWindow::makeKtKnobs() {}

//==============================================================================
// 2-D pad targets.
void MainWindow::switchToChoiceXFor2DPad (int) {}
void MainWindow::switchToChoiceYFor2DPad (int) {}
juce::StringArray MainWindow::getStringArrayLbsX (bool) const { return {}; }
juce::StringArray MainWindow::getStringArrayLbsY (bool) const { return {}; }
void MainWindow::installPadTargetHandlers() {}

//==============================================================================
// Randomizers, brand bar, menu, themes, tooltips and the controller-map viewer.
void MainWindow::randomizer (float, int) {}

// The toolbar strip along the keyboard's top edge: the brand bar on the left, the
// preset toolbar on the right, the product logo above.
void MainWindow::makeBar()
{
    // The toolbar look-and-feel; the brand bar draws in its Cibreo face.
    toolbarLookAndFeel = std::make_unique<kelvarine::LookAndFeel_SimplyCenteredTextButtons>();
    brandTypeface = toolbarLookAndFeel->cibreoTypeface;

    // The preset toolbar, 26 above the keyboard's top (408); its save panel and
    // browser take the same look.
    presetsToolbar.setBounds (322, 382, 482, 24);
    presetsToolbar.setPanelsLookAndFeel (toolbarLookAndFeel.get());
    addAndMakeVisible (presetsToolbar);
}

void MainWindow::buildHelpOptionsMenu() {}
void MainWindow::helpOptionsMenuResult (int) {}
void MainWindow::updateTextBoxColourAndLookAndFeelChange() {}
void MainWindow::keepColoursForTheSendLFOSwitch() {}
void MainWindow::applyTooltips() {}

// A snapshot of every binding in a call-out box pointing at the button.
void MainWindow::showMidiCCMapViewer()
{
    kelvarine::MidiCCMapViewer::launch (processor->midiCCManager, ccMapViewButton, *this);
}

//==============================================================================
// Every 60 ms: what the audio thread has published and what waits for a controller.
void MainWindow::timerCallback()
{
    const auto& p = *processor;

    hostTempoLabel.setText (p.publishedHostPlaying.load()
                                ? "[BPM host " + juce::String (p.publishedHostBpm.load(), 2) + "]"
                                : juce::String ("[No host sync ]"),
                            juce::sendNotificationAsync);

    // The send lamps glow with the LFO while a shape is chosen, each only while its depth is set.
    const float lfo = p.displayLfoValue.load();
    const float v = p.getRawValue (paramRow ("lfowave")) > 0.0f && std::isfinite (lfo) ? (1.0f + lfo) * 0.5f : 0.0f;
    const int sendRows[] = { paramRow ("lfoend"), paramRow ("lfoquantize"), paramRow ("lfomix"), paramRow ("lfovolume"),
                             paramRow ("lfoshift") };
    for (size_t i = 0; i < lfoSendLamps.size(); ++i)
    {
        auto& lamp = lfoSendLamps[i];
        const float level = juce::jlimit (0.0f, 1.0f, p.getRawValue (sendRows[i]) > 0.0f ? v : 0.0f);
        lamp.level = level;
        lamp.colour = juce::Colour ((juce::uint8) (255.0f * level), (juce::uint8) (128.0f * level), (juce::uint8) 4);
        lamp.repaint();
    }

    // The rate knob writes its value as note lengths while synced.
    if (const bool synced = lfoSyncToggle.getToggleState(); synced != lfoSyncState)
    {
        lfoSyncState = synced;
        if (auto* rate = knobs[(size_t) paramRow ("lforate")].get(); rate != nullptr && rate->isShowing())
            rate->updateText();
    }

    numberReadout.setText (juce::String ((int) std::nearbyint (waveView.harmonic)), juce::dontSendNotification);

    const bool waiting = std::any_of (midiLearnAttachments.begin(), midiLearnAttachments.end(),
                                      [] (const auto& a) { return a != nullptr && a->isLearning(); });
    ccMapViewButton.setVisible (! waiting);
    ccWaitingLabel.setVisible (waiting);
    if (ccWaitingLabel.isVisible())
    {
        // Red for nine ticks, the label colour for one.
        ++waitingBlinkCounter;
        const auto normal = mainLookAndFeel != nullptr ? mainLookAndFeel->findColour (juce::Label::textColourId)
                                                       : findColour (juce::Label::textColourId);
        ccWaitingLabel.setColour (juce::Label::textColourId,
                                  waitingBlinkCounter % 10 == 0 ? normal : juce::Colour (0xffff0000));
    }
    else
    {
        waitingBlinkCounter = 0;
    }
}

void MainWindow::paint (juce::Graphics& g)
{
    // The window is opaque: every pixel no child covers is the window colour.
    g.fillAll (findColour (juce::ResizableWindow::backgroundColourId));
}
