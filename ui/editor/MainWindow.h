#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "ui/controls/ArpView.h"
#include "ui/controls/ButtonsSetN.h"
#include "ui/controls/CLFODisplay.h"
#include "ui/controls/CZView.h"
#include "ui/controls/ClickToggle.h"
#include "ui/controls/CustomHorizontalSlider.h"
#include "ui/controls/CustomMidiKeys.h"
#include "ui/controls/FlowView.h"
#include "ui/controls/GUIForKBtilt_AndHQ.h"
#include "ui/controls/GUIForScaleMicrotuner_MTS.h"
#include "ui/controls/GUIForVibrato.h"
#include "ui/controls/MasterMixBar.h"
#include "ui/controls/MidiCCLearnAttachment.h"
#include "ui/controls/PaintedButton.h"
#include "ui/controls/PassiveLed.h"
#include "ui/controls/SectionBackgrounds.h"
#include "ui/controls/SliderAHD.h"
#include "ui/controls/SliderBlend2.h"
#include "ui/controls/SliderKnob.h"
#include "ui/controls/SliderPanel.h"
#include "ui/controls/SliderXY.h"
#include "ui/controls/ValuePopup.h"
#include "ui/controls/WaveView.h"
#include "ui/editor/DrawableBar.h"
#include "ui/editor/ParameterRandomizer.h"
#include "ui/editor/StructSetting.h"
#include "ui/editor/TheArvin.h"
#include "ui/editor/Tooltips.h"
#include "ui/presets/BrainComponent.h"
#include "ui/presets/PresetsToolbar.h"
#include "ui/theme/LookAndFeel_PanelBtns.h"
#include "ui/theme/LookAndFeel_SimplyCenteredTextButtons.h"
#include "ui/theme/Ostrel_LookAndFeel_V2.h"
#include "ui/theme/SharedUIConstants.h"

class DrovaneAudioProcessor;

// The instrument's whole window on the 804 x 440 design grid (the editor scales it
// as a whole). It owns every control, panel, look-and-feel and font of the window,
// builds them once in a fixed order, places them, polls the engine every 60 ms and
// writes the user-interface settings back when it goes. Children read its flags and
// the knob arrays directly, so its members are public.
class MainWindow : public juce::Component, public juce::Timer
{
public:
    // The button that opens the Tindrel generator panel: its word in a thin frame
    // that thickens under the mouse.
    class OrynBrainOpen : public juce::Button
    {
    public:
        OrynBrainOpen() : juce::Button ("Tindrel") { setButtonText ("Tindrel"); }
        ~OrynBrainOpen() override = default;

        void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    };

    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
    using ComboBoxAttachment = juce::AudioProcessorValueTreeState::ComboBoxAttachment;

    // `setting` is the editor's record; without one the window holds its members
    // but places, binds and starts nothing.
    MainWindow (DrovaneAudioProcessor&, StructSetting* setting);
    ~MainWindow() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

    // Where the focus goes when it falls back to the window (an overlay or a text
    // field closing, a click while nothing has it): to the on-screen keyboard, so
    // that the computer keys play again.
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;

    // The window's own buttons, toggles, switches, selectors, the pad and the
    // toolbar leave the keyboard focus where it is when clicked. The overlays (save
    // panel, browser, generator panel) keep their own ways.
    void keepKeyboardFocusOffControls();

    // Every pop-up menu of the window delivers its result through this: the result
    // reaches `handler` only while the window exists and the handler is set.
    std::function<void (int)> safeMenuCallback (std::function<void (int)>& handler);

    // The name label of a row: null for a row outside the table or one that has a label already.
    kelvarine::NameDisplay* createPassiveLabel (int row);

    // Label, knob, place, look and binding of one row; the text box (and label) is
    // `textHeight` high. Returns the row's knob.
    kelvarine::SliderKnob* createSlider (int row, juce::Rectangle<int> area, int textHeight);

    // Gives every knob that offers MIDI learn, and has no attachment yet, its
    // MIDI-learn attachment.
    void attachMidiLearnToKnobs();

    //==============================================================================
    // Sections, handlers, menus and painting (built by their own parts of the window).
    void buildSoundControls();
    void createTopSliders();
    void setOscControlsVisibility (bool dwpm);

