#include "ui/editor/MainWindow.h"

#include "BinaryData.h"
#include "engine/PluginProcessor.h"

#include <algorithm>

using kelvarine::NameDisplay;
using kelvarine::SliderKnob;

namespace
{
    // Knob rows whose name label is wider than the knob by 12 on each side.
    bool hasWideLabel (int row)
    {
        for (int r : { 0, 2, 3, 7, 22, 24, 38, 42, 50 })
            if (r == row)
                return true;
        return false;
    }

    // Relies on the parameter table keeping all envelope rows together: a row inserted between
    // these two would also become a vertical slider.
    bool isEnvelopeSlider (int row) { return row >= paramRow ("attack1") && row <= paramRow ("velocity1"); }

    bool isLfoSendDepth (int row)
    {
        // createSlider gives these rows a small up arrow in place of their name, and no text box.
        return row == paramRow ("lfoend") || row == paramRow ("lfoquantize") || row == paramRow ("lfomix")
               || row == paramRow ("lfovolume") || row == paramRow ("lfoshift");
    }

    // Knobs whose controller learning is offered elsewhere or not at all.
    bool learnsNoController (int row)
    {
        return row == paramRow ("pbrange") || row == paramRow ("numvoices") || row == paramRow ("masterpitch")
               || row == paramRow ("microtuner");
    }

    const juce::String upArrow = juce::String::fromUTF8 ("\xe2\x86\x91");   // U+2191
}

