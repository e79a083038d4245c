// The preset library over fixture folders: scan, names, normalisation, filter,
// selection, loading, the modified mark, renaming and bad files.
#include "presets/PresetFixtures.h"
#include "support/TestHelpers.h"

#include <sys/stat.h>
#include <unistd.h>

using velloro::test::PresetFolders;
using Strings = std::vector<juce::String>;

// Natural order puts "Pad 2" before "Pad 10", where plain text order would do the reverse. The
// number 2 is already taken by the name stored in "Pad 1.xml", so numbering goes on with 3 and 4.
TEST_F (PresetFolders, DuplicateNamesGetNumberedInNaturalPathOrder)
{
    write (userDir.getChildFile ("Pad 10.xml"), presetXml ("Pad"));
    write (userDir.getChildFile ("Pad 2.xml"), presetXml ("Pad"));
    write (userDir.getChildFile ("sub/Pad 3.xml"), presetXml ("Pad"));
    write (userDir.getChildFile ("Pad 1.xml"), presetXml ("Pad (2)"));

    auto manager = makeManager();
    manager->loadAllPresets();

    // "Pad 1" (already "Pad (2)"), "Pad 2" keeps "Pad", "Pad 10" and sub/"Pad 3" are numbered on.
    EXPECT_EQ (names (*manager), (Strings { "Pad", "Pad (2)", "Pad (3)", "Pad (4)" }));

    // Only in the list: the user's files stay as they are. The preset itself carries its
    // new name, so loading it and saving it later use that name.
    for (const char* file : { "Pad 2.xml", "Pad 10.xml", "sub/Pad 3.xml" })
        EXPECT_EQ (userDir.getChildFile (file).loadFileAsString(), presetXml ("Pad").replace ("\r\n", "\n")) << file;

    // Index 2 is "Pad (3)" in the sorted list. Its path shows which file got that number: "Pad
    // 10.xml", ahead of the one in the subfolder.
    const auto& renamed = *manager->presets[2];
    EXPECT_EQ (renamed.path, userDir.getChildFile ("Pad 10.xml").getFullPathName());
    EXPECT_EQ (renamed.getChildByName ("PROGRAM")->getStringAttribute ("NAME"), "Pad (3)");
    manager->loadPreset (manager->presets[2].get());
    EXPECT_EQ (manager->getProgramName(), "Pad (3)");
}

// Scans both folders together. A user preset wins over a factory preset of the same name, and a
// factory preset's path already points to where its user copy would go.
TEST_F (PresetFolders, FactoryPresetsAndTheirUserCopyPaths)
{
    write (userDir.getChildFile ("mine.xml"), presetXml ("Shared", "Pad", "me"));
    write (factoryDir.getChildFile ("Shared.xml"), presetXml ("Shared", "Pad", "factory"));
    write (factoryDir.getChildFile ("Bass/X.xml"), presetXml ("Factory X", "Bass", "factory"));
    write (factoryDir.getChildFile ("old.xml"), presetXml ("Legacy", "", "", {}, "Quarn_Pad"));

    auto manager = makeManager();
    manager->loadAllPresets();

    EXPECT_EQ (names (*manager), (Strings { "Factory X", "Legacy", "Shared" }));
    EXPECT_EQ (manager->presets[2]->author, "me");   // the user's one hides the factory one
    // The path is built from the file name X.xml, not from the preset name "Factory X", and the
    // factory subfolder Bass is dropped.
    EXPECT_EQ (manager->presets[0]->path, userDir.getChildFile ("X.xml").getFullPathName());
    EXPECT_TRUE (manager->presets[0]->isFactory);
    // The file's root element is Quarn_Pad; the preset in memory carries the current root name.
    EXPECT_EQ (manager->presets[1]->getTagName(), "Velloro_Synth");
    EXPECT_EQ (manager->presets[2]->path, userDir.getChildFile ("mine.xml").getFullPathName());
}

