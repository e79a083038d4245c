#include "ui/presets/PresetsToolbar.h"

#include "ui/presets/Makeicons.h"
#include "ui/presets/PresetsFont.h"
#include "ui/theme/PresetsColourScheme.h"

#include <cmath>

namespace kelvarine
{
    namespace
    {
        // A circular arc around `centre` from angle a0 to a1 (radians, clockwise on
        // screen, 0 pointing right), as cubic segments of at most a quarter turn.
        void arcTo (juce::Path& path, juce::Point<float> centre, float radius, float a0, float a1)
        {
            const auto pointAt = [&] (float a) { return centre + juce::Point<float> (std::cos (a), std::sin (a)) * radius; };
            const auto tangentAt = [] (float a) { return juce::Point<float> (-std::sin (a), std::cos (a)); };

            // The small tolerance keeps float rounding from adding a segment: a half turn divides
            // to about 2 and must give 2 segments, not 3. A zero sweep still gets one segment, so
            // the division below is defined.
            const int segments = juce::jmax (1, (int) std::ceil (std::abs (a1 - a0) / juce::MathConstants<float>::halfPi - 1.0e-4f));
            const float step = (a1 - a0) / (float) segments;
            // Handle length that makes a cubic follow a circle; a quarter turn gives about 0.552
            // times the radius. A falling angle makes step and k negative, which turns the handles
            // round to match the anticlockwise direction.
            const float k = 4.0f / 3.0f * std::tan (step / 4.0f) * radius;

            for (int i = 0; i < segments; ++i)
            {
                const float t0 = a0 + step * (float) i;
                const float t1 = t0 + step;
                const auto p0 = pointAt (t0), p3 = pointAt (t1);
                // The segment starts at the path's current point, and p0 serves just to place the
                // first handle. The caller must therefore already have drawn to the arc's start.
                path.cubicTo (p0 + tangentAt (t0) * k, p3 - tangentAt (t1) * k, p3);
            }
        }
    }

    //==============================================================================
    juce::Path ClickUndo::makeIconOutline (bool isUndoButton)
    {
        using juce::MathConstants;
        constexpr float pi = MathConstants<float>::pi;
        constexpr float r = 0.75f;                       // half the band
        // The upper barb's inner edge is the line x + y = 11 + r * sqrt(2). At the band's upper
        // side, y = 6.25, that gives x = 4.75 + r * sqrt(2), about 5.81. The lower barb mirrors it
        // about y = 7, so the same x serves at y = 7.75.
        const float edge = 4.75f + r * std::sqrt (2.0f);  // where the barbs' inner edges meet the bands

        // One closed outline, clockwise from the upper side of the rounded tip at (4, 7).
        juce::Path p;
        p.startNewSubPath (4.0f + r * std::cos (1.25f * pi), 7.0f + r * std::sin (1.25f * pi));
        p.lineTo (7.0f + r * std::cos (1.25f * pi), 4.0f + r * std::sin (1.25f * pi));   // upper barb, outer edge
        arcTo (p, { 7.0f, 4.0f }, r, 1.25f * pi, 2.25f * pi);                            // upper barb's end
        p.lineTo (edge, 6.25f);                                                            // upper barb, inner edge
        p.lineTo (15.0f, 6.25f);                                                           // upper band
        // Radii 5.75 and 4.25 are the centre line's 5 plus and minus r. Around y = 12 they reach
        // 6.25 and 17.75 outside, 7.75 and 16.25 inside, which are exactly the band edges, so the
        // straight lines join without a step.
        arcTo (p, { 15.0f, 12.0f }, 5.75f, 1.5f * pi, 2.5f * pi);                         // the turn, outside
        p.lineTo (8.0f, 17.75f);                                                           // lower band, underside
        arcTo (p, { 8.0f, 17.0f }, r, 0.5f * pi, 1.5f * pi);                              // the tail's round end
        p.lineTo (15.0f, 16.25f);                                                          // lower band, top
        // Runs backwards, from the bottom up to the top, because the outline returns along the
        // inside of the turn.
        arcTo (p, { 15.0f, 12.0f }, 4.25f, 0.5f * pi, -0.5f * pi);                        // the turn, inside
        p.lineTo (edge, 7.75f);                                                            // upper band, underside
        p.lineTo (7.0f + r * std::cos (-0.25f * pi), 10.0f + r * std::sin (-0.25f * pi)); // lower barb, inner edge
        arcTo (p, { 7.0f, 10.0f }, r, -0.25f * pi, 0.75f * pi);                           // lower barb's end
        p.lineTo (4.0f + r * std::cos (0.75f * pi), 7.0f + r * std::sin (0.75f * pi));   // lower barb, outer edge
        arcTo (p, { 4.0f, 7.0f }, r, 0.75f * pi, 1.25f * pi);                             // the tip
        p.closeSubPath();

        // Redo is the same shape mirrored in a 24-unit wide box: x becomes 24 - x, so the tip's
        // centre moves from 4 to 20.
        if (! isUndoButton)
            p.applyTransform (juce::AffineTransform::scale (-1.0f, 1.0f).translated (24.0f, 0.0f));

        return p;
    }