MainWindow::MainWindow (DrovaneAudioProcessor& p, StructSetting* s)
    : tooltipWindow (this, 260),
      setting (s),
      apvts (&p.apvts),
      processor (&p),
      arvin (this),
      brainPanel (p.brain, p.presetManager, p.apvts, &p.undoManager),
      keyboard (p.keyboardState),
      presetsToolbar (p.presetManager, &p.undoManager, p.filterTreeState),
      microtunerPanel (p),
      vibratoPanel (p, knobs.data(), labels.data(), atts.data()),
      keyTrackPanel (p, knobs.data(), labels.data(), atts.data()),
      randomizerImage (juce::ImageCache::getFromMemory (BinaryData::randomizer_png, BinaryData::randomizer_pngSize))
{
    // The members above are the first nine phases of construction, in declaration order.

    // The keyboard's own colours, set as soon as it exists; makeBar places it.
    keyboard.setColour (juce::MidiKeyboardComponent::upDownButtonBackgroundColourId, juce::Colours::transparentBlack);
    keyboard.setColour (juce::MidiKeyboardComponent::blackNoteColourId, juce::Colour (0xff242424));
    keyboard.setColour (juce::MidiKeyboardComponent::whiteNoteColourId, juce::Colour (0xfff2f2f2));
    keyboard.setOpaque (true);

    // The main look becomes the application's default, so the wrapper's own dialogs share it.
    mainLookAndFeel = std::make_unique<kelvarine::OstrelLookAndFeel_V2>();
    mainLookAndFeel->colourScheme = darkTheme ? kelvarine::OstrelLookAndFeel_V1::getDarkColourScheme()
                                              : kelvarine::OstrelLookAndFeel_V1::getBlueColourScheme();
    mainLookAndFeel->initialiseColours();
    juce::Desktop::getInstance().setDefaultLookAndFeel (mainLookAndFeel.get());
    panelButtonLookAndFeel = std::make_unique<kelvarine::LookAndFeel_PanelBtns>();

    topBackdrop.bandHeight = 44;
    addAndMakeVisible (topBackdrop, 0);

    if (setting == nullptr)
        return;

    currentWidth = setting->value[StructSetting::windowWidth];
    buildSoundControls();
    addAndMakeVisible (flowButton);

    masterMixBar = std::make_unique<MasterMixBar> (p, knobs.data(), labels.data(), atts.data());
    masterMixBar->setBounds (1, 324, 802, 51);
    addAndMakeVisible (*masterMixBar);
    makeCVoices();

    pad.setBounds (600, 23, 161, 161);
    addChildComponent (pad);
    pad.thumbSize = (float) pad.getWidth() * 0.1f;
    pad.margin = pad.thumbSize * 0.5f;
    // A faint copy of the knob picture (the look-and-feel still draws its knobs with
    // the cached original), kept but not shown: the pad's handlers set its cursors.
    auto cursorImage = juce::ImageCache::getFromMemory (BinaryData::knob_png, BinaryData::knob_pngSize).createCopy();
    if (cursorImage.isValid())
    {
        cursorImage.multiplyAllAlphas (0.5f);
        const juce::ScaledImage scaled (cursorImage, 16.0);
        padImageCursor = juce::MouseCursor (scaled, scaled.getScaledBounds().getCentre().toInt());
    }
    padXButton.setBounds (502, topRowY, 80, 14);
    padYButton.setBounds (padXButton.getRight(), topRowY, 80, 14);
    padViewToggle.setBounds (padYButton.getRight(), topRowY, 40, 14);
    padViewToggle.setComponentID ("[XY]view");
    addAndMakeVisible (padXButton);
    addAndMakeVisible (padYButton);
    addAndMakeVisible (padViewToggle);
    switchToChoiceXFor2DPad (setting->value[StructSetting::padTargetX]);
    switchToChoiceYFor2DPad (setting->value[StructSetting::padTargetY]);
    installPadTargetHandlers();

    attachMidiLearnToKnobs();
    ccMapViewButton.onClick = [this] { showMidiCCMapViewer(); };
    addAndMakeVisible (ccMapViewButton);
    ccWaitingLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (ccWaitingLabel);

    setOpaque (true);
    makeBar();
    setOscControlsVisibility (p.getRawValue (paramRow ("oscchoice")) > 0.5f);

    arpEditView = setting->value[StructSetting::arpView] == 1 && p.getRawValue (paramRow ("arpon")) >= 0.5f;
    arpEditToggle.setToggleState (arpEditView, juce::sendNotification);
    // Through the panel's own show operation, so its record of being shown stays true.
    if (arpView.isVisible() != arpEditView)
    {
        arpView.shown = arpView.isVisible();
        showArpEditor (arpEditView);
    }

    showRandomizers = setting->value[StructSetting::randomizers] == 1;
    showTooltips = setting->value[StructSetting::showTooltips] == 1;
    menuResultHandler = [this] (int result) { helpOptionsMenuResult (result); };

    helpOptionsButton.setBounds (713, 2, 89, 14);
    addAndMakeVisible (helpOptionsButton);
    helpOptionsButton.setLookAndFeel (mainLookAndFeel.get());
    tooltipWindow.tipsEnabled = showTooltips;
    updateTextBoxColourAndLookAndFeelChange();
    helpOptionsButton.onClick = [this] { buildHelpOptionsMenu(); };

    int group = 1, y = 25;
    for (auto* button : { &randomizeOscillators, &randomizeFilters, &randomizeEnvelopes })
    {
        button->setBounds (708, y, 92, 12);
        button->onClick = [this, button, group] { randomizer (randomizerAmountAt (*button), group); };
        addChildComponent (*button);
        button->setVisible (showRandomizers);
        ++group;
        y += 16;
    }
    brainButton.setBounds (281, presetsToolbar.getY() + 2, 36, std::max (0, presetsToolbar.getHeight() - 2));
    brainButton.setLookAndFeel (toolbarLookAndFeel.get());
    addAndMakeVisible (brainButton);
    brainPanel.setBounds (0, 0, 345, 378);
    addChildComponent (brainPanel);
    brainButton.onClick = [this] { brainPanel.toggleVisibility(); };

    darkTheme = setting->value[StructSetting::colours] == 1;
    // The panels read the shared colours as they paint: a window opening in the
    // light theme must not paint its first frame in the dark ones.
    kelvarine::rewritePanelColours (darkTheme);
    updateTextBoxColourAndLookAndFeelChange();
    applyTooltips();

    addChildComponent (valuePopup);
    valuePopup.setLookAndFeel (mainLookAndFeel.get());
    valuePopup.attachToMarkedSliders (*this);
    keepKeyboardFocusOffControls();

    // The sound the window opens on came by a load too.
    loadWatcher.onLoad = [this] { loadArrived(); };
    apvts->state.addListener (&loadWatcher);
    loadArrived();
    startTimer (60);
}

