/*
 * Draws a table of MIDI CC bindings and opens it in a call-out box that points at a component. The
 * launch() overload taking the manager fetches the bindings once, create() builds a viewer sized
 * for them, and the other overload wraps that viewer in a viewport and hands it to the box.
 * Ownership follows the same path: the viewport owns the viewer and the box owns the viewport.
 * paint() reads only the viewer's own rows, so a table already open doesn't follow later mapping
 * changes by itself.
 */
#include "ui/presets/MidiCCMapViewer.h"

#include "compat/JuceCompat.h"
#include "engine/FxParams.h"

namespace kelvarine
{
    namespace
    {
        // The rules lie midway in the 12-pixel gaps between the cells below: the first cell ends
        // at 34 and the next starts at 46, with the rule at 40. Cells, rules and the arrow's x
        // positions have to be moved together.
        constexpr int columnRules[] = { 40, 190, 250 };

        // Only x and width count here; inRow() supplies the y and height of each row.
        const juce::Rectangle<int> ccCell (6, 0, 28, 0), nameCell (46, 0, 138, 0), minCell (196, 0, 48, 0),
            maxCell (256, 0, 48, 0);

        juce::Rectangle<int> inRow (juce::Rectangle<int> cell, int y, int height)
        {
            return cell.withY (y).withHeight (height);
        }

        // A double-headed arrow between the two numbers of a reversed range.
        juce::Path reversedRangeArrow (float rowTop)
        {
            // The arrow spans x = 245 to 255, inside the gap between the Min cell, which ends at
            // 244, and the Max cell, which starts at 256.
            const float m = rowTop + 8.0f;
            juce::Path p;
            auto stroke = [&p] (float x0, float y0, float x1, float y1)
            {
                p.startNewSubPath (x0, y0);
                p.lineTo (x1, y1);
            };
            stroke (245.0f, m, 255.0f, m);
            stroke (245.0f, m, 248.0f, m - 3.0f);
            stroke (245.0f, m, 248.0f, m + 3.0f);
            stroke (255.0f, m, 252.0f, m - 3.0f);
            stroke (255.0f, m, 252.0f, m + 3.0f);
            return p;
        }
    }

    MidiCCMapViewer::MidiCCMapViewer() = default;
    MidiCCMapViewer::~MidiCCMapViewer() = default;

    juce::Rectangle<int> MidiCCMapViewer::sizeFor (size_t numBindings)
    {
        // No bindings still count as one row, which leaves room for the message paint() shows
        // instead of the table.
        return { width, rowHeight * (int) std::max<size_t> (numBindings, 1) + 56 };
    }

    juce::String MidiCCMapViewer::parameterDisplayName (const juce::String& parameterID)
    {
        const int row = findParamRow (parameterID.toRawUTF8());
        // An ID without a row in FxParams is shown as it is.
        return row >= 0 ? juce::String (FxParams[row].name) : parameterID;
    }

    MidiCCMapViewer::RowText MidiCCMapViewer::rowText (size_t row) const
    {
        const auto& b = bindings[row];
        RowText t;
        // The number appears only on the first of neighbouring rows with the same CC: 7, 7, 10 is
        // shown as 7, blank, 10. Rows are not sorted here, so grouping depends on the order they
        // arrive in.
        if (row == 0 || bindings[row - 1].cc != b.cc)
            t.cc = juce::String (b.cc);
        t.name = nameForId ? nameForId (b.parameterID) : juce::String();
        if (t.name.isEmpty())
            t.name = b.parameterID;
        t.min = juce::String (b.min, 2);
        t.max = juce::String (b.max, 2);
        // The unrounded values are compared, so 0.501 to 0.499 counts as reversed although both
        // print as 0.50.
        t.reversed = b.min > b.max;
        return t;
    }

