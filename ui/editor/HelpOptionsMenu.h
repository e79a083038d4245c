#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kelvarine
{
    // The "Help and Options" menu of the main window: tooltips, randomizers and
    // theme, each as an on/off pair ticked by the current state, then the help
    // document and the support page, each under a line saying what it launches.
    struct HelpOptionsMenu
    {
        enum Item
        {
            dismissed = 0,
            tooltipsOn,
            tooltipsOff,
            showRandomizers,
            hideRandomizers,
            darkTheme,
            lightTheme,
            openHelpDocument,
            openSupportPage
        };

        // The choices the menu switches; the window keeps them and saves them when it closes.
        struct State
        {
            bool showTooltips = true, showRandomizers = false, darkTheme = true;
            bool operator== (const State&) const = default;
        };

        static juce::PopupMenu create (State);

        // The state after choosing `item` (items 0, 7 and 8 change nothing).
        static State apply (State, int item) noexcept;

        // What item 7 opens: the guide in the Docs folder of the program's resources.
        static juce::File helpDocument();

        static const juce::String supportItemText;

        // What the "No browser" box says when nothing opens item 7 or 8: where the
        // guide or the page is, so that it can be opened by hand.
        static juce::String unopenedDocumentMessage (const juce::File& document);
        static juce::String unopenedAddressMessage (const juce::String& address);

        // The headers' grey and the two launching items' green and blue are made for
        // the dark menu; the light one takes darker shades of them to stay readable.
        static juce::Colour headerColour (bool darkTheme) noexcept;
        static juce::Colour helpItemColour (bool darkTheme) noexcept;
        static juce::Colour supportItemColour (bool darkTheme) noexcept;
    };
}
