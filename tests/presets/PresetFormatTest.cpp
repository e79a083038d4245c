// The preset file: what a saved state holds, its metadata and its exact text.
#include "presets/PresetFixtures.h"

#include <clocale>

using velloro::test::PresetFolders;
using kelvarine::ProgramMetadata;

namespace
{
    // A void value leaves the property out altogether, which makes a PARAM that has an id but no
    // value.
    juce::ValueTree param (const juce::String& id, const juce::var& value)
    {
        juce::ValueTree p ("PARAM");
        p.setProperty ("id", id, nullptr);
        if (! value.isVoid())
            p.setProperty ("value", value, nullptr);
        return p;
    }
}

TEST (PresetText, NumbersUsePrintfG10WhateverTheLocale)
{
    struct Case { double value; const char* text; };
    // Ten significant digits, with trailing zeros dropped. The float 0.1 widens to about
    // 0.10000000149 and rounds to 0.1000000015; 12345678901 has eleven digits, so it switches to
    // an exponent and loses the last one.
    const Case cases[] = {
        { 0.5, "0.5" }, { 440.0, "440" }, { 1.0 / 3.0, "0.3333333333" },
        { (double) 0.1f, "0.1000000015" }, { 1e-5, "1e-05" }, { 0.0, "0" }, { -24.0, "-24" },
        { 18000.0, "18000" }, { 12345678901.0, "1.23456789e+10" },
    };

    // A comma-decimal locale must not leak into the files.
    const char* locale = std::setlocale (LC_NUMERIC, "de_DE.UTF-8");
    for (const auto& c : cases)
        EXPECT_EQ (kelvarine::PresetText::formatSignificant (c.value), juce::String (c.text)) << c.value;
    // The fixed form keeps ten decimals, trailing zeros included.
    EXPECT_EQ (kelvarine::PresetText::formatFixed (0.5), "0.5000000000");
    // The locale belongs to the whole process, so it is put back for the tests that follow. The
    // checks above are non-fatal, so this is reached even when one fails.
    if (locale != nullptr)
        std::setlocale (LC_NUMERIC, "C");
}

TEST (ProgramMetadataTest, ReadsProgramAndNotes)
{
    juce::ValueTree state ("Velloro_Synth");
    // With no PROGRAM at all the name falls back to "[init]". An empty NAME further down is kept
    // as it is, so the fallback depends on the attribute being absent, not on its text.
    EXPECT_EQ (ProgramMetadata (state).name, "[init]");

    juce::ValueTree program ("PROGRAM");
    // A ValueTree is a handle to shared data, so properties set on program after this also show up
    // in state.
    state.appendChild (program, nullptr);
    EXPECT_EQ (ProgramMetadata (state).name, "[init]");   // NAME missing

    program.setProperty ("NAME", "", nullptr);
    EXPECT_EQ (ProgramMetadata (state).name, "");          // NAME present but empty

    program.setProperty ("NAME", "Lush", nullptr);
    program.setProperty ("TYPE", "Pad", nullptr);
    program.setProperty ("AUTHOR", "Me", nullptr);
    juce::ValueTree notes ("NOTES");
    notes.setProperty ("TEXT", "slow", nullptr);
    state.appendChild (notes, nullptr);

    const ProgramMetadata m (state);
    EXPECT_EQ (m.name, "Lush");
    EXPECT_EQ (m.type, "Pad");
    EXPECT_EQ (m.author, "Me");
    EXPECT_EQ (m.text, "slow");
}

TEST (ProgramMetadataTest, UpdatedTreePutsProgramFirstAndKeepsTheRest)
{
    juce::ValueTree state ("Velloro_Synth");
    state.appendChild (param ("a", 1), nullptr);
    state.appendChild (param ("b", 2), nullptr);
    juce::ValueTree program ("PROGRAM");
    program.setProperty ("AUTHOR", "old", nullptr);
    program.setProperty ("NAME", "old", nullptr);
    state.appendChild (program, nullptr);

    // The fields are given in the order name, author, type, text, which is not the NAME, TYPE,
    // AUTHOR order of the file.
    const ProgramMetadata m { "New", "Me", "Lead", "text" };
    const auto result = m.createUpdatedValueTree (state);

    // The two PARAMs and the PROGRAM were there already; the NOTES element is added because the
    // state had none.
    ASSERT_EQ (result.getNumChildren(), 4);
    EXPECT_EQ (result.getChild (0).getType().toString(), "PROGRAM");
    EXPECT_EQ (result.getChild (1).getProperty ("id").toString(), "a");
    EXPECT_EQ (result.getChild (2).getProperty ("id").toString(), "b");
    EXPECT_EQ (result.getChild (3).getType().toString(), "NOTES");
    EXPECT_EQ (result.getChild (3).getProperty ("TEXT").toString(), "text");
    // An existing PROGRAM keeps its attribute order.
    EXPECT_EQ (result.getChild (0).getPropertyName (0).toString(), "AUTHOR");
    EXPECT_EQ (result.getChild (0).getProperty ("NAME").toString(), "New");
    EXPECT_EQ (state.getChild (2).getProperty ("NAME").toString(), "old");   // a deep copy

    // An invalid tree in gives an invalid tree out.
    EXPECT_FALSE (m.createUpdatedValueTree (juce::ValueTree()).isValid());
}