    // How the pitch grid moves a Pitch that lies off it: as an edit (one gesture), as
    // part of the load that brought the sound (no undo step, not a change of the
    // sound), or not at all (the value came back through undo or redo, which return
    // what they recorded).
    enum class PitchSnap { asEdit, intoLoad, none };
    void updatePitchMulti1Range (PitchSnap snap = PitchSnap::asEdit);
    PitchSnap pitchSnapAfter (const kelvarine::ButtonsSetN& row) const;
    // A preset load or a restored state replaced the sound (also the sound the window opens on).
    void loadArrived();
    void sEditValuesUpdate();
    void applyVisibilityStateArp();
    void showArpEditor (bool shown);
    void doLFOWaveActivatesKoobs();
    // The send-2 target toggle's caption: what the second LFO send moves in each model.
    static juce::String send2Caption (bool dwpm, bool send2On);
    void send2TargetChanged();
    // At build, once the toggle is bound: state, arrow, caption and colours from the parameter.
    void showSend2TargetFromParameter();
    void noiseStageChanged (float noiseStageValue);
    // Where the noise enters: before the filters (1) or after them (2), the current place ticked.
    juce::PopupMenu makeNoiseStageMenu() const;
    void showNoiseStageMenu();
    void makeCVoices();
    void makeKtKnobs();
    // The top bar's handlers; the arpeggiator's "Edit" toggle and tempo labels.
    void applyVoiceCountRule();
    void configureArpEditAndTempoLabels();
    void ownTempoEdited();
    // The tempo an own-tempo entry stores: not finite or not above 0 gives 120,
    // anything else is kept within 1 ... 999.
    static float ownTempoFromText (const juce::String& text);
    void switchToChoiceXFor2DPad (int choice);
    void switchToChoiceYFor2DPad (int choice);
    juce::StringArray getStringArrayLbsX (bool dwpm) const;
    juce::StringArray getStringArrayLbsY (bool dwpm) const;
    void installPadTargetHandlers();
    juce::PopupMenu padTargetMenu (bool forX) const;
    void showPadTargetMenu (bool forX);
    void randomizer (float amount, int group);
    void makeBar();
    void buildHelpOptionsMenu();
    void helpOptionsMenuResult (int result);
    void updateTextBoxColourAndLookAndFeelChange();
    void keepColoursForTheSendLFOSwitch();
    void applyTooltips();
    void showMidiCCMapViewer();

    // Where along a randomizer button the pointer is, 0 at its left edge to 1 at its right.
    static float randomizerAmountAt (const juce::Component& button);

    //==============================================================================
    // Members in construction order; they are destroyed in reverse, so the
    // look-and-feels outlive every child and each attachment dies before its control.
    // Hears every replacement of the parameter state: a preset load or a restored state.
    struct LoadWatcher : public juce::ValueTree::Listener
    {
        std::function<void()> onLoad;
        void valueTreeRedirected (juce::ValueTree&) override
        {
            if (onLoad)
                onLoad();
        }
    };

    myToolTipWindow tooltipWindow;
    StructSetting* setting = nullptr;
    int currentWidth = 1024;
    juce::AudioProcessorValueTreeState* apvts = nullptr;
    DrovaneAudioProcessor* processor = nullptr;
    std::unique_ptr<kelvarine::OstrelLookAndFeel_V2> mainLookAndFeel;
    std::unique_ptr<kelvarine::LookAndFeel_SimplyCenteredTextButtons> toolbarLookAndFeel;
    std::unique_ptr<kelvarine::LookAndFeel_PanelBtns> panelButtonLookAndFeel;
    kelvarine::TheArvin arvin;
    juce::Typeface::Ptr brandTypeface;

    kelvarine::HelpWidget helpWidget1, helpWidget2;
    kelvarine::ArpSpaceBackground arpBackdrop;
    kelvarine::ArpView arpView;
    kelvarine::ClickToggle arpEditToggle { "Edit" };
    bool arpEditView = false;

    juce::Label hostTempoLabel;
    juce::Label ownTempoLabel { "pluginbpm", "No sync BPM" };
    juce::Label arpSummaryLabel;
    std::unique_ptr<MasterMixBar> masterMixBar;
    juce::TextButton helpOptionsButton { "Help and Options" };
    bool showTooltips = true, showRandomizers = false, darkTheme = true;
    std::function<void (int)> menuResultHandler;

    kelvarine::FlowView flowButton { "View Flow" };
    OrynBrainOpen brainButton;
    kelvarine::BrainComponent brainPanel;
    std::unique_ptr<kelvarine::show_logo_velloro> productLogo;
    CustomMidiKeys keyboard;
    kelvarine::DrawableBar brandBar { true };
    kelvarine::PresetsToolbar presetsToolbar;

    kelvarine::TopSpaceBackground topBackdrop;
    kelvarine::FilterFrame filterFrame;
    kelvarine::KnobArray knobs;
    kelvarine::AttachmentArray atts;
    kelvarine::SliderBlend2 warpMixBlend { {} }, warpBeginBlend { {} };
    std::unique_ptr<kelvarine::CustomHorizontalSlider> warpTimeSlider, beatingSlider, envToHarmonicsSlider, envToFilterSlider;
    // The 9-point font: the caption and the mode word share the 20 units above the slider.
    kelvarine::SliderAHD noiseEnvelope { "noise env", arvin.font9 };
    kelvarine::CZView czView;
    kelvarine::LabelArray labels;

