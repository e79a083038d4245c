/*
 * Runs the form that writes the current sound to a preset file, either over the file it came from
 * or into a new one. Showing the panel copies the program's metadata into four juce::Value
 * objects, which the text rows edit in place; each finished edit is checked for a name clash and
 * decides which save button is live. Both saves build their metadata from those values, write the
 * file, and only after a successful write rescan the library and close the panel. A choice from a
 * row's right-click menu ends in the same path as typing.
 */
#include "ui/presets/ProgramPanel.h"

#include "presets/Kelvarine_Platform.h"
#include "presets/PresetFileName.h"

namespace kelvarine
{
    namespace
    {
        // Doubles as the row's component ID, by which textPropertyComponentChanged recognises the
        // Name row.
        const juce::String nameRowLabel ("Name");

        const juce::String helpText (
            "To save a new preset copy, edit the name.\n\n"
            "To enter a Type name you can either create a new one or Right-Click on the field\n"
            "to choose an existing Type from the PopUp menu.\n\n"
            "Tip: You can still modify Name, Author, Type and Note later, in the preset table.");

        // A std::set is sorted and holds no duplicates, so the menu lists each type once, in
        // ascending order.
        juce::StringArray toStringArray (const std::set<juce::String>& values)
        {
            juce::StringArray array;
            for (const auto& v : values)
                array.add (v);
            return array;
        }
    }

    //==============================================================================
    void ExtraMouseListener::mouseDown (const juce::MouseEvent& e)
    {
        if (e.mods.isPopupMenu() && callback)
            callback();
    }

    //==============================================================================
    customTextPropCmpnt::customTextPropCmpnt (const juce::Value& valueToControl, const juce::String& label, int maxNumChars)
        : juce::TextPropertyComponent (valueToControl, label, maxNumChars, false)
    {
        // The true asks for the clicks on nested children as well; without it a right click on the
        // text label, which is a child of the row, would not arrive.
        addMouseListener (&rightClickListener, true);
        rightClickListener.callback = [this] { showMenu(); };
    }

    customTextPropCmpnt::~customTextPropCmpnt()
    {
        // The listener is a member and dies before the Component base does, so it has to be
        // unregistered first.
        removeMouseListener (&rightClickListener);
    }

    void customTextPropCmpnt::populateMenu (juce::StringArray entries)
    {
        menuEntries = std::move (entries);
        menu.clear();
        // Item IDs start at 1 because a PopupMenu reports 0 when it is dismissed. With the entries
        // "Bass" and "Lead", picking "Lead" gives 2 and the callback reads index 1.
        for (int i = 0; i < menuEntries.size(); ++i)
            menu.addItem (i + 1, menuEntries[i], true, false);

        menuCallback = [this] (int result)
        {
            if (result <= 0)
                return;
            // textWasEdited makes the row notify its listeners, so a picked entry goes through the
            // same checks and preview as a typed one.
            setText (menuEntries[result - 1]);
            textWasEdited();
        };
    }

    void customTextPropCmpnt::showMenu()
    {
        for (auto* child : getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->isBeingEdited())
                return;

        if (menu.getNumItems() == 0 || ! menuCallback)
            return;

        // The result arrives later, when the row may already be deleted; the SafePointer is then
        // null and the choice is dropped.
        menu.showMenuAsync (juce::PopupMenu::Options()
                                .withMinimumWidth (100)
                                .withStandardItemHeight (18)
                                .withParentComponent (getParentComponent()),
                            [safe = SafePointer<customTextPropCmpnt> (this)] (int result)
                            {
                                if (safe != nullptr && safe->menuCallback)
                                    safe->menuCallback (result);
                            });
    }

    //==============================================================================
    ProgramPanel::ProgramPanel (PresetManager& manager)
        : presetManager (manager)
    {
        juce::Array<juce::PropertyComponent*> newRows;
        newRows.add (makeTextRow (nameValue, nameRowLabel, 40));
        newRows.add (makeTextRow (typeValue, typeRowLabel, 24));
        newRows.add (makeTextRow (authorValue, "Author", 24));
        newRows.add (makeTextRow (notesValue, "Notes", 200));
        // The property panel takes ownership of the rows here. The rows array and typeRow only
        // point at them and must not delete them.
        rowsPanel.addProperties (newRows, 5);

        for (auto* c : std::initializer_list<juce::Component*> { &rowsPanel, &information, &updateButton, &saveNewButton, &closeButton })
            addAndMakeVisible (c);

        updateButton.onClick = [this] { updatePreset(); };
        saveNewButton.onClick = [this] { saveNewPreset(); };
        closeButton.onClick = [this] { toggleVisibility(); };

        setVisible (false);
    }

