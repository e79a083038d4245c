#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kelvarine
{
    // The preset browser's and generator panel's colours, derived from whatever
    // look-and-feel draws them (its window background and list text colours) and
    // stored in that same look-and-feel, so they follow the palette and theme.
    class PresetsColourScheme
    {
    public:
        enum ColourIds
        {
            panelBackgroundColourId = 0x4244444,
            headerStripColourId = 0x4244445,
            headingBackgroundColourId = 0x4244446,
            selectedRowColourId = 0x4244448,
            oddRowColourId = 0x4244449,
            cellTextColourId = 0x424444a,
            headingTextColourId = 0x424444b,
            itemTextColourId = 0x424444c,
            editedTextColourId = 0x424444d,
            clashLabelBackgroundColourId = 0x424444e
        };

        // Computes the ten colours and installs them into `look`; null does nothing.
        static void setColours (juce::LookAndFeel* look);
    };
}
