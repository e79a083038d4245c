// The browser's preset table: sizes and column widths, cells, colours and tooltips
// with pending edits, the name check and its 2100 ms refusal, clicks and the
// selection, and pending edits that outlive a rebuild of the library.
#include "ui/presets/BrowserFixture.h"

#include "ui/presets/Makeicons.h"
#include "ui/theme/GraphicsProbe.h"
#include "ui/theme/PresetsColourScheme.h"

#include <cmath>

using kelvarine::PresetsMetadataTable;
using velloro::test::runMessageLoopUntil;

namespace
{
    using TableTest = velloro::test::BrowserTest;
    enum Column
    {
        name = 1,
        type,
        author,
        notes
    };

    int textWidth (const juce::Font& f, const juce::String& s) { return (int) std::ceil (f.getStringWidthFloat (s)); }

    // One cell as the list paints it.
    juce::Image paintCell (PresetsMetadataTable& t, int row, int column)
    {
        const int w = t.table.getHeader().getColumnWidth (column);
        juce::Image image (juce::Image::ARGB, w, PresetsMetadataTable::rowHeight, true);
        juce::Graphics g (image);
        t.paintCell (g, row, column, w, PresetsMetadataTable::rowHeight, false);
        return image;
    }

    int pixelsNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour c)
    {
        return velloro::test::countPixels (image, area, [c] (juce::Colour p) { return velloro::test::near (p.withAlpha (1.0f), c, 40) && p.getAlpha() > 60; });
    }
}

TEST_F (TableTest, RowsHeaderAndColumnsHaveTheirFixedSizes)
{
    openBrowser();
    auto& t = table();
    auto& header = t.table.getHeader();

    EXPECT_EQ (t.table.getRowHeight(), 18);
    EXPECT_EQ (PresetsMetadataTable::headerHeight(), 22);   // 22.5 rounds to even
    EXPECT_EQ (t.table.getHeaderHeight(), 22);
    EXPECT_FLOAT_EQ (t.cellFont.getHeight(), 14.0f);
    EXPECT_FLOAT_EQ (t.headerFont.getHeight(), 12.6f);
    EXPECT_EQ (PresetsMetadataTable::textIndent, 16);

    const std::vector<std::tuple<int, juce::String, int, int>> expected {
        { 1, "name", 180, 60 }, { 2, "type", 59, 30 }, { 3, "author", 59, 30 }, { 4, "notes", 290, 60 }
    };
    ASSERT_EQ (header.getNumColumns (true), 4);
    for (size_t i = 0; i < expected.size(); ++i)
    {
        const auto& [id, title, width, minimum] = expected[i];
        SCOPED_TRACE (title);
        EXPECT_EQ (header.getColumnIdOfIndex ((int) i, true), id);
        EXPECT_EQ (header.getColumnName (id), title);
        EXPECT_EQ (PresetsMetadataTable::columns[i].width, width);

        // The user can neither resize, move nor sort; the header clamps to the minimum.
        const int before = header.getColumnWidth (id);
        header.setColumnWidth (id, 1);
        EXPECT_EQ (header.getColumnWidth (id), minimum);
        header.setColumnWidth (id, before);
    }
    EXPECT_FALSE (header.isStretchToFitActive());
    EXPECT_FALSE (header.isPopupMenuActive());
}

