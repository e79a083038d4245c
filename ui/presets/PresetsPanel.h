#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "presets/Kelvarine_Presets.h"
#include "ui/presets/FilterTree.h"
#include "ui/presets/PresetsMetadataTable.h"

namespace kelvarine
{
    // The browser's "autoload selected" option: the tick box, then the text in the
    // preset panels' font.
    class PresetsToggleButton : public juce::ToggleButton
    {
    public:
        using juce::ToggleButton::ToggleButton;
        ~PresetsToggleButton() override;

        void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    };

    //==============================================================================
    // A translucent sheet over the browser that says what its parts do; any click on
    // it, or Escape, takes it away.
    class PresetsHelpPanel : public juce::Component,
                             public juce::KeyListener
    {
    public:
        PresetsHelpPanel();
        ~PresetsHelpPanel() override;

        void mouseUp (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;
        void resized() override;
        bool keyPressed (const juce::KeyPress&, juce::Component*) override;
        using juce::Component::keyPressed;

        void toggleVisibility();

        juce::Label filterHelp, tableHelp, autoloadHelp;
        juce::TextButton closeButton { "X" };
        int gap = 0;
        int stripHeight = 18;
        int fadeTime = 120;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetsHelpPanel)
    };

    //==============================================================================
    // The preset browser: over the window above the toolbar, the type and author
    // filter tree on the left, the table of the visible presets on the right, and a
    // header strip with "save changes" for the table's pending edits, the folder
    // button, the autoload option, help and close.
    class PresetsPanel : public juce::Component,
                         public juce::KeyListener,
                         public juce::ComponentListener
    {
    public:
        PresetsPanel (PresetManager&, juce::ValueTree filterTreeState);
        ~PresetsPanel() override;

        void mouseUp (const juce::MouseEvent&) override;
        void lookAndFeelChanged() override;
        void paint (juce::Graphics&) override;
        void resized() override;
        void colourChanged() override;
        void componentVisibilityChanged (juce::Component&) override;
        bool keyPressed (const juce::KeyPress&, juce::Component*) override;
        using juce::Component::keyPressed;

        // Opens (filling the tree and the table, taking the focus) or closes the browser.
        void toggleVisibility();

        // The header strip's actions.
        void saveChanges();
        void clearListFilters();
        void revealPresetFolder();

        juce::TextButton saveButton { "save changes" };
        juce::Label unsavedWarning;
        juce::Label title;
        PresetsToggleButton autoloadToggle { "autoload selected" };
        juce::TextButton helpButton { "?" };
        juce::TextButton closeButton { "X" };
        juce::TextButton clearButton { "Clear list filters" };
        const juce::String folderGlyph { juce::String::fromUTF8 ("\xc9\x8a") };
        juce::TextButton revealButton { folderGlyph + " Reveal folder" };
        FilterTree filterTree;
        PresetsMetadataTable presetTable;
        PresetFilter filter;
        PresetsHelpPanel helpOverlay;
        int headerHeight = 18;
        int fadeTime = 120;
        PresetManager* presetManager;
        // Called after the library's filter may have changed (the toolbar shows it).
        std::function<void()> onFilterChanged = [] {};

        static const juce::String unsavedText;

    private:
        void refillTable();
        void refilter();
        void filterChanged (std::set<juce::String>& values, bool selected, const juce::String& value);

        // Builds the tree anew from the library. Deleting its items reports no
        // deselection, so the filter starts empty and takes back what the restored
        // selection selects.
        void rebuildFilterTree();

        // Shows a problem (or the unsaved-changes hint) beside "save changes".
        void showWarning (const juce::String& text);

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetsPanel)
    };
}
