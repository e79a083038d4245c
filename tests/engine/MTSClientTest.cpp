// The microtuning client against a fake service library, and without one.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include "engine/MTSClient.h"
#include "engine/VoiceTestRig.h"
#include "tests/engine/FakeMTSService.h"

using velloro::test::measureFundamental;
using velloro::test::VoiceRig;
using FakeService = velloro::test::FakeMTSService;

namespace
{
    // Note 69 is 440 Hz and twelve notes double the frequency, so note 60 gives 440 * 2^(-0.75),
    // about 261.63 Hz.
    double equalTempered (int note) { return 440.0 * std::exp2 ((note - 69) / 12.0); }
}

TEST (MTSClient, WithoutTheLibraryEveryQueryAnswersNoMaster)
{
    // The null path needs the cast: a braced list must deduce one element type, and a bare nullptr
    // would not match the const char* of the literals.
    for (const char* path : { "/nonexistent/libMTS.so", "libMTS.so", "", static_cast<const char*> (nullptr) })
    {
        auto* client = MTS_RegisterClient (path);
        // Registration hands out a client even when loading fails, so the queries and the
        // deregistration below run on a real object.
        ASSERT_NE (client, nullptr);
        EXPECT_FALSE (client->isLoaded());
        EXPECT_FALSE (MTS_HasMaster (client));
        EXPECT_STREQ (MTS_GetScaleName (client), "");
        for (int note : { 0, 60, 69, 127 })
            EXPECT_EQ (MTS_RetuningAsRatio (client, note, -1), 1.0);
        MTS_DeregisterClient (client);
    }
    EXPECT_EQ (MTS_RetuningAsRatio (nullptr, 69, -1), 1.0);
    EXPECT_FALSE (MTS_HasMaster (nullptr));
}

TEST (MTSClient, FakeServiceTableGivesTheRatios)
{
    FakeService fake;
    ASSERT_NE (fake.handle, nullptr) << dlerror();

    auto* client = MTS_RegisterClient (VELLORO_FAKE_MTS_PATH);
    ASSERT_TRUE (client->isLoaded());
    EXPECT_EQ (fake.clientCount(), 1);
    EXPECT_TRUE (MTS_HasMaster (client));
    EXPECT_STREQ (MTS_GetScaleName (client), "Fake Scale");

    // A ratio is the table's frequency over the equal-tempered one: 452 / 440 is about 1.0273 for
    // note 69, and 250 / 261.63 about 0.9556 for note 60. Note 197 wraps to 197 - 128 = 69.
    EXPECT_NEAR (MTS_RetuningAsRatio (client, 69, -1), 452.0 / 440.0, 1e-12);
    EXPECT_NEAR (MTS_RetuningAsRatio (client, 60, -1), 250.0 / equalTempered (60), 1e-12);
    EXPECT_NEAR (MTS_RetuningAsRatio (client, 61, -1), 1.0, 1e-12);
    EXPECT_NEAR (MTS_RetuningAsRatio (client, 69 + 128, -1), 452.0 / 440.0, 1e-12);

    // The master leaves: the next refresh answers as equal temperament.
    fake.setMaster (false);
    MTS_RefreshTuning (client);
    EXPECT_EQ (MTS_RetuningAsRatio (client, 69, -1), 1.0);
    EXPECT_FALSE (MTS_HasMaster (client));
    EXPECT_STREQ (MTS_GetScaleName (client), "");

    // ...and comes back: the block's refresh picks it up.
    fake.setMaster (true);
    MTS_RefreshTuning (client);
    EXPECT_NEAR (MTS_RetuningAsRatio (client, 69, -1), 452.0 / 440.0, 1e-12);

    MTS_DeregisterClient (client);
    EXPECT_EQ (fake.clientCount(), 0);
}

TEST (MTSClient, VoiceSoundsAtTheTablesFrequency)
{
    FakeService fake;
    ASSERT_NE (fake.handle, nullptr) << dlerror();
    auto* client = MTS_RegisterClient (VELLORO_FAKE_MTS_PATH);

    for (float microtuner : { 1.0f, 0.0f })
    {
        SCOPED_TRACE (microtuner > 0 ? "microtuner on" : "microtuner off");
        VoiceRig rig;
        rig.context.tuningClient = client;
        rig.set ("microtuner", microtuner);
        rig.set ("sustain1", 1.0f);
        rig.push();
        rig.start (69);
        const auto out = rig.render (4410 + 16384);
        // The client stays connected with the microtuner off, so 440 Hz shows that the parameter
        // decides whether the table is used.
        const double expected = microtuner > 0 ? 452.0 : 440.0;
        // Skips the first 4410 samples, 0.1 s of onset, and allows 0.1 %, about 0.45 Hz, far less
        // than the 12 Hz between the two expected pitches.
        EXPECT_NEAR (measureFundamental (out.getReadPointer (0) + 4410, 16384, 44100.0, expected), expected, 0.001 * expected);
    }

    MTS_DeregisterClient (client);
}
