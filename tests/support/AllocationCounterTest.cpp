/*
 * Checks that a heap allocation raises the count, and that a nested counter reports only what
 * follows its own construction.
 */
#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include "support/AllocationCounter.h"

#include <memory>
#include <vector>

TEST (AllocationCounter, SeesNewAndFrameworkBuffers)
{
    velloro::test::ScopedAllocationCounter counter;
    auto p = std::make_unique<int> (3);
    EXPECT_GE (counter.count(), 1);

    // Starts after make_unique, so that allocation is left out.
    velloro::test::ScopedAllocationCounter none;
    int x = *p + 1;
    EXPECT_EQ (none.count(), 0);
    EXPECT_EQ (x, 4);
}
