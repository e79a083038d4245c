// The main window's sections, handlers, menus, timer and painting. The window's
// skeleton (members, construction order, teardown, its own layout) is MainWindow.cpp.
#include "ui/editor/MainWindow.h"

#include "engine/PluginProcessor.h"
#include "engine/TextNumbers.h"
#include "ui/presets/MidiCCMapViewer.h"

#include <cfloat>
#include <cmath>
#include <limits>

namespace
{
    // One item per whole number 1 ... n, its text the number and its ID the number,
    // so that item n stands for the plain value n.
    void fillWithNumbers (juce::ComboBox& box, float n)
    {
        for (int i = 1; i <= (int) n; ++i)
            box.addItem (juce::String (i), i);
    }

    // A double as the float nearest to it, magnitudes beyond the float range as
    // infinities (a plain conversion of those is undefined).
    float toFloatOrInfinity (double d) noexcept
    {
        if (std::isnan (d))
            return std::numeric_limits<float>::quiet_NaN();
        if (d > (double) FLT_MAX)
            return std::numeric_limits<float>::infinity();
        if (d < -(double) FLT_MAX)
            return -std::numeric_limits<float>::infinity();
        return (float) d;
    }

    juce::String ownTempoText (float bpm) { return "BPM: " + juce::String (bpm, 2); }

    void showOrHide (juce::Component& panel) { panel.setVisible (! panel.isShowing()); }

    // The pad's targets by choice 1 ... 7; any other choice drives the warp mix.
    const char* padTargetId (int choice) noexcept
    {
        static constexpr const char* ids[] = { "qt1", "hr1", "pl1", "qafilter1", "fffilter1", "wr1", "delay" };
        return choice >= 1 && choice <= 7 ? ids[choice - 1] : "wr1";
    }

    // The label of a choice on its axis button (clamped first, so no choice overflows).
    void showPadTarget (juce::TextButton& button, const juce::StringArray& labels, int choice)
    {
        const auto text = labels[juce::jlimit (1, 8, choice) - 1];
        if (button.getButtonText() != text)
        {
            button.setButtonText (text);
            button.repaint();
        }
    }

