#include "ui/presets/BrainComponent.h"

#include "compat/JuceCompat.h"
#include "presets/PresetGenerator.h"
#include "ui/theme/PresetsColourScheme.h"

#include <algorithm>
#include <set>

namespace kelvarine
{
    namespace
    {
        juce::Font fontOfHeight (float height) { return juce::Font (juce::FontOptions (height)); }

        // The type of the current program, empty without one.
        juce::String currentProgramType (const PresetManager& presets)
        {
            // The null check covers the time when no program is loaded; callers then see an empty
            // string and leave the tag field alone.
            return presets.program != nullptr ? presets.program->metadata.type : juce::String();
        }

        juce::String makeUuid()
        {
            // Four random 32-bit values in hex, joined by dashes. Leading zeros are not padded, so
            // the length varies. Entries are matched by name in this panel, not by this ID.
            juce::Random random (juce::Time::currentTimeMillis());
            juce::StringArray groups;
            for (int i = 0; i < 4; ++i)
                groups.add (juce::String::toHexString (random.nextInt()));
            return groups.joinIntoString ("-");
        }
    }

    const juce::String BrainComponent::helpText (
        "1) Rate the current preset: Avoid, OK, or Best.\n"
        "Choosing \"Avoid\" tells the 'Tindrel' what you do not like.\n\n"
        "2) Click \"Add Current\" to save. The more presets you add, the better 'Tindrel' learns your taste.\t\n");
    const juce::String BrainComponent::saveFailedText ("WARNING: could not save Tindrel data to disk.");
    const juce::String BrainComponent::backupText ("Training data cleared. Backup: ");
    const juce::String BrainComponent::backupFailedText (
        "WARNING: could not back up Tindrel data to disk; nothing was cleared.");

    //==============================================================================
    void ClickableLabel::mouseDown (const juce::MouseEvent& e)
    {
        // Acts on the press, not on the release. The right button is tested first, so pressing it
        // together with another one counts as a right click.
        if (e.mods.isRightButtonDown())
            onRightClick();
        else
            onClick();
    }

    //==============================================================================
    TagBlendRow::TagBlendRow (const juce::String& tagName) : tag (tagName)
    {
        slider.setSliderStyle (juce::Slider::LinearHorizontal);
        // The step of 0.01 also applies to values set from code, so a normalised weight is rounded
        // to two decimals when it is stored in the slider.
        slider.setRange (0.0, 1.0, 0.01);
        slider.setValue (0.0, juce::dontSendNotification);
        slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 36, 16);

        label.setText (tag, juce::dontSendNotification);
        label.setJustificationType (juce::Justification::centredLeft);
        label.setTooltip ("Right-click to remove this tag");

