// The tooltip copy-and-translate gesture: which click it takes, which text it
// copies, the box it shows and the translator address it opens.
#include <gtest/gtest.h>

#include "tests/support/TestHelpers.h"
#include "support/DesktopHelpers.h"
#include "tests/ui/theme/GraphicsProbe.h"
#include "ui/editor/BuildInfo.h"
#include "ui/editor/CContextCall.h"

#include <map>

namespace
{
    // Letter case does not count, and whatever follows a "-" or "_" is dropped before the lookup:
    // "pt_BR" becomes "pt". "no" is turned into "nb". English, a language outside the list and a
    // language's full name all give an empty target.
    TEST (DeepLTargets, LanguageCodesMapToTheTranslatorsTargets)
    {
        const std::pair<const char*, const char*> cases[] = {
            { "de", "de" },      { "no", "nb" }, { "NO", "nb" },    { "nb", "nb" }, { "zh-Hans", "zh" },
            { "zh_TW", "zh" },   { "pt_BR", "pt" }, { "pt-BR", "pt" }, { "EN", "" },  { "en", "" },
            { "ca", "" },        { "", "" },     { "German", "" },
        };
        for (const auto& [code, target] : cases)
            EXPECT_EQ (CContextCall::targetForLanguage (code), juce::String (target)) << code;

        // English is the source side of each address ("#en/de/..."), so it is not among the
        // targets.
        EXPECT_EQ (deepLTargets().size(), 32);
        EXPECT_FALSE (deepLTargets().contains ("en"));
    }

    // LC_ALL comes before LC_MESSAGES, and that before LANG. The first one that is not blank
    // decides alone, even when it yields no language: LC_ALL "C" with LANG "de_DE.UTF-8" gives an
    // empty result, not "de". A value of blanks counts as not set, so "  " lets LANG "it_IT"
    // through.
    TEST (DeepLTargets, TheLanguageComesFromTheFirstLocaleVariableSet)
    {
        struct Case
        {
            const char *lcAll, *lcMessages, *lang, *language;
        };
        const Case cases[] = {
            { "", "", "de_DE.UTF-8", "de" },  { "", "", "fr", "fr" },
            { "", "sv_SE", "de_DE", "sv" },   { "nb_NO.UTF-8", "sv_SE", "de_DE", "nb" },
            { "C", "", "de_DE.UTF-8", "" },   { "POSIX", "de_DE", "", "" },
            { "", "", "C.UTF-8", "" },        { "", "", "sr_RS@latin", "sr" },
            { "", "", "", "" },               { "  ", "", "it_IT", "it" },
        };
        for (const auto& c : cases)
        {
            const std::map<juce::String, juce::String> env { { "LC_ALL", c.lcAll }, { "LC_MESSAGES", c.lcMessages }, { "LANG", c.lang } };
            // map::at throws for a name that is not in the map, so asking for any variable besides
            // these three fails the test.
            const auto lookup = [&env] (const char* name) { return env.at (name); };
            EXPECT_EQ (CContextCall::localeLanguage (lookup), juce::String (c.language))
                << c.lcAll << " | " << c.lcMessages << " | " << c.lang;
        }
    }

    // Runs both steps together, from the locale to the language and on to the target:
    // "no_NO.UTF-8" gives "no" and then "nb".
    TEST (DeepLTargets, TheTargetFollowsTheLocale)
    {
        const std::pair<const char*, const char*> cases[] = {
            { "de_DE.UTF-8", "de" }, { "no_NO.UTF-8", "nb" }, { "pt_BR.UTF-8", "pt" },
            { "en_US.UTF-8", "" },   { "C", "" },             { "ca_ES", "" },
        };
        for (const auto& [lang, target] : cases)
        {
            auto services = CContextCall::Services::system();
            // The captured lang is a juce::String of its own, so the function stored in the
            // services does not depend on the loop variable. The other variables read as empty,
            // which leaves the decision to LANG.
            services.environment = [lang = juce::String (lang)] (const char* name)
            { return juce::String (name) == "LANG" ? lang : juce::String(); };
            const CContextCall call (services);
            EXPECT_EQ (call.getDeepLTargetLanguage(), juce::String (target)) << lang;
        }
    }

    // A slash gets a backslash in front before escaping, so "/" turns into "\/" and then "%5C%2F";
    // a bare slash would read as one of the separators in "#en/de/text". Other characters are
    // escaped by their UTF-8 bytes, so one accented letter gives two groups. Letters, "-", "_",
    // ".", "~", "$" and round brackets stay as they are.
    TEST (TranslatorAddress, TheTextIsEscapedForTheFragment)
    {
        const std::pair<juce::String, const char*> cases[] = {
            { "a/b", "a%5C%2Fb" },
            { "a b", "a%20b" },
            { juce::String::fromUTF8 ("\xc3\xa9"), "%C3%A9" },
            { "Cut-off_freq.~(Hz)", "Cut-off_freq.~(Hz)" },
            { "#?&=+%", "%23%3F%26%3D%2B%25" },
            { "say \"hi\" $(x)", "say%20%22hi%22%20%24(x)" },
            { "two\nlines", "two%0Alines" },
        };
        for (const auto& [text, escaped] : cases)
            EXPECT_EQ (CContextCall::escapeForFragment (text), juce::String (escaped)) << text;
    }

