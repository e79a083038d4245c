/*
 * Exercises the table that ties MIDI controllers to parameters: binding by hand, learning from
 * incoming messages, scaling values into a range, and keeping the table in an XML file. The
 * fixture builds a map of its own on a real processor's parameters; tests feed it controller
 * messages and compare snapshots of its bindings. Destroying a map saves it, so many file tests
 * reset the map first and then read what was written. Periodic saving needs a running timer and
 * message loop, which tests start with a short interval.
 */
#include <gtest/gtest.h>

#include "engine/MidiCCLearnManager.h"
#include "engine/PluginProcessor.h"
#include "presets/Kelvarine_Platform.h"
#include "support/TestHelpers.h"

#include <atomic>
#include <thread>

namespace
{
    using Map = kelvarine::MidiCCLearnManager;

    // A plain copy of one binding, so that whole tables can be compared and printed in a failure
    // message.
    struct Row
    {
        int cc;
        juce::String id;
        float min, max;

        // The floats are compared exactly on purpose: a range must come back from the file bit for
        // bit, and a tolerance would hide rounding.
        bool operator== (const Row& o) const { return cc == o.cc && id == o.id && min == o.min && max == o.max; }
    };

    // googletest finds this through argument-dependent lookup and uses it for rows inside vectors
    // too; without it a mismatch would print raw bytes.
    std::ostream& operator<< (std::ostream& os, const Row& r)
    {
        return os << "{" << r.cc << ", " << r.id << ", " << r.min << ", " << r.max << "}";
    }

