#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "engine/MidiCCLearnManager.h"
#include "ui/controls/MsgBoxChildComponent.h"

namespace kelvarine
{
    // The MIDI-learn menu of one knob: learn the next controller that moves, type a
    // controller and range by hand, forget this knob's binding or every binding.
    // It only listens to the knob's mouse (the knob still gets every click) and
    // edits the controller map; its dialogs are in-window boxes on the main window.
    //
    // While it learns its timer runs (the main window shows its waiting hint then);
    // it gives up after 8 seconds, counted in ticks.
    class MidiCCLearnAttachment : public juce::MouseListener,
                                  public juce::Timer
    {
    public:
        // Listens to `knob` and its nested children (its text box) from here on;
        // `mainWindow` is the parent of the dialogs. A null parameter makes the
        // attachment inert.
        MidiCCLearnAttachment (MidiCCLearnManager& manager, juce::Slider& knob, juce::Component& mainWindow,
                               juce::RangedAudioParameter* parameter);
        ~MidiCCLearnAttachment() override;

        void mouseDown (const juce::MouseEvent&) override;
        void timerCallback() override;

        // The menu of the knob's current state, and what its items do.
        enum MenuItem
        {
            learnItem = 1,
            editMappingItem,
            forgetThisItem,
            forgetAllItem
        };
        juce::PopupMenu buildMenu() const;
        void showMenu();
        void handleMenuResult (int itemId);

        void promptForManualCC();
        void confirmForgetAll();
        MsgBoxChildComponent& getSimpleMsgBox();
        void showWarning (const juce::String& title, const juce::String& message);

        // The manual dialog once it has been opened, else null.
        MsgBoxChildComponent* getManualMsgBox() const noexcept { return manualBox.get(); }
        juce::RangedAudioParameter* getParameter() const noexcept { return parameter; }
        bool isLearning() const noexcept { return isTimerRunning(); }

        static constexpr int learnTickMs = 50;
        static constexpr int learnTimeoutMs = 8001;

    private:
        void handleManualResult (int result);

        MidiCCLearnManager* manager;
        juce::Component::SafePointer<juce::Slider> slider;
        juce::Component::SafePointer<juce::Component> mainWindow;
        juce::RangedAudioParameter* parameter;
        int elapsedMs = 0;
        std::unique_ptr<MsgBoxChildComponent> manualBox;
        std::unique_ptr<MsgBoxChildComponent> simpleBox;
        const juce::Colour boxColour { 0xff484857 };

        JUCE_DECLARE_WEAK_REFERENCEABLE (MidiCCLearnAttachment)
        JUCE_DECLARE_NON_COPYABLE (MidiCCLearnAttachment)
    };
}
