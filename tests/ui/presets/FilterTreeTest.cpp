// The browser's filter tree: its items, the state it keeps in the processor's
// filter-state tree, the round trip of that state through the plug-in state, and
// what a restore does with values the library no longer has.
#include "ui/presets/BrowserFixture.h"

using velloro::test::runMessageLoopUntil;

namespace
{
    using FilterTreeTest = velloro::test::BrowserTest;
    using Strings = std::vector<juce::String>;

    // Collects the displayed texts in tree order, so the empty type appears under its None label
    // and not as "". A missing heading gives an empty list.
    Strings valuesUnder (kelvarine::FilterTree& tree, const juce::String& heading)
    {
        Strings values;
        if (auto* h = tree.heading (heading))
            for (int i = 0; i < h->getNumSubItems(); ++i)
                values.push_back (dynamic_cast<kelvarine::FilterTreeItem*> (h->getSubItem (i))->displayText);
        return values;
    }

    // Prints on one line without the XML header so that the result can be compared with a literal.
    // An invalid tree has no XML and gives "".
    juce::String storedState (const juce::ValueTree& filterState)
    {
        auto xml = filterState.createXml();
        return xml != nullptr ? xml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()) : "";
    }

    // One call of a filter callback: the heading it came from, whether the item was selected or
    // deselected, and the value passed on. The comparison lets whole call sequences be checked at
    // once, order included.
    struct Report
    {
        juce::String heading;
        bool selected;
        juce::String value;
        bool operator== (const Report& o) const { return heading == o.heading && selected == o.selected && value == o.value; }
    };

    // Lets a failed comparison print readable calls, for example Types +'Keys' for a selection.
    std::ostream& operator<< (std::ostream& os, const Report& r)
    {
        return os << r.heading << (r.selected ? " +" : " -") << "'" << r.value << "'";
    }
}

TEST_F (FilterTreeTest, ListsEveryTypeAndAuthorUnderTheirHeadings)
{
    const auto none = juce::String::fromUTF8 ("\xc2\xab None \xc2\xbb");
    EXPECT_EQ (tree().root.getNumSubItems(), 0);   // empty until the browser opens
    openBrowser();

    auto& view = tree().treeView;
    EXPECT_FALSE (view.isRootItemVisible());
    EXPECT_TRUE (view.isMultiSelectEnabled());
    EXPECT_EQ (view.getIndentSize(), 10);
    ASSERT_EQ (tree().root.getNumSubItems(), 2);
    EXPECT_EQ (tree().root.getSubItem (0)->getUniqueName(), "Types");
    EXPECT_EQ (tree().root.getSubItem (1)->getUniqueName(), "Authors");
    // Hum has no type, which is what brings in the None item, ahead of the named types. Every
    // preset has an author, so the authors get no such item.
    EXPECT_EQ (valuesUnder (tree(), "Types"), (Strings { none, "Bass", "Keys", "Lead", "Pad" }));
    EXPECT_EQ (valuesUnder (tree(), "Authors"), (Strings { "Ines", "Oskar" }));
    EXPECT_TRUE (item ("Types", "Pad").drawsTypeIcon);
    EXPECT_FALSE (item ("Authors", "Ines").drawsTypeIcon);
    EXPECT_EQ (tree().heading ("Types")->getItemHeight(), 14);
    EXPECT_EQ (item ("Types", "Pad").getItemHeight(), 13);
    EXPECT_FALSE (tree().heading ("Types")->canBeSelected());

    // The None item passes the empty value on.
    std::vector<Report> reports;
    // These replace the browser's own callbacks, so the selection below reaches only the list and
    // does not filter the table.
    tree().onTypeFilterChanged = [&] (bool s, juce::String& v) { reports.push_back ({ "Types", s, v }); };
    tree().onAuthorFilterChanged = [&] (bool s, juce::String& v) { reports.push_back ({ "Authors", s, v }); };
    item ("Types", "").setSelected (true, false);
    EXPECT_EQ (reports, (std::vector<Report> { { "Types", true, "" } }));

    // A filled tree is left as it is.
    reports.clear();
    tree().reload (false);
    // Both checks are needed: a rebuilt tree could lose the selection, or restore it and report it
    // a second time.
    EXPECT_TRUE (reports.empty());
    EXPECT_TRUE (item ("Types", "").isSelected());
}

