// The main window's sections, handlers, menus, timer and painting. The window's
// skeleton (members, construction order, teardown, its own layout) is MainWindow.cpp.
#include "ui/editor/MainWindow.h"

#include "BinaryData.h"
#include "engine/PitchGrid.h"
#include "engine/PluginProcessor.h"
#include "engine/TextNumbers.h"
#include "ui/editor/BuildInfo.h"
#include "ui/editor/ExternalOpener.h"
#include "ui/editor/HelpOptionsMenu.h"
#include "ui/presets/MidiCCMapViewer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <optional>

namespace
{
    juce::Image brandLogo (bool darkTheme)
    {
        return darkTheme ? juce::ImageCache::getFromMemory (BinaryData::kelvarinelogomono_png, BinaryData::kelvarinelogomono_pngSize)
                         : juce::ImageCache::getFromMemory (BinaryData::kelvarinelogoduotone_png,
                                                            BinaryData::kelvarinelogoduotone_pngSize);
    }

    // A dull red that still stands apart from the dark strip: the red of the
    // contrasting grey (0xff864343) brought up to a lightness that reads there.
    juce::Colour brandLinkColour()
    {
        const auto red = juce::Colour (0xff111111).contrasting (juce::Colours::white.darker (0.9f), 0.1f).withSaturation (0.5f);
        return red.withLightness (0.55f);
    }

    juce::Colour lookColourOrBlack (const juce::LookAndFeel& look, int colourId)
    {
        return look.isColourSpecified (colourId) ? look.findColour (colourId) : juce::Colours::black;
    }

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

    // Visible and showing are one while the window is on the screen; visibility
    // alone also serves a window that is not.
    void showOrHide (juce::Component& panel) { panel.setVisible (! panel.isVisible()); }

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
    czView.atts = atts.data();
    czView.state = apvts;
    czView.makeSliders();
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
    pitchTrackRow.onChange = [this] (int) { updatePitchMulti1Range (pitchSnapAfter (pitchTrackRow)); };
    oscModelRow.onChange = [this] (int index)
    {
        if (! isShowing())
            return;
        updatePitchMulti1Range (pitchSnapAfter (oscModelRow));
        setOscControlsVisibility (index == 1);
    };
    addChildComponent (numberReadout);
    updatePitchMulti1Range();

    // The key-tracking panel opens over the top strip from its "Hi-Ctrl" button. Its
    // names take the window's 12-point font before its layout sets them at 9.6.
    keyTrackPanel.labelFont = arvin.font12;
    keyTrackPanel.setBounds (204, 18, 360, 56);
    addChildComponent (keyTrackPanel);
    hiCtrlToggle.setBounds (342, 75, 44, 12);
    addAndMakeVisible (hiCtrlToggle);
    hiCtrlToggle.onClick = [this] { keyTrackPanel.setVisible (! keyTrackPanel.isVisible()); };

    waveView.setBounds (24, 24, 756, 44);
    waveView.processor = processor;
    addAndMakeVisible (waveView, 0);
    waveView.listenToShapeParameters (*apvts);

    // The arpeggiator: its rate knob and band are placed by the window's layout; its
    // editor builds its own rows and stays hidden until the arpeggiator rule shows it.
    createSlider (rowArpRate, {}, 0)->setSliderStyle (juce::Slider::LinearHorizontal);
    addAndMakeVisible (arpBackdrop, 0);
    arpView.knobs = knobs.data();
    arpView.labels = labels.data();
    arpView.atts = atts.data();
    arpView.state = apvts;
    arpView.makeSliders();
    arpView.onValuesChange = [this] { sEditValuesUpdate(); };
    addChildComponent (arpView);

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

    // The "Edit" toggle and the labels beside it first: the arpeggiator rule
    // decides whether they show, so nothing may make them visible after it.
    configureArpEditAndTempoLabels();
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
    send2TargetToggle.onStateChange = [this] { send2TargetChanged(); };
    showSend2TargetFromParameter();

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

//==============================================================================
// The oscillator strip and the rules that keep the window in step with the sound:
// the two oscillator models, the pitch grid, the arpeggiator section and the LFO.
namespace
{
    constexpr int rowNoiseVolume = paramRow ("sv1");

