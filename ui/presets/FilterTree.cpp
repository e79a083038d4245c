/*
 * Shows the library's types and authors as two groups of selectable rows and passes each selection
 * change on to the type or author callback. reload() builds the rows from the PresetManager's
 * sets, then puts back the openness and selection kept in filterState. From then on, selecting a
 * row or opening or closing a heading writes the tree's state back there, replacing the previous
 * copy. The filling flag holds back only the heading notifications during reload(); selection
 * callbacks still run, which is how a restored filter reaches the browser.
 */
#include "ui/presets/FilterTree.h"

#include "ui/presets/Makeicons.h"
#include "ui/presets/PresetsFont.h"
#include "ui/theme/PresetsColourScheme.h"

namespace kelvarine
{
    namespace
    {
        // These texts are more than captions: as unique names they become part of the item paths
        // in the stored state. Changing one means that openness and selections saved under the old
        // text no longer match.
        const juce::String typesHeading ("Types");
        const juce::String authorsHeading ("Authors");
    }

    //==============================================================================
    FilterTreeHeading::FilterTreeHeading (FilterTree& owner, const juce::String& headingName)
        : name (headingName), tree (owner)
    {
        setLinesDrawnForSubItems (true);
    }

    FilterTreeHeading::~FilterTreeHeading() = default;

    void FilterTreeHeading::paintItem (juce::Graphics& g, int width, int height)
    {
        auto* view = getOwnerView();
        if (view == nullptr)
            return;

        // The palette is applied to the view's look-and-feel before the lookups below, because
        // findColour resolves the IDs through it.
        PresetsColourScheme::setColours (&view->getLookAndFeel());
        g.fillAll (view->findColour (PresetsColourScheme::headingBackgroundColourId));
        g.setColour (view->findColour (PresetsColourScheme::headingTextColourId));
        g.setFont (makePresetsFont (*view, 12.0f, 0.0f));
        g.drawText (name, juce::Rectangle<int> (4, 0, width - 4, height), juce::Justification::centredLeft, true);
    }

    void FilterTreeHeading::itemOpennessChanged (bool)
    {
        // A heading closed by the user stays closed in the next editor too. The root
        // is opened by the view itself, before anything was restored.
        if (! tree.filling && getParentItem() != nullptr && getOwnerView() != nullptr)
            tree.storeFilterTreeState();
    }

    //==============================================================================
    FilterTreeItem::FilterTreeItem (const juce::String& itemValue, bool withTypeIcon)
        : value (itemValue), displayText (displayTextFor (itemValue)), drawsTypeIcon (withTypeIcon)
    {
    }

    FilterTreeItem::~FilterTreeItem() = default;

    // Only the shown text changes for an empty value; the item's value stays empty, so filtering
    // and lookups still use the real key. The literal holds UTF-8 bytes for the angle quotes,
    // hence fromUTF8 instead of the plain constructor, which expects ASCII.
    juce::String FilterTreeItem::displayTextFor (const juce::String& value)
    {
        return value.isNotEmpty() ? value : juce::String::fromUTF8 ("\xc2\xab None \xc2\xbb");
    }