TEST_F (FilterTreeTest, ValuesDifferingInCaseAreSeparateItems)
{
    // The file is written and loaded before the browser opens, because the tree takes its values
    // when it is first filled.
    write (userFile ("pad lower.xml"), presetXml ("Lower Pad", "pad", "ines"));
    manager().reloadAllPresets();
    openBrowser();
    EXPECT_EQ (valuesUnder (tree(), "Types"), (Strings { juce::String::fromUTF8 ("\xc2\xab None \xc2\xbb"), "Bass", "Keys", "Lead", "Pad", "pad" }));
    // The order is case-sensitive too, capitals first: "ines" comes after "Oskar" and not next to
    // "Ines".
    EXPECT_EQ (valuesUnder (tree(), "Authors"), (Strings { "Ines", "Oskar", "ines" }));
}

TEST_F (FilterTreeTest, StoresClosedHeadingsAndSelectedIdsAsTheLastChild)
{
    auto& filterState = processor->filterTreeState;
    // A foreign child put in first shows that the filter state is added behind it, at index 1, and
    // leaves it in place.
    filterState.appendChild (juce::ValueTree ("SomethingElse"), nullptr);
    openBrowser();
    EXPECT_EQ (filterState.getNumChildren(), 1);   // nothing stored by filling

    item ("Types", "Pad").setSelected (true, false);
    tree().heading ("Authors")->setOpen (false);
    // An item under a closed heading can still be selected, and its selection is stored like the
    // others.
    item ("Authors", "Oskar").setSelected (true, false);

    ASSERT_EQ (filterState.getNumChildren(), 2);
    EXPECT_EQ (filterState.getChild (1).getType().toString(), "FilterTree");
    // Headings are stored by their bare name, selected items by their full path from the root.
    EXPECT_EQ (storedState (filterState.getChild (1)),
               "<FilterTree><OPEN id=\"root\"><CLOSED id=\"Authors\"/><SELECTED id=\"/root/Types/Pad\"/>"
               "<SELECTED id=\"/root/Authors/Oskar\"/></OPEN></FilterTree>");

    // Opening the heading again is stored too; open headings are not written.
    tree().heading ("Authors")->setOpen (true);
    EXPECT_EQ (storedState (filterState.getChild (1)),
               "<FilterTree><OPEN id=\"root\"><SELECTED id=\"/root/Types/Pad\"/>"
               "<SELECTED id=\"/root/Authors/Oskar\"/></OPEN></FilterTree>");
    // Still two children: the new state took the place of the old one and was not added beside it.
    EXPECT_EQ (filterState.getNumChildren(), 2);
}

