#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// The 32 languages the web translator translates into ("en" is always the source).
const juce::StringArray& deepLTargets();

// The tooltip copy-and-translate gesture. Shift+Command+left click (Ctrl off macOS)
// anywhere in the window copies the tooltip of the clicked control, or of its
// nearest ancestor that has one, to the clipboard, and a box inside the window
// offers to open the web translator with the text filled in, translated into the
// user's language. The editor registers one on its main window for all nested
// children; the controls that act on a left click leave this click alone.
class CContextCall : public juce::MouseListener
{
public:
    // What the gesture needs of the system; tests put stand-ins here.
    struct Services
    {
        std::function<void (const juce::String&)> copyToClipboard;
        std::function<void (const juce::String& address)> openAddress;
        std::function<juce::String (const char* variable)> environment;

        static Services system();
    };

    CContextCall();
    explicit CContextCall (Services);
    ~CContextCall() override;

    void mouseDown (const juce::MouseEvent&) override;

    // Replaces what the gesture uses of the system (tests of the whole editor).
    void setServices (Services s) { services = std::move (s); }

    // The translator's code for the user's language, or empty when it has none.
    juce::String getDeepLTargetLanguage() const;

    // The box now showing (null when none), a child of the clicked component's
    // topmost ancestor.
    juce::AlertWindow* getMessageBox() const noexcept { return messageBox.get(); }

    //==============================================================================
    // The steps of the gesture.

    // The first non-empty tooltip from `c` up through its parents.
    static juce::String findTooltip (juce::Component* c);

    // The language of the user's locale: on Linux the first non-empty of LC_ALL,
    // LC_MESSAGES and LANG without territory, codeset or modifier ("de_DE.UTF-8"
    // is "de"); empty for the "C" and "POSIX" locales.
    static juce::String localeLanguage (const std::function<juce::String (const char*)>& environment);

    // A language code as the translator names it, or empty when it is no target:
    // lower case, cut before "-" and "_", "no" -> "nb".
    static juce::String targetForLanguage (const juce::String& code);

    // "/" becomes "\/", then every byte but letters, digits and "_-.~()" is
    // percent-encoded.
    static juce::String escapeForFragment (const juce::String& text);

    // The translator page, with "#en/<code>/<escaped text>" when there is a code.
    static juce::String translatorAddress (const juce::String& translatorPage, const juce::String& text,
                                           const juce::String& targetCode);

    static juce::String boxTitle();
    static juce::String boxMessage (const juce::String& text);

private:
    void closeMessageBox();

    Services services;
    std::unique_ptr<juce::AlertWindow> messageBox;

    JUCE_DECLARE_WEAK_REFERENCEABLE (CContextCall)
    JUCE_DECLARE_NON_COPYABLE (CContextCall)
};
