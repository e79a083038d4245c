#include "ui/presets/PresetsMetadataTable.h"

#include "ui/presets/Makeicons.h"
#include "ui/presets/PresetsFont.h"
#include "ui/theme/PresetsColourScheme.h"

#include <cmath>

namespace kelvarine
{
    namespace
    {
        const juce::String clashText ("Another preset already has this name");

        // The field of a column: 1 name, 2 type, 3 author, 4 notes.
        template <typename EditsType>
        auto& fieldOf (EditsType& edits, int columnId)
        {
            // The template lets one switch serve const and non-const edits: commit writes through
            // the returned reference, the readers get a const one. Any ID outside 1 to 3 lands on
            // the notes, so isEdited and getText check the range first.
            switch (columnId)
            {
                case 1: return edits.name;
                case 2: return edits.type;
                case 3: return edits.author;
                default: return edits.notes;
            }
        }

        const juce::String& storedField (const Preset& preset, int columnId)
        {
            // Has to pair IDs with fields exactly as fieldOf does, or a pending text would replace
            // the wrong stored one. The notes are called `text` in the preset.
            switch (columnId)
            {
                case 1: return preset.name;
                case 2: return preset.type;
                case 3: return preset.author;
                default: return preset.text;
            }
        }

        int widthOf (const juce::Font& font, const juce::String& text)
        {
            // Rounded up, so that a text of 40.2 pixels gets 41 and is not cut off by a fraction.
            return (int) std::ceil (font.getStringWidthFloat (text));
        }
    }

    //==============================================================================
    PresetsMetadataTable::EditableTextComponent::EditableTextComponent() = default;

    PresetsMetadataTable::EditableTextComponent::~EditableTextComponent()
    {
        stopTimer();
    }

    void PresetsMetadataTable::EditableTextComponent::textEditorReturnKeyPressed (juce::TextEditor& ed)
    {
        // The trimmed text is both what is checked and, once accepted, what is stored, so names
        // cannot differ by outer spaces alone.
        const auto text = ed.getText().trim();

        if (validate (text))
        {
            stopTimer();
            // Put back without a notification, because the base handler below reads the editor,
            // closes it and reports the change itself. It reports only a text that differs from
            // the label's, so Return on an unchanged cell leaves no pending edit.
            ed.setText (text, false);
            juce::Label::textEditorReturnKeyPressed (ed);
            return;
        }

        // Refused: the editor stays open while the reason is shown, then gives up.
        setWantsKeyboardFocus (true);
        // A second refused Return during the wait moves this moment forward, so the full time
        // starts again.
        refusedAt = juce::Time::getMillisecondCounterHiRes();
        startTimer (refusalHoldMs);
    }

    void PresetsMetadataTable::EditableTextComponent::timerCallback()
    {
        // The framework's timers may fire a little early; the reason stays up its time.
        const auto left = refusedAt + refusalHoldMs - juce::Time::getMillisecondCounterHiRes();
        if (left > 0.0)
        {
            // The remainder is rounded up to at least 1 ms: a callback 2099.4 ms after the refusal
            // leaves 0.6 and waits 1 ms more.
            startTimer (juce::jmax (1, (int) std::ceil (left)));
            return;
        }

        stopTimer();
        // True discards the typed text, so no change is reported and commit is not called.
        hideEditor (true);
    }

    void PresetsMetadataTable::EditableTextComponent::editorAboutToBeHidden (juce::TextEditor* ed)
    {
        // A refusal still waiting must not close the next cell's editor.
        stopTimer();
        // The base class calls onEditorHide from here, which takes the editor and the clash label
        // off the screen however the editing ended.
        juce::Label::editorAboutToBeHidden (ed);
    }

    //==============================================================================
    PresetsMetadataTable::FixedHeader::FixedHeader (PresetsMetadataTable& owner) : table (owner) {}

    PresetsMetadataTable::FixedHeader::~FixedHeader() = default;