MainWindow::~MainWindow()
{
    apvts->state.removeListener (&loadWatcher);
    waveView.removeParameterListeners();
    stopTimer();

    if (setting != nullptr)
    {
        setting->value[StructSetting::windowWidth] = currentWidth;
        setting->value[StructSetting::arpView] = arpEditView ? 1 : 0;
        setting->value[StructSetting::showTooltips] = showTooltips ? 1 : 0;
        setting->value[StructSetting::colours] = darkTheme ? 1 : 0;
        setting->value[StructSetting::randomizers] = showRandomizers ? 1 : 0;
        writeSettings (*setting);
    }

    for (auto* child : getChildren())
        child->setLookAndFeel (nullptr);
    if (&juce::Desktop::getInstance().getDefaultLookAndFeel() == mainLookAndFeel.get())
        juce::Desktop::getInstance().setDefaultLookAndFeel (nullptr);

    // Every attachment goes before any knob does.
    for (auto& att : atts)
        att.reset();
}

//==============================================================================
void MainWindow::resized()
{
    topBackdrop.setBounds (0, 72, getWidth(), 142);

    // The arpeggiator section is placed around its rate knob.
    if (auto* rateKnob = knobs[(size_t) paramRow ("arprate")].get(); rateKnob != nullptr)
    {
        // resized can run before this row's knob and label exist; the section then keeps its old
        // place.
        if (auto* rateLabel = labels[(size_t) paramRow ("arprate")].get(); rateLabel != nullptr)
        {
            arpBackdrop.setBounds (140, 269, 524, 52);
            rateLabel->setBounds (222, 295, 32, 24);
            rateLabel->setText ("Rate", juce::dontSendNotification);
            rateLabel->setFont (arvin.font12);
            rateKnob->setBounds (254, 295, 111, 24);
            // Replaces the box below the knob that createSlider sets: 32 of the 111 points go to a
            // read-only box on the right, leaving 79 for the slider.
            rateKnob->setTextBoxStyle (juce::Slider::TextBoxRight, true, 32, 24);
            arpSummaryLabel.setBounds (365, 300, 82, 14);
            // The view opens upwards: its top is 300 - 96 = 204 and its height 92, so it ends at
            // 296, 4 above the summary label.
            arpView.setBounds (arpSummaryLabel.getX(), arpSummaryLabel.getY() - 96, 250, 92);
            arpEditToggle.setBounds (447, 302, 40, 12);
            hostTempoLabel.setBounds (491, 300, 82, 14);
            ownTempoLabel.setBounds (573, 300, 60, 14);
            arpOnToggle.setBounds (172, arpEditToggle.getY() - 2, 48, 14);
        }
    }

    // The controller-map button and the learn hint share one place; the timer shows one of them.
    const auto pb = pitchBendSelector.getBounds();
    // Both places are taken from the selector's current bounds, so a moved selector needs another
    // resized to bring them along.
    ccMapViewButton.setBounds (pb.getRight() + 8, pb.getY(), 56, pb.getHeight());
    ccWaitingLabel.setFont (arvin.font14);
    ccWaitingLabel.setBounds (pb.getRight() + 8, pb.getY(), 92, pb.getHeight());

    flowButton.setBounds (2, 60, 20, 12);
}

namespace
{
    // The on-screen keyboard first whenever the window itself is asked for a
    // component to focus; everything else as the framework finds it.
    class KeyboardFirstTraverser : public juce::KeyboardFocusTraverser
    {
    public:
        KeyboardFirstTraverser (juce::Component& w, juce::Component& k) : window (w), keys (k) {}

        juce::Component* getDefaultComponent (juce::Component* parent) override
        {
            if (parent == &window && keys.isShowing() && keys.isEnabled() && keys.getWantsKeyboardFocus())
                return &keys;
            return juce::KeyboardFocusTraverser::getDefaultComponent (parent);
        }