    ProgramPanel::~ProgramPanel() = default;

    customTextPropCmpnt* ProgramPanel::makeTextRow (juce::Value value, juce::String label, int maxNumChars)
    {
        // Copies of a juce::Value share one source, so what is typed in the row shows up in the
        // panel's own value member without any copying back.
        auto* row = new customTextPropCmpnt (value, label, maxNumChars);
        row->setComponentID (label);
        row->addListener (this);

        if (label == typeRowLabel)
        {
            row->populateMenu (toStringArray (presetManager.types));
            typeRow = row;
        }

        row->setPreferredHeight (32);
        rows.add (row);
        return row;
    }

    juce::Array<customTextPropCmpnt*> ProgramPanel::getRows() const
    {
        return rows;
    }

    bool ProgramPanel::nameIsTaken (const juce::String& name) const
    {
        return presetManager.nameCounts.find (name) != presetManager.nameCounts.end();
    }

    //==============================================================================
    void ProgramPanel::toggleVisibility()
    {
        auto& animator = juce::Desktop::getInstance().getAnimator();

        if (isVisible())
        {
            // The animator fades a snapshot of the panel, so the panel itself can be hidden at
            // once.
            animator.fadeOut (this, fadeTime);
            setVisible (false);
            setAlwaysOnTop (false);
            return;
        }

        // fadeIn makes the panel visible, which runs visibilityChanged: the rows are filled from
        // the program before the focus is taken.
        animator.fadeIn (this, fadeTime);
        if (isShowing())   // only a component on the screen can take the focus
            grabKeyboardFocus();
        setAlwaysOnTop (true);
        repaint();
    }

    void ProgramPanel::visibilityChanged()
    {
        if (! isVisible())
            return;

        // The program pointer is followed without a test, so a program must be set whenever the
        // panel is shown.
        const auto& program = *presetManager.program;
        nameValue = program.metadata.name;
        typeValue = program.metadata.type;
        authorValue = program.metadata.author;
        notesValue = program.metadata.text;

        hasFile = program.path.isNotEmpty();

        // Every opening starts from the program alone: what an earlier opening's
        // edits decided does not carry over.
        updateAllowed = false;
        saveNewAllowed = false;
        nameInUse = false;

        // This is only the state at opening. The first finished edit replaces it with the result
        // of textPropertyComponentChanged, which also enables updating an unmodified sound that
        // has a file.
        updateButton.setEnabled (program.modified && hasFile);
        // A new file under a name another preset has would be shadowed by it, or
        // shadow it, at the rescan.
        saveNewButton.setEnabled (! hasFile && ! nameIsTaken (program.metadata.name));

        information.setInterceptsMouseClicks (false, false);
        information.setJustificationType (juce::Justification::topLeft);
        information.setText (helpText, juce::dontSendNotification);

        // The library may have gained types since the rows were built, so the menu is refilled at
        // each opening.
        if (typeRow != nullptr)
            typeRow->populateMenu (toStringArray (presetManager.types));

        rowsPanel.refreshAll();
    }

    ProgramMetadata ProgramPanel::makeNewMetadata() const
    {
        // The order here is name, author, type, notes, which differs from the order of the rows.
        // The four are strings alike, so a swapped pair would still compile.
        return { nameValue.toString(), authorValue.toString(), typeValue.toString(), notesValue.toString() };
    }

    void ProgramPanel::showFilePreview (const juce::String& name, const juce::String& type)
    {
        information.setJustificationType (juce::Justification::topLeft);
        information.setText ("Preset file name will be: " + PresetFileName::makeStem (name, type) + PresetManager::extension,
                             juce::dontSendNotification);
    }

    void ProgramPanel::showFailure (const juce::String& message)
    {
        information.setJustificationType (juce::Justification::topLeft);
        information.setText (message, juce::dontSendNotification);
    }