    ClickUndo::ClickUndo (const juce::String& name, bool isUndoButton)
        : juce::DrawableButton (name, juce::DrawableButton::ImageOnButtonBackground),
          isUndo (isUndoButton),
          outline (makeIconOutline (isUndoButton))
    {
        icon.setPath (outline);
        setImages (&icon);
        setPaintingIsUnclipped (true);
    }

    ClickUndo::~ClickUndo() = default;

    void ClickUndo::colourChanged()
    {
        auto& lf = getLookAndFeel();
        PresetsColourScheme::setColours (&lf);

        // A colour of the button's own (a strip over a light window) goes before the look's.
        const auto fill = findColour (juce::TextButton::textColourOffId).withAlpha (1.0f);
        if (icon.getFill() != juce::FillType (fill))
        {
            icon.setFill (fill);
            repaint();
        }

        setImages (&icon);
        repaint();
    }

    void ClickUndo::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool)
    {
        // Replaces the stock background. The icon is a child component and paints itself on top
        // afterwards. The pressed state is ignored, so a pressed button looks the same as a
        // hovered one.
        auto colour = getLookAndFeel().findColour (juce::TextButton::buttonColourId);
        if (shouldDrawButtonAsHighlighted)
            colour = colour.interpolatedWith (juce::Colours::red, 0.2f);
        // Its own area: the button paints unclipped, where fillAll would cover the window.
        g.setColour (colour);
        g.fillRect (getLocalBounds());
    }

    juce::Rectangle<float> ClickUndo::getImageBounds() const
    {
        // Leaves half a pixel free on each side, so a button 24 wide gives the icon 0.5 to 23.5.
        // The lower limit of 0 keeps an empty button from producing a negative size.
        return { 0.5f, 0.5f, (float) juce::jmax (getWidth() - 1, 0), (float) juce::jmax (getHeight() - 1, 0) };
    }

    //==============================================================================
    PresetsToolbar::FilterMark::FilterMark() : juce::Button ("filter") {}

    PresetsToolbar::FilterMark::~FilterMark() = default;

    juce::Path PresetsToolbar::FilterMark::makeFunnel()
    {
        juce::Path p;
        p.startNewSubPath (0.0f, 0.0f);
        p.lineTo (1.0f, 0.0f);
        p.lineTo (0.6f, 0.45f);
        p.lineTo (0.6f, 0.9f);
        p.lineTo (0.4f, 1.0f);
        p.lineTo (0.4f, 0.45f);
        p.closeSubPath();
        return p;
    }

    void PresetsToolbar::FilterMark::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
    {
        // The body and the text colour of the name beside it, so it reads as well as the name.
        const juce::Component& look = name != nullptr ? static_cast<const juce::Component&> (*name) : *this;
        getLookAndFeel().drawButtonBackground (g, *this, look.findColour (juce::TextButton::buttonColourId),
                                               shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

        const auto area = getLocalBounds().toFloat().reduced (juce::jmax (1.0f, 0.2f * (float) getWidth()),
                                                              juce::jmax (1.0f, 0.25f * (float) getHeight()));
        const float side = juce::jmin (area.getWidth(), area.getHeight());
        g.setColour (look.findColour (juce::TextButton::textColourOffId));
        g.fillPath (makeFunnel(), juce::AffineTransform::scale (side).translated (area.getCentreX() - 0.5f * side,
                                                                                   area.getCentreY() - 0.5f * side));
    }

    //==============================================================================
    PresetsToolbar::NameDisplay::NameDisplay()
    {
        setJustificationType (juce::Justification::left);
        // A scale of 1 forbids squeezing the letters, so a name that is too long is wrapped or
        // shortened instead.
        setMinimumHorizontalScale (1.0f);
        setEditable (false, false, false);
        // Clicks fall through to whatever lies beneath the label.
        setInterceptsMouseClicks (false, false);
    }

    PresetsToolbar::NameDisplay::~NameDisplay() = default;

    void PresetsToolbar::NameDisplay::paint (juce::Graphics& g)
    {
        const int w = getWidth(), h = getHeight();
        const auto textFont = makePresetsFont (*this, 0.64f * (float) h, 0.0f);

        auto& lf = getLookAndFeel();
        PresetsColourScheme::setColours (&lf);
        g.setColour (findColour (juce::Label::textColourId));
        g.setFont (textFont);

        // The icon takes the left-hand square.
        auto area = lf.getLabelBorderSize (*this).subtractedFrom (getLocalBounds());
        // A label 78 wide and 28 high leaves the rightmost 50 pixels for text, less if the border
        // already took more. One narrower than its height leaves none.
        area = area.removeFromRight (juce::jlimit (0, area.getWidth(), w - h));

        g.drawFittedText (getText(), area, getJustificationType(),
                          juce::jmax (1, (int) ((float) area.getHeight() / textFont.getHeight())),
                          getMinimumHorizontalScale());

        Makeicons::gen (g, getText(), findColour (juce::Label::backgroundColourId, true), h);
    }

    //==============================================================================
    PresetsToolbar::PresetsToolbar (PresetManager& manager, juce::UndoManager* um, juce::ValueTree filterTreeState)
        : nameButton (manager.getProgramName()),
          savePanel (manager),
          browser (manager, std::move (filterTreeState)),
          presetManager (&manager),
          undoManager (um)
    {
        for (auto* c : std::initializer_list<juce::Component*> { &typeDisplay, &nameButton, &previousButton, &nextButton,
                                                                 &saveButton, &undoButton, &redoButton, &originalButton })
            addAndMakeVisible (c);

        resetUndoRedoControls();

        filterMark.name = &nameButton;
        addChildComponent (filterMark);
        filterMark.onClick = [this] { browser.toggleVisibility(); };
        browser.onFilterChanged = [this] { showFilter(); };
        showFilter();

        undoButton.onClick = [this]
        {
            if (undoManager != nullptr && undoManager->canUndo())
                undoManager->undo();
        };
        redoButton.onClick = [this]
        {
            if (undoManager != nullptr && undoManager->canRedo())
                undoManager->redo();
        };
        originalButton.onClick = [this] { undoOrRedoAll(); };
        nameButton.onClick = [this] { browser.toggleVisibility(); };
        nextButton.onClick = [this] { stepForward(); };
        previousButton.onClick = [this] { stepBack(); };
        saveButton.onClick = [this] { savePanel.toggleVisibility(); };

        originalButton.setTooltip ("Quick compare to original by clicking on undo all then click redo all to reapply all changes.");

        // The handler found here (the generator panel's) runs first on every load. The
        // installed handler keeps its own copy of it, so a load after this toolbar is
        // gone still reaches it.
        previousPresetChange = presetManager->onPresetChange;
        presetManager->onPresetChange = [previous = previousPresetChange, self = SafePointer<PresetsToolbar> (this)] (const Preset* p)
        {
            if (previous)
                previous (p);
            if (self != nullptr)
                self->presetChanged (p);
        };

        if (nameButton.getButtonText() != presetManager->getProgramName())
            nameButton.setButtonText (presetManager->getProgramName());
        typeDisplay.setText (presetManager->program->metadata.type, juce::dontSendNotification);
        typeDisplay.setJustificationType (juce::Justification::centred);

        browser.addComponentListener (this);
        if (undoManager != nullptr)
            undoManager->addChangeListener (this);
        setPaintingIsUnclipped (true);
    }

    PresetsToolbar::~PresetsToolbar()
    {
        // The preset manager, and the undo manager if there is one, are still used here and so
        // must outlive the toolbar.
        presetManager->onPresetChange = previousPresetChange;
        presetManager->clearFilter();
        if (undoManager != nullptr)
            undoManager->removeChangeListener (this);
        browser.removeComponentListener (this);
    }

    void PresetsToolbar::presetChanged (const Preset* preset)
    {
        if (preset == nullptr)
        {
            if (nameButton.getButtonText() != "failed!")
                nameButton.setButtonText ("failed!");
            return;
        }

        nameButton.setButtonText (preset->name);
        typeDisplay.setText (preset->type, juce::dontSendNotification);
        showFilter();   // a save rescans the library, which may count otherwise now
    }

    void PresetsToolbar::showFilter()
    {
        const bool filtered = presetManager->filter.has_value();
        juce::String tip;
        if (filtered)
            tip = "Filtered in the browser: " + juce::String ((juce::uint64) presetManager->visibleCount) + " of "
                  + juce::String ((juce::uint64) presetManager->presets.size())
                  + " presets; \"Clear list filters\" there shows them all.";

        nameButton.setTooltip (tip);
        filterMark.setTooltip (tip);
        if (filterMark.isVisible() != filtered)
        {
            filterMark.setVisible (filtered);
            resized();
        }
    }

    // The state with no history. It is used at construction and again whenever both the undo and
    // the redo lists are empty.
    void PresetsToolbar::resetUndoRedoControls()
    {
        undoButton.setEnabled (false);
        redoButton.setEnabled (false);
        undoButton.setTooltip ("Undo");
        redoButton.setTooltip ("Redo");
        originalButton.setEnabled (false);
        originalButton.setButtonText ("original");
        originalButton.setToggleState (false, juce::dontSendNotification);
    }

    void PresetsToolbar::setPanelsLookAndFeel (juce::LookAndFeel* lf)
    {
        if (lf == nullptr)
            return;

        // Must be stored before the setLookAndFeel call below, which can lead straight into
        // colourChanged, and that returns early while this is null.
        panelsLookAndFeel = lf;
        setLookAndFeel (lf);
        // The panels are not children of the toolbar and would not inherit its look-and-feel, so
        // they are given it directly.
        browser.setLookAndFeel (lf);
        savePanel.setLookAndFeel (lf);
        // setLookAndFeel sends nothing when the pointer is unchanged. This call makes sure the
        // colours are worked out again even then.
        sendLookAndFeelChange();
    }

    //==============================================================================
    void PresetsToolbar::stepForward()
    {
        // With nothing visible there is nothing to step to, and nothing to record.
        const auto n = presetManager->visibleCount;
        if (n == 0)
            return;

        const auto& selected = presetManager->selectedIndex;
        // Wraps at the end. With 5 visible presets, 2 goes to 3 and 4 goes to 0; no selection, or
        // an index past the visible ones, also starts at 0.
        presetManager->selectPreset (selected.has_value() && *selected + 1 < n ? *selected + 1 : 0);
    }

    void PresetsToolbar::stepBack()
    {
        const auto n = presetManager->visibleCount;
        if (n == 0)
            return;

        const auto& selected = presetManager->selectedIndex;
        // The mirror of stepForward. With 5 visible presets, 3 goes to 2, while 0, no selection or
        // an index beyond 5 goes to the last one, 4.
        presetManager->selectPreset (selected.has_value() && *selected > 0 && *selected <= n ? *selected - 1 : n - 1);
    }

    void PresetsToolbar::undoOrRedoAll()
    {
        if (undoManager == nullptr || undoManager->isPerformingUndoRedo())
            return;

        // Works as a toggle without a flag of its own. With three steps to undo and one to redo,
        // the first click leaves none and four; the next click finds nothing to undo and reapplies
        // all four, including the one undone earlier.
        if (undoManager->canUndo())
        {
            // Testing the result of undo as well ends the loop if a step reports that it did
            // nothing.
            while (undoManager->canUndo() && undoManager->undo()) {}
        }
        else
        {
            while (undoManager->canRedo() && undoManager->redo()) {}
        }
    }

    void PresetsToolbar::changeListenerCallback (juce::ChangeBroadcaster* source)
    {
        if (undoManager == nullptr || source != undoManager)
            return;

        // JUCE delivers change messages later and merges bursts, so the counts are read afresh
        // instead of being tracked per message. Each description stands for one transaction.
        const int u = undoManager->getUndoDescriptions().size();
        const int r = undoManager->getRedoDescriptions().size();

        if (u + r > 0)
        {
            // Undo takes precedence, matching undoOrRedoAll: 2 to undo and 1 to redo reads "undo
            // all", while 0 and 3 reads "redo all".
            if (u > 0)
                originalButton.setButtonText ("undo all");
            undoButton.setTooltip (juce::String (u));
            undoButton.setEnabled (u > 0);
            if (u == 0 && r > 0)
                originalButton.setButtonText ("redo all");
            redoButton.setTooltip (juce::String (r));
            redoButton.setEnabled (r > 0);
            originalButton.setEnabled (true);
            originalButton.setToggleState (true, juce::dontSendNotification);
        }
        else
        {
            resetUndoRedoControls();
        }

        // An edit still open in the latest transaction changes the sound; an undo or
        // redo starts a new transaction, so it never counts here.
        if (undoManager->getNumActionsInCurrentTransaction() > 0 && ! presetManager->modifiedLatch)
        {
            presetManager->program->modified = true;
            presetManager->modifiedLatch = true;
        }
    }

    //==============================================================================
    void PresetsToolbar::paint (juce::Graphics& g)
    {
        // Draws a one-pixel frame and no fill, so the parent shows through between the buttons.
        PresetsColourScheme::setColours (&getLookAndFeel());
        g.setColour (findColour (PresetsColourScheme::panelBackgroundColourId).darker (0.9f));
        g.drawRect (getLocalBounds().toFloat(), 1.0f);
    }

    void PresetsToolbar::resized()
    {
        const int W = getWidth(), H = getHeight();
        int x = 0;
        int rest = W;

        // Each item takes a slice from the left of what remains.
        const auto take = [&] (int wanted)
        {
            const int width = juce::jlimit (0, rest, wanted);
            const int start = x;
            x += width;
            rest -= width;
            return juce::Rectangle<int> (start, 0, width, H);
        };
        const auto inset = [] (juce::Rectangle<int> slice, int dx, int dy)
        {
            return juce::Rectangle<int> (slice.getX() + dx, slice.getY() + dy,
                                         juce::jmax (slice.getWidth() - 2 * dx, 0), juce::jmax (slice.getHeight() - 2 * dy, 0));
        };

        typeDisplay.setBounds (inset (take (80), 1, 4));

        // While a filter narrows the list, its mark takes the right end of the name's slice.
        auto nameSlice = take (W - 237);
        if (filterMark.isVisible())
            filterMark.setBounds (inset (nameSlice.removeFromRight (juce::jmin (nameSlice.getWidth(), filterMarkWidth)), 0, 1)
                                      .withTrimmedRight (1));
        nameButton.setBounds (inset (nameSlice, 1, 1));
        previousButton.setBounds (inset (take (28), 1, 1));
        nextButton.setBounds (inset (take (28), 1, 1));
        saveButton.setBounds (inset (take (36), 1, 1));

        const int halfHeight = juce::jmin (H, H / 2);
        undoButton.setBounds (inset (take (26).withHeight (halfHeight), 1, 1));
        redoButton.setBounds (inset (take (26).withHeight (halfHeight), 1, 1));

        const auto both = undoButton.getBounds().getUnion (redoButton.getBounds());
        originalButton.setBounds (both.getX(), both.getY() + H / 2 - 1, both.getWidth(), juce::jmax (H / 2, 0));

        placeOverlays();
    }

    void PresetsToolbar::parentSizeChanged()
    {
        placeOverlays();
    }

    void PresetsToolbar::moved()
    {
        placeOverlays();
    }

    void PresetsToolbar::placeOverlays()
    {
        auto* parent = getParentComponent();
        if (parent == nullptr)
            return;

        // The panels share the toolbar's parent, so all the bounds here are in the parent's
        // coordinates. A panel that has not yet been added to this parent is left alone.
        const int W = parent->getWidth(), H = parent->getHeight();
        const int y = getY(), h = getHeight();

        if (savePanel.getParentComponent() == parent)
            savePanel.setBounds (0, 0, W, H);

        if (browser.getParentComponent() != parent)
            return;

        // Near the top of the window the browser opens downwards, otherwise upwards.
        if (y < 121)
        {
            // With H = 600, y = 0 and h = 30 the browser starts at 30 and is 540 high, the 90
            // percent limit. With H = 300 and y = 100 it starts at 130 and gets the 170 that
            // remain.
            const int top = juce::jmin (H, y + h);
            browser.setBounds (0, top, W, juce::jmin (H - top, (int) (0.9f * (float) H)));
        }
        else
        {
            browser.setBounds (0, 0, W, juce::jmin (H, y));
        }
    }

    // JUCE also calls this when a more distant ancestor changes, so panels already in the right
    // parent are skipped. Adding them after the toolbar puts them in front of it, with the save
    // panel above the browser.
    void PresetsToolbar::parentHierarchyChanged()
    {
        auto* parent = getParentComponent();
        if (parent == nullptr)
            return;

        for (auto* overlay : std::initializer_list<juce::Component*> { &browser, &savePanel })
        {
            if (overlay->getParentComponent() == parent)
                continue;
            // Showing first makes the later setVisible (false) a real change, so visibility
            // listeners are told even if the panel was already hidden.
            overlay->setVisible (true);
            parent->addChildComponent (overlay);
            overlay->setVisible (false);
        }

        placeOverlays();
    }

    void PresetsToolbar::colourChanged()
    {
        if (panelsLookAndFeel == nullptr)
            return;

        PresetsColourScheme::setColours (panelsLookAndFeel);
        const auto text = panelsLookAndFeel->findColour (juce::Label::textColourId);
        // The button bodies contrast with the label text colour, at an alpha of 0xe6, or 230 of
        // 255, which is about 90 percent.
        const auto body = text.contrasting (0.9f).withAlpha ((juce::uint8) 0xe6);

        for (auto* b : { &nameButton, &nextButton, &previousButton, &saveButton, &originalButton })
            b->setColour (juce::TextButton::buttonColourId, body);
        typeDisplay.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    }

    void PresetsToolbar::componentVisibilityChanged (juce::Component& component)
    {
        // Saving is blocked while the browser is open and allowed again once it is hidden.
        if (&component == &browser)
            saveButton.setEnabled (! browser.isVisible());
    }
}