TEST_F (TableTest, ColumnsFitTheLibrarysTextsAndTheVisibleWidth)
{
    openBrowser();
    auto& t = table();
    const auto& header = t.table.getHeader();
    const int visible = t.table.getVisibleContentWidth();
    const auto& f = t.cellFont;

    const auto widest = [&] (std::initializer_list<const char*> texts)
    {
        int w = 0;
        for (auto* text : texts)
            w = juce::jmax (w, textWidth (f, text));
        return w;
    };
    const auto titled = [&] (const char* title, int width) { return juce::jmax (width, 16 + textWidth (t.headerFont, title) + 10); };

    // Names: the longest name of the library, never more than 0.4 of the width.
    const int names = 16 + widest ({ "Amber Drift", "Cold Tines", "Deep Root", "Echo Field", "Factory Bottom", "Glass Wire", "Hum", "Slow Tide" }) + 10;
    EXPECT_EQ (header.getColumnWidth (name), titled ("name", juce::jmin (juce::roundToInt (0.4f * (float) visible), names)));
    // Types and authors: their longest value, at least the title.
    EXPECT_EQ (header.getColumnWidth (type), titled ("type", 16 + widest ({ "", "Bass", "Keys", "Lead", "Pad" }) + 10));
    EXPECT_EQ (header.getColumnWidth (author), titled ("author", 16 + widest ({ "Ines", "Oskar" }) + 10));
    // Notes: the long text, wider than what is left of the view.
    EXPECT_EQ (header.getColumnWidth (notes), 16 + textWidth (f, longNotes()) + 10);
    EXPECT_GT (header.getColumnWidth (notes), visible - header.getColumnWidth (1) - header.getColumnWidth (2) - header.getColumnWidth (3));

    // Filtered down to short notes, the columns keep their widths: every preset counts.
    click (ownedToolbar->nameButton);
    manager().applyFilter ({ { "Keys" }, {} });
    openBrowser();
    EXPECT_EQ (header.getColumnWidth (notes), 16 + textWidth (f, longNotes()) + 10);

    // A pending author wider than every stored one widens its column.
    edit ("Cold Tines", author, "Somebody With A Long Name");
    EXPECT_EQ (header.getColumnWidth (author), 16 + textWidth (f, "Somebody With A Long Name") + 10);
}

TEST_F (TableTest, PendingValuesShowInTheEditedColourWithTheirIcon)
{
    openBrowser();
    auto& t = table();
    const int row = rowOf ("Deep Root");
    kelvarine::PresetsColourScheme::setColours (&t.getLookAndFeel());
    const auto edited = t.findColour (kelvarine::PresetsColourScheme::editedTextColourId);
    const auto plain = t.findColour (kelvarine::PresetsColourScheme::cellTextColourId);
    ASSERT_FALSE (velloro::test::near (edited, plain, 40));

    edit ("Deep Root", type, "Drone");
    edit ("Deep Root", notes, "");   // an emptied field is no edit

    EXPECT_EQ (t.getText (type, row), "Drone");
    EXPECT_TRUE (t.isEdited (type, row));
    EXPECT_EQ (t.getText (name, row), "Deep Root");
    EXPECT_FALSE (t.isEdited (name, row));
    EXPECT_EQ (t.getText (notes, row), "notes of Deep Root");
    EXPECT_FALSE (t.isEdited (notes, row));
    EXPECT_EQ (manager().presets[2]->type, "Bass");   // nothing written yet

    // Text and frame in the edited colour, the icon made from the pending type.
    const auto typeCell = paintCell (t, row, type);
    const juce::Rectangle<int> textArea (16, 0, typeCell.getWidth() - 20, 18);
    EXPECT_GT (pixelsNear (typeCell, textArea, edited), 10);
    EXPECT_EQ (pixelsNear (typeCell, textArea, plain), 0);

    juce::Image icon (juce::Image::ARGB, 14, 14, true);
    {
        juce::Graphics g (icon);
        kelvarine::Makeicons::gen (g, "Drone", juce::Colours::black, 14);
    }
    for (int y = 1; y < 13; ++y)
        for (int x = 1; x < 13; ++x)
            if (icon.getPixelAt (x, y).getAlpha() == 255)
            {
                EXPECT_EQ (typeCell.getPixelAt (x, y), icon.getPixelAt (x, y)) << x << "," << y;
            }

    const auto nameCell = paintCell (t, row, name);
    EXPECT_GT (pixelsNear (nameCell, { 16, 0, nameCell.getWidth() - 20, 18 }, plain), 10);
    EXPECT_EQ (pixelsNear (nameCell, { 16, 0, nameCell.getWidth() - 20, 18 }, edited), 0);

    // Outside the rows: nothing but the frame, and nothing to edit.
    EXPECT_EQ (t.getText (name, 99), "");
    t.cellDoubleClicked (99, name, mouseOn (t));
    EXPECT_FALSE (t.editor.isBeingEdited());

    // A filter hides the preset and shows it again: still pending.
    closeBrowser();
    manager().applyFilter ({ { "Pad" }, {} });
    openBrowser();
    EXPECT_EQ (rowNames(), (std::vector<juce::String> { "Amber Drift", "Echo Field", "Slow Tide" }));
    manager().clearFilter();
    closeBrowser();
    openBrowser();
    EXPECT_EQ (t.getText (type, rowOf ("Deep Root")), "Drone");
}