    void ProgramPanel::textPropertyComponentChanged (juce::TextPropertyComponent* row)
    {
        // The trimmed text is written back, so the name that is checked is also the one that gets
        // saved: " Pad " counts as "Pad".
        const auto text = row->getText().trim();
        row->setText (text);

        if (row->getComponentID() == nameRowLabel)
        {
            if (nameIsTaken (text))
            {
                information.setJustificationType (juce::Justification::topLeft);
                information.setText ("Another preset already has this name", juce::dontSendNotification);
                saveNewAllowed = false;
                nameInUse = true;
            }
            else
            {
                saveNewAllowed = true;
                nameInUse = false;
                showFilePreview (text, typeValue.toString());
            }
        }

        // A type edit must not replace the warning about a taken name with a file preview.
        if (row->getComponentID() == typeRowLabel && ! nameInUse)
            showFilePreview (nameValue.toString(), text);

        // nameInUse outlives this call, so after a clash an edit to Author or Notes does not bring
        // the update button back.
        updateAllowed = nameInUse ? false : hasFile;

        saveNewButton.setEnabled (saveNewAllowed);
        updateButton.setEnabled (updateAllowed);
    }

    //==============================================================================
    bool ProgramPanel::writePresetFile (const ProgramMetadata& metadata, const juce::File& file)
    {
        // copyState returns a copy, so cleaning it and adding metadata leaves the playing state as
        // it is.
        const auto cleaned = presetManager.cleanStateForSaving (presetManager.apvts.copyState());
        const auto updated = metadata.createUpdatedValueTree (cleaned);
        if (! updated.isValid())
            return false;

        const auto xml = updated.createXml();
        return xml != nullptr && PresetText::writeXmlFile (*xml, file);
    }

    void ProgramPanel::updatePreset()
    {
        const auto metadata = makeNewMetadata();
        const auto path = presetManager.program->path;

        // Rescanning here would load a preset file over the sound, which has none of its own.
        if (path.isEmpty())
        {
            showFailure ("This sound has no preset file to update: save it as a new preset.");
            return;
        }

        const juce::File file (path);
        if (! writePresetFile (metadata, file))
        {
            showFailure ("The preset could not be saved: " + file.getFullPathName() + " cannot be written.");
            return;
        }

        // The file is renamed only after the write succeeded; a failed write leaves the old name
        // in place. The selection is stored before the refresh because the rescan works from it.
        presetManager.selectedPath = presetManager.renamePresetFileToMatch (file, metadata).getFullPathName();
        presetManager.selectedName = metadata.name;
        refreshAfterPresetChanged();
    }

    void ProgramPanel::saveNewPreset()
    {
        const auto metadata = makeNewMetadata();
        const auto folder = Platform::userPresetsDirectory();

        juce::File file;
        // If the folder cannot be created, file stays empty; the test below treats that as a
        // failure and the message then names the folder.
        if (Platform::createFolder (folder).wasOk())
            file = PresetFileName::uniqueFile (folder, PresetFileName::makeStem (metadata.name, metadata.type), {});

        if (file == juce::File() || ! writePresetFile (metadata, file))
        {
            showFailure ("The preset could not be saved: "
                         + (file == juce::File() ? folder : file).getFullPathName() + " cannot be written.");
            return;
        }

        presetManager.selectedName = metadata.name;
        refreshAfterPresetChanged();
    }

    void ProgramPanel::refreshAfterPresetChanged()
    {
        // The rescan comes first so that a newly typed type is in the refilled menu. The closing
        // toggle relies on the panel being open: called while hidden, it would open it.
        presetManager.reloadAllPresets();
        if (typeRow != nullptr)
            typeRow->populateMenu (toStringArray (presetManager.types));
        updateButton.setEnabled (false);
        saveNewButton.setEnabled (false);
        information.setText ({}, juce::dontSendNotification);
        toggleVisibility();
    }

    //==============================================================================
    void ProgramPanel::paint (juce::Graphics& g)
    {
        g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId).darker (0.1f).withRotatedHue (0.9f));
    }

    void ProgramPanel::resized()
    {
        const int W = getWidth(), H = getHeight();
        const int bh = juce::jmin (H, 20);
        const int t = H - bh;

        rowsPanel.setBounds (0, 0, W, juce::jmin (t, rowsPanel.getTotalContentHeight()));
        information.setBounds (rowsPanel.getBounds().translated (0, rowsPanel.getHeight()));

        int x = W >= 226 ? juce::jmin ((W - 225) / 2, W) : 0;
        // Places one button, or a gap for null, and moves x on. Widths are cut at the right edge:
        // at W = 100 the first button takes 0 to 70, the gap ends at 85, the second gets 15 pixels
        // and the last none.
        const auto place = [&] (juce::Component* c, int wanted)
        {
            const int width = juce::jmin (W - x, wanted);
            if (c != nullptr)
                c->setBounds (x, t, width, bh);
            x += width;
        };
        place (&updateButton, 70);
        place (nullptr, 15);
        place (&saveNewButton, 70);
        place (nullptr, 15);
        place (&closeButton, 70);
    }
}