TEST_F (PresetFolders, CleanedStateHoldsEveryParameterInOrder)
{
    auto& pm = processor->presetManager;

    // The input is deliberately untidy: NOTES comes first, one id appears twice, one has no value,
    // one is unknown, and most parameters are absent.
    juce::ValueTree state ("Velloro_Synth");
    state.setProperty ("rootProperty", "kept", nullptr);
    juce::ValueTree notes ("NOTES");
    notes.setProperty ("TEXT", "n", nullptr);
    state.appendChild (notes, nullptr);
    state.appendChild (juce::ValueTree ("FilterTreeState"), nullptr);
    state.appendChild (param ("hr1", 0.25), nullptr);
    state.appendChild (param ("hr1", 0.75), nullptr);        // the later value wins
    state.appendChild (param ("volume2", juce::var()), nullptr);   // no value -> 0
    state.appendChild (param ("masterpitch", 440.0), nullptr);
    state.appendChild (param ("qt1", 1.0 / 3.0), nullptr);
    state.appendChild (param ("pl1", (double) 0.1f), nullptr);
    state.appendChild (param ("sv1", 1e-5), nullptr);
    state.appendChild (param ("nonsense", 3), nullptr);

    const auto cleaned = pm.cleanStateForSaving (state);
    EXPECT_EQ (cleaned.getProperty ("rootProperty").toString(), "kept");
    // One PARAM for each parameter plus NOTES. The unknown id and FilterTreeState are gone, and
    // the repeated hr1 counts once.
    ASSERT_EQ (cleaned.getNumChildren(), kNumParams + 1);

    const auto& params = processor->getParameters();
    // The order follows the processor's parameter list, whatever order the state had.
    for (int i = 0; i < kNumParams; ++i)
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        EXPECT_EQ (cleaned.getChild (i).getType().toString(), "PARAM");
        EXPECT_EQ (cleaned.getChild (i).getProperty ("id").toString(), ranged->getParameterID());
    }
    EXPECT_EQ (cleaned.getChild (kNumParams).getType().toString(), "NOTES");

    // Values are compared as text, since the digits that reach the file are what matters here.
    auto valueOf = [&] (const char* id) { return cleaned.getChildWithProperty ("id", id).getProperty ("value").toString(); };
    EXPECT_EQ (valueOf ("hr1"), "0.75");
    EXPECT_EQ (valueOf ("volume2"), "0");
    EXPECT_EQ (valueOf ("masterpitch"), "440");
    EXPECT_EQ (valueOf ("qt1"), "0.3333333333");
    EXPECT_EQ (valueOf ("pl1"), "0.1000000015");
    EXPECT_EQ (valueOf ("sv1"), "1e-05");
    EXPECT_EQ (valueOf ("ps1"), "0");   // not in the state
    EXPECT_FALSE (cleaned.getChildWithName ("FilterTreeState").isValid());
}

TEST_F (PresetFolders, WrittenFileHasTheFrameworkTextFormat)
{
    auto& pm = processor->presetManager;
    const ProgramMetadata m { "A rather long preset name for wrapping", "Atmospheres", "Somebody Else", "x" };   // name, author, type, notes
    const auto tree = m.createUpdatedValueTree (pm.cleanStateForSaving (processor->apvts.copyState()));
    const auto file = userDir.getChildFile ("written.xml");
    ASSERT_TRUE (kelvarine::PresetText::writeXmlFile (*tree.createXml(), file));

    juce::MemoryBlock bytes;
    // Read as raw data, so the line endings can be checked as they were stored.
    ASSERT_TRUE (file.loadFileAsData (bytes));
    const auto text = bytes.toString();

    // The declaration is followed by an empty line before the root element.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Velloro_Synth>\r\n"));
    // Every line ends in CR LF.
    for (int i = 0; i < text.length(); ++i)
    {
        if (text[i] == '\n')
        {
            // The index test comes first so that a line feed at the very start is reported without
            // reading before the text.
            ASSERT_TRUE (i > 0 && text[i - 1] == '\r') << "bare LF at " << i;
        }
    }
    // The PROGRAM element's attributes wrap once the line passes 60 columns.
    EXPECT_TRUE (text.contains ("  <PROGRAM NAME=\"A rather long preset name for wrapping\" TYPE=\"Somebody Else\"\r\n"
                                "           AUTHOR=\"Atmospheres\"/>\r\n"));
    // A PARAM line is short enough to stay on one line.
    EXPECT_TRUE (text.contains ("  <PARAM id=\"masterpitch\" value=\"440\"/>\r\n"));
    EXPECT_TRUE (text.endsWith ("  <NOTES TEXT=\"x\"/>\r\n</Velloro_Synth>\r\n"));

    // A file that cannot be written is reported.
    const auto blocker = write (userDir.getChildFile ("not-a-folder"), "x");
    // The parent is a plain file, so no file can be created below it. The next check covers a File
    // with no path.
    EXPECT_FALSE (kelvarine::PresetText::writeXmlFile (*tree.createXml(), blocker.getChildFile ("x.xml")));
    EXPECT_FALSE (kelvarine::PresetText::writeXmlFile (*tree.createXml(), juce::File()));
}