// The file has one good value, one unknown id, one missing value and one element without an id.
// After the scan the preset must have an entry for each parameter.
TEST_F (PresetFolders, PresetsAreNormalisedAgainstTheParameters)
{
    write (userDir.getChildFile ("n.xml"),
           "<Velloro_Synth><PROGRAM NAME=\"N\"/>"
           "<PARAM id=\"hr1\" value=\"0.25\"/><PARAM id=\"gone\" value=\"1\"/><PARAM id=\"qt1\"/>"
           "<PARAM value=\"3\"/><NOTES TEXT=\"t\"/></Velloro_Synth>");
    auto manager = makeManager();
    manager->loadAllPresets();
    // Stops the test here if the scan found nothing, as the next line takes a reference to the
    // first preset.
    ASSERT_EQ (manager->presets.size(), 1u);
    const auto& p = *manager->presets[0];

    EXPECT_EQ (p.getChildByAttribute ("id", "gone"), nullptr);
    EXPECT_EQ (p.getChildByAttribute ("id", "hr1")->getStringAttribute ("value"), "0.25");
    // qt1 came without a value and gets one written in; hr1 above keeps the text from the file.
    EXPECT_EQ (p.getChildByAttribute ("id", "qt1")->getStringAttribute ("value"), "0.5000000000");
    EXPECT_EQ (p.getChildByAttribute ("id", "masterpitch")->getStringAttribute ("value"), "440");
    EXPECT_EQ (p.getChildElement (p.getNumChildElements() - 1)->getStringAttribute ("id"), "mixdecay");   // appended at the end

    int params = 0, withoutId = 0;
    for (auto* child : p.getChildWithTagNameIterator ("PARAM"))
    {
        ++params;
        withoutId += child->hasAttribute ("id") ? 0 : 1;
    }
    // Each parameter appears once, whether it came from the file or was appended. The unknown
    // "gone" is dropped, and the element without an id adds the one extra.
    EXPECT_EQ (params, kNumParams + 1);
    EXPECT_EQ (withoutId, 1);   // a PARAM without id stays
    EXPECT_EQ (p.text, "t");
}

// Capital letters come before small ones by code point, so "alpha" is last. An order that ignores
// case would give alpha, Bass, Zeta.
TEST_F (PresetFolders, SortsByCodePoints)
{
    for (const char* n : { "alpha", "Zeta", "Bass" })
        write (userDir.getChildFile (juce::String (n) + ".xml"), presetXml (n));
    auto manager = makeManager();
    manager->loadAllPresets();
    EXPECT_EQ (names (*manager), (Strings { "Bass", "Zeta", "alpha" }));
}

// Runs one library through a table of filters, then follows the selection while filters hide and
// show it. Indices count within the visible list, not the whole library.
TEST_F (PresetFolders, FilterTruthTableAndSelection)
{
    write (userDir.getChildFile ("1.xml"), presetXml ("A", "Pad", "Ann"));
    write (userDir.getChildFile ("2.xml"), presetXml ("B", "Pad", "Bob"));
    write (userDir.getChildFile ("3.xml"), presetXml ("C", "Lead", "Ann"));
    write (userDir.getChildFile ("4.xml"), presetXml ("D", "", ""));
    auto manager = makeManager();
    manager->loadAllPresets();
    // The empty type of preset D is a value of its own, which is why a filter can ask for it
    // below.
    EXPECT_EQ (manager->types, (std::set<juce::String> { "", "Lead", "Pad" }));

    struct Case { std::set<juce::String> types, authors; Strings visible; };
    const Case cases[] = {
        { { "Pad" }, {}, { "A", "B" } },
        { {}, { "Ann" }, { "A", "C" } },
        { { "Pad" }, { "Ann" }, { "A" } },
        { { "Pad", "Lead" }, { "Bob" }, { "B" } },
        { { "Keys" }, { "Ann" }, { "A", "C" } },   // types match nothing: the authors decide
        { { "Keys" }, { "Zed" }, {} },
        { { "" }, {}, { "D" } },
        { {}, {}, { "A", "B", "C", "D" } },        // empty filter = no filter
    };
    // The filter is not cleared between cases, so each one must fully replace the one before.
    for (const auto& c : cases)
    {
        manager->applyFilter ({ c.types, c.authors });
        EXPECT_EQ (names (*manager), c.visible);
        EXPECT_EQ (manager->visibleCount, c.visible.size());
    }
    // Holds because the last case in the table is the empty one. A case added after it would leave
    // a filter set.
    EXPECT_FALSE (manager->filter.has_value());

    manager->selectPreset (2);
    EXPECT_EQ (manager->selected->name, "C");
    EXPECT_EQ ((int) manager->selection.getProperty (kelvarine::PropertyID::indexId), 2);
    // An index past the end is ignored and the earlier selection stays.
    manager->selectPreset (9);   // outside the list
    EXPECT_EQ (manager->selected->name, "C");

    // Hiding the selected preset clears the index and removes the tree property, but the preset
    // itself is remembered: clearing the filter brings back index 2 without a new selection.
    manager->applyFilter ({ { "Pad" }, {} });   // hides C
    EXPECT_FALSE (manager->selectedIndex.has_value());
    EXPECT_FALSE (manager->selection.hasProperty (kelvarine::PropertyID::indexId));
    manager->clearFilter();
    EXPECT_EQ (manager->selectedIndex, std::optional<size_t> (2));

    manager->applyFilter ({ {}, { "Ann" } });
    // Only A and C are visible for Ann, so the same preset C now has index 1 instead of 2.
    EXPECT_EQ (manager->selectedIndex, std::optional<size_t> (1));
    // No preset is named "a", so the selection stays on C.
    manager->selectPresetNamed ("a");   // case matters
    EXPECT_EQ (manager->selected->name, "C");
    manager->selectPresetNamed ("A");
    EXPECT_EQ (manager->selected->name, "A");
    EXPECT_EQ (manager->selectedIndex, std::optional<size_t> (0));
}

