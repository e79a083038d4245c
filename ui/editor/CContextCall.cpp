/*
 * Turns one modified click into a copied tooltip and an offer to translate it. mouseDown finds the
 * text, copies it, builds the translator address and shows a modal box whose answer arrives in a
 * callback after mouseDown has returned. Clipboard, browser and environment are reached through
 * the Services functions, two of which are tested for being empty before they are called here. At
 * most one box is held at a time, and a new gesture replaces it.
 */
#include "ui/editor/CContextCall.h"
#include "ui/controls/ClickToggle.h"

#include "ui/editor/BuildInfo.h"
#include "ui/editor/ExternalOpener.h"

#include <cstdlib>

const juce::StringArray& deepLTargets()
{
    static const juce::StringArray targets { "ar", "bg", "cs", "da", "de", "el", "es", "et", "fi", "fr", "he",
                                             "hu", "id", "it", "ja", "ko", "lt", "lv", "nb", "nl", "pl", "pt",
                                             "ro", "ru", "sk", "sl", "sv", "th", "tr", "uk", "vi", "zh" };
    return targets;
}

CContextCall::Services CContextCall::Services::system()
{
    Services s;
    s.copyToClipboard = [] (const juce::String& text) { juce::SystemClipboard::copyTextToClipboard (text); };
    // Nothing is reported when no browser opens: the text stays on the clipboard.
    s.openAddress = [] (const juce::String& address) { kelvarine::ExternalOpener::openWebAddress (address); };
    s.environment = [] (const char* variable)
    {
        const char* value = std::getenv (variable);
        // An unset variable becomes an empty string, which localeLanguage treats like one set to
        // nothing.
        return value != nullptr ? juce::String::fromUTF8 (value) : juce::String();
    };
    return s;
}

CContextCall::CContextCall() : CContextCall (Services::system()) {}

CContextCall::CContextCall (Services s) : services (std::move (s)) {}

CContextCall::~CContextCall()
{
    closeMessageBox();
}

void CContextCall::closeMessageBox()
{
    if (messageBox == nullptr)
        return;
    // Ending the modal state with 0 counts as Cancel, so the pending callback opens no address for
    // a box that was replaced or closed with its listener.
    messageBox->exitModalState (0);
    messageBox.reset();
}

void CContextCall::mouseDown (const juce::MouseEvent& e)
{
    if (! kelvarine::isTooltipCopyClick (e.mods))
        return;

    auto* clicked = e.eventComponent;
    if (clicked == nullptr)
        return;

    const auto text = findTooltip (clicked);
    if (text.isEmpty())
        return;

    if (services.copyToClipboard)
        services.copyToClipboard (text);

    // The top component is looked up before the old box goes: the click may have landed inside
    // that box, and clicked would then point to a deleted component.
    auto& top = *clicked->getTopLevelComponent();
    closeMessageBox();
    messageBox.reset (top.getLookAndFeel().createAlertWindow (boxTitle(), boxMessage (text), TRANS ("OK"),
                                                              TRANS ("Cancel"), {}, juce::MessageBoxIconType::NoIcon,
                                                              2, nullptr));
    // The address is worked out now and captured by value, so the callback can open it without
    // touching this listener.
    const auto address = translatorAddress (kelvarine::BuildInfo::translatorPage(), text, getDeepLTargetLanguage());

    // Inside the window, not a window of its own; laid out again in the window's
    // look (the box was made before it had a parent, so in the default one).
    top.addAndMakeVisible (*messageBox);
    messageBox->sendLookAndFeelChange();
    messageBox->setCentrePosition (top.getLocalBounds().getCentre());

    // The answer comes later; by then this listener or this box may be gone.
    juce::Component::SafePointer<juce::Component> box (messageBox.get());
    messageBox->enterModalState (true,
                                 juce::ModalCallbackFunction::create (
                                     [self = juce::WeakReference<CContextCall> (this), box, address,
                                      open = services.openAddress] (int result)
                                     {
                                         // Only OK gives 1. The opener is a copy too, so this
                                         // works even when the listener has been destroyed in the
                                         // meantime.
                                         if (result == 1 && open)
                                             open (address);
                                         // Released only if the listener lives and still holds
                                         // this very box; a later click may have put another in
                                         // its place.
                                         if (self.get() != nullptr && box != nullptr && self->messageBox.get() == box.getComponent())
                                             self->messageBox.reset();
                                     }),
                                 false);
}