    private:
        juce::Component& window;
        juce::Component& keys;
    };
}

MainWindow::FocusKeeper::FocusKeeper (MainWindow& w) : window (w)
{
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

MainWindow::FocusKeeper::~FocusKeeper()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
}

void MainWindow::FocusKeeper::globalFocusChanged (juce::Component* focused)
{
    // A text field that closes gives the focus away rather than to its parent, and
    // a focused control can go: while the window is the active one, nowhere means
    // the keyboard. (An inactive window keeps its peer's own record of the focus.)
    if (focused != nullptr || ! window.isShowing())
        return;
    if (auto* peer = window.getPeer(); peer != nullptr && peer->isFocused())
        window.grabKeyboardFocus();
}

std::unique_ptr<juce::ComponentTraverser> MainWindow::createKeyboardFocusTraverser()
{
    return std::make_unique<KeyboardFirstTraverser> (*this, keyboard);
}

void MainWindow::keepKeyboardFocusOffControls()
{
    const std::function<void (juce::Component&)> visit = [&] (juce::Component& c)
    {
        if (&c == &keyboard || &c == &presetsToolbar.savePanel || &c == &presetsToolbar.browser || &c == &brainPanel)
            return;
        // Not wanting the focus, a click still passes it on to the keyboard when
        // nothing in the window has it (see createKeyboardFocusTraverser).
        if (dynamic_cast<juce::Button*> (&c) != nullptr || dynamic_cast<juce::ComboBox*> (&c) != nullptr
            || dynamic_cast<kelvarine::SliderXY*> (&c) != nullptr)
            c.setWantsKeyboardFocus (false);
        for (auto* child : c.getChildren())
            visit (*child);
    };
    visit (*this);
}

std::function<void (int)> MainWindow::safeMenuCallback (std::function<void (int)>& handler)
{
    // A menu can answer after the window is gone. SafePointer is null by then, and it is tested
    // before the reference is touched. Pass only a member as `handler`: a local one would dangle.
    // A handler assigned later is the one that gets called.
    return [window = juce::Component::SafePointer<MainWindow> (this), &handler] (int result)
    {
        // `handler` is a member: it lives exactly as long as the window.
        if (window != nullptr && handler)
            handler (result);
    };
}

void MainWindow::attachMidiLearnToKnobs()
{
    for (int row = 0; row < kNumParams; ++row)
    {
        auto* knob = knobs[(size_t) row].get();
        if (knob == nullptr || learnsNoController (row))
            continue;

        auto* parameter = apvts->getParameter (FxParams[row].id);
        // One attachment for each parameter makes the method repeatable: a second call adds
        // attachments only for knobs whose parameter has none yet.
        const bool attached = std::any_of (midiLearnAttachments.begin(), midiLearnAttachments.end(),
                                           [parameter] (const auto& a) { return a->getParameter() == parameter; });
        if (! attached)   // the attachment listens to the knob and its text box itself
            midiLearnAttachments.push_back (std::make_unique<kelvarine::MidiCCLearnAttachment> (
                processor->midiCCManager, *knob, *this, parameter));
    }
}

//==============================================================================
NameDisplay* MainWindow::createPassiveLabel (int row)
{
    // Null means a bad row or a label that already exists. createSlider then leaves the label
    // alone, so one placed earlier keeps its position and font.
    if (! kelvarine::isParamRow (row) || labels[(size_t) row] != nullptr)
        return nullptr;

    labels[(size_t) row] = std::make_unique<NameDisplay> (juce::String());
    auto& label = *labels[(size_t) row];
    // A scale of 1 forbids squeezing the letters to fit, which is why some names need the wider
    // label from hasWideLabel.
    label.setMinimumHorizontalScale (1.0f);
    label.setText (FxParams[row].name, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centred);
    label.setFont (arvin.font14.withExtraKerningFactor (0.05f));
    return &label;
}