// Selecting a preset by name also loads it: the parameters, the current program and the listener
// callback must all agree on the same preset.
TEST_F (PresetFolders, LoadingReplacesTheStateAndAnnouncesIt)
{
    write (userDir.getChildFile ("1.xml"), presetXml ("Quiet", "Pad", "me", { { "volume2", "-12" } }));
    auto manager = makeManager();
    manager->loadAllPresets();

    const kelvarine::Preset* announced = nullptr;
    manager->onPresetChange = [&] (const kelvarine::Preset* p) { announced = p; };
    manager->selectPresetNamed ("Quiet");

    // Compares pointers: the callback receives the manager's own preset object, not a copy.
    EXPECT_EQ (announced, manager->presets[0].get());
    // The raw value is in the parameter's own units, so it can be compared directly with the -12
    // in the file.
    EXPECT_FLOAT_EQ (processor->apvts.getRawParameterValue ("volume2")->load(), -12.0f);
    EXPECT_EQ (manager->getProgramName(), "Quiet");
    EXPECT_EQ (manager->program->path, userDir.getChildFile ("1.xml").getFullPathName());
    EXPECT_EQ (manager->selectedPath, manager->program->path);

    EXPECT_TRUE (manager->loadPresetByName ("Quiet"));
    // The name must match in case too. The failed call returns false and leaves the loaded program
    // as it was.
    EXPECT_FALSE (manager->loadPresetByName ("quiet"));
    EXPECT_EQ (manager->getProgramName(), "Quiet");
}

// Loading must not set the mark, a parameter change must, and loading again must clear it.
TEST_F (PresetFolders, ModifiedMarkFollowsRealChangesOnly)
{
    // Off-grid values are snapped when the parameter state takes them over.
    write (userDir.getChildFile ("1.xml"), presetXml ("P", "", "", { { "volume2", "-11.3" }, { "numvoices", "7.4" } }));
    auto manager = makeManager();
    manager->loadAllPresets();
    manager->selectPresetNamed ("P");
    // The state now holds snapped values that differ from the file's -11.3 and 7.4. Comparing it
    // with the file's text would mark the preset as modified at once.
    EXPECT_FALSE (manager->program->modified);

    // Let the parameter state's timer flush a few times: loading is not a change.
    velloro::test::runMessageLoopUntil ([] { return false; }, 400);
    EXPECT_FALSE (manager->program->modified);
    EXPECT_FALSE (manager->modifiedLatch);

    auto* hr1 = processor->apvts.getParameter ("hr1");
    hr1->setValueNotifyingHost (0.9f);
    // The new parameter value reaches the state tree through a timer, so the mark appears only
    // after the message loop has run.
    EXPECT_TRUE (velloro::test::runMessageLoopUntil ([&] { return manager->program->modified; }));
    EXPECT_TRUE (manager->modifiedLatch);

    // Selecting the name that is already selected loads it again, which clears both the mark and
    // the latch.
    manager->selectPresetNamed ("P");
    EXPECT_FALSE (manager->program->modified);
    EXPECT_FALSE (manager->modifiedLatch);
}

