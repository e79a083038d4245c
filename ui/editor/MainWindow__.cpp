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
// Sections of the sound controls.
namespace
{
    constexpr int rowStart = paramRow ("ps1"), rowTime = paramRow ("pt1"), rowSus = paramRow ("pe1"),
                  rowWidth = paramRow ("hr1"), rowPitch = paramRow ("qt1"), rowPulseMix = paramRow ("pl1"),
                  rowVeloTone = paramRow ("plv"), rowKeyTrackKey = paramRow ("keyxtrack"),
                  rowGainAtKey = paramRow ("gainatkey"), rowGain = paramRow ("volume1"),
                  rowFilterMode = paramRow ("bpfilter1"), rowReso = paramRow ("qafilter1"),
                  rowPeakShift = paramRow ("fffilter1"), rowSat = paramRow ("crap"), rowAttack = paramRow ("attack1"),
                  rowVelocity = paramRow ("velocity1"), rowFastEnv = paramRow ("squaredenv"),
                  rowArpRate = paramRow ("arprate"), rowArpVelo = paramRow ("arpVelo"), rowLfoWave = paramRow ("lfowave"),
                  rowLfoRate = paramRow ("lforate"), rowPitchDepth = paramRow ("lfoend"),
                  rowDepth2 = paramRow ("lfoquantize"), rowMixDepth = paramRow ("lfomix"),
                  rowGainDepth = paramRow ("lfovolume"), rowShiftDepth = paramRow ("lfoshift"),
                  rowSlope = paramRow ("lfoslewrate");

    void removeTextBox (juce::Slider& s) { s.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0); }

    // What the send-2 toggle names: the knob the second LFO send moves instead of its own.
    juce::String send2Caption (bool dwpm, bool on)
    {
        if (dwpm)
            return on ? "Multi1" : "Multi2";
        return on ? "Pitch" : "Width";
    }
}

