#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "presets/Kelvarine_Presets.h"
#include "ui/presets/PresetsPanel.h"
#include "ui/presets/ProgramPanel.h"

#include <functional>

namespace kelvarine
{
    // The toolbar's undo and redo buttons: a U-turn arrow on the button's own fill,
    // reddish under the mouse.
    class ClickUndo : public juce::DrawableButton
    {
    public:
        ClickUndo (const juce::String& name, bool isUndoButton);
        ~ClickUndo() override;

        void colourChanged() override;
        void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
        juce::Rectangle<float> getImageBounds() const override;

        // The filled outline of the arrow on a 24-unit square: a band 1.5 units wide
        // turning around (15, 12), its head pointing left; redo is its mirror image.
        static juce::Path makeIconOutline (bool isUndoButton);

        juce::Colour getIconColour() const { return icon.getFill().colour; }

    private:
        bool isUndo;
        juce::Path outline;
        juce::DrawablePath icon;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClickUndo)
    };

    //==============================================================================
    // The one-line preset strip: type with its icon, the current name (opens the
    // browser) with the mark of the browser's filter while one narrows the list,
    // stepping, save (opens the save panel), undo, redo and the compare button. It
    // owns the save panel and the browser but puts them into its own parent, hidden,
    // so that they can cover the whole window.
    class PresetsToolbar : public juce::Component,
                           public juce::ChangeListener,
                           public juce::ComponentListener
    {
    public:
        // The current program's type, with the type icon left of the text.
        class NameDisplay : public juce::Label
        {
        public:
            NameDisplay();
            ~NameDisplay() override;

            void paint (juce::Graphics&) override;

        private:
            JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NameDisplay)
        };

        // Beside the name while the browser's filter narrows the presets that "«" and
        // "»" step through: a funnel in the name's own colour; a click opens the browser.
        class FilterMark : public juce::Button
        {
        public:
            FilterMark();
            ~FilterMark() override;

            void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

            // The funnel on a unit square.
            static juce::Path makeFunnel();

            // The name button whose colours it takes.
            const juce::TextButton* name = nullptr;

        private:
            JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterMark)
        };

        // Width of the mark on the design grid, taken from the name's slice.
        static constexpr int filterMarkWidth = 16;

        // `undoManager` may be null: the undo controls then stay reset and do nothing.
        // The filter-tree state is only handed on to the browser.
        PresetsToolbar (PresetManager&, juce::UndoManager* undoManager, juce::ValueTree filterTreeState);
        ~PresetsToolbar() override;

        void parentHierarchyChanged() override;
        void paint (juce::Graphics&) override;
        void resized() override;
        void parentSizeChanged() override;
        void moved() override;
        void colourChanged() override;
        void changeListenerCallback (juce::ChangeBroadcaster*) override;
        void componentVisibilityChanged (juce::Component&) override;

        void resetUndoRedoControls();

        // The look-and-feel of the toolbar, its browser and its save panel (null is
        // ignored); called again after every theme change.
        void setPanelsLookAndFeel (juce::LookAndFeel*);

        // "»" and "«": the next or previous visible preset, wrapping around.
        void stepForward();
        void stepBack();

        // "original": takes back every step, or when there is nothing to take back,
        // reapplies every step.
        void undoOrRedoAll();

        // Shows the mark and says how many presets the filter lets through ("4 of 17"),
        // or takes both away without a filter.
        void showFilter();

        NameDisplay typeDisplay;
        juce::LookAndFeel* panelsLookAndFeel = nullptr;
        juce::TextButton nameButton;
        juce::TextButton nextButton { juce::String::fromUTF8 ("\xc2\xbb") };
        juce::TextButton previousButton { juce::String::fromUTF8 ("\xc2\xab") };
        juce::TextButton saveButton { "save" };
        ProgramPanel savePanel;
        PresetsPanel browser;
        PresetManager* presetManager;
        ClickUndo undoButton { {}, true };
        ClickUndo redoButton { {}, false };
        juce::TextButton originalButton { "original" };
        FilterMark filterMark;
        juce::UndoManager* undoManager;
        std::function<void (const Preset*)> previousPresetChange;

    private:
        void presetChanged (const Preset*);
        void placeOverlays();

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetsToolbar)
    };
}
