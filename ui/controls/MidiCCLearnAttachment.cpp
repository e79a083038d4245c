/*
 * Turns a right-click on a knob into edits of the shared controller map. The menu opens
 * asynchronously, and its result either acts on the manager at once, starts a learn, or opens a
 * dialog whose own result arrives later through onResult. During a learn the manager holds the
 * target parameter, and the timer here polls it to notice that the learn has ended, was taken over
 * or has run out of time. One lazily built box serves both warnings and the forget-all question,
 * so whoever shows it must set its text and its handler.
 */
#include "ui/controls/MidiCCLearnAttachment.h"

#include "engine/TextNumbers.h"

namespace kelvarine
{
    namespace
    {
        // These names both create the fields and look them up again. The lookups in
        // promptForManualCC are dereferenced untested, so the two uses must match.
        const juce::String ccField ("CC"), minField ("Min"), maxField ("Max");
    }

    MidiCCLearnAttachment::MidiCCLearnAttachment (MidiCCLearnManager& managerToUse, juce::Slider& knob,
                                                  juce::Component& window, juce::RangedAudioParameter* param)
        : manager (&managerToUse), slider (&knob), mainWindow (&window), parameter (param)
    {
        // A listener of the knob's nested children too, so a press on its text box counts.
        knob.addMouseListener (this, true);
    }

    MidiCCLearnAttachment::~MidiCCLearnAttachment()
    {
        // A waiting learn would otherwise stay armed, and the next controller moved,
        // at any later time, would bind silently.
        if (isTimerRunning())
            manager->cancelLearning (parameter);
        stopTimer();

        // The knob may already have been destroyed; the safe pointer is then null and there is
        // nothing to detach from.
        if (auto* knob = slider.getComponent())
            knob->removeMouseListener (this);

        // The handlers capture this object, so they are dropped before the boxes are torn down.
        for (auto* box : { simpleBox.get(), manualBox.get() })
            if (box != nullptr)
                box->onResult = nullptr;

        simpleBox.reset();
        manualBox.reset();
    }

    void MidiCCLearnAttachment::mouseDown (const juce::MouseEvent& e)
    {
        // A menu press is the right button (or Ctrl-click on macOS); a Ctrl test
        // would take the tooltip copy gesture off macOS.
        if (! e.mods.isPopupMenu() || parameter == nullptr || slider == nullptr)
            return;

        showMenu();
    }

    juce::PopupMenu MidiCCLearnAttachment::buildMenu() const
    {
        // The null test keeps an attachment without a parameter from matching an empty learn
        // target and showing itself as learning.
        const bool learning = parameter != nullptr && manager->getLearnTarget() == parameter;
        // A negative number means unbound, while 0 is a real controller. A knob on CC 0 therefore
        // reads "Edit mapping (CC 0)..." and can be forgotten; at -1 the plain text appears and
        // "Forget this" is greyed.
        const int cc = parameter != nullptr ? manager->getControllerFor (parameter) : -1;   // null would find a free slot

        juce::PopupMenu menu;
        menu.addItem (learnItem, learning ? "Learning... (move a controller)" : "Learn CC", ! learning);
        menu.addItem (editMappingItem, cc < 0 ? juce::String ("Edit mapping...")
                                              : "Edit mapping (CC " + juce::String (cc) + ")...");
        menu.addSeparator();
        menu.addItem (forgetThisItem, "Forget this", cc >= 0);
        menu.addItem (forgetAllItem, "Forget all");
        return menu;
    }

