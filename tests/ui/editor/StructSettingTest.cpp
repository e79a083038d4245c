// The user-interface settings file: what the reader takes from it, what the
// writer puts there, what either does with files that are not ours, and the
// editor opening and closing with them.
#include <gtest/gtest.h>

#include "engine/PluginProcessor.h"
#include "presets/Kelvarine_Platform.h"
#include "support/DesktopHelpers.h"
#include "tests/ui/editor/OpenEditor.h"
#include "ui/editor/MainWindow.h"
#include "ui/editor/PluginEditor.h"
#include "ui/editor/StructSetting.h"

#include <climits>
#include <sys/stat.h>

namespace
{
    // Exercises the settings file from both ends: text written by hand goes through the reader,
    // records go through the writer and back, and then a real editor loads the file on opening and
    // saves it on closing. These defaults, in the order of the settings table, are what most
    // expectations are built from. The first fixture works in a scratch folder and collects error
    // reports in a list; the second uses the processor's own data folder and deletes the file
    // around each test. Records are compared as whole vectors, so a change to an unrelated setting
    // fails too.
    const int defaults[kNumSettings] = { 1, 1238, 1, 1, 0, 1, 2, 0 };

    struct SettingsFile : ::testing::Test
    {
        void SetUp() override
        {
            // The scratch folder gets a name not yet in use, so deleting it later cannot touch
            // existing data. The settings file is written beside the innermost folder, which is
            // why two named levels are made below it.
            dataFolder = juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                             .getNonexistentChildFile ("velloro-settings", {})
                             .getChildFile ("Kelvarine Data")
                             .getChildFile ("Velloro_Synth");
            ASSERT_TRUE (dataFolder.createDirectory());
            setting.folder = dataFolder.getFullPathName();
            // The reporter holds this fixture's address, so TearDown has to replace it before the
            // fixture goes.
            kelvarine::Platform::setErrorReporter ([this] (const juce::String& title, const juce::String& message)
                                                   { reports.add (title + ": " + message); });
        }

        void TearDown() override
        {
            kelvarine::Platform::setErrorReporter ({});
            // Two levels up is the scratch folder itself, so the settings file beside the data
            // folder goes with it.
            dataFolder.getParentDirectory().getParentDirectory().deleteRecursively();
        }

        // The file is no child of the data folder: its name is the folder's name with the ending
        // appended, in the same parent.
        juce::File file() const { return dataFolder.getSiblingFile ("Velloro_SynthSettings.xml"); }

        // Reads a file holding `elements` inside `root`, from a record holding other values.
        StructSetting read (const juce::String& elements, const juce::String& root = "ALLSETTINGS")
        {
            EXPECT_TRUE (file().replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root + ">" + elements
                                                 + "</" + root + ">\n"));
            return readBack();
        }

        StructSetting readBack()
        {
            StructSetting s;
            s.folder = setting.folder;
            // No expected result contains -77, so a setting the reader leaves untouched shows up
            // as a failure.
            for (auto& v : s.value)
                v = -77;
            readSettings (s);
            return s;
        }

        static juce::String element (const char* id, const char* value)
        {
            // The text inside the element is a dummy, which shows that the reader goes by the ID
            // and not by the display name.
            return juce::String ("<SETTING ID=\"") + id + "\" Value=\"" + value + "\">x</SETTING>";
        }

        juce::File dataFolder;
        StructSetting setting;
        juce::StringArray reports;
    };

    std::vector<int> valuesOf (const StructSetting& s) { return { std::begin (s.value), std::end (s.value) }; }
    // The defaults with only the width replaced, for cases in which one setting is read and the
    // other seven must fall back.
    std::vector<int> withWidth (int width)
    {
        std::vector<int> v (std::begin (defaults), std::end (defaults));
        v[StructSetting::windowWidth] = width;
        return v;
    }
}