    void PresetsMetadataTable::FixedHeader::paint (juce::Graphics& g)
    {
        getLookAndFeel().drawTableHeaderBackground (g, *this);

        g.setColour (findColour (juce::TableHeaderComponent::textColourId));
        g.setFont (table.headerFont);

        const int indent = PresetsMetadataTable::textIndent;
        for (int i = 0, n = getNumColumns (true); i < n; ++i)
        {
            const auto position = getColumnPosition (i);
            // Keeps 4 pixels free on the right and never goes negative. With the indent of 16, a
            // column of 59 gives 39 pixels of text, one of 21 gives 1, and one of 20 gives 0.
            const int width = position.getWidth() - indent < 5 ? 0 : position.getWidth() - indent - 4;
            g.drawText (getColumnName (getColumnIdOfIndex (i, true)),
                        juce::Rectangle<int> (position.getX() + indent, 0, width, getHeight()),
                        juce::Justification::centredLeft, true);
        }
    }

    //==============================================================================
    PresetsMetadataTable::PresetsMetadataTable (PresetManager& manager)
        : presetManager (manager)
    {
        addAndMakeVisible (table);
        table.setModel (this);

        // The header is replaced before the columns are added, since they belong to the header
        // object. The -1 sets no maximum width, and the visible flag alone leaves out sorting,
        // dragging and resizing by hand.
        table.setHeader (std::make_unique<FixedHeader> (*this));
        auto& header = table.getHeader();
        for (const auto& c : columns)
            header.addColumn (c.title, c.id, c.width, c.minimumWidth, -1, juce::TableHeaderComponent::visible);
        header.setStretchToFitActive (false);
        header.setPopupMenuActive (false);
        table.setAutoSizeMenuOptionShown (false);

        updateTableSizes();

        // Double click only, and losing the focus does not discard the text: it takes the same
        // path as Return, validation included.
        editor.setEditable (false, true, false);
        editor.onEditorHide = [this]
        {
            editor.setVisible (false);
            clashLabel.setVisible (false);
        };
        addAndMakeVisible (editor);
        // Without an area until cellDoubleClicked places it over a cell.
        editor.setBounds ({});

        clashLabel.setText (clashText, juce::dontSendNotification);
        addChildComponent (clashLabel);

        // The manager is held by reference and not owned, so the destructor has to take this
        // listener off again.
        presetManager.selection.addListener (this);
    }

    PresetsMetadataTable::~PresetsMetadataTable()
    {
        presetManager.selection.removeListener (this);
        setLookAndFeel (nullptr);
    }

    void PresetsMetadataTable::parentHierarchyChanged() { updateTableSizes(); }

    void PresetsMetadataTable::lookAndFeelChanged() { updateTableSizes(); }

    void PresetsMetadataTable::resized()
    {
        table.setBounds (getLocalBounds());
        updateTableSizes();
    }

    void PresetsMetadataTable::updateTableSizes()
    {
        // The fonts come first, because autoSizeAllColumns below measures texts with them through
        // getColumnAutoSizeWidth.
        cellFont = makePresetsFont (*this, 14.0f, 0.0f);
        headerFont = makePresetsFont (*this, 12.6f, 0.0f);

        editor.setColour (juce::Label::backgroundWhenEditingColourId,
                          getLookAndFeel().findColour (juce::Slider::thumbColourId).darker (0.4f));

        table.setRowHeight (rowHeight);
        table.updateContent();
        table.setHeaderHeight (headerHeight());
        table.resized();
        table.autoSizeAllColumns();
        table.repaint();
    }

    void PresetsMetadataTable::refill()
    {
        const auto visible = presetManager.getFilteredPresets();
        // Copies the pointers, not the presets. The table is told of the new row count before the
        // selection is applied again, so that the row to select already exists.
        rows.assign (visible.begin(), visible.end());
        table.updateContent();
        table.autoSizeAllColumns();
        presetManager.reapplySelection();
        table.repaint();
    }

    const Preset* PresetsMetadataTable::presetAt (int rowNumber) const
    {
        return juce::isPositiveAndBelow (rowNumber, (int) rows.size()) ? rows[(size_t) rowNumber] : nullptr;
    }

    //==============================================================================
    bool PresetsMetadataTable::isEdited (int columnId, int rowNumber) const
    {
        const auto* preset = presetAt (rowNumber);
        if (preset == nullptr || columnId < 1 || columnId > 4)
            return false;

        const auto edit = pendingEdits.find (preset->path);
        // An empty pending text counts as no edit, here, in getText and when the panel saves:
        // clearing a cell brings the stored text back.
        return edit != pendingEdits.end() && fieldOf (edit->second, columnId).isNotEmpty();
    }