    // With a target the address is the page plus "#en/", the target, "/" and the escaped text.
    // With an empty target the text is left out altogether and the page stays unchanged.
    TEST (TranslatorAddress, TheFragmentOnlyWithATarget)
    {
        const juce::String page ("https://translator.example/page");
        EXPECT_EQ (CContextCall::translatorAddress (page, "a/b c", "de"), page + "#en/de/a%5C%2Fb%20c");
        EXPECT_EQ (CContextCall::translatorAddress (page, "a/b c", ""), page);
    }

    // The paste keys are chosen when compiling, so one build can check only the wording of its own
    // platform.
    TEST (TranslatorAddress, TheBoxNamesThePasteKeysOfThisPlatform)
    {
        const auto message = CContextCall::boxMessage ("Filter cut-off");
        EXPECT_TRUE (message.startsWith ("{ Filter cut-off }\n\n[OK] opens the DeepL translator in your browser"));
       #if JUCE_MAC
        EXPECT_TRUE (message.contains ("paste: Cmd+V\n\n"));
       #else
        EXPECT_TRUE (message.contains ("paste: Ctrl+V\n\n"));
        EXPECT_FALSE (message.contains ("Cmd"));
       #endif
        EXPECT_TRUE (message.endsWith ("[Cancel]: the text stays in the clipboard, paste it where you wish."));
    }

    //==============================================================================
    // A window with a panel that has a tooltip, a knob with its own inside it, and a
    // plain area without one. The system is replaced by recorders.
    struct Gesture : ::testing::Test
    {
        // The layout gives three cases for the tooltip search: the knob has its own tip, the plain
        // area has none but lies in a panel that does, and the untipped area sits directly in the
        // window, where nothing above it has one either.
        Gesture()
        {
            window.setSize (804, 440);
            window.addAndMakeVisible (panel);
            panel.setBounds (100, 100, 300, 200);
            panel.setTooltip ("Panel tip");
            panel.addAndMakeVisible (knob);
            knob.setBounds (10, 10, 50, 50);
            knob.setTooltip ("Knob/Cut off");
            panel.addAndMakeVisible (plainArea);
            plainArea.setBounds (100, 10, 50, 50);
            window.addAndMakeVisible (untipped);
            untipped.setBounds (500, 100, 50, 50);
        }

        // Drops the listener, and with it an open box, while the window and the lists its
        // recorders write to are still alive.
        ~Gesture() override { call.reset(); }

        void SetUp() override
        {
            // A skip in SetUp also keeps the test body from running, so no gesture is made without
            // a display.
            if (! velloro::test::hasDisplay())
                GTEST_SKIP() << "the box is a window component: needs a display";
        }

        // The recorders write to this fixture's lists, so they must not outlive it. The locale is
        // fixed to German, which makes the expected addresses independent of the machine's own
        // settings.
        CContextCall::Services recorders()
        {
            CContextCall::Services s;
            s.copyToClipboard = [this] (const juce::String& t) { clipboard.add (t); };
            s.openAddress = [this] (const juce::String& a) { opened.add (a); };
            s.environment = [] (const char* name) { return juce::String (name) == "LANG" ? juce::String ("de_DE.UTF-8") : juce::String(); };
            return s;
        }

        // commandModifier is Cmd on a Mac and Ctrl on other desktops, so the same flags stand for
        // the gesture on each platform.
        static constexpr int gestureMods = juce::ModifierKeys::shiftModifier | juce::ModifierKeys::commandModifier
                                           | juce::ModifierKeys::leftButtonModifier;

        // Hands the event straight to the listener, with c as the component that was hit. The
        // search for a tooltip starts there; no real pointer or event dispatch takes part.
        void press (juce::Component& c, int mods = gestureMods)
        {
            call->mouseDown (velloro::test::mouseEventOn (c, { 5.0f, 5.0f }, juce::ModifierKeys (mods)));
        }

        // Looks at direct children only, which is enough because the box is added to the window
        // itself.
        int boxesIn (juce::Component& c) const
        {
            int n = 0;
            for (auto* child : c.getChildren())
                n += dynamic_cast<juce::AlertWindow*> (child) != nullptr ? 1 : 0;
            return n;
        }