TEST_F (TableTest, OnlyShortenedNamesAndNotesHaveTooltips)
{
    openBrowser();
    auto& t = table();
    auto& header = t.table.getHeader();
    const int amber = rowOf ("Amber Drift");

    // The notes column fits the longest notes (the list scrolls sideways).
    EXPECT_EQ (t.getCellTooltip (amber, notes), "");
    header.setColumnWidth (notes, 200);
    EXPECT_EQ (t.getCellTooltip (amber, notes), longNotes());
    EXPECT_EQ (t.getCellTooltip (rowOf ("Hum"), notes), "");
    EXPECT_EQ (t.getCellTooltip (amber, name), "");
    for (const int column : { type, author })
        EXPECT_EQ (t.getCellTooltip (amber, column), "");

    // Names never take more than 0.4 of the width: a longer one is cut and shown whole.
    const juce::String longName ("Hum with a name far longer than the name column may ever grow");
    edit ("Hum", name, longName);
    EXPECT_LT (header.getColumnWidth (name), 16 + textWidth (t.cellFont, longName));
    EXPECT_EQ (t.getCellTooltip (rowOf ("Hum"), name), longName);
    EXPECT_EQ (t.getCellTooltip (rowOf ("Hum"), type), "");
}

TEST_F (TableTest, TheNameCheckRefusesTakenNamesOnly)
{
    openBrowser();
    auto& t = table();
    int edits = 0;
    const auto onEdit = t.onEdit;
    t.onEdit = [&] { ++edits; onEdit(); };

    struct Case
    {
        juce::String typed;
        bool accepted;
        juce::String recorded;
    };
    const Case cases[] = {
        { "Echo Field", false, {} },             // another preset's name
        { "Cold Tines", false, {} },             // its own name, unchanged
        { "  Echo Field  ", false, {} },         // trimmed before the check
        { "echo field", true, "echo field" },    // letter case makes it another name
        { "  Quiet Tines ", true, "Quiet Tines" } // trimmed before it is recorded
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        t.pendingEdits.clear();
        edits = 0;
        typeIntoCell (rowOf ("Cold Tines"), name, c.typed);

        EXPECT_EQ (t.editor.isBeingEdited(), ! c.accepted);
        EXPECT_EQ (t.clashLabel.isVisible(), ! c.accepted);
        EXPECT_EQ (edits, c.accepted ? 1 : 0);
        const auto& file = manager().presets[1]->path;
        EXPECT_EQ (t.pendingEdits.count (file), c.accepted ? 1u : 0u);
        if (c.accepted)
        {
            EXPECT_EQ (t.pendingEdits[file].name, c.recorded);
            EXPECT_EQ (t.getText (name, rowOf ("Cold Tines")), c.recorded);
        }
        else
        {
            EXPECT_EQ (t.clashLabel.getText(), "Another preset already has this name");
            // Right of the cell, twice its width.
            const auto cell = t.editor.getBounds();
            EXPECT_EQ (t.clashLabel.getX(), cell.getRight() - 2);
            EXPECT_EQ (t.clashLabel.getWidth(), 2 * (cell.getWidth() - 4));
            t.editor.hideEditor (true);
        }
        EXPECT_FALSE (t.clashLabel.isVisible() && ! t.editor.isBeingEdited());
    }

    // Other columns take anything, the empty text included.
    edit ("Glass Wire", author, "Echo Field");
    edit ("Glass Wire", notes, "");
    EXPECT_EQ (t.getText (author, rowOf ("Glass Wire")), "Echo Field");
}