    juce::String PresetsMetadataTable::getText (int columnId, int rowNumber) const
    {
        const auto* preset = presetAt (rowNumber);
        if (preset == nullptr || columnId < 1 || columnId > 4)
            return {};

        if (const auto edit = pendingEdits.find (preset->path); edit != pendingEdits.end())
            if (const auto& pending = fieldOf (edit->second, columnId); pending.isNotEmpty())
                return pending;

        return storedField (*preset, columnId);
    }

    juce::String PresetsMetadataTable::columnTitle (int columnId) const
    {
        for (const auto& c : columns)
            if (c.id == columnId)
                return c.title;
        return {};
    }

    int PresetsMetadataTable::getColumnAutoSizeWidth (int columnId)
    {
        // Before the first layout the table has no visible width, so the component's own is used,
        // and at least 1.
        const int visibleWidth = juce::jmax (1, table.getVisibleContentWidth() > 0 ? table.getVisibleContentWidth() : getWidth());

        // Every preset of the library counts, not only the visible ones, so that the
        // columns keep their widths while the filter changes.
        int widest = 0;
        switch (columnId)
        {
            case 1:
            case 4:
                for (const auto& p : presetManager.presets)
                    widest = juce::jmax (widest, widthOf (cellFont, columnId == 1 ? p->name : p->text));
                break;
            case 2:
                for (const auto& t : presetManager.types)
                    widest = juce::jmax (widest, widthOf (cellFont, t));
                break;
            case 3:
                for (const auto& a : presetManager.authors)
                    widest = juce::jmax (widest, widthOf (cellFont, a));
                break;
            default:
                // The table leaves a column's width alone when it gets 0. Returning here also
                // keeps unknown IDs away from fieldOf.
                return 0;
        }
        // Pending texts count too, so a longer edit widens its column before it is saved.
        for (const auto& [path, edit] : pendingEdits)
            widest = juce::jmax (widest, widthOf (cellFont, fieldOf (edit, columnId)));

        const int base = textIndent + widest + 10;
        int width = base;

        if (columnId == 1)
        {
            // The name takes at most 40% of the view: with 800 visible pixels and a text of 400,
            // the base is 426 and the column gets 320.
            width = juce::jmin (juce::roundToInt (0.4f * (float) visibleWidth), base);
        }
        else if (columnId == 4)
        {
            const auto& header = table.getHeader();
            // Reads the widths the first three columns have now, which works because the table
            // sizes its columns from left to right. The notes fill what is left: with 800 visible
            // and 460 taken they get 340, or more if their text needs it, and then the table
            // scrolls sideways.
            const int others = header.getColumnWidth (1) + header.getColumnWidth (2) + header.getColumnWidth (3);
            width = juce::jmax (visibleWidth - others, base);
        }

        // Applied last, so a title that needs more room overrides even the 40% limit.
        return juce::jmax (width, textIndent + widthOf (headerFont, columnTitle (columnId)) + 10);
    }

    juce::String PresetsMetadataTable::getCellTooltip (int rowNumber, int columnId)
    {
        if (columnId != 1 && columnId != 4)
            return {};

        // Only a text the cell shows shortened.
        const auto text = getText (columnId, rowNumber);
        // The same room paintCell leaves: a column of 180 has 160 for text. Type and author need
        // no tooltip, as their columns fit their widest text.
        const int room = (table.getHeader().getColumnWidth (columnId) - 4) - textIndent;
        return cellFont.getStringWidthFloat (text) > (float) room ? text : juce::String();
    }

    int PresetsMetadataTable::getNumRows()
    {
        return (int) rows.size();
    }

    void PresetsMetadataTable::paintRowBackground (juce::Graphics& g, int rowNumber, int, int, bool rowIsSelected)
    {
        PresetsColourScheme::setColours (&getLookAndFeel());

        if (rowIsSelected)
            g.fillAll (findColour (PresetsColourScheme::selectedRowColourId));
        else if (rowNumber % 2 == 1)
            g.fillAll (findColour (PresetsColourScheme::oddRowColourId));
    }

