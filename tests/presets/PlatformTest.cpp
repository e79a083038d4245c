/*
 * Checks that createFolder makes a nested path, succeeds for every caller when threads race on it,
 * and fails with a message when a plain file blocks the path.
 */
#include <gtest/gtest.h>

#include "presets/Kelvarine_Platform.h"

#include <thread>
#include <vector>

// Instances starting together race to make the same fresh folders; every one must
// see success, at every depth of the path.
TEST (PlatformFolders, SimultaneousCreationOfOneNestedFolderAllSucceed)
{
    for (int round = 0; round < 20; ++round)
    {
        // A new outer folder each round, race0 to race19, so folders left by one round cannot make
        // the next one easy.
        const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                                .getChildFile ("race" + juce::String (round))
                                .getChildFile ("Kelvarine Data")
                                .getChildFile ("Velloro_Synth");
        // Sized before the threads start, so the references they hold stay valid and each thread
        // writes its own element.
        std::vector<juce::Result> results (12, juce::Result::ok());
        std::vector<std::thread> threads;
        for (auto& r : results)
            threads.emplace_back ([&r, folder] { r = kelvarine::Platform::createFolder (folder); });
        for (auto& t : threads)
            t.join();

        for (const auto& r : results)
            EXPECT_TRUE (r.wasOk()) << round << ": " << r.getErrorMessage();
        EXPECT_TRUE (folder.isDirectory());
    }
}

TEST (PlatformFolders, FileInTheWayFails)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    ASSERT_TRUE (home.getChildFile ("blocker").replaceWithText ("not a folder"));

    const auto r = kelvarine::Platform::createFolder (home.getChildFile ("blocker").getChildFile ("inner"));
    EXPECT_TRUE (r.failed());
    EXPECT_TRUE (r.getErrorMessage().isNotEmpty());
    // A folder that already exists counts as success.
    EXPECT_TRUE (kelvarine::Platform::createFolder (home).wasOk());
}