TEST_F (TableTest, ARefusedNameClosesTheEditorAfter2100Ms)
{
    openBrowser();
    auto& t = table();
    const auto start = juce::Time::getMillisecondCounterHiRes();
    typeIntoCell (rowOf ("Cold Tines"), name, "Deep Root");
    ASSERT_TRUE (t.editor.isBeingEdited());
    EXPECT_TRUE (t.clashLabel.isVisible());

    // Pressing Return again restarts the wait.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return juce::Time::getMillisecondCounterHiRes() - start > 500.0; }));
    const auto restart = juce::Time::getMillisecondCounterHiRes();
    t.editor.textEditorReturnKeyPressed (*t.editor.getCurrentTextEditor());
    EXPECT_TRUE (t.editor.isBeingEdited());

    ASSERT_TRUE (runMessageLoopUntil ([&] { return ! t.editor.isBeingEdited(); }, 6000));
    const auto closedAfter = juce::Time::getMillisecondCounterHiRes() - restart;
    EXPECT_GE (closedAfter, 2100.0);
    EXPECT_FALSE (t.clashLabel.isVisible());
    EXPECT_FALSE (t.editor.isVisible());
    EXPECT_TRUE (t.pendingEdits.empty());
    EXPECT_EQ (t.getText (name, rowOf ("Cold Tines")), "Cold Tines");

    // A later, accepted edit is not closed by a wait left from before.
    typeIntoCell (rowOf ("Cold Tines"), name, "Deep Root");
    t.editor.getCurrentTextEditor()->setText ("Cold Tines II", false);
    t.editor.textEditorReturnKeyPressed (*t.editor.getCurrentTextEditor());
    EXPECT_FALSE (t.editor.isBeingEdited());
    t.cellDoubleClicked (rowOf ("Hum"), notes, mouseOn (t));
    const auto reopened = juce::Time::getMillisecondCounterHiRes();
    runMessageLoopUntil ([&] { return juce::Time::getMillisecondCounterHiRes() - reopened > 2300.0; });
    EXPECT_TRUE (t.editor.isBeingEdited());
    t.editor.hideEditor (true);
}

TEST_F (TableTest, ClicksLoadOnlyWithAutoloadAndTheSelectionFollowsTheLibrary)
{
    auto& b = openBrowser();
    auto& t = table();
    EXPECT_TRUE (b.autoloadToggle.getToggleState());
    EXPECT_TRUE (t.autoload);

    loads.clear();
    t.cellClicked (rowOf ("Echo Field"), name, mouseOn (t));
    EXPECT_EQ (loads, std::vector<juce::String> { "Echo Field" });
    EXPECT_EQ (t.table.getSelectedRow(), rowOf ("Echo Field"));

    b.autoloadToggle.setToggleState (false, juce::sendNotificationSync);
    EXPECT_FALSE (t.autoload);
    loads.clear();
    t.cellClicked (rowOf ("Hum"), name, mouseOn (t));
    EXPECT_TRUE (loads.empty());

    // The toolbar's steps move the highlighted row; a filter that hides it drops it.
    click (ownedToolbar->nextButton);
    EXPECT_EQ (t.table.getSelectedRow(), rowOf ("Factory Bottom"));
    manager().applyFilter ({ { "Pad" }, {} });
    EXPECT_EQ (t.table.getSelectedRow(), -1);

    // With no rows the selection is left alone.
    closeBrowser();
    EXPECT_TRUE (t.rows.empty());
    manager().clearFilter();
    manager().selectPreset (3);
    EXPECT_EQ (t.getNumRows(), 0);
}

// The save panel rebuilds the library while an edit waits in the table: the edit is
// kept by file and written to that file, never through the presets that went.
TEST_F (TableTest, APendingEditOutlivesARebuildOfTheLibrary)
{
    openBrowser();
    edit ("Echo Field", notes, "written after the rebuild");
    edit ("Glass Wire", author, "Oskar");
    closeBrowser();

    ASSERT_TRUE (loadByName ("Deep Root"));
    editParameter ("hr1", 0.6f);
    click (ownedToolbar->saveButton);
    click (ownedToolbar->savePanel.updateButton);   // rewrites Deep Root and rescans
    ASSERT_FALSE (ownedToolbar->savePanel.isVisible());

    auto& b = openBrowser();
    EXPECT_EQ (table().getText (notes, rowOf ("Echo Field")), "written after the rebuild");
    EXPECT_TRUE (table().isEdited (author, rowOf ("Glass Wire")));
    EXPECT_TRUE (b.saveButton.isEnabled());

    click (b.saveButton);
    EXPECT_FALSE (b.unsavedWarning.isVisible());
    const auto echo = juce::parseXML (userFile ("Pad - Echo Field.xml"));
    ASSERT_NE (echo, nullptr);
    EXPECT_EQ (echo->getChildByName ("NOTES")->getStringAttribute ("TEXT"), "written after the rebuild");
    EXPECT_EQ (programAttribute (userFile ("Lead - Glass Wire.xml"), "AUTHOR"), "Oskar");
    EXPECT_EQ (programAttribute (userFile ("Bass - Deep Root.xml"), "NAME"), "Deep Root");
    EXPECT_EQ (programAttribute (userFile ("Bass - Deep Root.xml"), "AUTHOR"), "Oskar");
    EXPECT_TRUE (table().pendingEdits.empty());
}