        // Gives nullptr when no button carries the text; answer() checks for that before it
        // clicks.
        static juce::Button* buttonOf (juce::AlertWindow& box, const juce::String& text)
        {
            for (auto* child : box.getChildren())
                if (auto* b = dynamic_cast<juce::TextButton*> (child); b != nullptr && b->getButtonText() == text)
                    return b;
            return nullptr;
        }

        // Answers the box as a user would and waits until the answer is handled.
        void answer (const juce::String& buttonText)
        {
            auto* box = call->getMessageBox();
            ASSERT_NE (box, nullptr);
            auto* button = buttonOf (*box, buttonText);
            ASSERT_NE (button, nullptr) << buttonText;
            // triggerClick only posts the click, so the message loop has to run before the box
            // reacts. The wait ends once the listener has let go of its box; after that the lists
            // can be compared.
            button->triggerClick();
            EXPECT_TRUE (velloro::test::runMessageLoopUntil ([this] { return call->getMessageBox() == nullptr; }));
        }

        juce::Component window;
        // A plain juce::Component carries no tooltip, so the panel adds the client class that
        // does. The slider brings its own.
        struct TippedPanel : juce::Component, juce::SettableTooltipClient
        {
        } panel;
        juce::Slider knob;
        juce::Component plainArea, untipped;
        juce::StringArray clipboard, opened;
        // Declared last and so destroyed first: the recorders inside refer to the lists above, and
        // an open box is a child of the window.
        std::unique_ptr<CContextCall> call = std::make_unique<CContextCall> (recorders());
    };

    TEST_F (Gesture, CopiesTheKnobsTooltipAndOpensTheTranslatorOnOk)
    {
        press (knob);
        EXPECT_EQ (clipboard, juce::StringArray ("Knob/Cut off"));

        auto* box = call->getMessageBox();
        ASSERT_NE (box, nullptr);
        // The box is a child of the window and not a desktop window of its own, yet still modal.
        EXPECT_EQ (box->getParentComponent(), &window);
        EXPECT_TRUE (box->isVisible());
        EXPECT_FALSE (box->isOnDesktop());
        EXPECT_TRUE (box->isCurrentlyModal());
        EXPECT_EQ (box->getBounds().getCentre(), window.getLocalBounds().getCentre());
        EXPECT_EQ (box->getName(), "Tooltip copied - ready for translation");
        // The message is read back through the description, which holds the title, a full stop
        // with a blank, and then the message.
        EXPECT_EQ (box->getDescription(), box->getName() + ". " + CContextCall::boxMessage ("Knob/Cut off"));
        EXPECT_EQ (box->getNumButtons(), 2);
        EXPECT_EQ (opened.size(), 0) << "nothing opens before the answer";

        answer ("OK");
        // Handed over exactly as built: the fragment is not escaped a second time.
        EXPECT_EQ (opened, juce::StringArray (kelvarine::BuildInfo::translatorPage() + "#en/de/Knob%5C%2FCut%20off"));
        EXPECT_EQ (boxesIn (window), 0);
        // The text was copied by the press itself; the answer adds no second copy.
        EXPECT_EQ (clipboard.size(), 1);
    }

    TEST_F (Gesture, PicturesInBothThemes)
    {
        kelvarine::OstrelLookAndFeel_V2 look;
        window.setLookAndFeel (&look);
        for (bool dark : { true, false })
        {
            velloro::test::applyTheme (look, dark);
            press (knob);
            const auto image = velloro::test::snapshot (window, 1.0f, look.findColour (juce::ResizableWindow::backgroundColourId));
            velloro::test::savePicture (image, juce::String ("tooltip-copy-box-") + (dark ? "dark" : "light"));
            // Each box is answered before the theme changes, so each picture shows a box made
            // under its own theme.
            answer ("Cancel");
        }
        // The look is a local object, so the window has to let go of it before the test ends.
        window.setLookAndFeel (nullptr);
    }

    // The box is made before it has a parent; its text must still be laid out in
    // the window's colours (dark on the light theme's fill).
    TEST_F (Gesture, TheBoxTextTakesTheWindowsLook)
    {
        kelvarine::OstrelLookAndFeel_V2 look;
        velloro::test::applyTheme (look, false);
        window.setLookAndFeel (&look);
        press (knob);
        auto* box = call->getMessageBox();
        ASSERT_NE (box, nullptr);

        const auto image = velloro::test::snapshot (window);
        const auto text = look.findColour (juce::AlertWindow::textColourId);
        // Counts only inside the box, 8 pixels in from its edge. The tolerance of 60 lets the
        // softened edges of the letters count as text too.
        const int inText = velloro::test::countPixels (image, box->getBounds().reduced (8),
                                                       [text] (juce::Colour c) { return velloro::test::near (c, text, 60); });
        EXPECT_GT (inText, 1000) << "the message is drawn in the window's text colour";
        EXPECT_LE (box->getWidth(), window.getWidth());
        answer ("Cancel");
        window.setLookAndFeel (nullptr);
    }