juce::String CContextCall::getDeepLTargetLanguage() const
{
   #if JUCE_LINUX || JUCE_BSD
    // The framework names the language in English here ("German"), not by its code.
    return targetForLanguage (localeLanguage (services.environment));
   #else
    // An English system yields "en", which is not among the targets, so the result is empty and
    // the translator opens without text.
    return targetForLanguage (juce::SystemStats::getUserLanguage());
   #endif
}

juce::String CContextCall::findTooltip (juce::Component* c)
{
    // A component that can have tooltips but returns an empty one does not end the search; its
    // parents are still asked.
    for (; c != nullptr; c = c->getParentComponent())
        if (auto* client = dynamic_cast<juce::TooltipClient*> (c))
            if (auto tip = client->getTooltip(); tip.isNotEmpty())
                return tip;
    return {};
}

juce::String CContextCall::localeLanguage (const std::function<juce::String (const char*)>& environment)
{
    if (! environment)
        return {};

    // The first variable with a value decides alone: LC_ALL=C gives an empty result even when LANG
    // names German.
    for (const char* variable : { "LC_ALL", "LC_MESSAGES", "LANG" })
    {
        const auto value = environment (variable).trim();
        if (value.isEmpty())
            continue;

        // language[_territory][.codeset][@modifier]
        const auto language = value.upToFirstOccurrenceOf (".", false, false)
                                  .upToFirstOccurrenceOf ("@", false, false)
                                  .upToFirstOccurrenceOf ("_", false, false);
        // Compared after the cuts, so that "C.UTF-8" is recognised as the "C" locale too.
        if (language == "C" || language == "POSIX")
            return {};
        return language;
    }
    return {};
}

juce::String CContextCall::targetForLanguage (const juce::String& code)
{
    // Region and script are dropped, so "pt-BR" becomes "pt". Lower case comes first because the
    // lookup in the target list is case-sensitive.
    auto language = code.toLowerCase().upToFirstOccurrenceOf ("-", false, false).upToFirstOccurrenceOf ("_", false, false);
    if (language == "no")
        language = "nb";
    return deepLTargets().contains (language) ? language : juce::String();
}

juce::String CContextCall::escapeForFragment (const juce::String& text)
{
    // The backslash must go in before the encoding: "a/b" becomes "a\/b" and then "a%5C%2Fb".
    // After encoding there would be no "/" left to replace.
    return juce::URL::addEscapeChars (text.replace ("/", "\\/"), true, true);
}

juce::String CContextCall::translatorAddress (const juce::String& translatorPage, const juce::String& text,
                                              const juce::String& targetCode)
{
    // Without a target the text is left out of the address; the user can still paste it from the
    // clipboard.
    if (targetCode.isEmpty())
        return translatorPage;
    return translatorPage + "#en/" + targetCode + "/" + escapeForFragment (text);
}

juce::String CContextCall::boxTitle()
{
    return "Tooltip copied - ready for translation";
}

juce::String CContextCall::boxMessage (const juce::String& text)
{
   #if JUCE_MAC
    const juce::String pasteKeys ("Cmd+V");
   #else
    const juce::String pasteKeys ("Ctrl+V");
   #endif
    return "{ " + text + " }\n\n[OK] opens the DeepL translator in your browser, with this text already filled in.\n"
           "If the DeepL text box is empty, click in it and paste: " + pasteKeys
           + "\n\n[Cancel]: the text stays in the clipboard, paste it where you wish.";
}