SliderKnob* MainWindow::createSlider (int row, juce::Rectangle<int> area, int textHeight)
{
    if (! kelvarine::isParamRow (row))
        return nullptr;

    auto* label = createPassiveLabel (row);
    if (label != nullptr)
    {
        // For a knob at x 100, y 50, 40 wide, with a text height of 14, a wide label gets x 88, y
        // 36 and width 64; an ordinary one keeps x 100 and width 40.
        const int e = hasWideLabel (row) ? 12 : 0;
        label->setBounds (area.getX() - e, area.getY() - textHeight, std::max (0, area.getWidth() + 2 * e),
                          std::max (0, textHeight));
        addAndMakeVisible (*label);
    }

    auto& entry = knobs[(size_t) row];
    // An existing knob is reused, so pointers to it stay valid when a row is set up again.
    if (entry == nullptr)
        entry = std::make_unique<SliderKnob>();
    auto& knob = *entry;

    knob.setBounds (isEnvelopeSlider (row) ? area.translated (0, -2) : area);
    kelvarine::bindKnobToRow (knob, row);
    knob.setTextBoxStyle (juce::Slider::TextBoxBelow, true, area.getWidth(), textHeight);
    knob.setPaintingIsUnclipped (true);
    knob.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);

    if (isEnvelopeSlider (row) || row == paramRow ("fffilter1"))
    {
        // Envelope rows stand upright and the filter row lies flat. Neither has a text box, so the
        // value popup shows the number.
        knob.setSliderStyle (isEnvelopeSlider (row) ? juce::Slider::LinearVertical : juce::Slider::LinearHorizontal);
        // Clipping comes back on for these linear styles; unclipped painting is allowed only where
        // a component stays inside its own bounds.
        knob.setPaintingIsUnclipped (false);
        kelvarine::setValuePopup (knob, true, true, 1400);
        knob.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        if (label != nullptr && row == paramRow ("fffilter1"))
            label->setFont (arvin.font14);
    }
    else if (isLfoSendDepth (row))
    {
        if (label != nullptr)
        {
            label->setFont (arvin.font8);
            label->setText (upArrow, juce::dontSendNotification);
        }
        knob.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    }

    addAndMakeVisible (knob);
    kelvarine::attachKnob (*apvts, atts[(size_t) row], knob, row);
    // Follows the attachment because giving a slider its range can change how many decimals it
    // shows.
    knob.setNumDecimalPlacesToDisplay (1);
    return &knob;
}

float MainWindow::randomizerAmountAt (const juce::Component& button)
{
    // Guards the division below against a button that has not been laid out.
    if (button.getWidth() <= 0)
        return 0.0f;
    // Through the screen, so the window's scaling is taken into account.
    const auto local = button.getLocalPoint (nullptr, juce::Desktop::getInstance().getMainMouseSource().getScreenPosition());
    // On a button 92 wide, a pointer 46 from its left edge gives 0.5. The limit matters when the
    // click comes from the keyboard while the pointer is elsewhere.
    return juce::jlimit (0.0f, 1.0f, (float) juce::roundToInt (local.x) / (float) button.getWidth());
}

//==============================================================================
void MainWindow::OrynBrainOpen::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto onColour = findColour (juce::TextButton::buttonOnColourId);

    g.setColour (onColour);
    // std::max keeps the inset rectangle from a negative size when the button is under one point
    // wide or high.
    g.drawRect (juce::Rectangle<float> (0.5f, 0.5f, std::max (0.0f, w - 1.0f), std::max (0.0f, h - 1.0f)), 0.5f);
    g.setColour (shouldDrawButtonAsHighlighted ? onColour : findColour (juce::TextButton::buttonColourId));
    g.drawRect (getLocalBounds().toFloat(), 1.0f);

    // The pressed state looks like the normal one.
    g.setFont (juce::Font (0.5f * h, juce::Font::plain).withExtraKerningFactor (0.04f));
    g.setColour (findColour (shouldDrawButtonAsHighlighted ? juce::TextButton::textColourOnId
                                                           : juce::TextButton::textColourOffId));
    // The font is half the button's height, so 18 gives 9. Text that is still too wide is squeezed
    // or broken over two lines at most.
    g.drawFittedText (getButtonText(), getLocalBounds(), juce::Justification::centred, 2);
}
