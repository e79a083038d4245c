/*
 * Writes eight presets to disk, has the preset manager load them, and gives derived tests helpers
 * that drive the browser through clicks and cell edits. The panel is built on first use: browser()
 * makes the toolbar when none is owned, and table(), tree(), item() and the row helpers go through
 * it. A test can therefore change the library or the stored filter state before the panel exists.
 * stubOpener() puts a handler that points at the fixture into a static slot, and TearDown()
 * empties it again.
 */
#pragma once

// The preset browser where the toolbar puts it (804 x 382 over the 804 x 440
// window), on a small library of its own: seven user presets and one factory
// preset, the types Bass, Keys, Lead, Pad and the empty one, the authors Ines and
// Oskar, and one preset with notes far too long for their column.
#include "ui/presets/PresetsUiFixture.h"

#include "ui/editor/ExternalOpener.h"

#include <stdexcept>

namespace velloro::test
{
    class BrowserTest : public PresetsUi
    {
    protected:
        void SetUp() override
        {
            PresetsUi::SetUp();
            // A skip raised in the base SetUp() only returns from that function, so it has to be
            // checked here before any file is written.
            if (IsSkipped())
                return;

            for (const auto& p : library())
                write ((p.factory ? factoryDir : userDir).getChildFile (p.file), xmlOf (p));

            // The folder has to be set before the reload, or the factory preset would be missed
            // and the count would be 7.
            manager().factoryDirectory = factoryDir;
            manager().reloadAllPresets();
            ASSERT_EQ (manager().presets.size(), 8u);
        }

        void TearDown() override
        {
            // The handler may hold a pointer to this fixture, so it is removed before the fixture
            // is destroyed.
            kelvarine::ExternalOpener::setHandler ({});
            PresetsUi::TearDown();
        }

        struct LibraryPreset
        {
            const char* file;
            const char* name;
            const char* type;
            const char* author;
            bool factory = false;
        };

        // The names are unique, so rowOf() is unambiguous. Type and author overlap on purpose: Pad
        // with Ines gives two presets, while Keys with Ines gives only Cold Tines.
        static std::vector<LibraryPreset> library()
        {
            return { { "Pad - Amber Drift.xml", "Amber Drift", "Pad", "Ines" },
                     { "Keys - Cold Tines.xml", "Cold Tines", "Keys", "Ines" },
                     { "Bass - Deep Root.xml", "Deep Root", "Bass", "Oskar" },
                     { "Pad - Echo Field.xml", "Echo Field", "Pad", "Oskar" },
                     { "Bass - Factory Bottom.xml", "Factory Bottom", "Bass", "Oskar", true },
                     { "Lead - Glass Wire.xml", "Glass Wire", "Lead", "Ines" },
                     { "Hum.xml", "Hum", "", "Oskar" },
                     { "Pad - Slow Tide.xml", "Slow Tide", "Pad", "Ines" } };
        }

        static juce::String longNotes()
        {
            return "A slow pad that opens over eight bars, with the second oscillator detuned against the first "
                   "and the filter envelope holding the brightness back until the release";
        }

        static juce::String xmlOf (const LibraryPreset& p)
        {
            // The replacement needs the exact words "notes of Amber Drift" from presetXml().
            // String::replace() returns the text unchanged when nothing matches, so rewording them
            // there would silently leave the notes short.
            auto xml = presetXml (p.name, p.type, p.author, { { "hr1", "0.25" } });
            if (juce::String (p.name) == "Amber Drift")
                xml = xml.replace ("notes of Amber Drift", longNotes());
            return xml;
        }

        kelvarine::PresetsPanel& browser() { return (ownedToolbar != nullptr ? *ownedToolbar : makeToolbar()).browser; }
        kelvarine::PresetsMetadataTable& table() { return browser().presetTable; }
        kelvarine::FilterTree& tree() { return browser().filterTree; }