// A third file appears between two scans. The reload must pick it up, hide A again through the
// kept filter and stay on B.
TEST_F (PresetFolders, ReloadKeepsFilterAndSelection)
{
    write (userDir.getChildFile ("1.xml"), presetXml ("A", "Pad"));
    write (userDir.getChildFile ("2.xml"), presetXml ("B", "Lead"));
    auto manager = makeManager();
    manager->loadAllPresets();
    manager->applyFilter ({ { "Lead" }, {} });
    manager->selectPresetNamed ("B");

    write (userDir.getChildFile ("3.xml"), presetXml ("C", "Lead"));
    int loads = 0;
    // Installed after the first selection, so the counter sees only the load made by the reload.
    manager->onPresetChange = [&] (const kelvarine::Preset*) { ++loads; };
    manager->reloadAllPresets();

    EXPECT_EQ (names (*manager), (Strings { "B", "C" }));
    EXPECT_EQ (manager->selected->name, "B");
    // B has index 0 because A is filtered out; in the full list A, B, C it would be 1.
    EXPECT_EQ (manager->selectedIndex, std::optional<size_t> (0));
    EXPECT_EQ (loads, 1);
}

// The reload must look up the selected name in the new list. The old list has one entry, so index
// 1 exists only after the rescan.
TEST_F (PresetFolders, ReloadLoadsTheSelectedNameWhereverItSorts)
{
    // A preset saved since the last scan that sorts past the old end of the list.
    write (userDir.getChildFile ("1.xml"), presetXml ("A"));
    auto manager = makeManager();
    manager->loadAllPresets();
    write (userDir.getChildFile ("2.xml"), presetXml ("Z"));
    // Sets just the name, with no preset object behind it, because the list does not know Z yet.
    manager->selectedName = "Z";

    std::vector<juce::String> loaded;
    // Collects each announcement, so the exact comparison below also rules out a passing load of
    // another preset such as A.
    manager->onPresetChange = [&] (const kelvarine::Preset* p) { loaded.push_back (p->name); };
    manager->reloadAllPresets();

    EXPECT_EQ (loaded, (Strings { "Z" }));
    EXPECT_EQ (manager->selectedIndex, std::optional<size_t> (1));
    EXPECT_EQ (manager->getProgramName(), "Z");
}

// The file name is built from the type and the name, as in "Lead - New.xml", or from the name
// alone when the type is empty. No scan is needed before renaming.
TEST_F (PresetFolders, RenameFollowsTheMetadata)
{
    auto manager = makeManager();
    const auto old = write (userDir.getChildFile ("Lead - Old.xml"), presetXml ("Old", "Lead"));
    const auto renamed = manager->renamePresetFileToMatch (old, { "New", "", "Lead", "" });
    EXPECT_EQ (renamed.getFileName(), "Lead - New.xml");
    EXPECT_FALSE (old.exists());

    // Taken by another file: the next free name.
    const auto other = write (userDir.getChildFile ("Lead - Newer.xml"), "other");
    // "Lead - Newer.xml" belongs to another file, so the target gets the suffix _2 instead of
    // overwriting it.
    const auto again = manager->renamePresetFileToMatch (renamed, { "Newer", "", "Lead", "" });
    EXPECT_EQ (again.getFileName(), "Lead - Newer_2.xml");
    EXPECT_EQ (other.loadFileAsString(), "other");

    // Already matching: unchanged.
    EXPECT_EQ (manager->renamePresetFileToMatch (other, { "Newer", "", "Lead", "" }), other);

    // A case-only rename onto another existing file keeps that file.
    const auto lower = write (userDir.getChildFile ("pad.xml"), "lower");
    // This needs a file system that tells case apart. On one that does not, both writes would go
    // to the same file.
    const auto upper = write (userDir.getChildFile ("Pad.xml"), "upper");
    EXPECT_EQ (manager->renamePresetFileToMatch (lower, { "Pad", "", "", "" }).getFileName(), "Pad_2.xml");
    EXPECT_EQ (upper.loadFileAsString(), "upper");
}