    void PresetsMetadataTable::paintCell (juce::Graphics& g, int rowNumber, int columnId, int width, int height, bool)
    {
        PresetsColourScheme::setColours (&getLookAndFeel());

        const auto text = getText (columnId, rowNumber);
        g.setColour (findColour (isEdited (columnId, rowNumber) ? PresetsColourScheme::editedTextColourId
                                                                 : PresetsColourScheme::cellTextColourId));

        // A row of 18 gives 16, equal to textIndent, which the column widths and tooltips rely on.
        // In the type column this space holds the icon.
        const int x = (int) (0.9f * (float) height);
        g.setFont (cellFont);
        g.drawText (text, juce::Rectangle<int> (x, 0, width - x - 4, height), juce::Justification::centredLeft, true);
        g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height), 0.2f);

        // Chosen by the shown text, so a pending type changes the icon before it is saved.
        if (columnId == 2)
            Makeicons::gen (g, text, juce::Colours::black, (int) (0.8f * (float) height));
    }

    void PresetsMetadataTable::cellClicked (int rowNumber, int, const juce::MouseEvent&)
    {
        if (! autoload || rowNumber < 0)
            return;

        // The sound already loaded, with changes since: loading it again would throw
        // them and their undo history away (the first click of a double-click too).
        const auto* preset = presetAt (rowNumber);
        const bool loadedAndChanged = preset != nullptr && preset == presetManager.selected && presetManager.program->modified;
        if (! loadedAndChanged)
            presetManager.selectPreset ((size_t) rowNumber);
    }

    void PresetsMetadataTable::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
    {
        // With no rows, as while the browser is closed, there is nothing to select.
        if (tree != presetManager.selection || property != PropertyID::indexId || rows.empty())
            return;

        // The first true keeps the table from scrolling to the row, the second drops the earlier
        // selection.
        if (tree.hasProperty (property))
            table.selectRow ((int) tree[property], true, true);
        else
            table.deselectAllRows();
    }

    //==============================================================================
    void PresetsMetadataTable::cellDoubleClicked (int rowNumber, int columnId, const juce::MouseEvent&)
    {
        if (presetAt (rowNumber) == nullptr)
            return;

        editor.setText (getText (columnId, rowNumber), juce::dontSendNotification);

        if (columnId == 1)
        {
            // The edited preset's own stored name is taken too: Return without a change
            // is refused like any other clash.
            editor.validate = [this] (const juce::String& text)
            {
                // Looks among the manager's names and shows or hides the clash label as a side
                // effect, so a corrected name clears the message on the next Return.
                const bool taken = presetManager.nameCounts.find (text.trim()) != presetManager.nameCounts.end();
                clashLabel.setVisible (taken);
                return ! taken;
            };
        }
        else
        {
            editor.validate = [] (const juce::String&) { return true; };
        }

        editor.onTextChange = [this, rowNumber, columnId] { commit (rowNumber, columnId); };

        const auto& header = table.getHeader();
        const int index = header.getIndexOfColumnId (columnId, true);
        const auto column = header.getColumnPosition (index);
        // The header moves left as the table scrolls sideways, so adding its x keeps the editor on
        // the column; the row position already includes vertical scrolling.
        const int headerX = table.getX() + header.getX();
        const int rowTop = table.getY() + table.getRowPosition (rowNumber, true).getY();

        editor.setBounds (headerX + column.getX() - 2, rowTop - 1, column.getWidth() + 4, rowHeight + 4);
        // Visible before showEditor, which takes the keyboard focus and could not do so while
        // hidden.
        editor.setVisible (true);
        editor.toFront (false);
        editor.showEditor();

        // Begins at the column's right edge, beside the text it is about, and is twice as wide:
        // 360 for a name column of 180.
        clashLabel.setBounds (headerX + column.getRight(), rowTop, 2 * column.getWidth(), rowHeight);
        PresetsColourScheme::setColours (&getLookAndFeel());
        clashLabel.setColour (juce::Label::backgroundColourId, findColour (PresetsColourScheme::clashLabelBackgroundColourId));
        clashLabel.toFront (false);
    }

    void PresetsMetadataTable::commit (int rowNumber, int columnId)
    {
        const auto* preset = presetAt (rowNumber);
        if (preset == nullptr)
            return;

        // Creates an entry with empty fields on the first edit of a preset; the fields left empty
        // still show and save the stored values.
        auto& edit = pendingEdits[preset->path];
        fieldOf (edit, columnId) = editor.getText();

        table.autoSizeAllColumns();
        table.repaint();
        onEdit();
    }
}
