#include "ui/presets/PresetsPanel.h"

#include "presets/Kelvarine_Platform.h"
#include "ui/editor/ExternalOpener.h"
#include "ui/presets/PresetsFont.h"
#include "ui/theme/PresetsColourScheme.h"

#include <cmath>

namespace kelvarine
{
    namespace
    {
        bool isPlainEscape (const juce::KeyPress& key)
        {
            // isKeyCode compares the key alone, so the modifiers are checked separately: Escape
            // with Shift or Ctrl held is left to others.
            return key.isKeyCode (juce::KeyPress::escapeKey) && ! key.getModifiers().isAnyModifierKeyDown();
        }

        juce::Colour colourOr (juce::LookAndFeel& lf, int colourId, juce::Colour fallback)
        {
            // Asks first, because findColour expects a colour that has been specified.
            return lf.isColourSpecified (colourId) ? lf.findColour (colourId) : fallback;
        }

        // The button's width fitted to its text when it has the given row.
        int fittedWidth (juce::TextButton& button, juce::Rectangle<int> row)
        {
            // Changes the button's bounds in order to measure it, so the caller has to place it
            // afterwards. The fit depends on the height, which is why the real row is passed in.
            button.setBounds (row);
            button.changeWidthToFitText();
            return button.getWidth();
        }
    }

    const juce::String PresetsPanel::unsavedText ("<<< Unsaved changes will be lost");

    //==============================================================================
    PresetsToggleButton::~PresetsToggleButton() = default;