    void FilterTreeItem::paintItem (juce::Graphics& g, int width, int height)
    {
        auto* view = getOwnerView();
        if (view == nullptr)
            return;

        PresetsColourScheme::setColours (&view->getLookAndFeel());
        const auto selectedColour = view->findColour (PresetsColourScheme::selectedRowColourId);

        if (isSelected())
            g.fillAll (selectedColour);

        g.setColour (view->findColour (PresetsColourScheme::itemTextColourId));
        g.setFont (makePresetsFont (*view, 0.95f * (float) height, 0.05f));
        // At the row height of 13 the text starts at x = 15, which keeps a square free for the
        // icon. Author rows have no icon but keep the same indent.
        g.drawText (displayText, juce::Rectangle<int> (height + 2, 0, width - 4, height), juce::Justification::centredLeft, true);
        g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height), 0.2f);

        // The display text is passed, not the value, since gen() draws nothing for an empty text
        // and the None type would lose its icon. The selection colour serves as background in
        // unselected rows too, so the icon doesn't change when a row is selected.
        if (drawsTypeIcon)
            Makeicons::gen (g, displayText, selectedColour, height);
    }

    void FilterTreeItem::itemSelectionChanged (bool isNowSelected)
    {
        // The value goes out by non-const reference: a handler that writes to it changes this
        // item's own key and unique name.
        onSelectionChanged (isNowSelected, value);
    }

    //==============================================================================
    FilterTree::FilterTree (PresetManager& manager, juce::ValueTree filterTreeState)
        : presetManager (manager), filterState (std::move (filterTreeState))
    {
        addAndMakeVisible (treeView);
        // Headings start open, so with no stored state the whole library is visible.
        treeView.setDefaultOpenness (true);
        treeView.setMultiSelectEnabled (true);
        treeView.setIndentSize (10);
        treeView.setRootItem (&root);
        treeView.setRootItemVisible (false);

        setSize (500, 500);
    }

    FilterTree::~FilterTree()
    {
        // The view doesn't own its root item, and root, declared after treeView, is destroyed
        // before it. Detaching here keeps the view from holding a dead pointer in between.
        treeView.setRootItem (nullptr);
    }

    void FilterTree::resized()
    {
        treeView.setBounds (getLocalBounds());
    }

    // Returns null until reload() has added the headings.
    FilterTreeHeading* FilterTree::heading (const juce::String& name) const
    {
        for (int i = 0; i < root.getNumSubItems(); ++i)
            if (auto* h = dynamic_cast<FilterTreeHeading*> (root.getSubItem (i)); h != nullptr && h->name == name)
                return h;
        return nullptr;
    }

    // Matches the raw value, not the display text, so an empty string finds the None item.
    FilterTreeItem* FilterTree::findItem (const juce::String& headingName, const juce::String& value) const
    {
        if (auto* h = heading (headingName))
            for (int i = 0; i < h->getNumSubItems(); ++i)
                if (auto* item = dynamic_cast<FilterTreeItem*> (h->getSubItem (i)); item != nullptr && item->value == value)
                    return item;
        return nullptr;
    }

    std::set<juce::String> FilterTree::valuesUnder (const juce::String& headingName) const
    {
        std::set<juce::String> values;
        if (auto* h = heading (headingName))
            for (int i = 0; i < h->getNumSubItems(); ++i)
                if (auto* item = dynamic_cast<FilterTreeItem*> (h->getSubItem (i)))
                    values.insert (item->value);
        return values;
    }

    bool FilterTree::matchesLibrary() const
    {
        // The headings are checked first because valuesUnder() returns an empty set for a missing
        // one: an unfilled tree would otherwise count as matching an empty library.
        return heading (typesHeading) != nullptr && heading (authorsHeading) != nullptr
               && valuesUnder (typesHeading) == presetManager.types && valuesUnder (authorsHeading) == presetManager.authors;
    }

    void FilterTree::reload (bool rebuild)
    {
        if (root.getNumSubItems() > 0 && ! rebuild)
            return;

        // Adding an open heading reports it as opened: nothing is stored while filling.
        const juce::ScopedValueSetter<bool> guard (filling, true);

        // This deletes the old headings and their items, so pointers obtained from heading() or
        // findItem() are invalid after a rebuild.
        if (rebuild)
            root.clearSubItems();

        // Each value under its heading; the state is stored before the browser hears of it.
        const auto addHeading = [this] (const juce::String& headingName, const std::set<juce::String>& values, bool withIcons,
                                        std::function<void (bool, juce::String&)>& report)
        {
            auto* heading = new FilterTreeHeading (*this, headingName);
            // The root owns the heading from here on, and the heading owns its items in turn;
            // nothing in this function deletes them.
            root.addSubItem (heading);

            for (const auto& value : values)
            {
                auto* item = new FilterTreeItem (value, withIcons);
                // report refers to the member callback itself, not to a copy, so a handler
                // assigned after the tree was filled is still the one called.
                item->onSelectionChanged = [this, &report] (bool selected, juce::String& v)
                {
                    storeFilterTreeState();
                    report (selected, v);
                };
                heading->addSubItem (item);
            }
        };

        addHeading (typesHeading, presetManager.types, true, onTypeFilterChanged);
        addHeading (authorsHeading, presetManager.authors, false, onAuthorFilterChanged);

        // Handlers must be in place before this point if they are to hear of the restored
        // selection.
        restoreStoredState();
    }

    void FilterTree::restoreStoredState()
    {
        const auto stored = filterState.getChildWithName (stateId);
        const auto open = stored.getChildWithName ("OPEN");
        if (! stored.isValid() || ! open.isValid())
            return;

        // The XML is a separate copy. Selecting items below stores the state again and replaces
        // the child it came from, but the second pass still reads the original openness.
        const auto xml = open.createXml();
        if (xml == nullptr)
            return;

        // Looking an item up opens the headings on its way and leaves them open:
        // the second pass closes again what was stored closed.
        treeView.restoreOpennessState (*xml, true);
        treeView.restoreOpennessState (*xml, false);

        // The selection callbacks stored the state while the headings were open.
        if (treeView.getNumSelectedItems() > 0)
            storeFilterTreeState();
    }

    void FilterTree::storeFilterTreeState()
    {
        const auto xml = treeView.getOpennessState (false);
        if (xml == nullptr)
            return;

        // The XML tag becomes the tree's type, OPEN for an open root, and that is the name
        // restoreStoredState() looks for.
        auto state = juce::ValueTree::fromXml (*xml);

        // Removing the old child first leaves one holder per stateId; otherwise the lookup would
        // keep finding the older one. Passing no undo manager keeps filter changes out of the undo
        // history.
        if (auto old = filterState.getChildWithName (stateId); old.isValid())
            filterState.removeChild (old, nullptr);

        juce::ValueTree holder (stateId);
        holder.appendChild (state, nullptr);
        filterState.appendChild (holder, nullptr);
    }
}