        // Opened as the toolbar's name button opens it.
        kelvarine::PresetsPanel& openBrowser()
        {
            // browser() must run first, because it makes sure ownedToolbar exists. The name button
            // toggles the panel, hence the visibility test before the click.
            auto& b = browser();
            if (! b.isVisible())
                click (ownedToolbar->nameButton);
            EXPECT_TRUE (b.isVisible());
            return b;
        }

        void closeBrowser()
        {
            if (browser().isVisible())
                click (ownedToolbar->nameButton);
            EXPECT_FALSE (browser().isVisible());
        }

        // The empty value finds the None item. A missing item throws, which fails the test, since
        // a reference cannot be null.
        kelvarine::FilterTreeItem& item (const juce::String& heading, const juce::String& value)
        {
            if (auto* i = tree().findItem (heading, value))
                return *i;
            throw std::runtime_error ("no item " + heading.toStdString() + "/" + value.toStdString());
        }

        // Names in the order the table shows them, after filtering and sorting; they are copies
        // and stay valid when the rows change.
        std::vector<juce::String> rowNames()
        {
            std::vector<juce::String> list;
            for (auto* p : table().rows)
                list.push_back (p->name);
            return list;
        }

        // ADD_FAILURE() does not stop the test, so after a missing name the caller carries on with
        // -1.
        int rowOf (const juce::String& name)
        {
            const auto& rows = table().rows;
            for (size_t i = 0; i < rows.size(); ++i)
                if (rows[i]->name == name)
                    return (int) i;
            ADD_FAILURE() << "no row " << name;
            return -1;
        }

        static juce::MouseEvent mouseOn (juce::Component& c) { return mouseEventOn (c, { 4.0f, 4.0f }, {}, 2); }

        // Double-clicks the cell, types the text and presses Return (as the editor
        // reports Return, and as leaving the cell does).
        void typeIntoCell (int row, int columnId, const juce::String& text)
        {
            auto& t = table();
            t.cellDoubleClicked (row, columnId, mouseOn (t));
            auto* ed = t.editor.getCurrentTextEditor();
            // A null editor means the double-click opened none. The assertion leaves only this
            // helper, not the calling test.
            ASSERT_NE (ed, nullptr);
            ed->setText (text, false);
            t.editor.textEditorReturnKeyPressed (*ed);
        }

        // Looks the row up by name on each call, since an earlier edit may have moved it. An
        // editor still open after Return counts as a refusal, so a test that expects one uses
        // typeIntoCell() directly.
        void edit (const juce::String& presetName, int columnId, const juce::String& text)
        {
            typeIntoCell (rowOf (presetName), columnId, text);
            EXPECT_FALSE (table().editor.isBeingEdited()) << "refused: " << text;
        }

        juce::File userFile (const juce::String& name) const { return userDir.getChildFile (name); }

        // A file that does not parse or has no PROGRAM child gives "(unreadable)", which keeps it
        // apart from a missing attribute, which gives an empty string.
        static juce::String programAttribute (const juce::File& f, const juce::String& attribute)
        {
            const auto xml = juce::parseXML (f);
            auto* program = xml != nullptr ? xml->getChildByName ("PROGRAM") : nullptr;
            return program != nullptr ? program->getStringAttribute (attribute) : "(unreadable)";
        }

        // Every folder the browser asks the desktop to show.
        std::vector<juce::String>& stubOpener()
        {
            // The outcome is read at each call, so a test can change openerOutcome after
            // installing the handler. The returned list is the live member and grows with each
            // request.
            kelvarine::ExternalOpener::setHandler ([this] (kelvarine::ExternalOpener::Action action, const juce::String& target)
            {
                EXPECT_EQ (action, kelvarine::ExternalOpener::Action::folder);
                revealed.push_back (target);
                return openerOutcome;
            });
            return revealed;
        }

        std::vector<juce::String> revealed;
        kelvarine::ExternalOpener::Outcome openerOutcome = kelvarine::ExternalOpener::Outcome::opened;
    };
}