// With no files the list still has one entry, so the selection points at a real preset. It has no
// path, and saving metadata to it reports failure.
TEST_F (PresetFolders, EmptyLibraryHoldsTheCurrentProgram)
{
    auto manager = makeManager();
    manager->loadAllPresets();
    ASSERT_EQ (manager->presets.size(), 1u);
    EXPECT_EQ (manager->visibleCount, 1u);
    EXPECT_EQ (manager->selected, manager->presets[0].get());
    EXPECT_EQ (manager->selectedIndex, std::optional<size_t> (0));
    EXPECT_TRUE (manager->presets[0]->path.isEmpty());
    EXPECT_FALSE (manager->presets[0]->saveMetadata ({ "x", "", "", "" }));
}

// A restored session brings its own state, which belongs to no preset file. The manager must take
// over its name and let go of the selected preset and path.
TEST_F (PresetFolders, AdoptingARestoredStateDropsTheSelection)
{
    write (userDir.getChildFile ("1.xml"), presetXml ("A"));
    auto manager = makeManager();
    manager->loadAllPresets();
    manager->selectPresetNamed ("A");

    // A copy, so the new name does not touch the live state until replaceState puts it in.
    auto restored = processor->apvts.copyState();
    restored.getChildWithName ("PROGRAM").setProperty ("NAME", "Restored", nullptr);
    processor->apvts.replaceState (restored);
    // Called after the parameters have been replaced, so the manager compares against the restored
    // values and the program starts unmodified.
    manager->adoptRestoredState (restored);

    EXPECT_EQ (manager->getProgramName(), "Restored");
    EXPECT_EQ (manager->selected, nullptr);
    EXPECT_FALSE (manager->selectedIndex.has_value());
    EXPECT_FALSE (manager->program->modified);
    EXPECT_TRUE (manager->program->path.isEmpty());
    EXPECT_EQ (manager->selectedName, "Restored");

    // A state without a PROGRAM element has no name to take over and falls back to "[init]".
    restored.removeChild (restored.getChildWithName ("PROGRAM"), nullptr);
    manager->adoptRestoredState (restored);
    EXPECT_EQ (manager->getProgramName(), "[init]");
}