    // The processor provides the real 98 parameters; each test gets its own map
    // with its file in a folder of its own.
    class MidiMap : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Inside this process's own HOME: tests run in parallel processes.
            folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getNonexistentChildFile ("ccmap", "");
            ASSERT_TRUE (folder.createDirectory());
            // The file is named but not created, so a test starts with no saved map unless it
            // writes one.
            mapFile = folder.getChildFile ("midiCCMap.svd");
            map = makeMap();
        }

        void TearDown() override
        {
            // The map goes before the folder because its destructor saves; in the other order it
            // would write to a folder that has just been deleted.
            map.reset();
            folder.deleteRecursively();
        }

        // The new map neither loads its file nor starts a timer; a test that needs either does it
        // itself. It borrows the processor's parameter tree, so the processor has to outlive it.
        std::unique_ptr<Map> makeMap()
        {
            auto m = std::make_unique<Map>();
            m->mapFile = mapFile;
            m->valueTreeState = &processor.apvts;
            return m;
        }

        juce::RangedAudioParameter* param (const char* id)
        {
            // EXPECT is used because ASSERT returns without a value and cannot compile in a
            // function that returns a pointer. A wrong id is reported here, but the null still
            // reaches the caller.
            auto* p = processor.apvts.getParameter (id);
            EXPECT_NE (p, nullptr) << id;
            return p;
        }

        // Delivers one controller message straight to the map, on the calling thread and without
        // the processor's audio path, so its effect can be checked on the next line.
        void send (int cc, int value, int channel = 1)
        {
            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::controllerEvent (channel, cc, value), 0);
            map->handleMidi (midi);
        }

        // Keeps the order in which the map lists its bindings, so comparing two snapshots checks
        // the order as well as the contents.
        std::vector<Row> rows() const
        {
            std::vector<Row> r;
            for (const auto& b : map->getAllBindings())
                r.push_back ({ b.cc, b.parameterID, b.min, b.max });
            return r;
        }

        int occurrences (const juce::String& id) const
        {
            int n = 0;
            for (const auto& b : map->getAllBindings())
                n += b.parameterID == id ? 1 : 0;
            return n;
        }

        // Members are destroyed in reverse order, so the map would go before the processor it
        // points into even without the reset in TearDown.
        DrovaneAudioProcessor processor;
        juce::File folder, mapFile;
        std::unique_ptr<Map> map;
    };

    //==============================================================================
    TEST_F (MidiMap, ProcessorWiresItsMapToTheUserPresetsFolder)
    {
        EXPECT_EQ (processor.midiCCManager.mapFile,
                   kelvarine::Platform::userPresetsDirectory().getChildFile ("midiCCMap.svd"));
        EXPECT_EQ (processor.midiCCManager.valueTreeState, &processor.apvts);
        EXPECT_EQ (processor.midiCCManager.getTimerInterval(), 2000);
    }

    // A plain test rather than a fixture one: the file has to exist before the processor is
    // constructed, and the fixture would already have built one.
    TEST (MidiMapOfTheProcessor, IsReadAtConstructionAndWrittenAtDestruction)
    {
        const auto file = kelvarine::Platform::userPresetsDirectory().getChildFile ("midiCCMap.svd");
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithText (R"(<MIDICCMap><Binding cc="11" paramID="ps1" min="0.25" max="0.75"/></MIDICCMap>)"));

        {
            DrovaneAudioProcessor processor;
            auto binding = processor.midiCCManager.findBinding (processor.apvts.getParameter ("ps1"));
            ASSERT_TRUE (binding.has_value());
            EXPECT_EQ (binding->cc, 11);
            // 0.25 and 0.75 are exact in binary, so plain equality holds after the trip through
            // text.
            EXPECT_EQ (binding->min, 0.25f);
            EXPECT_EQ (binding->max, 0.75f);
            // Deleting the file while the processor lives means that a file found afterwards can
            // only have come from its destructor.
            ASSERT_TRUE (file.deleteFile());
        }

        // Written again on destruction, changed or not.
        auto xml = juce::parseXML (file);
        ASSERT_NE (xml, nullptr);
        ASSERT_EQ (xml->getNumChildElements(), 1);
        EXPECT_EQ (xml->getChildElement (0)->getStringAttribute ("paramID"), "ps1");
        // The file sits in the user presets folder, not in a temporary one, so a processor built
        // later in the same process would read it.
        file.deleteFile();
    }

    TEST_F (MidiMap, AppliesTheSlotRange)
    {
        struct Case { float min, max; int value, channel; float expected; };
        // The value maps to min + value / 127 * (max - min). A min above max turns the direction
        // round: 0.9 to 0.1 gives 0.1 at 127 and 0.9 at 0. The channels vary because a binding
        // answers on any of them.
        const Case cases[] = {
            { 0.2f, 0.8f, 127, 1, 0.8f },
            { 0.2f, 0.8f, 0, 16, 0.2f },
            { 0.9f, 0.1f, 127, 3, 0.1f },
            { 0.9f, 0.1f, 0, 1, 0.9f },
            { 0.0f, 1.0f, 64, 1, 64.0f / 127.0f },
        };

        auto* p = param ("ps1");
        for (const auto& c : cases)
        {
            // Every case binds the same parameter to the same controller, so each bind replaces
            // the former range instead of taking another slot.
            ASSERT_EQ (map->bindManually (p, 20, c.min, c.max), Map::BindResult::bound);
            send (20, c.value, c.channel);
            EXPECT_NEAR (p->getValue(), c.expected, 1.0e-6f) << c.min << ".." << c.max << " at " << c.value;
        }
    }

    TEST_F (MidiMap, FourParametersPerControllerAndTheFifthIsRefused)
    {
        const char* ids[] = { "ps1", "pt1", "pe1", "hr1" };
        for (auto* id : ids)
            ASSERT_EQ (map->bindManually (param (id), 5, 0.0f, 0.5f), Map::BindResult::bound);

        auto* fifth = param ("wr3");
        // The fifth parameter first gets a binding on another controller, so that the refused bind
        // below has something to lose.
        ASSERT_EQ (map->bindManually (fifth, 2, 0.25f, 0.75f), Map::BindResult::bound);
        const auto before = rows();
        EXPECT_EQ (map->bindManually (fifth, 5, 0.0f, 1.0f), Map::BindResult::controllerFull);
        EXPECT_EQ (rows(), before);   // refused: the table is as it was, the old binding kept

        // One message moves all four parameters; with the range 0 to 0.5, the value 127 puts each
        // at 0.5.
        send (5, 127);
        for (auto* id : ids)
            EXPECT_FLOAT_EQ (param (id)->getValue(), 0.5f) << id;

        // A parameter of the full controller changes its own range there.
        EXPECT_EQ (map->bindManually (param ("pe1"), 5, 0.2f, 0.9f), Map::BindResult::bound);
        // The controller is still full at this point, so this bind succeeds by reusing the
        // parameter's own slot; a second slot would show up in the count below.
        EXPECT_EQ (map->findBinding (param ("pe1"))->min, 0.2f);
        EXPECT_EQ (map->findBinding (param ("pe1"))->max, 0.9f);
        EXPECT_EQ (occurrences ("pe1"), 1);

        // Controller numbers run from 0 to 127, so these are the first values outside at either
        // end.
        EXPECT_EQ (map->bindManually (fifth, 128, 0.0f, 1.0f), Map::BindResult::invalidController);
        EXPECT_EQ (map->bindManually (fifth, -1, 0.0f, 1.0f), Map::BindResult::invalidController);
    }

    TEST_F (MidiMap, ManualRangesAreClampedToTheNormalisedRange)
    {
        auto* p = param ("ps1");
        // Each end is clamped by itself: -3 becomes 0 and 7 becomes 1.
        map->bindManually (p, 9, -3.0f, 7.0f);
        EXPECT_EQ (rows(), (std::vector<Row> { { 9, "ps1", 0.0f, 1.0f } }));
        // A NaN cannot be clamped by ordinary comparisons, which are all false for it; the
        // expected result is the default lower end, 0, with the valid upper end kept.
        map->bindManually (p, 9, std::numeric_limits<float>::quiet_NaN(), 0.25f);
        EXPECT_EQ (rows(), (std::vector<Row> { { 9, "ps1", 0.0f, 0.25f } }));
    }

    //==============================================================================
    TEST_F (MidiMap, LearnBindsTheFirstControllerAndDoesNotApplyIt)
    {
        auto* p = param ("pt1");
        // 0.37 serves as a marker: if the learning message were also applied, its value 127 would
        // move the parameter to 1.
        p->setValueNotifyingHost (0.37f);

        map->startLearning (p);
        juce::MidiBuffer notes;
        notes.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);
        map->handleMidi (notes);
        EXPECT_EQ (map->getLearnTarget(), p);   // only controller messages complete a learn

        send (8, 127, 3);
        EXPECT_EQ (map->getLearnTarget(), nullptr);
        EXPECT_EQ (map->getControllerFor (p), 8);
        EXPECT_FLOAT_EQ (p->getValue(), 0.37f);

        // With the learn finished, the same controller now drives the parameter, and on another
        // channel than the one it was learned from.
        send (8, 0);
        EXPECT_FLOAT_EQ (p->getValue(), 0.0f);
    }

    TEST_F (MidiMap, RelearnKeepsTheRangeOnlyOnTheSameController)
    {
        auto* p = param ("pe1");
        map->bindManually (p, 7, 0.3f, 0.6f);

        map->startLearning (p);
        // Learning the controller it already has leaves the range of 0.3 to 0.6 alone, so a user's
        // range survives a repeated learn. Moving to controller 8 below starts again at 0 to 1.
        send (7, 100);
        EXPECT_EQ (rows(), (std::vector<Row> { { 7, "pe1", 0.3f, 0.6f } }));

        map->startLearning (p);
        send (8, 100);
        EXPECT_EQ (rows(), (std::vector<Row> { { 8, "pe1", 0.0f, 1.0f } }));
    }

    TEST_F (MidiMap, LearnOnAFullControllerEndsWithoutBinding)
    {
        for (auto* id : { "ps1", "pt1", "pe1", "hr1" })
            map->bindManually (param (id), 4, 0.0f, 1.0f);

        auto* p = param ("wr1");
        map->startLearning (p);
        send (4, 10);
        // The learn ends even though nothing could be bound; a target left waiting would be caught
        // by the next controller that moves.
        EXPECT_EQ (map->getLearnTarget(), nullptr);
        EXPECT_EQ (map->getControllerFor (p), -1);

        // A parameter bound elsewhere keeps that binding.
        map->bindManually (p, 3, 0.1f, 0.4f);
        map->startLearning (p);
        send (4, 10);
        EXPECT_EQ (map->getLearnTarget(), nullptr);
        // The full controller is found before the old binding is given up, so a failed learn costs
        // the parameter nothing.
        EXPECT_EQ (map->getControllerFor (p), 3);
        EXPECT_EQ (map->findBinding (p)->min, 0.1f);
    }

    TEST_F (MidiMap, CancelOnlyEndsItsOwnLearn)
    {
        auto* a = param ("ps1");
        auto* b = param ("pt1");
        map->startLearning (a);
        map->startLearning (b);
        // The second start replaced the first target, so cancelling the first one must leave the
        // learn for the second running.
        map->cancelLearning (a);
        EXPECT_EQ (map->getLearnTarget(), b);
        map->cancelLearning (b);
        EXPECT_EQ (map->getLearnTarget(), nullptr);
    }

    TEST_F (MidiMap, ForgetAndForgetAll)
    {
        map->bindManually (param ("ps1"), 1, 0.0f, 1.0f);
        map->bindManually (param ("pt1"), 1, 0.0f, 1.0f);
        map->bindManually (param ("pe1"), 2, 0.0f, 1.0f);

        map->forget (param ("pt1"));
        EXPECT_EQ (rows().size(), 2u);
        // -1 means that the parameter has no controller; it cannot be mistaken for a real one, as
        // 0 is a valid number.
        EXPECT_EQ (map->getControllerFor (param ("pt1")), -1);

        // The freed slot is the next one claimed on that controller.
        map->bindManually (param ("hr1"), 1, 0.1f, 0.2f);
        ASSERT_TRUE (map->findBinding (param ("hr1")).has_value());
        EXPECT_FLOAT_EQ (map->findBinding (param ("hr1"))->min, 0.1f);

        map->forgetAll();
        EXPECT_TRUE (rows().empty());
        EXPECT_FALSE (map->findBinding (param ("ps1")).has_value());
    }

    TEST_F (MidiMap, BindingsAreListedByControllerThenByCaseSensitiveId)
    {
        // Bound in an order that differs from the listing on purpose: controller 3 comes first,
        // and both shared controllers receive their later id first.
        map->bindManually (param ("pe1"), 3, 0.0f, 1.0f);
        map->bindManually (param ("wr3"), 1, 0.0f, 1.0f);
        map->bindManually (param ("ps1"), 1, 0.0f, 1.0f);
        map->bindManually (param ("kbgain"), 0, 0.0f, 1.0f);
        map->bindManually (param ("kbEndingSp"), 0, 0.0f, 1.0f);

        std::vector<std::pair<int, juce::String>> order;
        for (const auto& r : rows())
            order.push_back ({ r.cc, r.id });
        EXPECT_EQ (order, (std::vector<std::pair<int, juce::String>> {
                              { 0, "kbEndingSp" }, { 0, "kbgain" }, { 1, "ps1" }, { 1, "wr3" }, { 3, "pe1" } }));
    }

    // A learn on the audio thread racing a manual bind of the same parameter must
    // never leave it in two slots.
    TEST_F (MidiMap, LearnRacingAManualBindNeverDoublesABinding)
    {
        auto* p = param ("ps1");
        // round is raised by this thread to open a round, and done is raised by the other when it
        // has finished it. This lockstep makes the learn and the manual bind overlap in each round
        // instead of drifting apart.
        std::atomic<int> round { 0 }, done { 0 };
        std::atomic<bool> stop { false };
        constexpr int rounds = 20000;

        std::thread audio ([&]
        {
            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 10, 64), 0);
            for (int r = 1; r <= rounds && ! stop; ++r)
            {
                while (round.load() < r && ! stop)
                    std::this_thread::yield();
                // Several passes give the learn more chances to land before, during or after the
                // manual bind. Once the learn is over, the remaining messages are ordinary
                // controller input.
                for (int i = 0; i < 4; ++i)
                    map->handleMidi (midi);
                done.store (r);
            }
        });

        for (int r = 1; r <= rounds; ++r)
        {
            // The target is set before the round opens, so the other thread finds a learn pending
            // as soon as it starts.
            map->startLearning (p);
            round.store (r);
            // The manual bind uses controllers 20 to 22 and the learn uses 10, so a doubled
            // binding would appear under two different numbers.
            map->bindManually (p, 20 + (r % 3), 0.0f, 1.0f);
            // The table is counted after the other thread has finished the round, so the count is
            // of a settled state and not of one in the middle of a change.
            while (done.load() < r)
                std::this_thread::yield();

            const int n = occurrences ("ps1");
            // Either side may win, on controller 10 or on the manual one, but the count has to be
            // 1: two is a doubled binding and zero a lost one.
            if (n != 1)
            {
                // stop releases the other thread from its wait. The loop is left with break
                // because returning from the test here would destroy a joinable thread and
                // terminate the process.
                stop = true;
                ADD_FAILURE() << "round " << r << ": bound " << n << " times";
                break;
            }
        }
        stop = true;
        audio.join();
    }

    //==============================================================================
    struct FileCase
    {
        const char* name;
        const char* bindings;   // children of the root
        std::vector<Row> expected;
        bool dropsSomething;    // the file lists what the table cannot hold as listed
    };

    class MidiMapFile : public MidiMap, public ::testing::WithParamInterface<FileCase> {};

    // Loading is no change: nothing is saved for it. The first rewrite (at the latest
    // when the map goes) keeps the file aside first when it would drop anything.
    TEST_P (MidiMapFile, LoadsWhatItCan)
    {
        const auto& c = GetParam();
        const auto text = juce::String ("<?xml version=\"1.0\"?>\n<MIDICCMap>") + c.bindings + "</MIDICCMap>";
        ASSERT_TRUE (mapFile.replaceWithText (text));
        // Read back rather than compared with text, because writing may convert the line endings;
        // the backup has to match what was really on disk.
        const auto original = mapFile.loadFileAsString();
        map->loadFromFile();
        EXPECT_EQ (rows(), c.expected);
        EXPECT_FALSE (map->isDirty());

        // Destroying the map triggers the rewrite, and with it the decision whether a backup is
        // needed.
        map.reset();
        const auto backup = folder.getChildFile ("midiCCMap.svd.bak");
        EXPECT_EQ (backup.existsAsFile(), c.dropsSomething);
        if (c.dropsSomething)
        {
            EXPECT_EQ (backup.loadFileAsString(), original);
        }
    }

    // A backup is expected when rewriting would lose something the file says. A range of 1.5 to -2
    // loads as 1 to 0, still inverted, and counts as a loss. Missing ends simply take 0 and 1, and
    // a controller text is read up to its first non-digit, so " +12xyz" is 12 and "abc" is 0;
    // neither counts. Expected rows are in listing order, not file order.
    INSTANTIATE_TEST_SUITE_P (Fixtures, MidiMapFile, ::testing::Values (
        FileCase { "RangeClamped", R"(<Binding cc="1" paramID="ps1" min="1.5" max="-2"/>)", { { 1, "ps1", 1.0f, 0.0f } }, true },
        FileCase { "MissingRange", R"(<Binding cc="2" paramID="ps1"/>)", { { 2, "ps1", 0.0f, 1.0f } }, false },
        FileCase { "RangeNotANumber", R"(<Binding cc="2" paramID="ps1" min="x" max="nan"/>)", { { 2, "ps1", 0.0f, 1.0f } }, true },
        FileCase { "HugeExponents", R"(<Binding cc="2" paramID="ps1" min="1e-99999999999999999999" max="1e99999999999999999999"/>)",
                   { { 2, "ps1", 0.0f, 1.0f } }, true },
        FileCase { "CcWithoutDigits", R"(<Binding cc="abc" paramID="pt1"/>)", { { 0, "pt1", 0.0f, 1.0f } }, false },
        FileCase { "CcLikeAtoi", R"(<Binding cc=" +12xyz" paramID="pt1"/>)", { { 12, "pt1", 0.0f, 1.0f } }, false },
        FileCase { "CcHuge", R"(<Binding cc="-99999999999999999999" paramID="pt1"/><Binding cc="99999999999" paramID="pe1"/>)", {}, true },
        FileCase { "MissingCc", R"(<Binding paramID="pt1"/>)", {}, true },
        FileCase { "WrongCaseAttribute", R"(<Binding CC="3" paramID="pt1"/>)", {}, true },
        FileCase { "UnknownAttribute", R"(<Binding cc="3" paramID="pt1" note="mine"/>)", { { 3, "pt1", 0.0f, 1.0f } }, true },
        FileCase { "OutOfRangeCc", R"(<Binding cc="128" paramID="pt1"/><Binding cc="-1" paramID="pe1"/>)", {}, true },
        FileCase { "UnknownId", R"(<Binding cc="3" paramID="nosuch"/><Binding cc="3" paramID="PS1"/>)", {}, true },
        FileCase { "LastOfTwoWins", R"(<Binding cc="3" paramID="ps1"/><Binding cc="9" paramID="ps1" min="0.5"/>)", { { 9, "ps1", 0.5f, 1.0f } }, true },
        FileCase { "ElementNamesIgnoreCase", R"(<binding cc="4" paramID="ps1"/><BINDING cc="4" paramID="pt1"/>)",
                   { { 4, "ps1", 0.0f, 1.0f }, { 4, "pt1", 0.0f, 1.0f } }, false },
        FileCase { "OtherElement", R"(<binding cc="4" paramID="ps1"/><Other cc="4" paramID="pe1"/>)", { { 4, "ps1", 0.0f, 1.0f } }, true },
        FileCase { "FifthOnAControllerDropped",
                   R"(<Binding cc="6" paramID="ps1"/><Binding cc="6" paramID="pt1"/><Binding cc="6" paramID="pe1"/><Binding cc="6" paramID="hr1"/><Binding cc="6" paramID="qt1"/>)",
                   { { 6, "hr1", 0.0f, 1.0f }, { 6, "pe1", 0.0f, 1.0f }, { 6, "ps1", 0.0f, 1.0f }, { 6, "pt1", 0.0f, 1.0f } }, true }),
        [] (const auto& info) { return std::string (info.param.name); });

    // What the map wrote itself reads back whole: no backup, and nothing to save
    // until something changes (it used to be written again at every start).
    TEST_F (MidiMap, ItsOwnFileIsNeitherBackedUpNorRewritten)
    {
        map->bindManually (param ("ps1"), 1, 0.25f, 0.75f);
        // A third has no finite decimal or binary form, so it shows whether enough digits are
        // written to restore the same float.
        map->bindManually (param ("pt1"), 1, 0.0f, 1.0f / 3.0f);
        map.reset();
        const auto written = mapFile.loadFileAsString();

        map = makeMap();
        map->loadFromFile();
        EXPECT_FALSE (map->isDirty());
        // At 20 ms a tick, 200 ms of message loop allow about ten timer calls, enough to expose a
        // save that nobody asked for.
        map->startTimer (20);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
        map->stopTimer();
        EXPECT_FALSE (map->isDirty());
        map.reset();

        EXPECT_EQ (mapFile.loadFileAsString(), written);
        EXPECT_TRUE (folder.findChildFiles (juce::File::findFiles, false, "*.bak").isEmpty());
    }

    TEST_F (MidiMap, LowerCaseRootIsAccepted)
    {
        mapFile.replaceWithText (R"(<midiccmap><Binding cc="1" paramID="ps1"/></midiccmap>)");
        map->loadFromFile();
        EXPECT_EQ (rows(), (std::vector<Row> { { 1, "ps1", 0.0f, 1.0f } }));
    }

    TEST_F (MidiMap, MissingFileOrFolderLoadsNothing)
    {
        map->loadFromFile();
        EXPECT_TRUE (rows().empty());
        EXPECT_FALSE (map->isDirty());

        // A folder in the file's place exists but cannot be read as a file; it has to count as
        // nothing to load.
        mapFile.createDirectory();
        map->loadFromFile();
        EXPECT_FALSE (map->isDirty());
        // The folder is removed before TearDown, since the map's destructor will save to this
        // path.
        mapFile.deleteRecursively();
    }

    TEST_F (MidiMap, RoundTripKeepsEveryRangeExactly)
    {
        // Controllers 0 and 127 are the two ends of the valid range, and the second range is
        // inverted, so the order of min and max has to survive as well.
        map->bindManually (param ("ps1"), 0, 0.1f, 1.0f / 3.0f);
        map->bindManually (param ("pt1"), 0, 0.9f, 0.1f);
        map->bindManually (param ("kbgain"), 127, 0.123456789f, 0.0f);
        map->saveToFile (mapFile);

        const auto text = mapFile.loadFileAsString();
        EXPECT_TRUE (text.startsWith ("<?xml"));
        EXPECT_TRUE (text.contains ("\r\n"));
        EXPECT_TRUE (text.contains (R"(<Binding cc="0" paramID="ps1" min=")"));

        auto loaded = makeMap();
        loaded->loadFromFile();
        auto before = rows();
        // rows reads the map member, so swapping lets the same helper list the loaded map. The
        // original ends up in loaded and is destroyed by the reset below.
        std::swap (map, loaded);
        EXPECT_EQ (rows(), before);
        loaded.reset();
    }

    //==============================================================================
    // A file the map cannot read must survive the first save as a backup.
    TEST_F (MidiMap, UnparsableFileIsKeptAsideBeforeItIsOverwritten)
    {
        // The text stops inside a tag, as a file does when its writing was cut short.
        const juce::String damaged = "<?xml version=\"1.0\"?><MIDICCMap><Binding cc=\"1\" paramID=\"ps1\"";
        mapFile.replaceWithText (damaged);

        // Bound before loading, so that a failed read can be seen to leave the table alone rather
        // than empty it.
        map->bindManually (param ("pt1"), 3, 0.0f, 1.0f);
        map->loadFromFile();
        EXPECT_EQ (rows().size(), 1u);   // unchanged by the failed read
        map.reset();                     // destruction saves

        const auto backup = folder.getChildFile ("midiCCMap.svd.bak");
        ASSERT_TRUE (backup.existsAsFile());
        EXPECT_EQ (backup.loadFileAsString(), damaged);
        auto xml = juce::parseXML (mapFile);
        ASSERT_NE (xml, nullptr);
        EXPECT_TRUE (xml->hasTagName ("MIDICCMap"));

        // A later damaged file gets a backup of its own; the first is not replaced. This
        // one is nested far too deep for the framework's recursive parser.
        mapFile.replaceWithText ("<MIDICCMap>" + juce::String::repeatedString ("<Binding>", 100000));
        map = makeMap();
        map->loadFromFile();
        map.reset();
        // Two checks together: the first backup still holds the first damaged text, and the second
        // one went to a name of its own.
        EXPECT_EQ (backup.loadFileAsString(), damaged);
        EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "*.bak").size(), 2);
    }

    TEST_F (MidiMap, ForeignRootEmptiesTheTableButKeepsTheFile)
    {
        const juce::String foreign = R"(<SomethingElse><Binding cc="1" paramID="ps1"/></SomethingElse>)";
        mapFile.replaceWithText (foreign);
        map->bindManually (param ("pt1"), 3, 0.0f, 1.0f);
        map->loadFromFile();
        // Unlike damaged text, this file parses and merely holds no map, so the binding made
        // before the load is replaced by an empty table.
        EXPECT_TRUE (rows().empty());
        EXPECT_FALSE (map->isDirty());

        // The first rewrite, here after a change, keeps the file aside first.
        map->startTimer (20);
        // The table is already empty, so this removes nothing, yet it still has to count as a
        // change and lead to a save.
        map->forget (param ("ps1"));
        // The dirty mark clears when the timer has saved, so waiting for it makes the file and the
        // backup ready to inspect.
        ASSERT_TRUE (velloro::test::runMessageLoopUntil ([&] { return ! map->isDirty(); }, 5000));
        map->stopTimer();

        EXPECT_EQ (map->getBackupFile(), folder.getChildFile ("midiCCMap.svd.bak"));
        EXPECT_EQ (map->getBackupFile().loadFileAsString(), foreign);
        auto xml = juce::parseXML (mapFile);
        ASSERT_NE (xml, nullptr);
        EXPECT_TRUE (xml->hasTagName ("MIDICCMap"));
        EXPECT_EQ (xml->getNumChildElements(), 0);
    }

    TEST_F (MidiMap, TimerSavesOnlyWhenSomethingChanged)
    {
        map->startTimer (20);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
        EXPECT_FALSE (mapFile.exists());

        map->bindManually (param ("ps1"), 1, 0.0f, 1.0f);
        ASSERT_TRUE (velloro::test::runMessageLoopUntil ([&] { return mapFile.existsAsFile(); }, 5000));

        // With the file gone, a timer that saved without a change would bring it back within the
        // 200 ms that follow.
        mapFile.deleteFile();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
        EXPECT_FALSE (mapFile.exists());

        // A learn completed on the audio thread marks the table too.
        map->startLearning (param ("pt1"));
        send (2, 1);
        ASSERT_TRUE (velloro::test::runMessageLoopUntil ([&] { return mapFile.existsAsFile(); }, 5000));
        map->stopTimer();
    }

    TEST_F (MidiMap, DestructionSavesEvenWithoutChanges)
    {
        // Nothing was bound or loaded, so the file that appears comes from the destructor alone.
        map.reset();
        ASSERT_TRUE (mapFile.existsAsFile());
        auto xml = juce::parseXML (mapFile);
        ASSERT_NE (xml, nullptr);
        EXPECT_TRUE (xml->hasTagName ("MIDICCMap"));

        // Without a file name nothing is written anywhere.
        mapFile.deleteFile();
        {
            // This map has no file set and is destroyed at the closing brace, where its save must
            // do nothing.
            Map unnamed;
        }
        EXPECT_FALSE (mapFile.exists());
    }
}
