// The main window's sections, handlers, menus, timer and painting. The window's
// skeleton (members, construction order, teardown, its own layout) is MainWindow.cpp.
#include "ui/editor/MainWindow.h"

#include "BinaryData.h"
#include "engine/PluginProcessor.h"
#include "ui/editor/BuildInfo.h"
#include "ui/editor/ExternalOpener.h"
#include "ui/editor/HelpOptionsMenu.h"
#include "ui/presets/MidiCCMapViewer.h"

namespace
{
    // Red, green and blue times 5/7, truncated; alpha kept.
    juce::Colour darkerByFiveSevenths (juce::Colour c)
    {
        const auto scale = [] (juce::uint8 v) { return (juce::uint8) ((float) v * 0.71428573f); };
        return juce::Colour (scale (c.getRed()), scale (c.getGreen()), scale (c.getBlue()), c.getAlpha());
    }

    juce::Image brandLogo (bool darkTheme)
    {
        return darkTheme ? juce::ImageCache::getFromMemory (BinaryData::kelvarinelogomono_png, BinaryData::kelvarinelogomono_pngSize)
                         : juce::ImageCache::getFromMemory (BinaryData::kelvarinelogoduotone_png,
                                                            BinaryData::kelvarinelogoduotone_pngSize);
    }

    juce::Colour lookColourOrBlack (const juce::LookAndFeel& look, int colourId)
    {
        return look.isColourSpecified (colourId) ? look.findColour (colourId) : juce::Colours::black;
    }
}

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
void MainWindow::randomizer (float amount, int group)
{
    kelvarine::ParameterRandomizer::randomizeGroup (*apvts, amount, group, randomSource);

    // The waveform follows at once rather than at its next tick.
    for (int row : shapeParams)
        if (auto* param = apvts->getParameter (FxParams[row].id))
            waveView.parameterValueChanged (row, param->getValue());
    waveView.pendingDirty = false;
    waveView.applyPendingValues();
}

void MainWindow::makeBar()
{
    // The brand bar and the preset toolbar share the strip 26 above the keyboard's
    // top (408); the product logo lies above, in the left margin.
    brandBar.setBounds (2, 382, 342, 24);

    brandBar.versionText = kelvarine::BuildInfo::versionText();
    brandBar.creditsText = credit_text;
    brandBar.updateLayout();

    const auto logo = brandLogo (true);
    toolbarLookAndFeel = std::make_unique<kelvarine::LookAndFeel_SimplyCenteredTextButtons>();
    brandTypeface = toolbarLookAndFeel->cibreoTypeface;
    brandBar.logo = logo;
    brandBar.typeface = brandTypeface;
    brandBar.updateLayout();

    brandBar.linkText = "Velloro";
    brandBar.homePage = kelvarine::BuildInfo::homePage();
    brandBar.updateLayout();

    brandBar.linkX = 0.31f;
    brandBar.updateLayout();

    // A dull red that still stands apart from the dark strip.
    brandBar.linkColour = juce::Colour (0xff111111).contrasting (juce::Colours::white.darker (0.9f), 0.1f).withSaturation (0.5f);
    brandBar.repaint();
    addAndMakeVisible (brandBar);

    // Its save panel and browser take the same look.
    presetsToolbar.setBounds (322, 382, 482, 24);
    presetsToolbar.setPanelsLookAndFeel (toolbarLookAndFeel.get());
    addAndMakeVisible (presetsToolbar);

    productLogo = std::make_unique<kelvarine::show_logo_velloro> (
        juce::ImageCache::getFromMemory (BinaryData::velloro_logo_small_png, BinaryData::velloro_logo_small_pngSize));
    productLogo->setBounds (4, 279, 120, 56);
    productLogo->setAlpha (0.5f);
    addAndMakeVisible (*productLogo);
}

void MainWindow::buildHelpOptionsMenu()
{
    auto menu = kelvarine::HelpOptionsMenu::create ({ showTooltips, showRandomizers, darkTheme });
    const auto options = juce::PopupMenu::Options()
                             .withParentComponent (this)
                             .withTargetComponent (&helpOptionsButton)
                             .withPreferredPopupDirection (juce::PopupMenu::Options::PopupDirection::downwards)
                             .withStandardItemHeight (14)
                             .withDeletionCheck (helpOptionsButton);
    if (mainLookAndFeel != nullptr)
    {
        mainLookAndFeel->setColour (juce::PopupMenu::headerTextColourId, juce::Colour (0xffaaaaaa));
        menu.setLookAndFeel (mainLookAndFeel.get());
    }
    if (menuResultHandler)
        menu.showMenuAsync (options, safeMenuCallback (menuResultHandler));
}

