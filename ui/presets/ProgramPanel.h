#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "presets/Kelvarine_Presets.h"

#include <functional>

namespace kelvarine
{
    // Calls back on a right click (the menu press) anywhere in the component it listens to.
    class ExtraMouseListener : public juce::MouseListener
    {
    public:
        void mouseDown (const juce::MouseEvent&) override;

        std::function<void()> callback;
    };

    //==============================================================================
    // A one-line text row of the save panel that can also offer a menu of choices on
    // a right click (the Type row: the library's existing types).
    class customTextPropCmpnt : public juce::TextPropertyComponent
    {
    public:
        customTextPropCmpnt (const juce::Value& valueToControl, const juce::String& label, int maxNumChars);
        ~customTextPropCmpnt() override;

        // The menu's entries, numbered from 1 in this order.
        void populateMenu (juce::StringArray entries);

        // Opens the menu (asynchronously), unless the row is being typed into or has
        // no entries.
        void showMenu();

        std::function<void (int)> menuCallback;
        juce::StringArray menuEntries;
        juce::PopupMenu menu;
        ExtraMouseListener rightClickListener;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (customTextPropCmpnt)
    };

    //==============================================================================
    // The save panel: covers the window and saves the current sound back into its own
    // preset file ("update") or into a new file in the user presets folder ("save new"),
    // with the name, type, author and notes edited here. A failed write is shown in the
    // information line and leaves the panel open and the sound untouched.
    class ProgramPanel : public juce::Component,
                         public juce::TextPropertyComponent::Listener
    {
    public:
        explicit ProgramPanel (PresetManager&);
        ~ProgramPanel() override;

        void visibilityChanged() override;
        void paint (juce::Graphics&) override;
        void resized() override;
        void textPropertyComponentChanged (juce::TextPropertyComponent*) override;

        // Fades in (taking the keyboard focus) or out.
        void toggleVisibility();

        ProgramMetadata makeNewMetadata() const;
        void showFilePreview (const juce::String& name, const juce::String& type);

        // After a save: rescans the library (which loads the saved preset) and closes.
        void refreshAfterPresetChanged();

        // The two save flows behind the buttons.
        void updatePreset();
        void saveNewPreset();

        // Every row, in the order Name, Type, Author, Notes.
        juce::Array<customTextPropCmpnt*> getRows() const;

        juce::PropertyPanel rowsPanel;
        juce::Label information;
        juce::TextButton updateButton { "update" };
        juce::TextButton saveNewButton { "save new" };
        juce::TextButton closeButton { "close" };
        juce::Value nameValue, typeValue, authorValue, notesValue;
        customTextPropCmpnt* typeRow = nullptr;
        const juce::String typeRowLabel { "Type [new or existing]" };
        bool hasFile = true;
        bool updateAllowed = false;
        bool saveNewAllowed = false;
        bool nameInUse = false;
        int fadeTime = 120;
        PresetManager& presetManager;

    private:
        customTextPropCmpnt* makeTextRow (juce::Value value, juce::String label, int maxNumChars);
        bool nameIsTaken (const juce::String& name) const;

        // Writes the current sound with `metadata` to `file`; false when nothing was written.
        bool writePresetFile (const ProgramMetadata& metadata, const juce::File& file);
        void showFailure (const juce::String& message);

        juce::Array<customTextPropCmpnt*> rows;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProgramPanel)
    };
}