// Puts two good presets among files that are broken, oversized, deeply nested or not regular files
// at all. The scan must finish, list just the good ones and change nothing on disk.
TEST_F (PresetFolders, BadFilesAreSkippedAndLeftAlone)
{
    write (userDir.getChildFile ("good.xml"), presetXml ("Good"));
    // The cut after 80 characters leaves elements without their closing tags.
    write (userDir.getChildFile ("truncated.xml"), presetXml ("Truncated").substring (0, 80));
    write (userDir.getChildFile ("text.xml"), "this is not XML at all");
    write (userDir.getChildFile ("empty.xml"), "");
    {
        juce::MemoryBlock binary (4096);
        // The fixed seed gives the same bytes in each run, so a failure can be repeated.
        juce::Random (7).fillBitsRandomly (binary.getData(), binary.getSize());
        ASSERT_TRUE (userDir.getChildFile ("binary.xml").replaceWithData (binary.getData(), binary.getSize()));
    }
    // Huge: valid XML, but far beyond any preset.
    {
        juce::String huge = "<Velloro_Synth><PROGRAM NAME=\"Huge\"/><NOTES TEXT=\"";
        // 3 << 20 is 3145728, about three million characters in a single attribute.
        huge << juce::String::repeatedString ("x", 3 << 20) << "\"/></Velloro_Synth>";
        write (userDir.getChildFile ("huge.xml"), huge);
    }
    // Nested far beyond any preset, once with text that looks like the end of an empty
    // element between the openings (a counting pre-scan took it for one).
    write (userDir.getChildFile ("deep.xml"), "<Velloro_Synth>" + juce::String::repeatedString ("<a>", 100000) + "</Velloro_Synth>");
    write (userDir.getChildFile ("deep-slash.xml"), "<Velloro_Synth>" + juce::String::repeatedString ("<a>/>", 100000) + "</Velloro_Synth>");
    // Ends inside a value on the lead byte of a cut character.
    {
        const std::string cut = "<Velloro_Synth><PROGRAM NAME=\"Cut\xC3";
        // Written as raw bytes, because going through a string could repair or replace the
        // incomplete character.
        ASSERT_TRUE (userDir.getChildFile ("cut.xml").replaceWithData (cut.data(), cut.size()));
    }
    // The target does not exist, so the link is listed in the folder but cannot be opened.
    ASSERT_EQ (symlink ("nowhere.xml", userDir.getChildFile ("dangling.xml").getFullPathName().toRawUTF8()), 0);
    // Opening a pipe for reading waits for a writer. A scan that tried to read it would hang
    // rather than fail.
    ASSERT_EQ (mkfifo (userDir.getChildFile ("fifo.xml").getFullPathName().toRawUTF8(), 0644), 0);
    // Link loops inside the folder.
    ASSERT_TRUE (userDir.getChildFile ("sub").createDirectory());
    // Points from sub back to its parent. Following it would lead through sub/up/sub/up without
    // end.
    ASSERT_EQ (symlink ("..", userDir.getChildFile ("sub/up").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (symlink (userDir.getFullPathName().toRawUTF8(), userDir.getChildFile ("sub/root").getFullPathName().toRawUTF8()), 0);
    // A real preset beside the link loops: it must be found, and only once. Reaching it again
    // through a loop would add a second, numbered entry.
    write (userDir.getChildFile ("sub/deep.xml"), presetXml ("Deep"));

    // Maps each regular file's path to a hash of its content. Links are left out, and the pipe is
    // skipped because reading it would block.
    auto snapshot = [&]
    {
        std::map<juce::String, juce::String> files;
        for (const auto& f : userDir.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no))
            if (! f.isSymbolicLink() && f.getFileName() != "fifo.xml")
                files[f.getFullPathName()] = juce::String::toHexString (f.loadFileAsString().hashCode64());
        return files;
    };
    const auto before = snapshot();

    auto manager = makeManager();
    manager->loadAllPresets();

    EXPECT_EQ (names (*manager), (Strings { "Deep", "Good" }));
    // Equal maps mean that no file was deleted, added or rewritten during the scan.
    EXPECT_EQ (snapshot(), before);
}

// Values that are no numbers, or numbers beyond any double, become numbers the
// parameter can hold before anything reads them; the voices play the preset.
TEST_F (PresetFolders, DamagedValuesLoadAsNumbersTheVoicesPlay)
{
    write (userDir.getChildFile ("damaged.xml"),
           "<Velloro_Synth><PROGRAM NAME=\"Damaged\"/>"
           "<PARAM id=\"vibrate\" value=\"nan\"/><PARAM id=\"vibdepth\" value=\"1\"/>"
           "<PARAM id=\"ps1\" value=\"1e-99999999999999999999\"/><PARAM id=\"pt1\" value=\"1e99999999999999999999\"/>"
           "<PARAM id=\"hr1\" value=\"5\"/><PARAM id=\"kbhz2\" value=\"abc\"/><PARAM id=\"qt1\" value=\"0.50\"/>"
           "<Other id=\"pl1\" value=\"-inf\"/></Velloro_Synth>");
    const auto before = userDir.getChildFile ("damaged.xml").loadFileAsString();

    auto manager = makeManager();
    manager->loadAllPresets();
    ASSERT_EQ (manager->presets.size(), 1u);
    auto& p = *manager->presets[0];

    // Finds the element by its id whatever its tag name, which matters for pl1, written as an
    // Other element in the file.
    const auto text = [&] (const char* id) { return p.getChildByAttribute ("id", id)->getStringAttribute ("value"); };
    const auto defaultText = [&] (const char* id) { return kelvarine::PresetText::formatSignificant (effectiveDefault (findParamRow (id))); };
    EXPECT_EQ (text ("vibrate"), defaultText ("vibrate"));
    // The huge negative exponent underflows to zero, a usable number. The huge positive one for
    // pt1 exceeds any double, so the default takes its place.
    EXPECT_EQ (text ("ps1"), "0");
    EXPECT_EQ (text ("pt1"), defaultText ("pt1"));
    // 5 is a proper number outside the range, so it is limited to the maximum 1 rather than
    // replaced by the default.
    EXPECT_EQ (text ("hr1"), "1");
    EXPECT_EQ (text ("kbhz2"), defaultText ("kbhz2"));
    EXPECT_EQ (text ("qt1"), "0.50");   // a plain number in range stays as written
    EXPECT_EQ (text ("pl1"), defaultText ("pl1"));

    manager->loadPreset (&p);
    for (int row = 0; row < kNumParams; ++row)
    {
        const float v = processor->getRawValue (row);
        // Any comparison with NaN is false, so this range check catches NaN as well.
        EXPECT_TRUE (v >= FxParams[row].minValue && v <= FxParams[row].maxValue) << FxParams[row].id << " = " << v;
    }
    EXPECT_EQ (processor->getRawValue (findParamRow ("vibrate")), effectiveDefault (findParamRow ("vibrate")));

    // Has to come before processBlock, with a block size that matches the buffer below.
    processor->prepareToPlay (44100.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    // A note must sound, otherwise the voices would not use the loaded values and silence would
    // pass the check.
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.9f), 0);
    for (int i = 0; i < 20; ++i)
    {
        processor->processBlock (buffer, midi);
        // The note starts in the first block only. Left in the buffer, it would be triggered again
        // in each of the 20 blocks.
        midi.clear();
        ASSERT_TRUE (velloro::test::allFiniteAndBounded (buffer, 1.0f));
    }
    // The values are repaired in memory only; the damaged file keeps its text.
    EXPECT_EQ (userDir.getChildFile ("damaged.xml").loadFileAsString(), before);
}