TEST_F (PresetFolders, SaveMetadataRewritesOnlyTheMetadata)
{
    // The source holds a single PARAM, which lets the count at the end show that loading filled in
    // the rest.
    auto file = write (userDir.getChildFile ("Lead - Old.xml"), presetXml ("Old", "Lead", "A", { { "hr1", "0.25" } }));
    auto manager = makeManager();
    manager->loadAllPresets();
    ASSERT_EQ (manager->presets.size(), 1u);
    auto& preset = *manager->presets[0];

    EXPECT_TRUE (preset.saveMetadata ({ "New", "B", "Keys", "fresh" }));
    EXPECT_EQ (preset.name, "New");
    // Read again from the same path: changing the name to "New" rewrites the file in place and
    // does not rename it, even though its file name still says "Old".
    auto reread = juce::XmlDocument::parse (file);
    ASSERT_NE (reread, nullptr);
    EXPECT_EQ (reread->getChildByName ("PROGRAM")->getStringAttribute ("NAME"), "New");
    EXPECT_EQ (reread->getChildByName ("NOTES")->getStringAttribute ("TEXT"), "fresh");
    EXPECT_EQ (reread->getChildByAttribute ("id", "hr1")->getStringAttribute ("value"), "0.25");
    EXPECT_EQ (reread->getNumChildElements(), kNumParams + 2);   // the values filled in on reading are written

    // A failed write is reported, and the metadata in memory still changes.
    preset.path = userDir.getChildFile ("Lead - Old.xml").getChildFile ("inside-a-file.xml").getFullPathName();
    EXPECT_FALSE (preset.saveMetadata ({ "Newer", "B", "Keys", "" }));
    EXPECT_EQ (preset.name, "Newer");
    // A preset without a path has nowhere to be written, which is reported as a failure too.
    preset.path = {};
    EXPECT_FALSE (preset.saveMetadata ({ "Newest", "B", "Keys", "" }));
}

TEST_F (PresetFolders, FactoryMetadataEditNeverOverwritesAUserPreset)
{
    // The user's own preset happens to have the factory preset's file name.
    const auto userText = presetXml ("Mine", "Pad", "me");
    const auto userFile = write (userDir.getChildFile ("Pad - Space.xml"), userText);
    write (factoryDir.getChildFile ("Pad - Space.xml"), presetXml ("Space", "Pad", "factory"));
    write (factoryDir.getChildFile ("Pad - Other.xml"), presetXml ("Other", "Pad", "factory"));

    auto manager = makeManager();
    manager->loadAllPresets();
    // User and factory presets come back as one list sorted by name, and the indexes 1 and 2 used
    // below depend on that order.
    ASSERT_EQ (names (*manager), (std::vector<juce::String> { "Mine", "Other", "Space" }));

    auto* factory = manager->presets[2].get();
    // Loading must already keep the factory preset from pointing at the user's file of the same
    // name.
    EXPECT_NE (factory->path, userFile.getFullPathName());
    // Editing a factory preset saves a copy. "Pad - Space.xml" is taken, so the copy becomes "Pad
    // - Space_2.xml" and the user's text stays untouched.
    EXPECT_TRUE (factory->saveMetadata ({ "Space", "factory", "Pad", "edited" }));
    EXPECT_EQ (userFile.loadFileAsString(), userText);
    EXPECT_EQ (juce::File (factory->path).getFileName(), "Pad - Space_2.xml");

    // A file that appears at the copy's name after the scan is not replaced either.
    auto* other = manager->presets[1].get();
    // Until the first save the path only says where the copy would go, so a file can be planted
    // there after the scan.
    const auto late = write (juce::File (other->path), presetXml ("Late", "Pad", "me"));
    const auto lateText = late.loadFileAsString();
    EXPECT_TRUE (other->saveMetadata ({ "Other", "factory", "Pad", "edited" }));
    EXPECT_EQ (late.loadFileAsString(), lateText);
    EXPECT_EQ (juce::File (other->path).getFileName(), "Pad - Other_2.xml");

    // Once written, the copy is the preset's own and later edits update it in place.
    EXPECT_TRUE (other->saveMetadata ({ "Other", "factory", "Pad", "again" }));
    EXPECT_EQ (juce::File (other->path).getFileName(), "Pad - Other_2.xml");
    EXPECT_FALSE (userDir.getChildFile ("Pad - Other_3.xml").exists());
}