    // From the parameter itself: a control's handler runs before the state's own
    // copy of the value has heard of the change.
    float plainValue (juce::AudioProcessorValueTreeState& state, const char* id, float missing = 0.0f)
    {
        auto* parameter = state.getParameter (id);
        return parameter != nullptr ? parameter->convertFrom0to1 (parameter->getValue()) : missing;
    }

    float normalisedValue (juce::AudioProcessorValueTreeState& state, const char* id)
    {
        auto* parameter = state.getParameter (id);
        return parameter != nullptr ? parameter->getValue() : 0.0f;
    }

}

void MainWindow::createTopSliders()
{
    if (knobs[(size_t) rowWidth] == nullptr || knobs[(size_t) rowPitch] == nullptr || knobs[(size_t) rowGain] == nullptr)
        return;

    const auto widthKnob = knobs[(size_t) rowWidth]->getBounds();
    const auto pitchKnob = knobs[(size_t) rowPitch]->getBounds();
    const auto gainKnob = knobs[(size_t) rowGain]->getBounds();
    const auto pulseMixKnob = knobs[(size_t) rowPulseMix] != nullptr ? knobs[(size_t) rowPulseMix]->getBounds()
                                                                     : savedPulseMixBounds;
    const auto bind = [this] (juce::Slider& slider, int row) { kelvarine::attachKnob (*apvts, atts[(size_t) row], slider, row); };
    const auto place = [this] (juce::Component& c, juce::Rectangle<int> area)
    {
        c.setBounds (area);
        c.resized();
        addAndMakeVisible (c);
    };
    const auto makeCaptionedSlider = [&] (std::unique_ptr<kelvarine::CustomHorizontalSlider>& slider,
                                          const juce::String& caption, int row, juce::Rectangle<int> area)
    {
        slider = std::make_unique<kelvarine::CustomHorizontalSlider> (caption);
        addAndMakeVisible (*slider);
        bind (slider->slider, row);
        slider->setBounds (area);
        slider->resized();
    };

    helpWidget2.setBounds (6, 88, 12, 12);
    addAndMakeVisible (helpWidget2);

    // Warp: begin, time and mix.
    place (warpBeginBlend, { 18, 88, 60, 32 });
    warpBeginBlend.slider.setComponentID ("wr2");
    bind (warpBeginBlend.slider, paramRow ("wr2"));
    makeCaptionedSlider (warpTimeSlider, {}, paramRow ("wr3"), { 80, 88, 60, 32 });
    place (warpMixBlend, { pitchKnob.getX(), 88, widthKnob.getRight() - pitchKnob.getX(), 32 });
    warpMixBlend.slider.setComponentID ("wr1");
    bind (warpMixBlend.slider, paramRow ("wr1"));

    makeCaptionedSlider (beatingSlider, "Beating", paramRow ("oscfix"), { pulseMixKnob.getCentreX() - 30, 88, 60, 32 });
    kelvarine::setValuePopup (beatingSlider->slider, true, true, 1400);

    // Noise: the toggle takes the volume knob's caption place.
    if (auto* volume = createSlider (rowNoiseVolume, { 410, 89, 25, 25 }, 12))
    {
        removeTextBox (*volume);
        if (auto* label = labels[(size_t) rowNoiseVolume].get())
        {
            label->setBounds (volume->getX() - 6, volume->getY() - 12, volume->getWidth() + 12, 12);
            label->setFont (arvin.font12);
            label->setText ("Noise", juce::dontSendNotification);
            label->setVisible (false);
        }
    }
    const auto* volume = knobs[(size_t) rowNoiseVolume].get();
    const auto noiseCaption = labels[(size_t) rowNoiseVolume] != nullptr ? labels[(size_t) rowNoiseVolume]->getBounds()
                                                                         : juce::Rectangle<int> (404, 77, 37, 12);
    noiseToggle.setBounds (noiseCaption.getX() + 2, noiseCaption.getY(), std::max (0, noiseCaption.getWidth() - 4),
                           noiseCaption.getHeight());
    noiseToggle.setComponentID ("ss1");
    addAndMakeVisible (noiseToggle);
    noiseAttachment = std::make_unique<ButtonAttachment> (*apvts, "ss1", noiseToggle);
    noiseToggle.onValueChanged = [this] (float stage) { noiseStageChanged (stage); };
    if (auto* stage = apvts->getParameter ("s21"))
        noiseToggle.setupAsync (*stage, &processor->undoManager);
    noiseStageMenuHandler = [this] (int result)
    {
        if ((result == 1 || result == 2) && noiseToggle.attachment != nullptr)
            noiseToggle.attachment->setValueAsCompleteGesture (result == 1 ? 0.0f : 1.0f);
    };
    noiseToggle.onRightClick = [this] { showNoiseStageMenu(); };

    noiseEnvelope.setBounds (noiseToggle.getRight() + 2, noiseToggle.getY(), 62, 48);
    addAndMakeVisible (noiseEnvelope);
    noiseEnvelope.setComponentID ("se1");
    bind (noiseEnvelope.slider, paramRow ("se1"));

    noiseHighPassEntry.setBounds (noiseToggle.getX(), volume != nullptr ? volume->getBottom() : 114, noiseToggle.getWidth(), 10);
    noiseHighPassEntry.setTextValueSuffix ("   hz");
    kelvarine::setValuePopup (noiseHighPassEntry, true, true, 2000);
    addAndMakeVisible (noiseHighPassEntry);
    noiseHighPassEntry.setLookAndFeel (mainLookAndFeel.get());
    bind (noiseHighPassEntry, paramRow ("sf1"));

    // The crosshair shows while the entry is dragged and goes when the drag ends;
    // a change from elsewhere (preset, undo, controller) leaves the cursor alone.
    noiseHighPassEntry.onValueChange = [this]
    {
        if (noiseHighPassEntry.isMouseButtonDown())
            setMouseCursor (juce::MouseCursor::CrosshairCursor);
    };
    noiseHighPassEntry.onDragEnd = [this] { setMouseCursor (juce::MouseCursor::NormalCursor); };

    const auto showNoiseControls = [this] (bool on)
    {
        if (auto* knob = knobs[(size_t) rowNoiseVolume].get())
            knob->setVisible (on);
        noiseHighPassEntry.setVisible (on);
        noiseEnvelope.setVisible (on);
    };
    noiseToggle.onStateChange = [this, showNoiseControls] { showNoiseControls (noiseToggle.getToggleState()); };
    showNoiseControls (plainValue (*apvts, "ss1") > 0.0f);

    // Sub and dry gain with the sub's two switches.
    const auto makeSmallKnob = [this] (int row, juce::Rectangle<int> area, const juce::String& caption)
    {
        auto* knob = createSlider (row, area, 12);
        if (knob == nullptr)
            return;
        removeTextBox (*knob);
        if (auto* label = labels[(size_t) row].get())
        {
            label->setBounds (knob->getX() - 6, knob->getY() - 12, knob->getWidth() + 12, 12);
            label->setFont (arvin.font12);
            label->setText (caption, juce::dontSendNotification);
        }
    };
    makeSmallKnob (paramRow ("submix"), { gainKnob.getX() - 16, 88, 33, 33 }, "Sub");
    makeSmallKnob (paramRow ("drymix"), { gainKnob.getX() + 21, 88, 33, 33 }, "Dry");

    const auto subKnob = knobs[(size_t) paramRow ("submix")]->getBounds();
    subStrainToggle.setBounds (subKnob.getX() - 14, subKnob.getBottom() - 32, 12, 12);
    subStrainToggle.setComponentID ("substrain");
    addAndMakeVisible (subStrainToggle);
    subStrainAttachment = std::make_unique<ButtonAttachment> (*apvts, "substrain", subStrainToggle);
    subOctaveToggle.setBounds (subStrainToggle.getBounds().translated (0, 14));
    subOctaveToggle.setComponentID ("sub8a");
    addAndMakeVisible (subOctaveToggle);
    subOctaveAttachment = std::make_unique<ButtonAttachment> (*apvts, "sub8a", subOctaveToggle);

    // Envelope amounts to the harmonics and the filter.
    makeCaptionedSlider (envToHarmonicsSlider, kelvarine::Arrow + "Width\n" + kelvarine::envModLabel,
                         paramRow ("env2harmonics"), { 624, 76, 82, 42 });
    makeCaptionedSlider (envToFilterSlider, kelvarine::Arrow + "Filter \n" + kelvarine::envModLabel,
                         paramRow ("envfilter1"), { 710, 76, 82, 42 });
    kelvarine::setValuePopup (envToHarmonicsSlider->slider, true, true, 1400);
    kelvarine::setValuePopup (envToFilterSlider->slider, true, true, 1400);
}

void MainWindow::noiseStageChanged (float noiseStageValue)
{
    noiseAfterFilters = noiseStageValue > 0.5f;
    const auto& caption = noiseStageCaptions[noiseAfterFilters ? 1 : 0];
    if (noiseToggle.getButtonText() != caption)
    {
        noiseToggle.setButtonText (caption);
        noiseToggle.repaint();
    }
}

juce::PopupMenu MainWindow::makeNoiseStageMenu() const
{
    juce::PopupMenu menu;
    menu.addItem (1, noiseStageCaptions[0] + "   before the filters", true, ! noiseAfterFilters);
    menu.addItem (2, noiseStageCaptions[1] + "   after the filters (default)", true, noiseAfterFilters);
    return menu;
}

void MainWindow::showNoiseStageMenu()
{
    makeNoiseStageMenu().showMenuAsync (juce::PopupMenu::Options()
                            .withMinimumWidth (100)
                            .withParentComponent (this)
                            .withInitiallySelectedItem (noiseAfterFilters ? 2 : 1),
                        safeMenuCallback (noiseStageMenuHandler));
}

void MainWindow::setOscControlsVisibility (bool dwpm)
{
    if (oscModelIsDwpm == dwpm)
        return;
    oscModelIsDwpm = dwpm;

    velloro_tips::setTip (helpWidget1, dwpm ? velloro_tips::oscHelpDwpm : velloro_tips::oscHelpAmfm);
    pitchTrackRow.setVisible (! dwpm);
    numberReadout.setFont (arvin.font14);
    numberReadout.setVisible (! pitchTrackRow.isVisible());
    numberReadout.setAlpha (0.6f);
    if (beatingSlider != nullptr)
        beatingSlider->setVisible (! dwpm);

    if (auto* label = labels[(size_t) rowPitch].get())
        label->setText (dwpm ? "Multi1" : "Pitch", juce::dontSendNotification);
    if (auto* label = labels[(size_t) rowWidth].get())
        label->setText (dwpm ? "Multi2" : "Width", juce::dontSendNotification);

    auto* pulseMix = knobs[(size_t) rowPulseMix].get();
    auto* pulseMixLabel = labels[(size_t) rowPulseMix].get();
    if (pulseMix != nullptr && pulseMixLabel != nullptr)
    {
        const auto r = savedPulseMixBounds;
        if (dwpm)
        {
            // Narrower by 6 on each side, its top 12 lower, its bottom where it was.
            pulseMix->setBounds (r.getX() + 6, r.getY() + 12, std::max (0, r.getWidth() - 12), std::max (0, r.getHeight() - 12));
            const auto k = pulseMix->getBounds();
            pulseMixLabel->setBounds (k.getX() - 12, k.getY() - 24, k.getWidth() + 24, 24);
            pulseMixLabel->setText ("Timbre\noffset", juce::dontSendNotification);
            // Two lines in its 24 units: the names' 14-point font would break "Timbre".
            pulseMixLabel->setFont (arvin.font12.withExtraKerningFactor (0.05f));
        }
        else
        {
            pulseMix->setBounds (r);
            pulseMixLabel->setBounds (r.getX() - 12, r.getY() - 14, r.getWidth() + 24, 14);
            pulseMixLabel->setText (kelvarine::pulseMixLabel, juce::dontSendNotification);
            pulseMixLabel->setFont (arvin.font14.withExtraKerningFactor (0.05f));
        }
    }

    if (envToHarmonicsSlider != nullptr)
    {
        const auto caption = kelvarine::Arrow + (dwpm ? "Timbre\n" : "Width\n") + kelvarine::envModLabel;
        if (envToHarmonicsSlider->text != caption)
        {
            envToHarmonicsSlider->text = caption;
            envToHarmonicsSlider->repaint (envToHarmonicsSlider->upperArea.getSmallestIntegerContainer());
        }
    }

    lfoCaption.setText (dwpm ? juce::String ("Timbre") : kelvarine::pulseMixLabel, juce::dontSendNotification);

    const auto send2 = send2Caption (dwpm, plainValue (*apvts, "lfo2quantize") > 0.5f);
    if (send2TargetToggle.getButtonText() != send2)
    {
        send2TargetToggle.setButtonText (send2);
        send2TargetToggle.repaint();
    }

    if (isShowing())
        repaint();
}

juce::String MainWindow::send2Caption (bool dwpm, bool send2On)
{
    if (dwpm)
        return send2On ? "Multi1" : "Multi2";
    return send2On ? "Pitch" : "Width";
}

void MainWindow::send2TargetChanged()
{
    const bool on = send2TargetToggle.getToggleState();
    send2TipOffset = on ? -5.0f : 5.0f;
    repaint (send2ArrowArea.getSmallestIntegerContainer().getIntersection (getLocalBounds()));
    send2TargetToggle.setButtonText (send2Caption (plainValue (*apvts, "oscchoice") > 0.5f, on));
    keepColoursForTheSendLFOSwitch();
}

void MainWindow::showSend2TargetFromParameter()
{
    const bool on = plainValue (*apvts, "lfo2quantize") > 0.5f;
    send2TipOffset = on ? -5.0f : 5.0f;
    send2TargetToggle.setToggleState (on, juce::sendNotificationSync);
    send2TargetToggle.setButtonText (send2Caption (plainValue (*apvts, "oscchoice") > 0.5f, on));
    keepColoursForTheSendLFOSwitch();
}

void MainWindow::updatePitchMulti1Range (PitchSnap snap)
{
    auto* knob = knobs[(size_t) rowPitch].get();
    if (! isShowing() || knob == nullptr)
        return;

    auto* pitch = apvts->getParameter ("qt1");
    if (pitch == nullptr)
    {
        knob->updateText();
        return;
    }

    // The grid of the pitch (DWPM: the multiplier) in eighths, partials or semitones.
    const auto grid = PitchGrid::forModel (normalisedValue (*apvts, "oscchoice"), normalisedValue (*apvts, "md1"));
    if (grid.known)
        knob->setRange (0.0, 1.0, grid.steps > 0 ? 1.0 / (double) grid.steps : 0.0);

    if (const auto target = PitchGrid::moveOntoGrid (grid, pitch->getValue()); target.has_value())
    {
        if (snap == PitchSnap::asEdit)
        {
            pitch->beginChangeGesture();
            pitch->setValueNotifyingHost (*target);
            pitch->endChangeGesture();
        }
        else if (snap == PitchSnap::intoLoad)
        {
            processor->presetManager.amendLoadedState (*pitch, *target);
        }
    }
    knob->updateText();
}

MainWindow::PitchSnap MainWindow::pitchSnapAfter (const kelvarine::ButtonsSetN& row) const
{
    // Undo and redo bring back what they recorded, which was on its grid then.
    if (row.changeIsUndoOrRedo)
        return PitchSnap::none;
    return loadAwaitsPitchGrid ? PitchSnap::intoLoad : PitchSnap::asEdit;
}

void MainWindow::loadArrived()
{
    // The rows hear the load's values after it, each by a posted message, and so does
    // this: whichever comes first brings the pitch onto the grid as part of the load.
    loadAwaitsPitchGrid = true;
    juce::MessageManager::callAsync ([window = juce::Component::SafePointer<MainWindow> (this)]
    {
        if (window == nullptr)
            return;
        window->updatePitchMulti1Range (PitchSnap::intoLoad);
        window->loadAwaitsPitchGrid = false;
    });
}

void MainWindow::sEditValuesUpdate()
{
    const int multiplier = (int) plainValue (*apvts, "arpmult");
    const int mode = (int) plainValue (*apvts, "arpmode");
    const int jump = (int) plainValue (*apvts, "arpjump");
    const int modes = kelvarine::arpsName.size();
    arpSummaryLabel.setText ("x" + juce::String (multiplier) + " : " + kelvarine::arpsName[(mode % modes + modes) % modes]
                                 + ", ST:" + juce::String (jump),
                             juce::dontSendNotification);
}

void MainWindow::applyVisibilityStateArp()
{
    const bool on = normalisedValue (*apvts, "arpon") >= 0.5f;
    auto* rateKnob = knobs[(size_t) paramRow ("arprate")].get();
    auto* rateLabel = labels[(size_t) paramRow ("arprate")].get();
    if (rateKnob == nullptr || rateLabel == nullptr)
        return;

    rateKnob->setVisible (on);
    rateLabel->setVisible (on);
    showArpEditor (on && arpEditToggle.getToggleState());
    arpEditToggle.setVisible (on);
    hostTempoLabel.setVisible (on);
    arpSummaryLabel.setVisible (on);
}

// Only an editor that was hidden fades in. The show operation leaves it opaque,
// which the animator takes as faded in already, so it starts from transparent.
void MainWindow::showArpEditor (bool shown)
{
    const bool wasVisible = arpView.isVisible();
    arpView.setShown (shown);
    if (arpView.isVisible() && ! wasVisible)
    {
        arpView.setAlpha (0.0f);
        juce::Desktop::getInstance().getAnimator().fadeIn (&arpView, 2000);
    }
}

void MainWindow::doLFOWaveActivatesKoobs()
{
    if (apvts->getParameter ("lfowave") == nullptr)
        return;
    const int shape = (int) (plainValue (*apvts, "lfowave") * 4.0f);

    const bool sends = shape > 0;
    for (const int row : { paramRow ("lfoend"), paramRow ("lfoquantize"), paramRow ("lfomix"), paramRow ("lfovolume"),
                           paramRow ("lforate"), paramRow ("lfoshift") })
        if (auto* knob = knobs[(size_t) row].get())
            knob->setEnabled (sends);
    send2TargetToggle.setEnabled (sends);
    lfoSyncToggle.setEnabled (sends);
    lfoRateDivToggle.setEnabled (sends);

    // The slope only shapes the stepped and square waves: the shapes whose bit is set in 1000.
    if (auto* slope = knobs[(size_t) paramRow ("lfoslewrate")].get())
        slope->setEnabled (shape >= 1 && shape <= 9 && ((1000 >> shape) & 1) != 0);
}


// The top bar: master tuning and the microtuner, glide, the voice count with mono
// retrigger, the pitch-bend range.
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
        if (arpView.shown == shown)
            return;
        showArpEditor (shown);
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
    // Its editor takes the focus while it is open; once it closes the focus falls
    // back to the window, and so to the keyboard, instead of staying on the label.
    ownTempoLabel.setWantsKeyboardFocus (false);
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
    // The keyboard along the bottom edge; the strip above it is placed from its top.
    keyboard.setBounds (14, 408, 776, 28);
    keyboard.setScrollButtonsVisible (false);
    keyboard.setWantsKeyboardFocus (true);
    keyboard.setMouseClickGrabsKeyboardFocus (true);
    keyboard.setKeyPressBaseOctave (5);   // "a" plays note 60
    keyboard.setAvailableRange (24, 110);
    keyboard.setKeyWidth (15.22f);
    addAndMakeVisible (keyboard);

