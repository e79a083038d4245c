#include "ui/editor/HelpOptionsMenu.h"

#include "presets/Kelvarine_Platform.h"

namespace kelvarine
{
    const juce::String HelpOptionsMenu::supportItemText { "Visit the Kelvarine support site for help and updates" };

    juce::PopupMenu HelpOptionsMenu::create (State s)
    {
        juce::PopupMenu menu;
        // Both items of a pair stay enabled and exactly one is ticked. Picking the ticked one is
        // harmless, because apply sets the flag and does not toggle it.
        menu.addItem (tooltipsOn, "Tooltips On", true, s.showTooltips);
        menu.addItem (tooltipsOff, "Tooltips Off", true, ! s.showTooltips);
        menu.addItem (showRandomizers, "Show Randomizers", true, s.showRandomizers);
        menu.addItem (hideRandomizers, "Hide Randomizers", true, ! s.showRandomizers);
        menu.addItem (darkTheme, "Dark Theme", true, s.darkTheme);
        menu.addItem (lightTheme, "Light Theme", true, ! s.darkTheme);

        menu.addSectionHeader ("[The next item launches your default PDF viewer] :");
        // A full Item is filled in because these entries need a text colour of their own.
        juce::PopupMenu::Item help ("Open Cheatsheet Help PDF file");
        help.itemID = openHelpDocument;
        help.colour = helpItemColour (s.darkTheme);
        menu.addItem (std::move (help));

        menu.addSectionHeader ("[The next item launches your web browser] :");
        juce::PopupMenu::Item support (supportItemText);
        support.itemID = openSupportPage;
        support.colour = supportItemColour (s.darkTheme);
        menu.addItem (std::move (support));
        return menu;
    }

    juce::Colour HelpOptionsMenu::headerColour (bool dark) noexcept { return juce::Colour (dark ? 0xffaaaaaau : 0xff555555u); }
    juce::Colour HelpOptionsMenu::helpItemColour (bool dark) noexcept { return juce::Colour (dark ? 0xff44ff44u : 0xff0f6e0fu); }
    juce::Colour HelpOptionsMenu::supportItemColour (bool dark) noexcept { return juce::Colour (dark ? 0xff4444ffu : 0xff2020c0u); }

    HelpOptionsMenu::State HelpOptionsMenu::apply (State s, int item) noexcept
    {
        switch (item)
        {
            case tooltipsOn:      s.showTooltips = true; break;
            case tooltipsOff:     s.showTooltips = false; break;
            case showRandomizers: s.showRandomizers = true; break;
            case hideRandomizers: s.showRandomizers = false; break;
            case darkTheme:       s.darkTheme = true; break;
            case lightTheme:      s.darkTheme = false; break;
            // A dismissed menu (0), the two launching items and unknown ids leave the state as it
            // was.
            default: break;
        }
        return s;
    }

    juce::String HelpOptionsMenu::unopenedDocumentMessage (const juce::File& document)
    {
        return "No program opens the help PDF. It is here:\n" + document.getFullPathName();
    }

    juce::String HelpOptionsMenu::unopenedAddressMessage (const juce::String& address)
    {
        return "Website unreachable. Open this address in a browser:\n" + address;
    }

    juce::File HelpOptionsMenu::helpDocument()
    {
        // getChildFile only joins names, so the result may point to a file that does not exist;
        // whoever opens it has to deal with that.
        return Platform::bundleResourcesDirectory().getChildFile ("Docs").getChildFile ("Kelvarine_Velloro_Synth.pdf");
    }
}