TEST_F (SettingsFile, ReaderTable)
{
    const auto def = withWidth (1238);
    struct Case { const char* what; juce::String root, elements; std::vector<int> expected; };
    // Tag names match in either case, but IDs and attribute names must match exactly. A setting
    // that is not found keeps its default, while one that is found with a missing or unreadable
    // Value becomes 0. The reader limits a number only to what an int can hold; fitting the width
    // to the window happens when the editor opens.
    const Case cases[] = {
        { "one setting", "ALLSETTINGS", element ("glb_wsz", "900"), withWidth (900) },
        { "root in lower case", "allsettings", element ("glb_wsz", "900"), withWidth (900) },
        { "element in lower case", "ALLSETTINGS", "<setting ID=\"glb_wsz\" Value=\"900\"/>", withWidth (900) },
        { "another root", "SETTINGS", element ("glb_wsz", "900"), def },
        { "id in capitals", "ALLSETTINGS", element ("GLB_WSZ", "900"), def },
        { "attribute names in lower case", "ALLSETTINGS", "<SETTING id=\"glb_wsz\" value=\"900\"/>", def },
        { "blank, digits, then text", "ALLSETTINGS", element ("glb_wsz", " 900px"), withWidth (900) },
        { "no leading digits", "ALLSETTINGS", element ("glb_wsz", "px900"), withWidth (0) },
        { "no Value", "ALLSETTINGS", "<SETTING ID=\"glb_wsz\"/>", withWidth (0) },
        { "a later duplicate wins", "ALLSETTINGS", element ("glb_wsz", "700") + element ("glb_wsz", "900"), withWidth (900) },
        { "too large saturates", "ALLSETTINGS", element ("glb_wsz", "99999999999"), withWidth (INT_MAX) },
        { "too small saturates", "ALLSETTINGS", element ("glb_wsz", "-99999999999"), withWidth (INT_MIN) },
        { "out of range is kept", "ALLSETTINGS", element ("glb_wsz", "-5"), withWidth (-5) },
        { "other elements are skipped", "ALLSETTINGS", "<OTHER ID=\"glb_wsz\" Value=\"5\"/>" + element ("glb_col", "0"),
          { 1, 1238, 0, 1, 0, 1, 2, 0 } },
        { "every setting", "ALLSETTINGS",
          element ("glb_stt", "0") + element ("glb_wsz", "1920") + element ("glb_col", "0") + element ("glb_snp", "0")
              + element ("glb_arp", "1") + element ("glb_xdo", "9") + element ("glb_ydo", "0") + element ("glb_rnd", "1"),
          { 0, 1920, 0, 0, 1, 9, 0, 1 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (valuesOf (read (c.elements, c.root)), c.expected) << c.what;
}

TEST_F (SettingsFile, FilesThatAreNotOursGiveTheDefaults)
{
    const std::vector<int> def (std::begin (defaults), std::end (defaults));

    // no file
    ASSERT_FALSE (file().exists());
    EXPECT_EQ (valuesOf (readBack()), def);

    // not XML, and XML nested deeper than a settings file
    file().replaceWithText ("glb_wsz=900");
    EXPECT_EQ (valuesOf (readBack()), def);
    // The setting in front is valid, so getting the default width back shows that the whole file
    // is refused, not just the deep part.
    file().replaceWithText ("<ALLSETTINGS>" + element ("glb_wsz", "900") + "<a><b><c><d/></c></b></a></ALLSETTINGS>");
    EXPECT_EQ (valuesOf (readBack()), def);

    // far larger than any settings file
    juce::String big = "<ALLSETTINGS>" + element ("glb_wsz", "900");
    // Comments are legal XML and the setting comes first, so size alone is the ground for refusing
    // this file.
    while (big.length() < 200 * 1024)
        big << "<!-- padding padding padding padding padding padding padding -->";
    file().replaceWithText (big + "</ALLSETTINGS>");
    EXPECT_EQ (valuesOf (readBack()), def);

    // a folder, and a FIFO nothing writes to: read without waiting
    file().deleteFile();
    ASSERT_TRUE (file().createDirectory());
    EXPECT_EQ (valuesOf (readBack()), def);
    file().deleteRecursively();
    // Opening a FIFO for reading normally blocks until a writer appears, so a reader that opened
    // whatever it found would hang the test here.
    ASSERT_EQ (mkfifo (file().getFullPathName().toRawUTF8(), 0644), 0);
    EXPECT_EQ (valuesOf (readBack()), def);
    file().deleteFile();

    // without a folder nothing is read and nothing reset
    StructSetting s;
    // This differs from a missing file, which resets the record to the defaults: without a folder
    // the record stays as the caller left it.
    s.value[1] = 5;
    readSettings (s);
    EXPECT_EQ (s.value[1], 5);
}

TEST_F (SettingsFile, WriterPutsEightSettingsInTableOrder)
{
    // Seven of the eight values differ from the defaults, and one is negative, so a writer that
    // saved defaults or dropped the sign would be caught.
    const int values[kNumSettings] = { 0, 700, 1, 0, 1, 3, -4, 1 };
    std::copy (std::begin (values), std::end (values), setting.value);
    writeSettings (setting);
    EXPECT_TRUE (reports.isEmpty());

    const auto text = file().loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    // Once the CR LF pairs are gone, a line feed still present must have stood alone.
    EXPECT_EQ (text.replace ("\r\n", "").indexOfChar ('\n'), -1) << "every line ends in CR LF";

    auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "ALLSETTINGS");
    ASSERT_EQ (xml->getNumChildElements(), kNumSettings);
    for (int i = 0; i < kNumSettings; ++i)
    {
        const auto* e = xml->getChildElement (i);
        EXPECT_EQ (e->getTagName(), "SETTING");
        // Child i must carry the ID and the name of table row i, so reordering the table changes
        // the file's layout and this test follows it.
        EXPECT_EQ (e->getStringAttribute ("ID"), SettingDefaultsList[i].id);
        EXPECT_EQ (e->getStringAttribute ("Value"), juce::String (values[i]));
        EXPECT_EQ (e->getAllSubText(), SettingDefaultsList[i].name);
        EXPECT_EQ (e->getNumAttributes(), 2);
    }
    EXPECT_TRUE (text.contains ("<SETTING ID=\"glb_wsz\" Value=\"700\">Window Width</SETTING>"));

    // and the reader takes back what the writer wrote
    EXPECT_EQ (valuesOf (readBack()), std::vector<int> (std::begin (values), std::end (values)));

    // a second write replaces the file
    setting.value[StructSetting::windowWidth] = 1238;
    writeSettings (setting);
    EXPECT_EQ (readBack().value[StructSetting::windowWidth], 1238);
}

TEST_F (SettingsFile, WriterMakesAMissingParentFolder)
{
    // This removes the folder that holds the settings file as well as the data folder inside it.
    dataFolder.getParentDirectory().deleteRecursively();
    writeSettings (setting);
    EXPECT_TRUE (reports.isEmpty());
    EXPECT_TRUE (file().existsAsFile());
    // The record was never changed after construction, so this also shows that a new record starts
    // with the defaults.
    EXPECT_EQ (valuesOf (readBack()), std::vector<int> (std::begin (defaults), std::end (defaults)));
}

TEST_F (SettingsFile, WriterTellsWhenItCannotWrite)
{
    // a regular file where the folder should be (chmod does not stop root)
    dataFolder.getParentDirectory().deleteRecursively();
    // With a file in the folder's place, neither the folder nor the settings file below it can be
    // created, whatever rights the user has.
    ASSERT_TRUE (dataFolder.getParentDirectory().replaceWithText ("not a folder"));
    writeSettings (setting);
    // Comparing the whole list also checks that the failure is reported once and not several
    // times.
    EXPECT_EQ (reports, juce::StringArray { "Saving Settings: Failed!" });

    // no folder at all
    reports.clear();
    StructSetting unplaced;
    writeSettings (unplaced);
    EXPECT_EQ (reports, juce::StringArray { "Saving Settings: Failed!" });
}

//==============================================================================
// The settings as the editor opens and closes with them.

namespace
{
    struct EditorWithSettingsFile : ::testing::Test
    {
        void SetUp() override
        {
            VELLORO_REQUIRE_DISPLAY();
            processor = std::make_unique<DrovaneAudioProcessor>();
            stored.folder = processor->dataFolderPath;
            // The path belongs to the processor and not to a scratch folder, so a file left by an
            // earlier editor could otherwise decide how this one opens.
            stored.getFile().deleteFile();
        }

        void TearDown() override
        {
            // Closing the editor writes the settings file, so the file can be deleted only
            // afterwards; the processor goes last because closing the editor calls it.
            editor.reset();
            stored.getFile().deleteFile();
            processor.reset();
        }

        StructSetting fileContents() const
        {
            // Reads into a new record, so that the values in stored cannot pass for the file's
            // contents. After an editor session this is meaningful only once the editor is closed.
            StructSetting s;
            s.folder = stored.folder;
            readSettings (s);
            return s;
        }

        std::unique_ptr<DrovaneAudioProcessor> processor;
        StructSetting stored;
        velloro::test::OpenEditor editor;
    };
}

TEST_F (EditorWithSettingsFile, WithoutAFileItOpensWithTheDefaultsAndClosingWritesThem)
{
    ASSERT_FALSE (stored.getFile().exists());
    editor = velloro::test::openEditor (*processor);
    ASSERT_NE (editor, nullptr);
    auto& w = *editor->mainWindow;
    EXPECT_EQ (editor->getWidth(), 1238);
    EXPECT_TRUE (w.showTooltips);
    EXPECT_TRUE (w.darkTheme);
    EXPECT_FALSE (w.showRandomizers);
    EXPECT_FALSE (w.arpEditView);

    // Closing is what saves: the file did not exist before the editor opened.
    editor.reset();
    ASSERT_TRUE (stored.getFile().existsAsFile());
    EXPECT_EQ (valuesOf (fileContents()), std::vector<int> (std::begin (defaults), std::end (defaults)));
}

TEST_F (EditorWithSettingsFile, StoredWidthsOpenTheWindowWithinItsLimits)
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE (display, nullptr);
    // The same upper limit as for the opening width, taken from the real display so the test holds
    // on monitors of different widths.
    const int widest = std::max (1920, display->userArea.getWidth());

    struct Case { int stored, opens; };
    for (const auto& c : { Case { 0, 600 }, Case { -5, 600 }, Case { 100000, widest }, Case { 700, 700 }, Case { 1920, 1920 } })
    {
        SCOPED_TRACE (c.stored);
        stored.value[StructSetting::windowWidth] = c.stored;
        // The default is 1, so a 0 found after closing must have come through the editor from the
        // file.
        stored.value[StructSetting::snap] = 0;   // carried through unchanged
        writeSettings (stored);

        editor = velloro::test::openEditor (*processor);
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getWidth(), c.opens);
        EXPECT_EQ (editor->getHeight(), DrovaneAudioProcessorEditor::heightFor (c.opens));
        EXPECT_EQ (editor->mainWindow->currentWidth, c.opens);
        // The editor must be closed before the file is read back, and also before the next round,
        // since the processor hands out its existing editor while one is open.
        editor.reset();

        // the window writes back the width it had
        const auto back = fileContents();
        // An out-of-range width is corrected in the file as well: a stored 0 or -5 opens at 600
        // and is saved as 600.
        EXPECT_EQ (back.value[StructSetting::windowWidth], c.opens);
        EXPECT_EQ (back.value[StructSetting::snap], 0);
    }
}