    void PresetsToggleButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
    {
        // A button 16 high gives a font of 12, a tick box of 13.2 placed at 1.4 from the top, and
        // text starting 23 from the left. PresetsPanel::resized repeats this arithmetic to reserve
        // the width.
        const float h = (float) getHeight();
        const float fh = juce::jmin (15.0f, 0.75f * h);
        const float tick = 1.1f * fh;

        getLookAndFeel().drawTickBox (g, *this, 4.0f, (h - tick) / 2.0f, tick, tick, getToggleState(), isEnabled(),
                                      shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

        g.setColour (findColour (juce::ToggleButton::textColourId).withMultipliedAlpha (isEnabled() ? 1.0f : 0.5f));
        g.setFont (makePresetsFont (*this, fh, 0.0f));
        g.drawFittedText (getButtonText(), getLocalBounds().withTrimmedLeft (juce::roundToInt (tick) + 10).withTrimmedRight (2),
                          juce::Justification::centredLeft, 10);
    }

    //==============================================================================
    PresetsHelpPanel::PresetsHelpPanel()
    {
        filterHelp.setText ("Multi-select items to filter the list of presets.\n Alt, Ctrl, Cmd and Esc keys can be used.",
                            juce::dontSendNotification);
        filterHelp.setJustificationType (juce::Justification::left);
        filterHelp.setFont (juce::Font (24.0f));

        tableHelp.setText ("Double click on cells to edit", juce::dontSendNotification);
        tableHelp.setJustificationType (juce::Justification::centred);
        tableHelp.setFont (juce::Font (24.0f));

        autoloadHelp.setText ("Select to load the currently selected preset in the table ->", juce::dontSendNotification);
        autoloadHelp.setJustificationType (juce::Justification::right);

        for (auto* c : std::initializer_list<juce::Component*> { &filterHelp, &tableHelp, &autoloadHelp, &closeButton })
            addAndMakeVisible (c);

        closeButton.onClick = [this] { toggleVisibility(); };

        setWantsKeyboardFocus (true);
        // Listening to its own keys also catches those its children leave unused, wherever the
        // focus is inside the overlay.
        addKeyListener (this);
    }

    PresetsHelpPanel::~PresetsHelpPanel()
    {
        removeKeyListener (this);
        removeMouseListener (this);
    }

    void PresetsHelpPanel::toggleVisibility()
    {
        auto& animator = juce::Desktop::getInstance().getAnimator();

        if (isVisible())
        {
            removeMouseListener (this);
            animator.fadeOut (this, fadeTime);
            setVisible (false);
            return;
        }

        // Makes the component visible by itself, starting from transparent.
        animator.fadeIn (this, fadeTime);
        // A click on any of its labels reaches mouseUp too.
        addMouseListener (this, true);
        if (isShowing())
            grabKeyboardFocus();
        repaint();
    }

    void PresetsHelpPanel::mouseUp (const juce::MouseEvent&)
    {
        // As its own listener the overlay gets a click on itself twice, and a click on the close
        // button also arrives after the button has hidden it. Without this check the second call
        // would open it again.
        if (isVisible())
            toggleVisibility();
    }

    bool PresetsHelpPanel::keyPressed (const juce::KeyPress& key, juce::Component*)
    {
        if (! isPlainEscape (key))
            return false;

        toggleVisibility();
        // Using the key up keeps it from the panel behind: the first Escape closes the help, the
        // next one the browser.
        return true;
    }

    void PresetsHelpPanel::paint (juce::Graphics& g)
    {
        g.fillAll (juce::Colour (0xc0008080));
    }

    void PresetsHelpPanel::resized()
    {
        const int W = getWidth(), H = getHeight();
        // The left fifth matches the widest the filter tree normally gets, so each help text lies
        // over the part it explains.
        const int f = W / 5;
        const int rest = W - f;
        const int s = juce::jmin (H, stripHeight);

        filterHelp.setBounds (2, 0, juce::jmax (f - 4, 0), juce::jmax (H, 0));

        const int c = juce::jmin (rest, closeButton.getWidth() + 4);
        closeButton.setBounds (W - c + 2, 2, juce::jmax (c - 4, 0), juce::jmax (s - 4, 0));
        closeButton.changeWidthToFitText();

        // The text is right-aligned and ends `gap` before the close button's area, where the
        // panel's autoload option begins. With a width of 1000, a gap of 150 and c at 30 it runs
        // from 350 to 820.
        autoloadHelp.setBounds (f + gap, 0, juce::jmax (rest - c - 2 * gap, 0), juce::jmax (s, 0));
        tableHelp.setBounds (f, s, rest, H - s);
    }

    //==============================================================================
    PresetsPanel::PresetsPanel (PresetManager& manager, juce::ValueTree filterTreeState)
        : filterTree (manager, std::move (filterTreeState)),
          presetTable (manager),
          presetManager (&manager)
    {
        saveButton.setColour (juce::TextButton::buttonColourId, juce::Colours::darkgreen);
        saveButton.setColour (juce::TextButton::textColourOffId, juce::Colours::white);

        unsavedWarning.setText (unsavedText, juce::dontSendNotification);
        unsavedWarning.setEditable (false, false, false);
        unsavedWarning.setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
        unsavedWarning.setFont (juce::Font (0.6f * (float) headerHeight));

        title.setText ("Bulk Edit Preset Info", juce::dontSendNotification);
        title.setJustificationType (juce::Justification::horizontallyCentred);
        title.setFont (juce::Font (0.8f * (float) headerHeight));

        // Set without a notification, so onClick does not run and the table's flag has to be set
        // by hand.
        autoloadToggle.setToggleState (true, juce::dontSendNotification);
        presetTable.autoload = true;

        setWantsKeyboardFocus (true);
        addKeyListener (this);

        addAndMakeVisible (filterTree);
        addAndMakeVisible (saveButton);
        saveButton.setEnabled (false);
        addAndMakeVisible (clearButton);
        clearButton.setEnabled (true);
        // Added hidden; the first edit or a failure shows it.
        addChildComponent (unsavedWarning);
        for (auto* c : std::initializer_list<juce::Component*> { &title, &revealButton, &autoloadToggle, &helpButton,
                                                                 &presetTable, &closeButton, &helpOverlay })
            addAndMakeVisible (c);
        // The overlay was just made visible, so this call hides it. The listener is added
        // afterwards and does not hear of that change.
        helpOverlay.toggleVisibility();
        helpOverlay.addComponentListener (this);

        saveButton.onClick = [this] { saveChanges(); };
        clearButton.onClick = [this] { clearListFilters(); };
        revealButton.onClick = [this] { revealPresetFolder(); };
        autoloadToggle.onClick = [this] { presetTable.autoload = autoloadToggle.getToggleState(); };
        helpButton.onClick = [this] { helpOverlay.toggleVisibility(); };
        closeButton.onClick = [this] { toggleVisibility(); };

        // Nothing is saved at this point: the edit is already in the table's pendingEdits and
        // waits there for the save button.
        presetTable.onEdit = [this]
        {
            saveButton.setEnabled (true);
            showWarning (unsavedText);
        };

        // Both callbacks share filterChanged and differ only in the set they pass by reference.
        filterTree.onTypeFilterChanged = [this] (bool selected, juce::String& type) { filterChanged (filter.types, selected, type); };
        filterTree.onAuthorFilterChanged = [this] (bool selected, juce::String& author) { filterChanged (filter.authors, selected, author); };
    }

    PresetsPanel::~PresetsPanel()
    {
        helpOverlay.removeComponentListener (this);
        removeKeyListener (this);
    }

    //==============================================================================
    void PresetsPanel::toggleVisibility()
    {
        auto& animator = juce::Desktop::getInstance().getAnimator();

        if (isVisible())
        {
            // Closed along with the browser, so that the next opening starts without the help.
            if (helpOverlay.isVisible())
                helpOverlay.toggleVisibility();
            animator.fadeOut (this, fadeTime);
            setVisible (false);
            setAlwaysOnTop (false);

            // The rows point into the library, which the save panel may rebuild while
            // the browser is closed; opening fills them again.
            presetTable.rows.clear();
            presetTable.table.updateContent();
            return;
        }

        // A save from the save panel may have added a type or author, or taken the
        // last preset of one away.
        if (filterTree.root.getNumSubItems() > 0 && ! filterTree.matchesLibrary())
            rebuildFilterTree();
        else
            filterTree.reload (false);

        // Needed in either case, since closing emptied the rows.
        refillTable();

        // Pending edits survive closing the browser, so the warning has to come back with them.
        if (presetTable.pendingEdits.empty())
            unsavedWarning.setVisible (false);
        else
            showWarning (unsavedText);

        // The tree's width follows its texts, which may just have changed.
        resized();
        animator.fadeIn (this, fadeTime);
        if (isShowing())   // only a component on the screen can take the focus
            grabKeyboardFocus();
        repaint();
        setAlwaysOnTop (true);
    }

    void PresetsPanel::refillTable()
    {
        presetTable.refill();
    }

    void PresetsPanel::filterChanged (std::set<juce::String>& values, bool selected, const juce::String& value)
    {
        // A set ignores a value reported twice, and erasing one that is absent does nothing.
        if (selected)
            values.insert (value);
        else
            values.erase (value);
        refilter();
    }

    void PresetsPanel::refilter()
    {
        presetManager->applyFilter (filter);
        refillTable();
        onFilterChanged();
    }

    void PresetsPanel::rebuildFilterTree()
    {
        filter = {};
        presetManager->clearFilter();
        filterTree.reload (true);
        refillTable();
        onFilterChanged();
    }

    void PresetsPanel::showWarning (const juce::String& text)
    {
        unsavedWarning.setText (text, juce::dontSendNotification);
        unsavedWarning.setVisible (true);
    }

    void PresetsPanel::clearListFilters()
    {
        presetManager->clearFilter();
        refillTable();

        filterTree.treeView.clearSelectedItems();

        // Whatever no item reported back must not keep narrowing the list.
        if (! filter.types.empty() || ! filter.authors.empty())
        {
            filter = {};
            presetManager->clearFilter();
            refillTable();
        }

        filterTree.repaint();
        onFilterChanged();
    }

    void PresetsPanel::revealPresetFolder()
    {
        const auto userFolder = Platform::userPresetsDirectory();
        auto target = userFolder;

        if (const auto* selected = presetManager->selected)
            target = selected->path.isNotEmpty() ? juce::File (selected->path) : juce::File();

        // A factory preset's user copy may not exist yet: then its folder is shown.
        if (target == juce::File())
            target = userFolder.getChildFile (".user-presets");
        else if (! target.exists())
            target = target.getSiblingFile (".user-presets");

        // Anything but a plain success is shown in the warning label, which otherwise carries the
        // unsaved text.
        if (ExternalOpener::revealInFileManager (target) != ExternalOpener::Outcome::opened)
            showWarning ("The folder could not be opened");
    }

    void PresetsPanel::saveChanges()
    {
        auto& manager = *presetManager;
        int failures = 0;
        // Collected apart, because pendingEdits cannot be changed while the loop walks through it.
        std::map<juce::String, PresetManager::Edits> failedEdits;

        for (const auto& [path, edit] : presetTable.pendingEdits)
        {
            // The library may have been rebuilt since the edit: find the preset again.
            Preset* preset = nullptr;
            for (const auto& p : manager.presets)
                if (p->path == path)
                    preset = p.get();

            if (preset == nullptr)
            {
                // Counted as a failure but not kept, as no later save could find the preset
                // either.
                ++failures;   // gone with its file: nothing left to write it to
                continue;
            }

            // Starts from the stored values and replaces only the fields with a pending text, so
            // an edit of the author alone writes name, type and notes back unchanged.
            ProgramMetadata meta { preset->name, preset->author, preset->type, preset->text };
            if (edit.name.isNotEmpty())
                meta.name = edit.name;
            if (edit.type.isNotEmpty())
                meta.type = edit.type;
            if (edit.author.isNotEmpty())
                meta.author = edit.author;
            if (edit.notes.isNotEmpty())
                meta.text = edit.notes;

            const bool isSelected = preset == manager.selected;

            if (! preset->saveMetadata (meta))
            {
                ++failures;
                // A preset that failed is not renamed, so the old path stays a valid key for the
                // next attempt.
                failedEdits[path] = edit;   // the rescan below forgets what only memory held
                continue;
            }

            // A factory preset has just written its user copy under a name of its own.
            if (preset->path.isNotEmpty())
            {
                // The file name follows the new name, so the path can change. For the selected
                // preset the manager's path and name are updated too, or the rescan would look for
                // it under the old ones.
                const auto file = manager.renamePresetFileToMatch (juce::File (preset->path), meta);
                if (isSelected)
                {
                    manager.selectedPath = file.getFullPathName();
                    manager.selectedName = meta.name;
                }
            }
        }

        presetTable.pendingEdits = std::move (failedEdits);

        // The rescan loads the selected preset again, over the sound being played; the
        // sound is put back, still marked as changed. A sound that is a preset file as
        // it stands is left to the rescan. The filter goes first, so that the
        // selected preset is found again whatever it now says.
        manager.clearFilter();
        // Copied before the rescan, which may replace the state. A sound is worth keeping when it
        // was modified or belongs to no preset.
        const auto sound = manager.apvts.copyState();
        const auto* programBefore = manager.program.get();
        const bool keepSound = manager.program->modified || manager.program->preset == nullptr;

        manager.reloadAllPresets();

        // The same program object means that nothing was loaded over the sound, so there is
        // nothing to put back.
        if (manager.program.get() != programBefore && keepSound)
        {
            // Combines the reloaded program's metadata with the sound from before, so the saved
            // texts are not undone along with it.
            manager.apvts.replaceState (manager.program->metadata.createUpdatedValueTree (sound));
            manager.program->modified = true;
            manager.modifiedLatch = true;
        }

        // Only edits that can be tried again keep the button on. With one vanished preset and one
        // failed write the warning counts 2 while a single edit stays pending.
        saveButton.setEnabled (! presetTable.pendingEdits.empty());
        if (failures > 0)
            showWarning ("Could not write " + juce::String (failures) + " preset(s)");
        else
            unsavedWarning.setVisible (false);

        manager.clearFilter();
        // Until this call the rows still point at the presets from before the rescan.
        refillTable();
        // Types and authors may have appeared or gone with the edits, so the tree is built anew,
        // and its width is then worked out again by resized.
        rebuildFilterTree();
        resized();
        filterTree.repaint();
    }

    //==============================================================================
    bool PresetsPanel::keyPressed (const juce::KeyPress& key, juce::Component*)
    {
        if (! isPlainEscape (key))
            return false;

        toggleVisibility();
        return true;
    }

    void PresetsPanel::mouseUp (const juce::MouseEvent&)
    {
        // Reached by clicks on the panel's own area; those on a child go to that child, as no
        // nested mouse listener is set here.
        toggleVisibility();
    }

    void PresetsPanel::lookAndFeelChanged()
    {
        resized();
    }

    void PresetsPanel::colourChanged()
    {
        auto& lf = getLookAndFeel();
        PresetsColourScheme::setColours (&lf);
        unsavedWarning.setColour (juce::Label::textColourId,
                                  colourOr (lf, PresetsColourScheme::editedTextColourId, juce::Colours::black));
    }

    void PresetsPanel::componentVisibilityChanged (juce::Component& component)
    {
        // Fades the title while the help text lies over it, whichever way the overlay was opened
        // or closed.
        if (&component == &helpOverlay)
            title.setAlpha (helpOverlay.isVisible() ? 0.1f : 1.0f);
    }

    void PresetsPanel::paint (juce::Graphics& g)
    {
        // An opaque base, which shows through if the background colour drawn next is translucent.
        g.fillAll (juce::Colour (0xffaaaaaa));

        auto& lf = getLookAndFeel();
        PresetsColourScheme::setColours (&lf);
        const auto background = colourOr (lf, PresetsColourScheme::panelBackgroundColourId, juce::Colours::black);

        g.fillAll (background);
        g.setColour (background.darker (0.4f));
        g.fillRect (0, getHeight() - 3, getWidth(), 3);
        g.setColour (colourOr (lf, PresetsColourScheme::headerStripColourId, juce::Colours::black));
        g.fillRect (0, 0, getWidth(), headerHeight);
    }

    void PresetsPanel::resized()
    {
        const int W = getWidth(), H = getHeight();

        // With a height of 700 the header gets 28, leaving 672 below it, of which the clear button
        // takes the lowest 14.
        headerHeight = juce::roundToInt (0.04f * (float) H);
        const int strip = juce::jmin (H, headerHeight);
        const int rest = H - strip;
        const int below = juce::jmax (rest, 0);
        const int clearHeight = juce::jmin (below, 14);

        // The tree is as wide as its longest text needs, within a fifth of the panel.
        auto& view = filterTree.treeView;
        const auto headingFont = makePresetsFont (view, 12.0f, 0.0f);
        float widest = 0.0f;
        int totalHeight = 0;
        for (int i = 0; i < filterTree.root.getNumSubItems(); ++i)
        {
            // Measures headings and their items with the font each uses, adding up heights as well
            // as finding the widest text; subitems of another type are skipped.
            auto* heading = dynamic_cast<FilterTreeHeading*> (filterTree.root.getSubItem (i));
            if (heading == nullptr)
                continue;

            totalHeight += heading->getItemHeight();
            widest = juce::jmax (widest, (float) heading->getItemPosition (false).getX() + 4.0f
                                             + headingFont.getStringWidthFloat (heading->name));

            for (int j = 0; j < heading->getNumSubItems(); ++j)
            {
                auto* item = dynamic_cast<FilterTreeItem*> (heading->getSubItem (j));
                if (item == nullptr)
                    continue;

                const int itemHeight = item->getItemHeight();
                totalHeight += itemHeight;
                const auto itemFont = makePresetsFont (view, 0.95f * (float) itemHeight, 0.05f);
                widest = juce::jmax (widest, (float) (item->getItemPosition (false).getX() + itemHeight + 2)
                                                 + itemFont.getStringWidthFloat (item->displayText));
            }
        }

        // The scroll bar takes width only when the entries are taller than the space above the
        // clear button.
        const int scrollBar = totalHeight > rest - 14 ? view.getViewport()->getScrollBarThickness() : 0;
        const int wanted = (int) std::ceil (widest) + scrollBar + 12;
        const int clearWidth = getLookAndFeel().getTextButtonWidthToFitText (clearButton, 14);
        const int fifth = W / 5;
        // With a width of 1000 and a clear button of 80 the range is 84 to 200: a wanted 150
        // stays, 260 becomes 200 and 50 becomes 84. In a panel too narrow for that range the
        // limits would be reversed, so the wanted width is taken, up to the whole panel.
        int treeWidth = clearWidth + 4 <= fifth ? juce::jlimit (clearWidth + 4, fifth, wanted) : wanted;
        treeWidth = juce::jmin (treeWidth, W);

        clearButton.setBounds (2, strip + below - clearHeight, juce::jmax (treeWidth - 4, 0), clearHeight);
        filterTree.setBounds (2, strip, juce::jmax (treeWidth - 4, 0), below - clearHeight);
        presetTable.setBounds (treeWidth, strip, W - treeWidth, rest);

        title.setBounds ((W - W / 3) / 2, -1, juce::jmax (W / 3, 0), strip + 2);
        // Set only when it differs, which spares a repaint on every layout.
        if (const auto titleFont = makePresetsFont (*this, 14.4f, 0.0f); title.getFont() != titleFont)
            title.setFont (titleFont);

        // The header row from the left: save, then the warning beside it.
        const int saveWidth = juce::jmin (W, fittedWidth (saveButton, { 0, 0, W, strip }));
        saveButton.setBounds (2, 0, juce::jmax (saveWidth - 4, 0), strip);

        const auto warningFont = makePresetsFont (*this, (float) headerHeight, 0.0f);
        unsavedWarning.setFont (warningFont);
        // Measured with the unsaved text even when the label is hidden or shows something else, so
        // the buttons to the right do not move when the message changes.
        const int warningWidth = juce::jmin (W - saveWidth,
                                             (int) (warningFont.getStringWidthFloat (" " + unsavedText + " ") + 0.5f));
        unsavedWarning.setBounds (saveWidth + 2, 0, juce::jmax (warningWidth - 4, 0), strip);

        // From the right: close, help, the autoload option, then the folder button.
        const int x0 = saveWidth + warningWidth;
        // The controls are placed from the right edge inwards, each taking at most what remains,
        // so a narrow panel shrinks them to nothing instead of letting them overlap.
        int remaining = W - x0;

        const int closeWidth = juce::jmin (remaining, fittedWidth (closeButton, { x0, 0, remaining, strip }) + 4);
        // With x0 at 400, 600 remaining and a fitted width of 26, closeWidth is 30 and the button
        // runs from 972 to 998; 570 is left for the next one.
        closeButton.setBounds (x0 + remaining - closeWidth + 2, 0, juce::jmax (closeWidth - 4, 0), strip);
        remaining -= closeWidth;

        const int helpFitted = fittedWidth (helpButton, { x0, 0, remaining, strip });
        const int helpWidth = juce::jmin (remaining, helpFitted + 4);
        helpButton.setBounds (x0 + remaining - helpWidth + 2, 0, juce::jmax (helpWidth - 4, 0), strip);
        remaining -= helpWidth;

        const float toggleFontHeight = juce::jmin (0.75f * (float) strip, 15.0f);
        // The 18 covers the 10 before and 2 after the text in paintButton and the 4 taken off
        // below, with 2 to spare. The font height follows the same rule as there.
        const int toggleWanted = (int) std::ceil (makePresetsFont (autoloadToggle, toggleFontHeight, 0.0f)
                                                      .getStringWidthFloat (autoloadToggle.getButtonText()))
                                 + juce::roundToInt (1.1f * toggleFontHeight) + 18;
        const int toggleWidth = juce::jmin (remaining, toggleWanted);
        autoloadToggle.setBounds (x0 + 2 + remaining - toggleWidth, 0, juce::jmax (toggleWidth - 4, 0), strip);
        remaining -= toggleWidth;

        const int revealWidth = juce::jmin (remaining, fittedWidth (revealButton, { x0, 0, remaining, strip }));
        revealButton.setBounds (x0 + remaining - revealWidth - 4, 0, revealWidth, strip);

        // The unclamped widths of the option and the help button, so the overlay's arrow text ends
        // just left of the option it points to.
        helpOverlay.gap = toggleWanted + helpFitted + 4;
        // setBounds with unchanged bounds does not call resized, so the overlay is laid out
        // directly in that case.
        if (helpOverlay.getBounds() == getLocalBounds())
            helpOverlay.resized();   // the gap may have changed on its own
        else
            helpOverlay.setBounds (getLocalBounds());
    }
}
