// The preset browser's colours derived from a look-and-feel.
#include <gtest/gtest.h>

#include "ui/theme/Ostrel_LookAndFeel_V2.h"
#include "ui/theme/PresetsColourScheme.h"

using kelvarine::PresetsColourScheme;

namespace
{
    // Checks the colours that setColours derives from a look-and-feel's palette and stores in that
    // same look-and-feel under these ten IDs. snapshot reads them in the order of this list, so
    // that two states can be compared as vectors. The order of calls matters: the stored colours
    // outlast initialiseColours and follow a new scheme only after setColours runs again.
    constexpr int ids[] = { 0x4244444, 0x4244445, 0x4244446, 0x4244448, 0x4244449,
                            0x424444a, 0x424444b, 0x424444c, 0x424444d, 0x424444e };

    std::vector<juce::uint32> snapshot (const juce::LookAndFeel& lf)
    {
        std::vector<juce::uint32> v;
        for (int id : ids)
            v.push_back (lf.findColour (id).getARGB());
        return v;
    }
}

TEST (PresetsColourScheme, DerivedFromTheDarkPalette)
{
    kelvarine::OstrelLookAndFeel_V2 lf;
    PresetsColourScheme::setColours (&lf);
    for (int id : ids)
        EXPECT_TRUE (lf.isColourSpecified (id)) << std::hex << id;
    // This ID is skipped in the list above. isColourSpecified is needed to see that, because
    // findColour returns a colour for an unset ID too.
    EXPECT_FALSE (lf.isColourSpecified (0x4244447));

    const auto base = lf.findColour (PresetsColourScheme::panelBackgroundColourId);
    EXPECT_EQ (base.getRed(), 23);     // 26 / 1.1, truncated
    EXPECT_EQ (lf.findColour (PresetsColourScheme::headerStripColourId).getRed(), 15);   // 23 / 1.5
    EXPECT_EQ (lf.findColour (PresetsColourScheme::cellTextColourId).getARGB(), 0xffddddddu);
    EXPECT_EQ (lf.findColour (PresetsColourScheme::headingTextColourId).getARGB(), 0xb2ddddddu);
    EXPECT_EQ (lf.findColour (PresetsColourScheme::selectedRowColourId).getAlpha(), 0x4c);
    EXPECT_EQ (lf.findColour (PresetsColourScheme::headingBackgroundColourId), base.withMultipliedBrightness (1.2f));
    EXPECT_EQ (lf.findColour (PresetsColourScheme::editedTextColourId), base.contrasting (juce::Colour (0xff884400), 0.05f));

    const auto first = snapshot (lf);
    // A second call must start from the palette, not from its own results: darkening the red of 23
    // by 1.1 again would give 20.
    PresetsColourScheme::setColours (&lf);
    EXPECT_EQ (snapshot (lf), first);

    // survives the look-and-feel's own colour table being installed again
    lf.initialiseColours();
    EXPECT_EQ (snapshot (lf), first);
}

TEST (PresetsColourScheme, NullDoesNothingAndTheLightThemeShowsNextCall)
{
    // Passes if it returns at all.
    PresetsColourScheme::setColours (nullptr);

    kelvarine::OstrelLookAndFeel_V2 lf;
    PresetsColourScheme::setColours (&lf);
    const auto dark = snapshot (lf);

    // Only the look-and-feel's own colours change here; the ten derived ones are still those of
    // the dark palette.
    lf.colourScheme = kelvarine::OstrelLookAndFeel_V1::getBlueColourScheme();
    lf.initialiseColours();
    EXPECT_EQ (snapshot (lf), dark);   // nothing changes until the next call
    PresetsColourScheme::setColours (&lf);
    EXPECT_EQ (lf.findColour (PresetsColourScheme::panelBackgroundColourId),
               lf.findColour (juce::ResizableWindow::backgroundColourId).darker (0.1f));
    EXPECT_EQ (lf.findColour (PresetsColourScheme::cellTextColourId).getARGB(), 0xff000000u);
}