    void MidiCCMapViewer::paint (juce::Graphics& g)
    {
        auto& lf = getLookAndFeel();
        // Asking a look-and-feel for a colour it doesn't define trips a JUCE assertion, so black
        // stands in for a missing one.
        auto colour = [&lf] (int id) { return lf.isColourSpecified (id) ? lf.findColour (id) : juce::Colours::black; };
        const auto background = colour (juce::PopupMenu::backgroundColourId);
        const auto text = colour (juce::PopupMenu::textColourId);
        const auto rule = text.withAlpha ((juce::uint8) 0x40);
        const int w = getWidth(), h = getHeight();

        auto drawRule = [&] (int y)
        {
            g.setColour (rule);
            g.drawHorizontalLine (y, 0.0f, (float) w);
        };

        g.fillAll (background);

        g.setColour (text);
        g.setFont (juce::FontOptions (10.0f));
        g.drawFittedText ("Right-click a knob or slider to add, edit, or remove its CC mapping.", { 4, 0, w, 24 },
                          juce::Justification::topLeft, 2, 1.0f);
        drawRule (24);

        g.setColour (text);
        g.setFont (juce::FontOptions (12.0f, juce::Font::bold));
        g.drawText ("CC", inRow (ccCell, 24, 18), juce::Justification::centred);
        g.drawText ("Parameter", inRow (nameCell, 24, 18), juce::Justification::centredLeft);
        g.drawText ("Min", inRow (minCell, 24, 18), juce::Justification::centred);
        g.drawText ("Max", inRow (maxCell, 24, 18), juce::Justification::centred);
        drawRule (headerHeight);

        g.setFont (juce::FontOptions (12.0f));
        // Leaving early also skips the column rules, so no line runs through the message.
        if (bindings.empty())
        {
            g.setColour (text.withAlpha ((juce::uint8) 0x99));
            g.drawText ("No MIDI CC mappings yet.", juce::Rectangle<int> (0, headerHeight, w, std::max (h - headerHeight, 0)),
                        juce::Justification::centred);
            return;
        }

        for (size_t i = 0; i < bindings.size(); ++i)
        {
            const int y = headerHeight + rowHeight * (int) i;
            const auto row = rowText (i);

            // The colour is set again for each row because the rule, and the arrow of a reversed
            // range, leave another one behind.
            g.setColour (text.withAlpha ((juce::uint8) 0x80));
            g.drawText (row.cc, inRow (ccCell, y, rowHeight), juce::Justification::centred);
            g.drawText (row.name, inRow (nameCell, y, rowHeight), juce::Justification::centredLeft);
            g.drawText (row.min, inRow (minCell, y, rowHeight), juce::Justification::centred);
            g.drawText (row.max, inRow (maxCell, y, rowHeight), juce::Justification::centred);

            if (row.reversed)
            {
                g.setColour (juce::Colours::orange);
                g.strokePath (reversedRangeArrow ((float) y),
                              juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
            }
            drawRule (y + rowHeight);
        }

        g.setColour (rule);
        for (int x : columnRules)
            g.drawVerticalLine (x, 24.0f, (float) h);
    }

    std::unique_ptr<MidiCCMapViewer> MidiCCMapViewer::create (std::vector<MidiCCLearnManager::BindingInfo> rows)
    {
        auto viewer = std::make_unique<MidiCCMapViewer>();
        viewer->nameForId = parameterDisplayName;
        viewer->bindings = std::move (rows);
        // The height comes from the viewer's bindings because rows has been moved from by now.
        viewer->setSize (width, sizeFor (viewer->bindings.size()).getHeight());
        return viewer;
    }

    int MidiCCMapViewer::tallestContentFor (juce::Rectangle<int> targetArea, int parentHeight, int borderSize,
                                            float arrowSize)
    {
        // As juce::CallOutBox places itself: its border on every side, the arrow
        // reaching into the border towards the target.
        const int arrowIndent = borderSize - (int) arrowSize;
        // With a parent height of 600, a target from y = 100 to 130, a border of 20 and an arrow
        // of 16, the indent is 4: below gives 600 - 130 + 4 - 40 = 434, above gives 100 + 4 - 40 =
        // 64, and the result is 434. Both can be negative for a target that fills the parent, so
        // launch() applies a minimum of one table row.
        const int below = parentHeight - targetArea.getBottom() + arrowIndent - 2 * borderSize;
        const int above = targetArea.getY() + arrowIndent - 2 * borderSize;
        return std::max (below, above);
    }

    juce::CallOutBox& MidiCCMapViewer::launch (std::unique_ptr<MidiCCMapViewer> viewer, juce::Component& target,
                                               juce::Component& parent)
    {
        // The arrow points at the target's bounds in the parent's coordinates,
        // however deep the target lies.
        const auto targetArea = parent.getLocalArea (&target, target.getLocalBounds());
        // Both sizes are read now because release() below leaves viewer null.
        const int viewerWidth = viewer->getWidth(), naturalHeight = viewer->getHeight();

        auto frame = std::make_unique<juce::Viewport>();
        frame->setScrollBarsShown (true, false);
        frame->setViewedComponent (viewer.release(), true);
        frame->setSize (viewerWidth, naturalHeight);
        // Moving the unique_ptr doesn't move the viewport, so this reference stays usable after
        // frame has been given away.
        auto& content = *frame;

        // The call returns at once and the box deletes itself when dismissed, so the returned
        // reference must not be kept beyond that.
        auto& box = juce::CallOutBox::launchAsynchronously (std::move (frame), targetArea, &parent);
        box.setArrowSize (callOutArrowSize);

        // A table that would reach past the window scrolls, its scroll bar beside
        // the columns; the box places itself again when its content shrinks.
        const int tallest = std::max (tallestContentFor (targetArea, parent.getHeight(), box.getBorderSize(), callOutArrowSize),
                                      sizeFor (0).getHeight());
        // Width is added only when the table has to scroll; a table that fits keeps its natural
        // size.
        if (naturalHeight > tallest)
            content.setSize (viewerWidth + content.getScrollBarThickness(), tallest);
        return box;
    }

    juce::CallOutBox& MidiCCMapViewer::launch (const MidiCCLearnManager& map, juce::Component& target,
                                               juce::Component& parent)
    {
        return launch (create (map.getAllBindings()), target, parent);
    }
}