    // The brand bar and the preset toolbar share the strip 26 above the keyboard's
    // top (408); the product logo lies above, in the left margin.
    brandBar.setBounds (2, 382, 342, 24);

    brandBar.versionText = kelvarine::BuildInfo::versionText();
    brandBar.creditsText = credit_text;
    brandBar.updateLayout();

    const auto logo = brandLogo (true);

    // The toolbar look-and-feel; the brand bar draws in its Cibreo face.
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

    brandBar.linkColour = brandLinkColour();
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
        mainLookAndFeel->setColour (juce::PopupMenu::headerTextColourId, kelvarine::HelpOptionsMenu::headerColour (darkTheme));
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

    // Where nothing opens the guide or the page, the box says where they are.
    using Outcome = kelvarine::ExternalOpener::Outcome;
    if (result == Menu::openHelpDocument)
    {
        // A guide missing from the installation opens nothing and says nothing.
        if (const auto guide = Menu::helpDocument(); guide.existsAsFile())
            if (kelvarine::ExternalOpener::openDocument (guide) != Outcome::opened)
                kelvarine::DrawableBar::showNoBrowserBox (Menu::unopenedDocumentMessage (guide));
    }
    else if (result == Menu::openSupportPage)
    {
        const auto page = kelvarine::BuildInfo::supportPage();
        if (kelvarine::ExternalOpener::openWebAddress (page) != Outcome::opened)
            kelvarine::DrawableBar::showNoBrowserBox (Menu::unopenedAddressMessage (page));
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
    // The strip's grey in the light theme is too light for the dark theme's grey and
    // dull red texts: light ones there.
    brandBar.versionColour = juce::Colour (darkTheme ? 0xff808080u : 0xfff0f0f0u);
    brandBar.linkColour = darkTheme ? brandLinkColour() : juce::Colour (0xffffd6d6);
    // The generator button stands on the bar's right end.
    brandBar.versionRight = brainButton.getX() > brandBar.getX() ? (float) (brainButton.getX() - brandBar.getX() - 2) : 0.0f;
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
                                 // red, green and blue times 0.71428573, truncated
                                 look->paletteColour (kelvarine::OstrelLookAndFeel_V1::widgetBackground).darker (0.4f));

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
    // Their look keeps its dark palette: a translucent dark body with grey text. Over
    // the light theme's backdrops that grey is too faint, so it is darker on the
    // bright top band ("Hi-Ctrl") and lighter on the grey strips (the two "Edit").
    const std::pair<juce::Button*, juce::uint32> panelTexts[] = {
        { &hiCtrlToggle, 0xff262626 }, { &arpEditToggle, 0xffe8e8e8 }, { &microtunerEditToggle, 0xffe8e8e8 } };
    for (auto [toggle, lightText] : panelTexts)
    {
        if (darkTheme)
            toggle->removeColour (juce::TextButton::textColourOffId);
        else
            toggle->setColour (juce::TextButton::textColourOffId, juce::Colour (lightText));
    }