// A closed "Authors" with a selected author, and a value with "/" in it, come back
// from the saved plug-in state in a new editor on a new processor.
TEST_F (FilterTreeTest, TheStateRoundTripsThroughThePluginState)
{
    write (userFile ("slash.xml"), presetXml ("Slashed", "Pad", "AC/DC"));
    manager().reloadAllPresets();
    openBrowser();
    item ("Authors", "AC/DC").setSelected (true, false);
    item ("Types", "Pad").setSelected (true, false);
    tree().heading ("Authors")->setOpen (false);
    // The type and author filters both have to match. Three presets are Pad without being by
    // AC/DC, so only Slashed is left.
    EXPECT_EQ (rowNames(), (Strings { "Slashed" }));

    juce::MemoryBlock saved;
    processor->getStateInformation (saved);
    ownedToolbar.reset();

    // The same library in the next session.
    auto next = std::make_unique<DrovaneAudioProcessor>();
    // State first, then the library, then the panel: the tree is filled when the panel opens, and
    // by then it needs both the stored selection and the presets.
    next->setStateInformation (saved.getData(), (int) saved.getSize());
    next->presetManager.factoryDirectory = factoryDir;
    next->presetManager.reloadAllPresets();

    kelvarine::PresetsPanel panel (next->presetManager, next->filterTreeState);
    panel.setLookAndFeel (&toolbarLook);
    // addChildComponent() leaves the panel hidden, so the toggle below opens it and fills the
    // tree.
    window.addChildComponent (panel);
    panel.setBounds (0, 0, 804, 382);
    panel.toggleVisibility();

    auto& restored = panel.filterTree;
    EXPECT_FALSE (restored.heading ("Authors")->isOpen());
    EXPECT_TRUE (restored.heading ("Types")->isOpen());
    ASSERT_NE (restored.findItem ("Authors", "AC/DC"), nullptr);
    EXPECT_TRUE (restored.findItem ("Authors", "AC/DC")->isSelected());
    // "/" separates the levels of an item's path, so JUCE writes one inside a name as a backslash.
    // The lookup above still uses the real value, "AC/DC".
    EXPECT_EQ (restored.findItem ("Authors", "AC/DC")->getItemIdentifierString(), "/root/Authors/AC\\DC");
    EXPECT_TRUE (restored.findItem ("Types", "Pad")->isSelected());
    // Restoring must reach the filter as well as the highlighted items, and with the real name,
    // not the one from the path.
    EXPECT_EQ (panel.filter.authors, (std::set<juce::String> { "AC/DC" }));
    EXPECT_EQ (panel.presetTable.rows.size(), 1u);

    // And it is stored closed again, for the session after.
    const auto stored = storedState (next->filterTreeState.getChildWithName ("FilterTree"));
    EXPECT_TRUE (stored.contains ("<CLOSED id=\"Authors\"/>")) << stored;

    // The panel is detached from the look and the window while both still exist. It is declared
    // after next, so it is also destroyed before the processor whose preset manager and filter
    // state it was given.
    panel.setLookAndFeel (nullptr);
    window.removeChildComponent (&panel);
    next->presetManager.clearFilter();
}

TEST_F (FilterTreeTest, AFreshStateOpensEverythingWithNothingSelected)
{
    openBrowser();
    EXPECT_TRUE (tree().heading ("Types")->isOpen());
    EXPECT_TRUE (tree().heading ("Authors")->isOpen());
    EXPECT_EQ (tree().treeView.getNumSelectedItems(), 0);
    // No selection under a heading means no restriction, so all eight presets are listed.
    EXPECT_EQ (rowNames().size(), 8u);
}

TEST_F (FilterTreeTest, AStoredValueTheLibraryLostIsSkipped)
{
    auto& filterState = processor->filterTreeState;
    auto xml = juce::parseXML ("<FilterTree><OPEN id=\"root\"><SELECTED id=\"/root/Types/Gone\"/>"
                               "<SELECTED id=\"/root/Types/Keys\"/><SELECTED id=\"/root/Authors/Ines\"/></OPEN></FilterTree>");
    // Added before the browser opens, since the stored state is applied when the tree is filled.
    filterState.appendChild (juce::ValueTree::fromXml (*xml), nullptr);

    std::vector<Report> reports;
    auto& b = browser();
    // The panel's own callback is kept and called from the wrapper, so the calls are recorded
    // while the filter still works. The panel exists at this point but is not open, so the calls
    // made by the restore are caught as well.
    const auto typeChanged = tree().onTypeFilterChanged;
    tree().onTypeFilterChanged = [&] (bool s, juce::String& v) { reports.push_back ({ "Types", s, v }); typeChanged (s, v); };
    const auto authorChanged = tree().onAuthorFilterChanged;
    tree().onAuthorFilterChanged = [&] (bool s, juce::String& v) { reports.push_back ({ "Authors", s, v }); authorChanged (s, v); };

    openBrowser();
    // "Gone" gives no call at all. Were it passed on, it would join "Keys" in the type filter
    // checked next.
    EXPECT_EQ (reports, (std::vector<Report> { { "Types", true, "Keys" }, { "Authors", true, "Ines" } }));
    EXPECT_EQ (b.filter.types, (std::set<juce::String> { "Keys" }));
    EXPECT_EQ (rowNames(), (Strings { "Cold Tines" }));
    EXPECT_EQ (tree().findItem ("Types", "Gone"), nullptr);
}
