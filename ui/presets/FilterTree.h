#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "presets/Kelvarine_Presets.h"

#include <functional>
#include <set>

namespace kelvarine
{
    class FilterTree;

    // "Types", "Authors" and the hidden root: not selectable, always able to open.
    class FilterTreeHeading : public juce::TreeViewItem
    {
    public:
        FilterTreeHeading (FilterTree& owner, const juce::String& name);
        ~FilterTreeHeading() override;

        bool mightContainSubItems() override { return true; }
        juce::String getUniqueName() const override { return name; }
        int getItemHeight() const override { return 14; }
        bool canBeSelected() const override { return false; }
        void paintItem (juce::Graphics&, int width, int height) override;
        void itemOpennessChanged (bool isNowOpen) override;

        const juce::String name;

    private:
        FilterTree& tree;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterTreeHeading)
    };

    // One type or author value; the empty value is listed as the None item.
    class FilterTreeItem : public juce::TreeViewItem
    {
    public:
        FilterTreeItem (const juce::String& value, bool drawsTypeIcon);
        ~FilterTreeItem() override;

        bool mightContainSubItems() override { return false; }
        juce::String getUniqueName() const override { return value; }
        int getItemHeight() const override { return 13; }
        bool canBeSelected() const override { return true; }
        void paintItem (juce::Graphics&, int width, int height) override;
        void itemSelectionChanged (bool isNowSelected) override;

        static juce::String displayTextFor (const juce::String& value);

        std::function<void (bool, juce::String&)> onSelectionChanged = [] (bool, juce::String&) {};
        juce::String value;
        const juce::String displayText;
        const bool drawsTypeIcon;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterTreeItem)
    };

    //==============================================================================
    // The browser's left column: every type and every author of the library, several
    // selectable at once; each selection change goes to the browser's filter. Which
    // headings are closed and which items are selected is kept in the processor's
    // filter-state tree, so the browser comes back with the same filter.
    class FilterTree : public juce::Component
    {
    public:
        FilterTree (PresetManager&, juce::ValueTree filterTreeState);
        ~FilterTree() override;

        void resized() override;

        // Fills the tree from the library and restores the stored state; without
        // `rebuild` a tree that already has its headings is left as it is.
        void reload (bool rebuild);

        // Whether the items list exactly the library's types and authors.
        bool matchesLibrary() const;

        void storeFilterTreeState();

        FilterTreeHeading* heading (const juce::String& name) const;
        FilterTreeItem* findItem (const juce::String& headingName, const juce::String& value) const;

        std::function<void (bool, juce::String&)> onTypeFilterChanged = [] (bool, juce::String&) {};
        std::function<void (bool, juce::String&)> onAuthorFilterChanged = [] (bool, juce::String&) {};
        juce::TreeView treeView;
        FilterTreeHeading root { *this, "root" };
        PresetManager& presetManager;
        juce::ValueTree filterState;
        const juce::Identifier stateId { "FilterTree" };

    private:
        friend class FilterTreeHeading;

        std::set<juce::String> valuesUnder (const juce::String& headingName) const;
        void restoreStoredState();

        bool filling = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterTree)
    };
}