    juce::StringArray padTargetLabels (const juce::String& axis, bool dwpm)
    {
        const juce::String model[] = { dwpm ? "Multi1" : "Pitch", dwpm ? "Multi2" : "Width",
                                       dwpm ? juce::String ("Timbre DWPD") : kelvarine::pulseMixLabel };
        juce::StringArray labels;
        for (const auto& name : model)
            labels.add (axis + name);
        for (const juce::String& name : { juce::String ("Filter Q Reso"), kelvarine::mainPeakLabel,
                                          juce::String ("Warp Mix"), juce::String ("FX Time") })
            labels.add (axis + name);
        return labels;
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

// The top bar: master tuning and the microtuner, glide, the voice count with mono
// retrigger, the pitch-bend range. The arpeggiator's "Edit" toggle and tempo labels
// are configured with it.
void MainWindow::makeCVoices()
{
    const int rowPitchBend = paramRow ("pbrange"), rowVoices = paramRow ("numvoices"), rowGlide = paramRow ("gliderate"),
              rowMasterPitch = paramRow ("masterpitch");

    if (auto* label = createPassiveLabel (rowPitchBend))
    {
        label->setBounds (328, topRowY, 26, 14);
        label->setFont (arvin.font12);
        addAndMakeVisible (*label);
    }
    pitchBendSelector.setBounds (354, topRowY, 32, 14);
    pitchBendSelector.setComponentID (FxParams[rowPitchBend].id);
    fillWithNumbers (pitchBendSelector, FxParams[rowPitchBend].maxValue);
    addAndMakeVisible (pitchBendSelector);
    pitchBendAttachment = std::make_unique<ComboBoxAttachment> (*apvts, FxParams[rowPitchBend].id, pitchBendSelector);

    masterPitchEntry.setBounds (18, 1, 44, 16);
    addAndMakeVisible (masterPitchEntry);
    masterPitchEntry.setLookAndFeel (mainLookAndFeel.get());
    masterPitchEntry.setTextValueSuffix (" hz");
    atts[(size_t) rowMasterPitch] = std::make_unique<kelvarine::SliderAttachment> (*apvts, FxParams[rowMasterPitch].id,
                                                                                   masterPitchEntry);

    // The two small switches share the entry's height and half its width.
    const auto entry = masterPitchEntry.getBounds();
    const int w = std::max (0, (entry.getWidth() - 4) / 2), h = std::max (0, entry.getHeight() - 4);
    microtunerToggle.setBounds (entry.getX() + 48, entry.getY() + 2, w, h);
    microtunerToggle.setComponentID ("microtuner");
    addAndMakeVisible (microtunerToggle);
    microtunerAttachment = std::make_unique<ButtonAttachment> (*apvts, "microtuner", microtunerToggle);

    microtunerEditToggle.setBounds (entry.getX() + w + 49, entry.getY() + 2, w, h);
    addAndMakeVisible (microtunerEditToggle);
    microtunerPanel.setBounds (2, 18, 194, 56);
    addChildComponent (microtunerPanel);
    microtunerEditToggle.onClick = [this] { showOrHide (microtunerPanel); };

    const auto edit = microtunerEditToggle.getBounds();
    if (auto* glide = createSlider (rowGlide, { edit.getRight() + 55, 0, 18, 18 }, 12))
    {
        glide->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        glide->setTextValueSuffix (" ms");
    }
    if (auto* label = labels[(size_t) rowGlide].get())
    {
        label->setBounds (edit.getRight() + 19, 0, 36, 18);
        label->setFont (arvin.font12);
    }

    const int glideRight = edit.getRight() + 55 + 18;
    if (auto* label = createPassiveLabel (rowVoices))
    {
        label->setBounds (glideRight + 2, topRowY, 42, 14);
        label->setFont (arvin.font12);
        addAndMakeVisible (*label);
    }
    voiceCountSelector.setBounds (glideRight + 38, topRowY, 34, 14);
    voiceCountSelector.setComponentID (FxParams[rowVoices].id);
    fillWithNumbers (voiceCountSelector, FxParams[rowVoices].maxValue);
    addAndMakeVisible (voiceCountSelector);
    voiceCountAttachment = std::make_unique<ComboBoxAttachment> (*apvts, FxParams[rowVoices].id, voiceCountSelector);

    voiceRetrigToggle.setBounds (voiceCountSelector.getRight() + 2, entry.getY() + 2, 46, h);
    voiceRetrigToggle.setComponentID ("monoretrig1");
    addAndMakeVisible (voiceRetrigToggle);
    voiceRetrigAttachment = std::make_unique<ButtonAttachment> (*apvts, "monoretrig1", voiceRetrigToggle);

    voiceCountSelector.onChange = [this] { applyVoiceCountRule(); };
    applyVoiceCountRule();

    hiCtrlToggle.onClick = [this] { showOrHide (keyTrackPanel); };
    configureArpEditAndTempoLabels();
}

// Glide and retrigger only act on a single voice, so they are offered only then.
void MainWindow::applyVoiceCountRule()
{
    const bool mono = voiceCountSelector.getSelectedItemIndex() == 0;
    if (auto* glide = knobs[(size_t) paramRow ("gliderate")].get())
    {
        glide->setEnabled (mono);
        const bool offered = glide->isEnabled();   // with all its parents
        kelvarine::setValuePopup (*glide, offered, offered, 1400);
    }
    voiceRetrigToggle.setEnabled (mono);
}

void MainWindow::configureArpEditAndTempoLabels()
{
    arpEditToggle.setComponentID ("arpview");
    addAndMakeVisible (arpEditToggle);
    // Runs on every state change of the toggle, hover included: only an editor it
    // has just opened fades in, so a fade under way is never started again.
    arpEditToggle.onStateChange = [this]
    {
        const bool shown = arpEditToggle.getToggleState();
        arpEditView = shown;
        if (arpView.isVisible() == shown)
            return;
        arpView.setVisible (shown);
        arpView.toFront (shown);
        if (shown)
        {
            arpView.setAlpha (0.0f);
            juce::Desktop::getInstance().getAnimator().fadeIn (&arpView, 2000);
        }
    };
    // The arpeggiator editor opens where the pad would be.
    arpEditToggle.onClick = [this]
    {
        if (! pad.isShowing())
            return;
        pad.setVisible (false);
        pad.setEnabled (false);
        padViewToggle.setToggleState (false, juce::dontSendNotification);
    };

    hostTempoLabel.setFont (arvin.font11);
    hostTempoLabel.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (hostTempoLabel);

    ownTempoLabel.setFont (arvin.font11);
    ownTempoLabel.setJustificationType (juce::Justification::centredRight);
    addAndMakeVisible (ownTempoLabel);
    ownTempoLabel.setEditable (false, true, false);
    ownTempoLabel.onTextChange = [this] { ownTempoEdited(); };
    ownTempoLabel.setText (ownTempoText (processor->bpmInternal.load()), juce::dontSendNotification);

    arpSummaryLabel.setFont (arvin.font11);
    addAndMakeVisible (arpSummaryLabel);
    arpSummaryLabel.setEditable (false, false, false);
    arpSummaryLabel.setInterceptsMouseClicks (false, false);
    sEditValuesUpdate();
}

float MainWindow::ownTempoFromText (const juce::String& text)
{
    const float t = toFloatOrInfinity (parseDoubleSafely (text));
    if (! std::isfinite (t) || t <= 0.0f)
        return 120.0f;
    return juce::jlimit (1.0f, 999.0f, t);
}

// The number has to be typed on its own: a text still starting "BPM: " reads as 0.
void MainWindow::ownTempoEdited()
{
    const float bpm = ownTempoFromText (ownTempoLabel.getText());
    processor->bpmInternal.store (bpm);
    ownTempoLabel.setText (ownTempoText (bpm), juce::dontSendNotification);
}
void MainWindow::makeKtKnobs() {}

//==============================================================================
// 2-D pad targets.
// Binds the axis to the chosen parameter and names it on its button. A choice
// outside 1 ... 7 drives the warp mix; below 1 it shows the first label, above 7
// none (the index past the seven labels reads as empty text).
void MainWindow::switchToChoiceXFor2DPad (int choice)
{
    pad.xParam = apvts->getParameter (padTargetId (choice));
    showPadTarget (padXButton, getStringArrayLbsX (processor->getRawValue (paramRow ("oscchoice")) > 0.5f), choice);
}

void MainWindow::switchToChoiceYFor2DPad (int choice)
{
    pad.yParam = apvts->getParameter (padTargetId (choice));
    showPadTarget (padYButton, getStringArrayLbsY (processor->getRawValue (paramRow ("oscchoice")) > 0.5f), choice);
}

juce::StringArray MainWindow::getStringArrayLbsX (bool dwpm) const { return padTargetLabels ("X: ", dwpm); }
juce::StringArray MainWindow::getStringArrayLbsY (bool dwpm) const { return padTargetLabels ("Y: ", dwpm); }

void MainWindow::installPadTargetHandlers()
{
    padXButton.onClick = [this] { showPadTargetMenu (true); };
    padYButton.onClick = [this] { showPadTargetMenu (false); };

    // A dismissed menu (0) changes nothing; a choice is stored with the settings.
    padXChoiceHandler = [this] (int result)
    {
        if (result == 0)
            return;
        switchToChoiceXFor2DPad (result);
        setting->value[StructSetting::padTargetX] = result;
    };
    padYChoiceHandler = [this] (int result)
    {
        if (result == 0)
            return;
        switchToChoiceYFor2DPad (result);
        setting->value[StructSetting::padTargetY] = result;
    };

    padViewToggle.onStateChange = [this]
    {
        const bool on = padViewToggle.getToggleState();
        pad.setVisible (on);
        pad.setEnabled (on);
    };
}

// The current model's seven targets, none marked: the menu shows no current choice.
juce::PopupMenu MainWindow::padTargetMenu (bool forX) const
{
    const bool dwpm = processor->getRawValue (paramRow ("oscchoice")) > 0.5f;
    const auto targets = forX ? getStringArrayLbsX (dwpm) : getStringArrayLbsY (dwpm);

    juce::PopupMenu menu;
    menu.addSectionHeader (juce::String ("Choose the target for ") + (forX ? "X" : "Y") + " value in 2D Pad:");
    for (int i = 0; i < targets.size(); ++i)
        menu.addItem (i + 1, targets[i], true, false);
    if (mainLookAndFeel != nullptr)
        menu.setLookAndFeel (mainLookAndFeel.get());
    return menu;
}

void MainWindow::showPadTargetMenu (bool forX)
{
    auto& button = forX ? padXButton : padYButton;
    const auto options = juce::PopupMenu::Options()
                             .withParentComponent (this)
                             .withTargetComponent (&button)
                             .withPreferredPopupDirection (juce::PopupMenu::Options::PopupDirection::downwards)
                             .withStandardItemHeight (16)
                             .withMinimumWidth (84)
                             .withDeletionCheck (button);
    padTargetMenu (forX).showMenuAsync (options, safeMenuCallback (forX ? padXChoiceHandler : padYChoiceHandler));
}

//==============================================================================
// Randomizers, brand bar, menu, themes, tooltips and the controller-map viewer.
void MainWindow::randomizer (float, int) {}

// The toolbar strip along the keyboard's top edge: the brand bar on the left, the
// preset toolbar on the right, the product logo above.
void MainWindow::makeBar()
{
    // The keyboard along the bottom edge; the strip above it is placed from its top.
    keyboard.setBounds (14, 408, 776, 28);
    keyboard.setScrollButtonsVisible (false);
    keyboard.setWantsKeyboardFocus (true);
    keyboard.setMouseClickGrabsKeyboardFocus (true);
    keyboard.setKeyPressBaseOctave (5);   // "a" plays note 60
    keyboard.setAvailableRange (24, 110);
    keyboard.setKeyWidth (15.22f);
    addAndMakeVisible (keyboard);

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