void MainWindow::helpOptionsMenuResult (int result)
{
    using Menu = kelvarine::HelpOptionsMenu;
    if (result < Menu::tooltipsOn || result > Menu::openSupportPage)
        return;

    const bool wasDark = darkTheme;
    const auto chosen = Menu::apply ({ showTooltips, showRandomizers, darkTheme }, result);
    showTooltips = chosen.showTooltips;
    showRandomizers = chosen.showRandomizers;
    darkTheme = chosen.darkTheme;

    if (result == Menu::openHelpDocument)
    {
        // A guide missing from the installation opens nothing and says nothing.
        if (const auto guide = Menu::helpDocument(); guide.existsAsFile())
            kelvarine::ExternalOpener::openDocument (guide);
    }
    else if (result == Menu::openSupportPage)
    {
        kelvarine::ExternalOpener::openWebAddress (kelvarine::BuildInfo::supportPage());
    }

    tooltipWindow.tipsEnabled = showTooltips;
    helpWidget1.setVisible (showTooltips);
    helpWidget2.setVisible (showTooltips);
    for (auto* button : { &randomizeOscillators, &randomizeFilters, &randomizeEnvelopes })
        button->setVisible (showRandomizers);
    updateTextBoxColourAndLookAndFeelChange();

    if (darkTheme != wasDark)
    {
        // From the initial colours every time, so switching back and forth never drifts.
        kelvarine::rewritePanelColours (darkTheme);
        for (juce::Component* c : { (juce::Component*) &topBackdrop, (juce::Component*) &arpBackdrop, (juce::Component*) &flowButton })
        {
            c->setLookAndFeel (mainLookAndFeel.get());
            c->sendLookAndFeelChange();
        }
        repaint();
    }
}

void MainWindow::updateTextBoxColourAndLookAndFeelChange()
{
    if (mainLookAndFeel == nullptr || toolbarLookAndFeel == nullptr || panelButtonLookAndFeel == nullptr)
        return;
    auto* look = mainLookAndFeel.get();

    look->dark = darkTheme;
    look->colourScheme = darkTheme ? kelvarine::OstrelLookAndFeel_V1::getDarkColourScheme()
                                   : kelvarine::OstrelLookAndFeel_V1::getBlueColourScheme();
    look->initialiseColours();

    brandBar.logo = brandLogo (darkTheme);
    brandBar.typeface = brandTypeface;
    brandBar.updateLayout();
    brandBar.repaint();

    ownTempoLabel.setColour (juce::Label::backgroundColourId, juce::Colour (darkTheme ? 0x25aaaaaau : 0x25111111u));

    // These pass the change on to the parts they are made of.
    for (juce::Component* c : { (juce::Component*) &arpView, (juce::Component*) &pad, (juce::Component*) &pitchBendSelector,
                                (juce::Component*) &voiceCountSelector })
    {
        c->setLookAndFeel (look);
        c->sendLookAndFeelChange();
    }
    for (juce::Component* c : { (juce::Component*) &warpMixBlend, (juce::Component*) &warpBeginBlend, (juce::Component*) &noiseEnvelope })
        c->setLookAndFeel (look);
    // A child drawn in a look of its own (the generator panel, the toolbar, the
    // panel buttons) keeps it.
    for (auto* child : getChildren())
        if (&child->getLookAndFeel() == look)
            child->setLookAndFeel (look);

    for (int row = 0; row < kNumParams; ++row)
    {
        if (auto* knob = knobs[(size_t) row].get())
        {
            knob->setColour (juce::Slider::backgroundColourId,
                             darkTheme ? kelvarine::colPlainDark : lookColourOrBlack (*look, juce::Slider::backgroundColourId));
            knob->setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (0xff464498));
            if (row == paramRow ("hr1"))
                knob->setColour (juce::Slider::backgroundColourId, kelvarine::colHarmonics);
            else if (row == paramRow ("qt1"))
                knob->setColour (juce::Slider::backgroundColourId, kelvarine::colQuantize);
            else if (row == paramRow ("pl1"))
                knob->setColour (juce::Slider::backgroundColourId, kelvarine::colPulseMix);
            else if (row == paramRow ("sv1") || row == paramRow ("volume1") || row == paramRow ("qafilter1")
                     || row == paramRow ("drymix") || row == paramRow ("submix"))
                knob->setColour (juce::Slider::backgroundColourId,
                                 darkerByFiveSevenths (look->paletteColour (kelvarine::OstrelLookAndFeel_V1::widgetBackground)));

            // After the colours: a slider makes its text box anew on every colour change.
            if (row == paramRow ("bpfilter1"))
                for (auto* child : knob->getChildren())
                    if (auto* text = dynamic_cast<juce::Label*> (child))
                        text->setFont (arvin.font12);
        }
        if (auto* label = labels[(size_t) row].get())
            label->setColour (juce::Label::textColourId, lookColourOrBlack (*look, juce::Label::textColourId));
    }

    for (auto* toggle : { &arpEditToggle, &hiCtrlToggle, &microtunerEditToggle })
        toggle->setLookAndFeel (panelButtonLookAndFeel.get());

    presetsToolbar.setPanelsLookAndFeel (toolbarLookAndFeel.get());

    brainPanel.resized();
    brainPanel.repaint();
    brainButton.setLookAndFeel (toolbarLookAndFeel.get());
}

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
