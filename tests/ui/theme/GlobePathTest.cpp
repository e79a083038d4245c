#include <gtest/gtest.h>

#include <juce_graphics/juce_graphics.h>

#include "ui/theme/GlobePath.h"

// The brand bar scales the globe from its bounds, so they must be the whole grid.
TEST (GlobePath, LoadsAsADiscWithTwelveHolesOnThe512Grid)
{
    juce::Path globe;
    globe.loadPathFromData (kelvarine::pathData, sizeof (kelvarine::pathData));

    const auto bounds = globe.getBounds();
    EXPECT_NEAR (bounds.getX(), 0.0f, 1.0e-3f);
    EXPECT_NEAR (bounds.getY(), 0.0f, 1.0e-3f);
    EXPECT_NEAR (bounds.getWidth(), 512.0f, 1.0e-3f);
    EXPECT_NEAR (bounds.getHeight(), 512.0f, 1.0e-3f);
    EXPECT_TRUE (globe.isUsingNonZeroWinding());

    int subPaths = 0, closed = 0;
    for (juce::Path::Iterator i (globe); i.next();)
    {
        subPaths += i.elementType == juce::Path::Iterator::startNewSubPath;
        closed += i.elementType == juce::Path::Iterator::closePath;
    }
    EXPECT_EQ (subPaths, 13);
    EXPECT_EQ (closed, 13);

    // rim, meridians and parallels are filled; the holes between them are not
    for (auto p : { juce::Point<float> (10, 256), juce::Point<float> (256, 256), juce::Point<float> (256, 10),
                    juce::Point<float> (143, 256), juce::Point<float> (256 - 180, 168) })
        EXPECT_TRUE (globe.contains (p)) << p.toString();
    for (auto p : { juce::Point<float> (80, 256), juce::Point<float> (200, 256), juce::Point<float> (300, 400),
                    juce::Point<float> (400, 130), juce::Point<float> (5, 5) })
        EXPECT_FALSE (globe.contains (p)) << p.toString();
}