    // Copying happens at the press and opening only at OK, so Cancel has nothing to undo and the
    // text stays.
    TEST_F (Gesture, CancelKeepsTheTextOnTheClipboardAndOpensNothing)
    {
        press (knob);
        answer ("Cancel");
        EXPECT_EQ (opened.size(), 0);
        EXPECT_EQ (clipboard, juce::StringArray ("Knob/Cut off"));
        EXPECT_EQ (boxesIn (window), 0);
    }

    // The plain area offers no tooltip, so the search climbs to its parent, the panel. The knob
    // beside it is not an ancestor and its tip plays no part.
    TEST_F (Gesture, APlainAreaCopiesItsNearestAncestorsTooltip)
    {
        press (plainArea);
        EXPECT_EQ (clipboard, juce::StringArray ("Panel tip"));
        EXPECT_NE (call->getMessageBox(), nullptr);
    }

    TEST_F (Gesture, OnlyShiftCommandAndTheLeftButtonTogetherStartIt)
    {
        using M = juce::ModifierKeys;
        // Each set lacks a part of the gesture: both keys, one of the two keys, the left button
        // (with the right one in its place), or a button at all.
        const int others[] = { M::leftButtonModifier,
                               M::shiftModifier | M::leftButtonModifier,
                               M::commandModifier | M::leftButtonModifier,
                               M::shiftModifier | M::commandModifier | M::rightButtonModifier,
                               M::shiftModifier | M::commandModifier };
        for (int mods : others)
            press (knob, mods);
        EXPECT_EQ (clipboard.size(), 0);
        EXPECT_EQ (call->getMessageBox(), nullptr);

        // The three flags have to be present but need not be the only ones, so Alt on top still
        // starts the gesture.
        press (knob, gestureMods | M::altModifier);
        EXPECT_EQ (clipboard, juce::StringArray ("Knob/Cut off")) << "further keys held do not matter";
    }

    // The search ends at the window without a tip. An empty result must leave the clipboard alone,
    // or a stray click would wipe what the user had copied.
    TEST_F (Gesture, NoTooltipUpTheChainDoesNothing)
    {
        press (untipped);
        EXPECT_EQ (clipboard.size(), 0);
        EXPECT_EQ (call->getMessageBox(), nullptr);
        EXPECT_EQ (boxesIn (window), 0);
    }

    TEST_F (Gesture, ASecondGestureReplacesTheOpenBox)
    {
        press (plainArea);
        // A SafePointer turns null when its component is deleted, so it can be compared after the
        // second press without touching a dead box.
        juce::Component::SafePointer<juce::Component> first (call->getMessageBox());
        press (knob);

        EXPECT_EQ (first, nullptr) << "the first box is closed";
        EXPECT_EQ (boxesIn (window), 1);
        // Both presses copy, in order; replacing the box does not take back the first text.
        EXPECT_EQ (clipboard, juce::StringArray ({ "Panel tip", "Knob/Cut off" }));

        // The first box's late answer (Cancel) must not touch the second.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        // The short run of the message loop delivers callbacks still waiting from the first box.
        // Were one taken for an answer to the second, the listener would have let go of it here.
        EXPECT_NE (call->getMessageBox(), nullptr);

        answer ("OK");
        EXPECT_EQ (opened, juce::StringArray (kelvarine::BuildInfo::translatorPage() + "#en/de/Knob%5C%2FCut%20off"));
    }

    // "en_GB.UTF-8" gives English, which has no target, so OK opens the page without a fragment.
    // The listener gets its services when it is made, hence the new one.
    TEST_F (Gesture, WithoutATargetLanguageTheBarePageOpens)
    {
        auto services = recorders();
        services.environment = [] (const char* name) { return juce::String (name) == "LANG" ? juce::String ("en_GB.UTF-8") : juce::String(); };
        call = std::make_unique<CContextCall> (services);

        press (knob);
        answer ("OK");
        EXPECT_EQ (opened, juce::StringArray (kelvarine::BuildInfo::translatorPage()));
    }

    TEST_F (Gesture, DestroyingTheListenerClosesItsBox)
    {
        press (knob);
        juce::Component::SafePointer<juce::Component> box (call->getMessageBox());
        ASSERT_NE (box, nullptr);

        // Destroying the listener deletes the box at once, before any message runs, so no box is
        // left that could call back into it.
        call.reset();
        EXPECT_EQ (box, nullptr);
        EXPECT_EQ (boxesIn (window), 0);
        // Lets callbacks that were already posted arrive after the listener is gone; they must not
        // open an address.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        EXPECT_EQ (opened.size(), 0);
    }
}