    presetsToolbar.setPanelsLookAndFeel (toolbarLookAndFeel.get());

    brainPanel.resized();
    brainPanel.repaint();
    brainButton.setLookAndFeel (toolbarLookAndFeel.get());

    // The strip's texts and icons stand on the window's own background, which the
    // light theme makes a mid grey: white there, the toolbar look's own in the dark.
    // The "original" button keeps its text on its own blue.
    const auto stripText = [light = ! darkTheme] (juce::Component& c, std::initializer_list<int> ids)
    {
        for (int id : ids)
        {
            if (light)
                c.setColour (id, juce::Colours::white);
            else
                c.removeColour (id);
        }
    };
    for (auto* button : { &presetsToolbar.nameButton, &presetsToolbar.previousButton, &presetsToolbar.nextButton,
                          &presetsToolbar.saveButton })
        stripText (*button, { juce::TextButton::textColourOffId, juce::TextButton::textColourOnId });
    for (auto* button : { &presetsToolbar.undoButton, &presetsToolbar.redoButton })
        stripText (*button, { juce::TextButton::textColourOffId });
    stripText (presetsToolbar.typeDisplay, { juce::Label::textColourId });
    stripText (brainButton, { juce::TextButton::textColourOffId });
}

void MainWindow::keepColoursForTheSendLFOSwitch()
{
    if (mainLookAndFeel == nullptr)
        return;
    // Lit in both states: the toggle tells its two targets apart by its text.
    const auto& look = *mainLookAndFeel;
    const auto colourOf = [&look] (int id) { return look.isColourSpecified (id) ? look.findColour (id) : juce::Colours::black; };
    send2TargetToggle.setColour (juce::TextButton::buttonColourId, colourOf (juce::TextButton::buttonOnColourId));
    send2TargetToggle.setColour (juce::TextButton::textColourOffId, colourOf (juce::TextButton::textColourOnId));
}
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
    if (mainLookAndFeel == nullptr)
        return;
    const auto& look = *mainLookAndFeel;
    const bool dark = look.dark;
    darkTheme = dark;
    const auto windowColour = look.paletteColour (kelvarine::OstrelLookAndFeel_V1::windowBackground);
    const auto textColour = look.paletteColour (kelvarine::OstrelLookAndFeel_V1::defaultText);

    // darker (0.4f): each channel times 0.71428573; brighter (0.1f): 255 - (255 - c) x 0.9090909
    juce::ColourGradient background (dark ? kelvarine::BG_DARKEST : kelvarine::BG_LIGHT, 0.0f, 0.0f,
                                     (dark ? kelvarine::BG_DARK : kelvarine::BG_LIGHT).darker (0.4f), 0.0f,
                                     (float) getHeight(), false);
    background.addColour (0.35, juce::Colour (dark ? 0xff25252bu : 0xffaaaaabu));
    g.setGradientFill (background);
    g.fillAll();

    // The LFO's send line with an arrow up to each send knob.
    g.setFont (arvin.font14);
    g.setColour (juce::Colour (dark ? 0x32ffffffu : 0xaa161616u));
    const auto y0 = (float) lfoSendGeometry[6];
    const auto x0 = (float) (lfoSendGeometry[0] - 19);
    const auto x1 = (float) (lfoSendGeometry[5] + 8);
    if (x1 > x0)
        g.fillRect (x0, y0, x1 - x0, 1.0f);
    for (size_t i = 0; i < 5; ++i)
    {
        const auto xr = (float) lfoSendGeometry[i];
        float tip = -5.0f;
        if (i == 1)
        {
            send2ArrowArea = { xr - 10.0f, y0 - 46.0f, 20.0f, 46.0f };
            tip = send2TipOffset;
        }
        g.drawArrow ({ xr + 4.0f, y0, xr + tip, y0 - 46.0f }, 1.0f, 4.0f, 4.0f);
    }

    g.setColour (textColour);
    const auto baseline = (int) (y0 - 10.0f);
    g.drawSingleLineText ("Tuning", lfoSendLamps[0].getX(), baseline);
    g.drawSingleLineText ("Gain", lfoSendLamps[3].getX(), baseline);
    g.drawSingleLineText ("Shift", lfoSendLamps[4].getX() - 5, baseline);

    g.setColour (windowColour.brighter (0.1f));
    g.fillRect (0, 18, 804, 1);

    // A patch of the window colour behind the first help widget and the pitch-track row.
    g.setColour (windowColour);
    auto patch = helpWidget1.getBounds();
    const auto row = pitchTrackRow.getBounds();
    patch = patch.isEmpty() ? row : (row.isEmpty() ? patch : patch.getUnion (row));
    g.fillRect (patch.expanded (1));

    g.setColour (textColour);
    g.setFont (arvin.font12);
    if (auto* gain = knobs[(size_t) rowGain].get())
        g.drawSingleLineText ("keytrack", gain->getX(), gain->getBottom() + 8);

    // Towards the model in use: right for DWPM, left for AMFM.
    g.setColour (juce::Colour (dark ? 0xaabbbbbbu : 0xaa222222u));
    g.drawArrow (oscModelIsDwpm ? juce::Line<float> (270.0f, 202.0f, 284.0f, 202.0f)
                                : juce::Line<float> (284.0f, 202.0f, 270.0f, 202.0f),
                 1.5f, 4.0f, 4.0f);

    g.setColour (juce::Colours::white);
    g.fillRect (noiseEnvelope.getRight() + 2, noiseToggle.getY() - 2, 1, 46);
    g.fillRect (brandBar.getX(), brandBar.getY() - 1, 800, 1);

    g.setColour (kelvarine::colQuantize);
    g.drawRoundedRectangle (oscModelRow.getBounds().toFloat().expanded (1.0f), 2.0f, 1.0f);
}