    void MidiCCLearnAttachment::showMenu()
    {
        if (slider == nullptr)
            return;

        // The menu answers after this method has returned, when the editor may have closed. Both
        // references turn null in that case and the result is dropped.
        juce::WeakReference<MidiCCLearnAttachment> self (this);
        juce::Component::SafePointer<juce::Slider> knob (slider);

        buildMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (knob.getComponent()),
                                   [self, knob] (int result)
                                   {
                                       if (self != nullptr && knob != nullptr)
                                           self->handleMenuResult (result);
                                   });
    }

    void MidiCCLearnAttachment::handleMenuResult (int itemId)
    {
        if (slider == nullptr || parameter == nullptr)
            return;

        switch (itemId)
        {
            case learnItem:
                manager->startLearning (parameter);
                // Counting restarts with each learn, so a second attempt gets the full waiting
                // time. A menu dismissed without a choice returns 0, which matches no item and
                // falls to the default.
                elapsedMs = 0;
                startTimer (learnTickMs);
                break;

            case editMappingItem:
                if (mainWindow != nullptr)
                    promptForManualCC();
                break;

            case forgetThisItem:
                manager->forget (parameter);
                break;

            case forgetAllItem:
                if (mainWindow != nullptr)
                    confirmForgetAll();
                break;

            default:
                break;
        }
    }

    void MidiCCLearnAttachment::timerCallback()
    {
        // Ticks are counted, not clock time. After 160 ticks the sum is 8000, still under 8001, so
        // the learn is given up on tick 161, at 8050.
        elapsedMs += learnTickMs;

        // Bound by the audio thread, or taken over by another knob.
        if (manager->getLearnTarget() != parameter)
        {
            // Tested before the timeout and without cancelling, because the learn is no longer
            // this knob's to cancel.
            stopTimer();
            return;
        }

        if (elapsedMs >= learnTimeoutMs)
        {
            manager->cancelLearning (parameter);
            stopTimer();
        }
    }

    MsgBoxChildComponent& MidiCCLearnAttachment::getSimpleMsgBox()
    {
        if (simpleBox == nullptr)
        {
            simpleBox = std::make_unique<MsgBoxChildComponent> (juce::String(), juce::String(), true);
            simpleBox->setBackgroundColour (boxColour);
        }
        return *simpleBox;
    }

    void MidiCCLearnAttachment::showWarning (const juce::String& title, const juce::String& message)
    {
        if (mainWindow == nullptr)
            return;

        auto& box = getSimpleMsgBox();
        box.setContent (title, message, false);
        // The box may still carry the forget-all handler from an earlier question; left in place,
        // pressing OK on a warning would erase every mapping.
        box.onResult = nullptr;
        box.showCentredIn (*mainWindow);
    }

    void MidiCCLearnAttachment::promptForManualCC()
    {
        if (mainWindow == nullptr || parameter == nullptr)
            return;

        // The fields are added just once, with the box. Adding them on each opening would pile up
        // duplicates, since setContent keeps the existing ones.
        if (manualBox == nullptr)
        {
            manualBox = std::make_unique<MsgBoxChildComponent> ("Manual CC edit", juce::String(), true);
            manualBox->addTextEditor (ccField, {}, "0123456789");
            manualBox->addTextEditor (minField, {}, "0123456789.");
            manualBox->addTextEditor (maxField, {}, "0123456789.");
            manualBox->setBackgroundColour (boxColour);

            const auto hint = juce::Colours::grey.withAlpha ((juce::uint8) 0x99);
            manualBox->getTextEditor (ccField)->setTextToShowWhenEmpty ("None", hint);
            manualBox->getTextEditor (minField)->setTextToShowWhenEmpty ("0.0", hint);
            manualBox->getTextEditor (maxField)->setTextToShowWhenEmpty ("1.0", hint);
        }

        manualBox->setContent ("Manual CC edit",
                               "Enter a MIDI CC number (0-127) and the normalized min/max range it should map to. "
                               "A reversed range (min > max) sweeps the control backward.",
                               true);
        manualBox->showCentredIn (*mainWindow);

        // Fields are refilled on each opening, so text from a cancelled edit does not linger. A
        // binding of CC 7 from 0.25 to 1 shows "7", "0.250" and "1.000"; an unbound knob shows an
        // empty CC field with its hint, "0.000" and "1.000".
        const auto binding = manager->findBinding (parameter);
        manualBox->getTextEditor (ccField)->setText (binding ? juce::String (binding->cc) : juce::String(), false);
        manualBox->getTextEditor (minField)->setText (juce::String (binding ? binding->min : 0.0f, 3), false);
        manualBox->getTextEditor (maxField)->setText (juce::String (binding ? binding->max : 1.0f, 3), false);

        manualBox->onResult = [this] (int result) { handleManualResult (result); };
        manualBox->showCentredIn (*mainWindow);
    }

    void MidiCCLearnAttachment::handleManualResult (int result)
    {
        if (result == 0 || manualBox == nullptr || parameter == nullptr)
            return;

        // Saturating: "4294967303" must be refused, never wrap round to 7.
        const int cc = parseIntSaturating (manualBox->getTextEditorContents (ccField));
        auto readRange = [this] (const juce::String& field)
        {
            // Out-of-range input is clamped rather than refused, so "1.5" becomes 1. The two ends
            // are not sorted, which is what lets a reversed range through.
            return (float) juce::jlimit (0.0, 1.0, parseDoubleSafely (manualBox->getTextEditorContents (field)));
        };
        const float min = readRange (minField);
        const float max = readRange (maxField);

        if (cc < 0 || cc >= MidiCCLearnManager::numControllers)
        {
            // The manual box has hidden itself before its handler runs, so the warning appears in
            // its place. Nothing has been bound at this point.
            showWarning ("Invalid CC number", "Please enter a value between 0 and 127.");
            return;
        }

        if (manager->bindManually (parameter, cc, min, max) == MidiCCLearnManager::BindResult::controllerFull)
            showWarning ("CC already full", "CC " + juce::String (cc) + " already has "
                                                + juce::String (MidiCCLearnManager::slotsPerController)
                                                + " parameters assigned to it. Forget one of them first.");
    }

    void MidiCCLearnAttachment::confirmForgetAll()
    {
        if (mainWindow == nullptr)
            return;

        auto& box = getSimpleMsgBox();
        box.setContent ("Forget all MIDI CC mappings?",
                        "This removes every learned MIDI CC mapping in this plugin instance, not just this control.",
                        true);
        // Set anew on each opening because showWarning clears it. Cancel and Escape deliver 0 and
        // leave the mappings alone.
        box.onResult = [this] (int result)
        {
            if (result == 1)
                manager->forgetAll();
        };
        box.showCentredIn (*mainWindow);
    }
}
