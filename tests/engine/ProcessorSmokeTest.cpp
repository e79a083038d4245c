/*
 * Constructs the processor and checks that it registers 98 parameters.
 */
#include <gtest/gtest.h>
#include "engine/PluginProcessor.h"

TEST (ProcessorSmoke, Builds)
{
    DrovaneAudioProcessor p;
    EXPECT_EQ (p.getParameters().size(), 98);
}