void MainWindow::buildSoundControls()
{
    auto knob = [this] (int row) { return knobs[(size_t) row].get(); };
    auto label = [this] (int row) { return labels[(size_t) row].get(); };
    const auto dontNotify = juce::dontSendNotification;

    // The main knob row. Start and Sus move in 72 steps; their parameters stay continuous.
    createSlider (rowStart, { 26, 146, 48, 62 }, 14);
    createSlider (rowTime, { 83, 146, 48, 62 }, 14);
    createSlider (rowSus, { 140, 146, 48, 62 }, 14);
    createSlider (rowPitch, { 226, 146, 48, 62 }, 14);
    createSlider (rowWidth, { 283, 146, 48, 48 }, 14);
    createSlider (rowPulseMix, { 340, 146, 48, 48 }, 14);
    for (int row : { rowStart, rowSus })
        knob (row)->setRange (0.0, 1.0, 1.0 / 72.0);
    removeTextBox (*knob (rowWidth));
    removeTextBox (*knob (rowPulseMix));
    label (rowPulseMix)->setText (kelvarine::pulseMixLabel, dontNotify);
    savedPulseMixBounds = knob (rowPulseMix)->getBounds();

    // The filter block, framed from the mode's label down to the peak shift.
    auto* mode = createSlider (rowFilterMode, { 432, 146, 62, 16 }, 14);
    auto* reso = createSlider (rowReso, { 432, 164, 62, 16 }, 0);
    mode->setSliderStyle (juce::Slider::LinearBar);
    reso->setSliderStyle (juce::Slider::LinearBar);
    label (rowFilterMode)->setText ("Select", dontNotify);
    auto* shift = createSlider (rowPeakShift, { 414, reso->getBottom() + 13, 98, 23 }, 12);
    shift->setTextValueSuffix (" ST");
    auto* shiftLabel = label (rowPeakShift);
    shiftLabel->setTopLeftPosition (shiftLabel->getPosition().translated (0, 4));
    shiftLabel->setFont (arvin.font14);
    shiftLabel->setText (kelvarine::mainPeakLabel, dontNotify);
    filterFrame.setBounds (label (rowFilterMode)->getBounds().getUnion (shift->getBounds()).translated (0, -4));
    addAndMakeVisible (filterFrame, 0);
    auto* sat = createSlider (rowSat, { 502, 146, 38, 44 }, 14);
    sat->setTextBoxStyle (juce::Slider::TextBoxBelow, true, 38, 10);
    removeTextBox (*createSlider (rowGain, { 544, 144, 38, 44 }, 12));
    makeKtKnobs();

    // The phase-distortion panel stands over the top strip; the filter mode shows it.
    // (Its six sliders come with the panel: CZView::makeSliders.)
    czView.setBounds (402, 18, 296, 56);
    addAndMakeVisible (czView);

    // Filter mode: the first mode switches the filter off, the last one is the
    // phase-distortion blender, whose panel covers the right of the wave view.
    mode->onValueChange = [this, mode]
    {
        const double v = mode->getValue();
        const bool filterOn = v != mode->getMinimum();
        const bool blender = v == mode->getMaximum();
        for (auto* c : { static_cast<juce::Component*> (knobs[(size_t) rowReso].get()),
                         static_cast<juce::Component*> (knobs[(size_t) rowPeakShift].get()),
                         static_cast<juce::Component*> (envToFilterSlider.get()) })
            if (c != nullptr)
                c->setEnabled (filterOn);
        czView.setVisible (blender);
        const int coveredX = czView.getX() - waveView.getX();
        waveView.coveredArea = blender ? juce::Rectangle<int> (coveredX, 0, waveView.getWidth() - coveredX + 2, waveView.getHeight())
                                       : juce::Rectangle<int>();
        waveView.pathDirty = true;
        waveView.repaint();
    };
    mode->onValueChange();

    // The envelope, its attack shortcut, the fast-envelope switch and the velocity-to-tone knob.
    for (int i = 0; i < 5; ++i)
        createSlider (rowAttack + i, { 629 + 34 * i, 145, 24, 52 }, 12);

    attackShortcut.setBounds (622, 134, 10, 10);
    addAndMakeVisible (attackShortcut);
    attackShortcut.setClickingTogglesState (false);
    attackShortcut.onClick = [this]
    {
        if (auto* attack = apvts->getParameter (FxParams[rowAttack].id))
        {
            // Its own undo step, never part of the edit before it.
            processor->undoManager.beginNewTransaction();
            attack->beginChangeGesture();
            attack->setValueNotifyingHost (attack->convertTo0to1 (0.004f));
            attack->endChangeGesture();
        }
    };

    const int smallKnobY = knob (rowGain)->getBottom() + 8;
    removeTextBox (*createSlider (rowFastEnv, { 632, smallKnobY, 20, 20 }, 0));
    label (rowFastEnv)->setBounds (646, smallKnobY, 56, 20);
    label (rowFastEnv)->setFont (arvin.font12);
    removeTextBox (*createSlider (rowVeloTone, { 716, smallKnobY, 20, 20 }, 0));
    label (rowVeloTone)->setBounds (724, smallKnobY, 82, 20);
    label (rowVeloTone)->setFont (arvin.font12);
    label (rowVeloTone)->setText ("Velo to Tone", dontNotify);

    createTopSliders();

    // The oscillator help, the two selector rows and the number readout in the pitch-track row's place.
    helpWidget1.setBounds (knob (rowPitch)->getX() - 7, 196, 12, 12);
    addAndMakeVisible (helpWidget1);

    pitchTrackRow.setBounds (knob (rowWidth)->getX() + 3, helpWidget1.getY() - 1, 42, 14);
    numberReadout.setBounds (pitchTrackRow.getBounds().translated (11, -1));
    oscModelRow.setBounds (savedPulseMixBounds.getX() - 5, helpWidget1.getY() - 1, 58, 14);
    struct Selector { kelvarine::ButtonsSetN& row; const char* id; const juce::StringArray& items; };
    for (const auto& selector : { Selector { pitchTrackRow, "md1", typeLabels }, Selector { oscModelRow, "oscchoice", oscLabels } })
    {
        selector.row.setComponentID (selector.id);
        for (const auto& item : selector.items)
            selector.row.addItem (item);
        // Each click is its own undo step.
        if (auto* parameter = apvts->getParameter (selector.id))
            selector.row.setupAsync (*parameter, &processor->undoManager);
        addAndMakeVisible (selector.row);
    }
    // The opposite of the model, so that the model switch acts on its first call.
    oscModelIsDwpm = processor->getRawValue (paramRow ("oscchoice")) <= 0.5f;
    pitchTrackRow.onChange = [this] (int) { updatePitchMulti1Range(); };
    oscModelRow.onChange = [this] (int index)
    {
        if (! isShowing())
            return;
        updatePitchMulti1Range();
        setOscControlsVisibility (index == 1);
    };
    addChildComponent (numberReadout);
    updatePitchMulti1Range();

    // The key-tracking panel opens over the top strip from its "Hi-Ctrl" button.
    // (The panel's own text takes the 12-point font, and the button its handler,
    // with the panel and the top bar.)
    keyTrackPanel.setBounds (204, 18, 360, 56);
    addChildComponent (keyTrackPanel);
    hiCtrlToggle.setBounds (342, 75, 44, 12);
    addAndMakeVisible (hiCtrlToggle);

    waveView.setBounds (24, 24, 756, 44);
    waveView.processor = processor;
    addAndMakeVisible (waveView, 0);
    waveView.listenToShapeParameters (*apvts);

    // The arpeggiator: its rate knob is placed by the window's layout, its editor
    // builds its own rows (ArpView::makeSliders, with the section views).
    createSlider (rowArpRate, {}, 0)->setSliderStyle (juce::Slider::LinearHorizontal);
    addAndMakeVisible (arpView);

    // Either velocity amount makes the arpeggiator's velocity pattern mean something.
    auto velocityPatternRule = [this]
    {
        auto* pattern = knobs[(size_t) rowArpVelo].get();
        auto* velocity = knobs[(size_t) rowVelocity].get();
        auto* veloTone = knobs[(size_t) rowVeloTone].get();
        if (pattern != nullptr && velocity != nullptr && veloTone != nullptr)
            pattern->setEnabled (veloTone->getValue() > 0.0 || velocity->getValue() > 0.0);
    };
    knob (rowVelocity)->onValueChange = velocityPatternRule;
    knob (rowVeloTone)->onValueChange = velocityPatternRule;
    velocityPatternRule();

    // (The "Edit" toggle and the tempo labels are configured with the top bar.)
    sEditValuesUpdate();
    arpOnToggle.setComponentID ("arpon");
    addAndMakeVisible (arpOnToggle);
    arpOnAttachment = std::make_unique<ButtonAttachment> (*apvts, "arpon", arpOnToggle);
    arpOnToggle.onClick = [this]
    {
        applyVisibilityStateArp();
        arpBackdrop.repaint();
    };
    applyVisibilityStateArp();

    // The LFO row: five send depths under the knobs they modulate, slope, rate and shape.
    auto sendDepth = [this] (int row, int x) { return createSlider (row, { x, 236, 38, 38 }, 14); };
    sendDepth (rowPitchDepth, knob (rowSus)->getX() + 3);
    sendDepth (rowDepth2, knob (rowWidth)->getX() - 32);
    sendDepth (rowMixDepth, savedPulseMixBounds.getCentreX() - 19);
    sendDepth (rowShiftDepth, knob (rowPeakShift)->getBounds().getCentreX() - 34);
    sendDepth (rowGainDepth, knob (rowGain)->getBounds().getCentreX() - 19);
    removeTextBox (*createSlider (rowSlope, { 629, 236, 44, 38 }, 12));
    label (rowSlope)->setBounds (label (rowSlope)->getBounds().expanded (24, 0));
    createSlider (rowLfoRate, { 681, 236, 48, 56 }, 14);
    auto* wave = createSlider (rowLfoWave, { 747, 236, 48, 56 }, 14);
    wave->onValueChange = [this] { doLFOWaveActivatesKoobs(); };

    struct Bound { kelvarine::ClickToggle& toggle; const char* id; std::unique_ptr<ButtonAttachment>& attachment; juce::Rectangle<int> area; };
    const int waveCentreY = wave->getBounds().getCentreY();
    for (const auto& b : { Bound { lfoSyncToggle, "lfosync", lfoSyncAttachment, { 670, 278, 14, 14 } },
                           Bound { lfoRateDivToggle, "lforatediv", lfoRateDivAttachment, { 726, 278, 14, 14 } },
                           Bound { send2TargetToggle, "lfo2quantize", send2TargetAttachment, { 302, waveCentreY - 24, 31, 14 } } })
    {
        b.toggle.setBounds (b.area);
        b.toggle.setComponentID (b.id);
        addAndMakeVisible (b.toggle);
        b.attachment = std::make_unique<ButtonAttachment> (*apvts, b.id, b.toggle);
    }
    lfoSyncState = apvts->getParameter ("lfosync")->getValue() > 0.0f;

    // The send-2 toggle looks switched on either way and names its target instead.
    send2TargetToggle.setConnectedEdges (juce::Button::ConnectedOnBottom);
    send2TargetToggle.onStateChange = [this]
    {
        const bool on = send2TargetToggle.getToggleState();
        send2TipOffset = on ? -5.0f : 5.0f;
        repaint (send2ArrowArea.getSmallestIntegerContainer().getIntersection (getLocalBounds()));
        const auto caption = send2Caption (processor->getRawValue (paramRow ("oscchoice")) > 0.5f, on);
        if (send2TargetToggle.getButtonText() != caption)
            send2TargetToggle.setButtonText (caption);
        keepColoursForTheSendLFOSwitch();
    };
    const bool send2On = apvts->getParameter ("lfo2quantize")->getValue() >= 0.5f;
    send2TipOffset = send2On ? -5.0f : 5.0f;
    send2TargetToggle.setToggleState (send2On, juce::sendNotificationSync);
    send2TargetToggle.setButtonText (send2Caption (processor->getRawValue (paramRow ("oscchoice")) > 0.5f, send2On));
    keepColoursForTheSendLFOSwitch();

    lfoCaption.setBounds (382, 242, 52, 14);
    lfoCaption.setFont (arvin.font14);
    lfoCaption.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (lfoCaption);
    doLFOWaveActivatesKoobs();

    // Each send depth lights its lamp to its right, level with the shape knob's centre.
    size_t i = 0;
    for (int row : { rowPitchDepth, rowDepth2, rowMixDepth, rowGainDepth, rowShiftDepth })
        lfoSendGeometry[i++] = knob (row)->getRight();
    lfoSendGeometry[5] = wave->getBounds().getCentreX();
    lfoSendGeometry[6] = waveCentreY;
    auto placeLamp = [this] (kelvarine::PassiveLed& lamp, int x)
    {
        lamp.setBounds (x + 11, lfoSendGeometry[6] - 4, 8, 8);
        addAndMakeVisible (lamp);
    };
    for (size_t lamp = 0; lamp < lfoSendLamps.size(); ++lamp)
        placeLamp (lfoSendLamps[lamp], lfoSendGeometry[lamp]);

    lfoDisplay.setBounds (668, lfoSyncToggle.getBottom() + 4, 132, 28);
    lfoDisplay.attachToParameters (*apvts);
    addAndMakeVisible (lfoDisplay);

    vibratoPanel.setBounds (0, 219, 134, 56);
    for (int row = paramRow ("vibdepth"); row <= paramRow ("vibatck"); ++row)
        if (auto* l = label (row))
            l->setFont (arvin.font12);
    addAndMakeVisible (vibratoPanel);

    // The mode rule ran before the top strip's env-to-filter slider existed and
    // before the wave view had its place: bring both in line.
    mode->onValueChange();
}
void MainWindow::createTopSliders() {}
void MainWindow::setOscControlsVisibility (bool) {}
void MainWindow::updatePitchMulti1Range() {}
void MainWindow::sEditValuesUpdate() {}
void MainWindow::applyVisibilityStateArp() {}
void MainWindow::doLFOWaveActivatesKoobs() {}
void MainWindow::makeCVoices() {}
void MainWindow::makeKtKnobs()
{
    // The key-tracking key and the gain there, under the gain knob.
    auto* gain = knobs[(size_t) rowGain].get();
    if (gain == nullptr)
        return;

    const int y = gain->getBottom() + 8;
    auto* key = createSlider (rowKeyTrackKey, { gain->getX() - 5, y, 20, 20 }, 0);
    auto* gainAtKey = createSlider (rowGainAtKey, { gain->getX() + 23, y, 20, 20 }, 0);
    for (auto* k : { key, gainAtKey })
    {
        removeTextBox (*k);
        kelvarine::setValuePopup (*k, true, true, 2000);
    }
    key->setTextValueSuffix (" target key");
    gainAtKey->setTextValueSuffix (" gain at target, for Kt curve");

    // The keyboard marks the key-tracking key. The parameter's own value: the raw
    // value the state keeps is updated after the knob hears of an outside change.
    key->onValueChange = [this]
    {
        if (auto* parameter = apvts->getParameter (FxParams[rowKeyTrackKey].id))
            keyboard.setKeyTrackKey (parameter->convertFrom0to1 (parameter->getValue()));
    };
    key->onValueChange();
}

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
void MainWindow::applyTooltips()
{
    using namespace velloro_tips;

    // Every control that carries its parameter's ID.
    applyParamTooltipsByComponentID (*this);

    // Controls bound to a parameter whose ID they do not carry.
    for (auto [slider, row] : { std::pair { beatingSlider.get(), paramRow ("oscfix") },
                                std::pair { warpTimeSlider.get(), paramRow ("wr3") },
                                std::pair { envToHarmonicsSlider.get(), paramRow ("env2harmonics") },
                                std::pair { envToFilterSlider.get(), paramRow ("envfilter1") } })
        if (slider != nullptr)
            setTip (slider->slider, row);
    setTip (noiseHighPassEntry, paramRow ("sf1"));
    setTip (masterPitchEntry, paramRow ("masterpitch"));

    // The controls of no parameter, in id order.
    setTip (helpWidget1, processor->getRawValue (paramRow ("oscchoice")) > 0.5f ? oscHelpDwpm : oscHelpAmfm);
    const std::pair<juce::Component*, UiTipId> others[] = {
        { &helpWidget2, warpHelp },
        { &attackShortcut, attackFast },
        { &hiCtrlToggle, hiCtrl },
        { &arpEditToggle, arpEdit },
        { &hostTempoLabel, hostState },
        { &ownTempoLabel, ownBpm },
        { &microtunerEditToggle, microtunerEdit },
        { &padViewToggle, padView },
        { &padXButton, padTargetX },
        { &padYButton, padTargetY },
        { &ccMapViewButton, ccMapView },
        { &flowButton, viewFlow },
        { &brainButton, generatorOpen },
        { &helpOptionsButton, helpOptions },
    };
    for (auto [control, id] : others)
        setTip (*control, id);
}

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