        addAndMakeVisible (label);
        addAndMakeVisible (slider);
    }

    TagBlendRow::~TagBlendRow() = default;

    void TagBlendRow::resized()
    {
        // The label takes 90 pixels and the slider the rest: a row 200 wide gives the slider 110.
        // A row narrower than 90 goes wholly to the label and leaves the slider zero width.
        const int labelWidth = juce::jmin (90, getWidth());
        label.setBounds (0, 0, labelWidth, getHeight());
        label.setFont (fontOfHeight (0.8f * (float) getHeight()));
        slider.setBounds (labelWidth, 0, getWidth() - labelWidth, getHeight());
    }

    //==============================================================================
    BrainComponent::BrainComponent (Brain& brainToUse, PresetManager& presets,
                                    juce::AudioProcessorValueTreeState& state, juce::UndoManager* undo)
        : brain (brainToUse), presetManager (presets), apvts (state), undoManager (undo)
    {
        // Both halves of the scheme stay dark, whatever the main window's theme.
        ownLook.colourScheme = OstrelLookAndFeel_V1::getDarkColourScheme();
        // The colours are initialised after the scheme has been assigned, and the preset colours
        // are added on top. Only then is the look attached, so the panel starts with the finished
        // colours.
        ownLook.initialiseColours();
        PresetsColourScheme::setColours (&ownLook);
        setLookAndFeel (&ownLook);
        setWantsKeyboardFocus (true);

        title.setText ("Tindrel - Preset Generator", juce::dontSendNotification);
        title.setJustificationType (juce::Justification::centred);
        title.setFont (fontOfHeight (14.4f));

        closeButton.setComponentID (closeButtonId);
        statusLine.setComponentID (statusLineId);
        statusLine.setFont (fontOfHeight (11.0f));

        trainHeading.setText ("TRAIN", juce::dontSendNotification);
        trainHeading.setFont (fontOfHeight (14.0f));

        const std::pair<juce::TextButton*, const char*> ratingButtons[] = {
            { &avoidButton, avoidButtonId }, { &okButton, okButtonId }, { &bestButton, bestButtonId }
        };
        avoidButton.setButtonText (juce::String::fromUTF8 ("\xe2\x9c\x97 Avoid"));   // U+2717
        okButton.setButtonText (juce::String::fromUTF8 ("\xe2\x9c\x93 OK"));         // U+2713
        bestButton.setButtonText (juce::String::fromUTF8 ("\xe2\x98\x85 Best"));     // U+2605
        for (auto [button, id] : ratingButtons)
        {
            button->setComponentID (id);
            // JUCE flips the toggle state before it calls onClick, and chooseRating relies on
            // reading the new state.
            button->setClickingTogglesState (true);
        }
        // Lights the button without a notification, so chooseRating does not run here and the
        // rating member keeps its initial value.
        okButton.setToggleState (true, juce::dontSendNotification);

        tagEditor.setComponentID (tagEditorId);
        tagEditor.setMultiLine (false);
        tagEditor.setFont (fontOfHeight (12.0f));
        tagEditor.setText ("type tag here", false);
        // The program's type, when there is one, takes the place of the prompt. The false argument
        // suppresses the text-change message.
        if (const auto type = currentProgramType (presetManager); type.isNotEmpty())
            tagEditor.setText (type, false);

        addButton.setComponentID (addButtonId);
        evaluateButton.setComponentID (evaluateButtonId);
        clearButton.setComponentID (clearButtonId);
        clearButton.setColour (juce::TextButton::buttonColourId, juce::Colours::darkred);

        // U+25B2 points at the row it explains; the faces have no mouse glyph.
        helpLabel.setComponentID (helpLabelId);
        helpLabel.setText (juce::String::fromUTF8 ("? \xe2\x96\xb2"), juce::dontSendNotification);
        helpLabel.setFont (fontOfHeight (12.0f));
        helpLabel.setTooltip (helpText);
#if JUCE_MAC
        helpLabel.setMouseCursor (juce::MouseCursor::WaitCursor);
#else
        helpLabel.setMouseCursor (juce::MouseCursor::NormalCursor);   // the wait cursor is the busy watch on X11
#endif

        createHeading.setText ("CREATE", juce::dontSendNotification);
        createHeading.setFont (fontOfHeight (14.0f));
        randomnessLabel.setText ("Randomness:", juce::dontSendNotification);
        randomnessLabel.setFont (fontOfHeight (12.0f));

        randomnessSlider.setComponentID (randomnessSliderId);
        randomnessSlider.setSliderStyle (juce::Slider::LinearBar);
        randomnessSlider.setRange (0.0, 1.0, 0.01);
        randomnessSlider.setValue (0.15, juce::dontSendNotification);
        randomnessSlider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 38, 16);

        generateButton.setComponentID (generateButtonId);
        generateButton.setTooltip ("Same result each time at Randomness=0");
        // Starts disabled because the tag sliders begin at zero and there is nothing to blend;
        // normaliseWeights enables it once a weight is set.
        generateButton.setEnabled (false);

        // The children are members, so the panel does not hand over ownership. The tag rows are
        // missing from this list because refreshTagRows creates and adds them.
        for (auto* child : std::initializer_list<juce::Component*> {
                 &title, &closeButton, &statusLine, &trainHeading, &avoidButton, &okButton, &bestButton, &tagEditor,
                 &addButton, &evaluateButton, &clearButton, &helpLabel, &createHeading, &randomnessLabel,
                 &randomnessSlider, &generateButton })
            addAndMakeVisible (child);

        closeButton.onClick = [this] { toggleVisibility(); };
        avoidButton.onClick = [this] { chooseRating (avoidButton, 0); };
        okButton.onClick = [this] { chooseRating (okButton, 1); };
        bestButton.onClick = [this] { chooseRating (bestButton, 2); };
        addButton.onClick = [this] { addCurrent(); };
        evaluateButton.onClick = [this] { evaluateCurrent(); };
        clearButton.onClick = [this] { showClearMenu(); };
        generateButton.onClick = [this] { generate(); };

        // The Brain is held by reference and may outlive the panel, so these lambdas, which
        // capture this, have to be replaced in the destructor.
        brain.onDatabaseChanged = [this] { refreshTagRows(); };
        brain.onTagLimitReached = [this]
        {
            setStatus ("Tag limit reached (max " + juce::String (maxTags) + "). Right-click a tag to remove it first.");
            // Generate stays off until a slider is moved again or the rows are rebuilt and given
            // weights.
            generateButton.setEnabled (false);
        };

        refreshTagRows();
        updateStatus();

        // Keeps the handler that was installed before and calls it from the new one, so both the
        // earlier listener and this panel hear of a preset change.
        previousPresetChange = presetManager.onPresetChange;
        presetManager.onPresetChange = [this] (const Preset* preset)
        {
            if (previousPresetChange)
                previousPresetChange (preset);

            // A hidden panel skips the update; toggleVisibility reads the current type and
            // rebuilds the rows when it is shown again.
            if (preset != nullptr && isVisible())
            {
                tagEditor.setText (preset->type, false);
                // Rebuilding the rows sets the sliders back to zero, so loading a preset while the
                // panel is open discards the chosen blend.
                refreshTagRows();
            }
        };

        brain.onSaveFailed = [this] { setStatus (saveFailedText); };
    }

    BrainComponent::~BrainComponent()
    {
        // Empty lambdas rather than null: addCurrent calls these without a check, and calling an
        // empty std::function throws.
        brain.onDatabaseChanged = [] {};
        brain.onSaveFailed = [] {};
        brain.onTagLimitReached = [] {};
        // Puts back the handler saved in the constructor. This needs handlers to be removed in the
        // reverse order of installation, since one added after this panel would be dropped here.
        presetManager.onPresetChange = previousPresetChange;

        // The look is a member of this panel, and JUCE requires that a component lets go of its
        // look before that look is destroyed.
        setLookAndFeel (nullptr);
    }

    //==============================================================================
    void BrainComponent::lookAndFeelChanged()
    {
        // A repaint alone is not enough, because resized also copies the "on" colour of the look
        // into the rating buttons.
        resized();
        repaint();
    }

    void BrainComponent::paint (juce::Graphics& g)
    {
        auto& look = getLookAndFeel();
        PresetsColourScheme::setColours (&look);

        const auto w = (float) getWidth();
        // The number of tag rows shifts everything below them by 20 pixels each, so the dividers
        // are computed from it.
        const auto n = (float) tagRows.size();
        const auto base = findColour (PresetsColourScheme::panelBackgroundColourId);

        // Alpha 0xf2 is 242 of 255, about 95 percent, so the window shows through faintly. The
        // cast selects the overload that takes 0 to 255 instead of the one that takes a float.
        g.fillAll (base.withAlpha ((juce::uint8) 0xf2));
        g.setColour (findColour (PresetsColourScheme::headerStripColourId));
        g.fillRect (0.0f, 0.0f, w, 18.0f);

        g.setColour (base.brighter (0.14f));
        // These offsets repeat the sums made in resized and must change with them. With three tags
        // the lines lie at 185 and 204, around a randomness row that spans 186 to 206.
        g.fillRect (0.0f, 125.0f + 20.0f * n, w, 1.0f);
        g.fillRect (0.0f, 144.0f + 20.0f * n, w, 1.0f);

        g.setColour (juce::Colour (0xef444444));
        // The strips take their position from the labels, so unlike the dividers they follow a
        // layout change by themselves.
        for (auto* heading : { &trainHeading, &createHeading })
            g.fillRect (0, heading->getY(), getWidth(), heading->getHeight());

        // JUCE notifies a component about a colour only when the value differs, so setting the
        // same colours at each paint does not start an endless chain of repaints.
        clearButton.setColour (juce::TextButton::buttonColourId, juce::Colours::darkred);
        generateButton.setColour (juce::TextButton::buttonColourId, juce::Colours::darkgreen);
        statusLine.setColour (juce::Label::textColourId, juce::Colour (0xff0089ff));
        randomnessSlider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    }

    void BrainComponent::resized()
    {
        const int w = getWidth();
        // The area is cut from the top down, so the order of the calls is the layout: header 0 to
        // 18, status 24 to 44, first heading 50 to 64, rating row 64 to 82.
        auto area = getLocalBounds();

        auto header = area.removeFromTop (18);
        closeButton.setBounds (header.removeFromRight (24).reduced (2));
        title.setBounds (header);

        area.removeFromTop (6);
        // Grows the label by 4 pixels above and below into the gaps, from 20 to 28 high, which
        // gives a long status text room for two lines.
        statusLine.setBounds (area.removeFromTop (20).expanded (0, 4));
        area.removeFromTop (6);
        trainHeading.setBounds (area.removeFromTop (14));

        auto ratingRow = area.removeFromTop (18);
        // The rating slots are 52 wide and the buttons 48 by 16 inside them. With 98 for the tag
        // and 88 for the add button, the full row needs 342 pixels.
        const auto avoidArea = ratingRow.removeFromLeft (52).reduced (2, 1);
        avoidButton.setBounds (avoidArea);
        okButton.setBounds (ratingRow.removeFromLeft (52).reduced (2, 1));
        bestButton.setBounds (ratingRow.removeFromLeft (52).reduced (2, 1));
        const auto tagArea = ratingRow.removeFromLeft (juce::jmin (98, ratingRow.getWidth())).reduced (2, 1);
        tagEditor.setBounds (tagArea);
        const auto addArea = ratingRow.removeFromLeft (juce::jmin (88, ratingRow.getWidth())).reduced (2, 1);
        addButton.setBounds (addArea);

        // The second row of controls is not cut from the area but placed relative to the first. At
        // full width the help label lands at 6, 85 and the clear button at 169, 85, with a size of
        // 72 by 14.
        helpLabel.setBounds (avoidArea.translated (4, 20));
        clearButton.setBounds (tagArea.getX() + 11, tagArea.getY() + 20,
                               juce::jmax (0, tagArea.getWidth() - 22), juce::jmax (0, tagArea.getHeight() - 2));
        evaluateButton.setBounds (addArea.translated (0, 18));

        // Reserves the 18 pixels that the second row already occupies, then a gap; without it the
        // next heading would cover those buttons.
        area.removeFromTop (18);
        area.removeFromTop (6);
        createHeading.setBounds (area.removeFromTop (14));

        // Each row gets a slot of 20 and is 18 high inside it. When the height runs out, the
        // remaining slots come out empty and the rows vanish instead of overlapping.
        for (auto& row : tagRows)
            row->setBounds (area.removeFromTop (20).reduced (2, 1));

        area.removeFromTop (6);
        auto randomnessRow = area.removeFromTop (20);
        const auto labelArea = randomnessRow.removeFromLeft (juce::jmin (90, w));
        randomnessLabel.setBounds (labelArea);
        // The slider takes what is left beside the label, up to a 160 slot: at a panel width of
        // 342 it starts at 92 and is 156 wide. The clamp to zero prevents negative sizes in a very
        // small panel.
        randomnessSlider.setBounds (labelArea.getRight() + 2, randomnessRow.getY() + 1,
                                    juce::jmax (0, juce::jmin (160, w - 90) - 4), juce::jmax (0, randomnessRow.getHeight() - 4));

        area.removeFromTop (1);
        // Centred by hand: a panel 342 wide puts the button at x 123. Its height falls to zero
        // when no room remains below the randomness row.
        generateButton.setBounds ((w - 96) / 2, area.getY(), 96, juce::jmax (0, juce::jmin (18, area.getHeight()) - 2));

        const auto onColour = getLookAndFeel().findColour (juce::TextButton::buttonOnColourId).darker (0.4f);
        const std::pair<juce::TextButton*, juce::uint32> ratingColours[] = {
            { &avoidButton, 0xffff0000 }, { &okButton, 0xff00ff00 }, { &bestButton, 0xffffff00 }
        };
        // The text keeps its colour in both toggle states, so red, green and yellow identify the
        // ratings while the background shows which one is lit.
        for (auto [button, text] : ratingColours)
        {
            button->setColour (juce::TextButton::textColourOffId, juce::Colour (text));
            button->setColour (juce::TextButton::textColourOnId, juce::Colour (text));
            button->setColour (juce::TextButton::buttonOnColourId, onColour);
        }
    }

    //==============================================================================
    void BrainComponent::toggleVisibility()
    {
        auto& animator = juce::Desktop::getInstance().getAnimator();

        if (isVisible())
        {
            // The true argument fades a snapshot in place of the panel, so the panel itself can be
            // hidden at once. This is done only while it is really on screen.
            if (isShowing())
                animator.animateComponent (this, getBounds(), 0.0f, fadeMs, true, 1.0, 1.0);
            // Outside the condition on purpose: a panel whose parent is hidden has to close as
            // well, just without the fade.
            setVisible (false);
            return;
        }

        // Catches up with preset changes that were ignored while the panel was hidden.
        if (const auto type = currentProgramType (presetManager); type.isNotEmpty())
            tagEditor.setText (type, false);
        refreshTagRows();

        // An overlay: above the controls the window added after it.
        setAlpha (0.0f);
        setVisible (true);
        toFront (false);
        // Start and end bounds are the same, so only the alpha moves, from 0 to 1. Here the real
        // component is animated, not a snapshot, and can be used during the fade.
        animator.animateComponent (this, getBounds(), 1.0f, fadeMs, false, 1.0, 1.0);
        // JUCE expects a component to be on screen before it asks for the keyboard focus.
        if (isShowing())
            grabKeyboardFocus();
        repaint();
    }

    void BrainComponent::refreshTagRows()
    {
        // Destroys the old rows, which also takes them out of the panel. This must therefore not
        // run while one of their own mouse or slider handlers is still active.
        tagRows.clear();

        const auto tags = brain.database.getKnownTags();
        for (const auto& tag : tags)
        {
            auto row = std::make_unique<TagBlendRow> (tag);
            // Fires when the user moves the slider. normaliseWeights writes back without
            // notification, so it does not call itself again.
            row->slider.onValueChange = [this] { normaliseWeights(); };
            // The tag is captured by value because the list it comes from is gone when the click
            // arrives.
            row->label.onRightClick = [this, tag] { showRemoveTagMenu (tag); };
            addAndMakeVisible (*row);
            tagRows.push_back (std::move (row));
        }

        generateButton.setEnabled (false);
        tagEditor.setTooltip ("Known tags: " + tags.joinIntoString (", "));

        // This overwrites the status line, so a caller with a message of its own has to set it
        // after the refresh.
        updateStatus();
        resized();
        repaint();
    }

    void BrainComponent::updateStatus()
    {
        juce::String text ("Training set: ");
        text << (int) brain.database.getUsable().size() << " presets  |  Tags: ";

        for (const auto& tag : brain.database.getKnownTags())
        {
            // Entries rated Avoid are left out of the count. A tag with one Best, one OK and one
            // Avoid entry appears as that tag followed by (2).
            const auto count = std::count_if (brain.database.entries.begin(), brain.database.entries.end(),
                                              [&tag] (const BrainDatabase::LabelledPreset& e)
                                              { return e.quality > 0 && e.tag == tag; });
            text << tag << "(" << (int) count << ") ";
        }

        setStatus (text);
    }

    void BrainComponent::setStatus (const juce::String& text)
    {
        statusLine.setText (text, juce::dontSendNotification);
    }

    //==============================================================================
    void BrainComponent::chooseRating (juce::TextButton& clicked, int value)
    {
        // Clicking the lit button turns it off and keeps the rating.
        if (! clicked.getToggleState())
            return;

        // Makes the three buttons exclusive. If OK is lit and Best is clicked, Best is already on,
        // OK is switched off here, and the rating becomes 2.
        for (auto* button : { &avoidButton, &okButton, &bestButton })
            button->setToggleState (button == &clicked, juce::dontSendNotification);
        // The same number is stored as the quality of an entry: 0 for Avoid, 1 for OK, 2 for Best.
        // The tests for quality of at least 1 elsewhere mean "not Avoid".
        rating = value;
    }

    // Divides the weights by their sum. Sliders at 0.5 and 0.25 add up to 0.75 and become 0.67 and
    // 0.33 after rounding. A single non-zero slider jumps to 1.
    void BrainComponent::normaliseWeights()
    {
        float sum = 0.0f;
        for (const auto& row : tagRows)
            sum += (float) row->slider.getValue();

        // The sum is complete before a slider is changed, and the threshold keeps a zero or tiny
        // sum from being used as the divisor.
        if (sum > Brain::minimumBlendWeight)
        {
            for (const auto& row : tagRows)
                row->slider.setValue ((float) row->slider.getValue() / sum, juce::dontSendNotification);
            generateButton.setEnabled (true);
        }
        else
        {
            generateButton.setEnabled (false);
        }
    }

    // Counts the tags that occupy a place under the limit. The set removes duplicates, and tags
    // found only on Avoid entries do not count.
    int BrainComponent::distinctRatedTagCount() const
    {
        std::set<juce::String> tags;
        for (const auto& e : brain.database.entries)
            if (e.quality >= 1)
                tags.insert (e.tag);
        return (int) tags.size();
    }

    void BrainComponent::addCurrent()
    {
        const int r = rating;
        const auto tag = tagEditor.getText().trim();

        // An Avoid rating may be stored without a tag, but the others need one because they feed
        // the tag rows.
        if (r >= 1 && tag.isEmpty())
        {
            setStatus ("Please enter a type tag.");
            return;
        }

        const auto name = presetManager.getProgramName();
        const auto state = apvts.copyState();

        // The limit concerns a new tag on a good rating; adding to a known tag does not raise the
        // count. The comparison respects case, so "Bass" and "bass" are two tags. It is checked
        // before the database is touched.
        if (r >= 1 && ! brain.database.getKnownTags().contains (tag) && distinctRatedTagCount() >= maxTags)
        {
            brain.onTagLimitReached();
            return;
        }

        auto x = brain.extractParamVector (state);
        auto& entries = brain.database.entries;

        // Matched by program name: rating an edited sound of the same name replaces
        // the earlier entry.
        const auto existing = name.isEmpty() ? entries.end()
                                             : std::find_if (entries.begin(), entries.end(),
                                                             [&name] (const BrainDatabase::LabelledPreset& e)
                                                             { return e.name == name; });
        // An unnamed program never matches and is added as a new entry each time.
        if (existing != entries.end())
        {
            // A replaced entry keeps its ID and its place; rating, tag and parameters are taken
            // from the current sound.
            existing->quality = r;
            existing->tag = tag;
            existing->params = std::move (x);
        }
        else
        {
            entries.push_back ({ makeUuid(), name, tag, r, std::move (x) });
        }

        // Not commitDatabaseChange: it saves before the text below, which would then
        // hide a failed save.
        brain.engine.recomputeWeights (brain.database, (int) brain.paramIds.size());
        // Rebuilds the tag rows and writes the training summary, which the "Added" text below then
        // replaces.
        brain.onDatabaseChanged();

        juce::String added ("Added: \"" + name + "\" q=" + juce::String (r));
        if (tag.isNotEmpty())
            added << " [" << tag << "]";
        setStatus (added);

        // Saving comes last so that a failure message ends up as the visible status. The new entry
        // stays in memory even when the save fails.
        if (! brain.save())
            brain.onSaveFailed();
    }

    void BrainComponent::evaluateCurrent()
    {
        // A prediction compares the sound with stored entries, so it is refused while there are no
        // usable ones.
        if (brain.database.getUsable().empty())
        {
            setStatus ("No training data yet.");
            return;
        }

        const auto x = brain.extractParamVector (apvts.copyState());
        const auto prediction = brain.engine.predict (x, brain.database, Brain::neighbours);

        // An empty closest tag is shown as n/a, so the line keeps its three parts.
        setStatus ("Quality (max 2.0): " + juce::String ((double) prediction.quality, 2)
                   + "  Closest tag: " + (prediction.closestTag.isEmpty() ? juce::String ("n/a") : prediction.closestTag)
                   + "  Dist: " + juce::String ((double) prediction.distance, 3));
    }

    void BrainComponent::generate()
    {
        // Passes on all rows, including those with weight zero, with the rounded values the
        // sliders show.
        std::vector<PresetGenerator::TagRow> rows;
        for (const auto& row : tagRows)
            rows.push_back ({ row->tag, row->slider.getValue() });

        const auto result = PresetGenerator::generateAndApply (brain, apvts, undoManager,
                                                               (float) randomnessSlider.getValue(), rows);
        // The generated state is also remembered after a failed attempt; with other outcomes the
        // earlier one is kept.
        if (result.outcome == PresetGenerator::Outcome::applied || result.outcome == PresetGenerator::Outcome::failed)
            lastGeneratedState = result.generated;

        setStatus (result.status);
    }

    //==============================================================================
    void BrainComponent::showClearMenu()
    {
        juce::PopupMenu menu;
        menu.addSectionHeader ("! Destructive actions, cannot be undone !");
        menu.addItem (clearAvoidItem, "Clear \"Avoid\" training data");
        menu.addItem (clearAllItem, "Clear ALL training data (backup will be saved)");

        const auto mouse = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition();
        // Using the parent as host lets the menu extend beyond the panel's edges. The panel itself
        // serves when it has no parent.
        auto* parent = getParentComponent() != nullptr ? getParentComponent() : this;
        const auto options = juce::PopupMenu::Options()
                                 .withParentComponent (parent)
                                 .withStandardItemHeight (18)
                                 .withTargetScreenArea ({ juce::roundToInt (mouse.x - 40.0f), juce::roundToInt (mouse.y), 0, 0 });

        // The menu returns before a choice is made, and the panel may be deleted in the meantime;
        // the pointer then reads as null and the answer is dropped.
        juce::Component::SafePointer<BrainComponent> self (this);
        menu.showMenuAsync (options, [self] (int result)
        {
            if (self != nullptr)
                self->handleClearMenuResult (result);
        });
    }

    void BrainComponent::handleClearMenuResult (int result)
    {
        auto& entries = brain.database.entries;

        if (result == clearAvoidItem)
        {
            entries.erase (std::remove_if (entries.begin(), entries.end(),
                                           [] (const BrainDatabase::LabelledPreset& e) { return e.quality == 0; }),
                           entries.end());
            brain.commitDatabaseChange();
        }
        else if (result == clearAllItem)
        {
            // The menu promises a backup: without one, nothing is cleared.
            if (brain.dataFile.existsAsFile() && ! brain.copyDataFileToBackup())
            {
                setStatus (backupFailedText);
                return;
            }

            entries.clear();
            brain.commitDatabaseChange();

            // Where the sounds went; a failed save has said so already.
            const auto backup = brain.getBackupFile();
            if (statusLine.getText() != saveFailedText && Brain::countEntries (backup) > 0)
                setStatus (backupText + backup.getFullPathName());
        }
    }

    void BrainComponent::showRemoveTagMenu (const juce::String& tag)
    {
        juce::PopupMenu menu;
        menu.addItem (1, "Remove tag \"" + tag + "\"");

        juce::Component::SafePointer<BrainComponent> self (this);
        // Because the answer comes later, the label's mouse handler has finished before removeTag
        // can lead to the row being destroyed. The lambda holds its own copy of the tag, which
        // outlives the row.
        menu.showMenuAsync (juce::PopupMenu::Options().withParentComponent (this).withStandardItemHeight (18),
                            [self, tag] (int result)
                            {
                                if (self != nullptr && result == 1)
                                    self->removeTag (tag);
                            });
    }

    void BrainComponent::removeTag (const juce::String& tag)
    {
        // Entries rated Avoid keep their tag: they still say what to avoid.
        auto& entries = brain.database.entries;
        // remove_if moves the kept entries to the front and erase cuts off the rest. For one tag
        // with ratings 2, 1 and 0, the first two go and the last stays.
        entries.erase (std::remove_if (entries.begin(), entries.end(),
                                       [&tag] (const BrainDatabase::LabelledPreset& e)
                                       { return e.quality >= 1 && e.tag == tag; }),
                       entries.end());
        brain.commitDatabaseChange();
    }
}
