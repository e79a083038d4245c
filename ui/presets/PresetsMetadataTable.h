#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "presets/Kelvarine_Presets.h"

#include <functional>
#include <map>
#include <vector>

namespace kelvarine
{
    // The browser's table of the visible presets: name, type (with its icon), author
    // and notes. A click loads the row's preset when autoload is on; a double click
    // edits a cell in place. Edits stay pending, per preset file, until the browser
    // writes them; a name another preset already has is refused.
    class PresetsMetadataTable : public juce::Component,
                                 public juce::TableListBoxModel,
                                 public juce::ValueTree::Listener
    {
    public:
        // The in-place cell editor: a label edited on double click only, whose Return
        // (and loss of focus) first asks `validate`. A refused text keeps the editor
        // open for a moment, then it closes and the text is discarded.
        class EditableTextComponent : public juce::Label,
                                      private juce::Timer
        {
        public:
            EditableTextComponent();
            ~EditableTextComponent() override;

            void textEditorReturnKeyPressed (juce::TextEditor&) override;

            std::function<bool (const juce::String&)> validate = [] (const juce::String&) { return true; };

            static constexpr int refusalHoldMs = 2100;

        private:
            void timerCallback() override;
            void editorAboutToBeHidden (juce::TextEditor*) override;

            double refusedAt = 0.0;

            JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditableTextComponent)
        };

        // Column titles only: no sort arrows, no separators, in the table's header font.
        class FixedHeader : public juce::TableHeaderComponent
        {
        public:
            explicit FixedHeader (PresetsMetadataTable& owner);
            ~FixedHeader() override;

            void paint (juce::Graphics&) override;

        private:
            PresetsMetadataTable& table;

            JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FixedHeader)
        };

        struct ColumnDefinition
        {
            int id;
            const char* title;
            int width, minimumWidth;
        };
        static constexpr ColumnDefinition columns[] = {
            { 1, "name", 180, 60 },
            { 2, "type", 59, 30 },
            { 3, "author", 59, 30 },
            { 4, "notes", 290, 60 },
        };

        static constexpr int rowHeight = 18;
        static constexpr float headerHeightFactor = 1.25f;
        static int headerHeight() { return juce::jmax (rowHeight, juce::roundToInt ((float) rowHeight * headerHeightFactor)); }
        static constexpr int textIndent = (int) (0.9 * rowHeight);

        explicit PresetsMetadataTable (PresetManager&);
        ~PresetsMetadataTable() override;

        void parentHierarchyChanged() override;
        void lookAndFeelChanged() override;
        void resized() override;
        int getColumnAutoSizeWidth (int columnId) override;
        juce::String getCellTooltip (int rowNumber, int columnId) override;
        int getNumRows() override;
        void paintRowBackground (juce::Graphics&, int rowNumber, int width, int height, bool rowIsSelected) override;
        void paintCell (juce::Graphics&, int rowNumber, int columnId, int width, int height, bool rowIsSelected) override;
        void cellClicked (int rowNumber, int columnId, const juce::MouseEvent&) override;
        void cellDoubleClicked (int rowNumber, int columnId, const juce::MouseEvent&) override;
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;

        // The text a cell shows: the pending value when there is one, else the preset's.
        juce::String getText (int columnId, int rowNumber) const;

        // Whether the cell shows a pending value.
        bool isEdited (int columnId, int rowNumber) const;

        void updateTableSizes();

        // Replaces the rows with the library's visible presets and re-selects the
        // selected one's row.
        void refill();

        // The preset of a row; null outside the rows.
        const Preset* presetAt (int rowNumber) const;

        std::function<void()> onEdit = [] {};
        PresetManager& presetManager;
        std::vector<const Preset*> rows;
        bool autoload = false;

        // Keyed by the preset's file path, which outlives the preset objects: the save
        // panel rebuilds the whole library while edits may be pending here.
        std::map<juce::String, PresetManager::Edits> pendingEdits;

        juce::TableListBox table;
        juce::Font cellFont { 14.0f };
        juce::Font headerFont { 12.6f };
        EditableTextComponent editor;
        juce::Label clashLabel;

    private:
        void commit (int rowNumber, int columnId);
        juce::String columnTitle (int columnId) const;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetsMetadataTable)
    };
}