TEST_F (PresetFolders, NewUserFolderGetsItsMarker)
{
    // The folder has to be missing, because the marker is written only when the manager creates
    // the folder itself.
    userDir.deleteRecursively();
    auto manager = makeManager();
    EXPECT_TRUE (userDir.isDirectory());
    EXPECT_TRUE (userDir.getChildFile (".user-presets").existsAsFile());

    userDir.getChildFile (".user-presets").deleteFile();
    // The folder still exists and just the marker is gone, so a second manager must not put it
    // back.
    auto second = makeManager();
    EXPECT_FALSE (userDir.getChildFile (".user-presets").exists());   // an existing folder gets none
}

// A value tree sends no message when a property is set to the value it already has. Reapplying
// must get past that so listeners can react again.
TEST_F (PresetFolders, ReapplyingTheSelectionAnnouncesItAgain)
{
    struct IndexListener : juce::ValueTree::Listener
    {
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& id) override
        {
            // Counts changes of the index alone, so other properties on the same tree cannot
            // affect the totals.
            if (id == kelvarine::PropertyID::indexId)
                ++calls;
        }
        int calls = 0;
    } listener;

    write (userDir.getChildFile ("1.xml"), presetXml ("A"));
    write (userDir.getChildFile ("2.xml"), presetXml ("B"));
    auto manager = makeManager();
    manager->loadAllPresets();
    manager->reapplySelection();   // nothing selected: silent
    manager->selection.addListener (&listener);
    EXPECT_EQ (listener.calls, 0);

    manager->selectPreset (1);
    EXPECT_EQ (listener.calls, 1);
    manager->selectPreset (1);     // same value: the tree stays quiet
    EXPECT_EQ (listener.calls, 1);
    // Index 1 is still in place, so an ordinary set would stay silent as it did just above; the
    // count must still rise to 2.
    manager->reapplySelection();   // announced even though unchanged
    EXPECT_EQ (listener.calls, 2);
    // The tree keeps a plain pointer to the listener, so it is removed while both still exist.
    manager->selection.removeListener (&listener);
}
