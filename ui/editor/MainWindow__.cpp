// The main window's sections, handlers, menus, timer and painting. The window's
// skeleton (members, construction order, teardown, its own layout) is MainWindow.cpp.
#include "ui/editor/MainWindow.h"

#include "engine/PluginProcessor.h"
#include "ui/presets/MidiCCMapViewer.h"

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
void MainWindow::timerCallback() {}

void MainWindow::paint (juce::Graphics& g)
{
    // The window is opaque: every pixel no child covers is the window colour.
    g.fillAll (findColour (juce::ResizableWindow::backgroundColourId));
}