    kelvarine::ClickToggle attackShortcut { "4" };
    kelvarine::SliderPanel masterPitchEntry, noiseHighPassEntry;
    kelvarine::SliderXY pad;
    // A faint knob picture, made with the pad but unused: the pad's own handlers
    // show the crosshair while held and the arrow otherwise.
    juce::MouseCursor padImageCursor;
    kelvarine::ClickToggle padViewToggle { "View" };
    juce::TextButton padXButton { " " }, padYButton { " " };
    std::function<void (int)> padXChoiceHandler, padYChoiceHandler;

    // The section toggles, each followed by its parameter attachment (if it has one).
    kelvarine::ClickToggle microtunerToggle { "MT" };
    std::unique_ptr<ButtonAttachment> microtunerAttachment;
    kelvarine::ClickToggle voiceRetrigToggle { "Voice Retrig" };
    std::unique_ptr<ButtonAttachment> voiceRetrigAttachment;
    kelvarine::ClickToggle noiseToggle { "Noise" };
    std::unique_ptr<ButtonAttachment> noiseAttachment;
    // The noise toggle also follows the noise stage: its caption says where the noise enters.
    bool noiseAfterFilters = true;
    const std::array<juce::String, 2> noiseStageCaptions { "Noise+", "+Noise" };
    std::function<void (int)> noiseStageMenuHandler;
    kelvarine::ClickToggle lfoSyncToggle { "T" };
    std::unique_ptr<ButtonAttachment> lfoSyncAttachment;
    kelvarine::ClickToggle lfoRateDivToggle { ":2" };
    std::unique_ptr<ButtonAttachment> lfoRateDivAttachment;
    kelvarine::ClickToggle arpOnToggle { "Arp/Retrig" };
    std::unique_ptr<ButtonAttachment> arpOnAttachment;
    kelvarine::ClickToggle subOctaveToggle { "8a" };
    std::unique_ptr<ButtonAttachment> subOctaveAttachment;
    kelvarine::ClickToggle subStrainToggle { kelvarine::Shape };
    std::unique_ptr<ButtonAttachment> subStrainAttachment;
    kelvarine::ClickToggle send2TargetToggle { "Swap Target" };
    std::unique_ptr<ButtonAttachment> send2TargetAttachment;
    kelvarine::ClickToggle microtunerEditToggle { "Edit" };

    kelvarine::GUIForScaleMicrotuner_MTS microtunerPanel;
    kelvarine::GUIForVibrato vibratoPanel;
    kelvarine::GUIForKBtilt_AndHQ keyTrackPanel;
    kelvarine::ClickToggle hiCtrlToggle { "Hi-Ctrl" };
    bool lfoSyncState = false;
    float send2TipOffset = -5.0f;
    juce::Rectangle<float> send2ArrowArea;

    juce::ComboBox pitchBendSelector, voiceCountSelector;
    std::unique_ptr<ComboBoxAttachment> pitchBendAttachment, voiceCountAttachment;
    kelvarine::ButtonsSetN pitchTrackRow, oscModelRow;
    bool oscModelIsDwpm = false;
    // From a load until its pitch lies on the grid.
    bool loadAwaitsPitchGrid = false;
    juce::Rectangle<int> savedPulseMixBounds;

    kelvarine::NameDisplay lfoCaption { "Mix" };
    juce::Label ccWaitingLabel { "ccState", "MIDI Waiting CC..." };
    juce::TextButton ccMapViewButton { "CC Map View" };
    std::vector<std::unique_ptr<kelvarine::MidiCCLearnAttachment>> midiLearnAttachments;
    int waitingBlinkCounter = 0;
    std::array<kelvarine::PassiveLed, 5> lfoSendLamps;
    kelvarine::WaveView waveView;
    juce::Label numberReadout;
    // right edges of knobs 52, 53, 55, 56, 57, then the centre of knob 49
    std::array<int, 7> lfoSendGeometry {};
    kelvarine::CLFODisplay lfoDisplay;
    int topRowY = 2;
    juce::Image randomizerImage;
    kelvarine::PaintedButton randomizeOscillators { "oscillators", &randomizerImage };
    kelvarine::PaintedButton randomizeFilters { "filters", &randomizerImage };
    kelvarine::PaintedButton randomizeEnvelopes { "envelope", &randomizerImage };
    // Where the randomizers' numbers come from (tests put a fixed sequence here).
    kelvarine::ParameterRandomizer::RandomSource randomSource = kelvarine::ParameterRandomizer::systemRandom();
    kelvarine::ValuePopup valuePopup;
    LoadWatcher loadWatcher;

    // Sees the focus fall to nowhere and hands it to the keyboard (first to go, so
    // nothing it looks at is gone while it listens).
    struct FocusKeeper : juce::FocusChangeListener
    {
        explicit FocusKeeper (MainWindow&);
        ~FocusKeeper() override;
        void globalFocusChanged (juce::Component* focused) override;
        MainWindow& window;
    };
    FocusKeeper focusKeeper { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
};
