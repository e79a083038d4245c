// Every test process gets a fresh, empty HOME (and so fresh music, settings and
// data folders); one with the window's modules also a running message manager.
#include <gtest/gtest.h>

#if JUCE_MODULE_AVAILABLE_juce_gui_basics
 #include <juce_events/juce_events.h>
 #include <juce_gui_basics/juce_gui_basics.h>

 #include "support/DesktopHelpers.h"
#endif

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <memory>
#include <string>

#if JUCE_MODULE_AVAILABLE_juce_gui_basics
namespace
{
    // A bare X server (Xvfb without a window manager) lacks atoms the framework
    // names for every new window. The errors are harmless, but Xlib's default
    // handler ends the process on them; the framework installs its quiet handler
    // only in applications, so the tests install one here.
    void ignoreXErrors()
    {
        using Handler = int (*) (void*, void*);
        using SetHandler = Handler (*) (Handler);
        if (void* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL))
            if (auto set = reinterpret_cast<SetHandler> (dlsym (x11, "XSetErrorHandler")))
                set ([] (void*, void*) { return 0; });
    }

    // Fails a test that shows a window without holding a display turn: beside other
    // tests it could take their focus or lose its own. Windows that were there when
    // the test began (a menu still closing) do not count. The windows are looked at
    // whenever the test runs the message loop.
    class WindowsNeedADisplayTurn : public ::testing::EmptyTestEventListener,
                                    private juce::Timer
    {
    public:
        ~WindowsNeedADisplayTurn() override { stopTimer(); }

    private:
        void OnTestStart (const ::testing::TestInfo&) override
        {
            before.clear();
            for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
                before.add (juce::ComponentPeer::getPeer (i));
            shownWithoutTurn = false;
            startTimer (2);
        }

        void OnTestEnd (const ::testing::TestInfo&) override
        {
            stopTimer();
            if (shownWithoutTurn)
                ADD_FAILURE() << "a window was on the screen without a display turn (velloro::test::DisplayTurn, "
                                 "or a DesktopWindow, in support/DesktopHelpers.h)";
        }

        void timerCallback() override
        {
            if (velloro::test::DisplayTurn::isHeld())
                return;
            for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
                if (auto* peer = juce::ComponentPeer::getPeer (i); ! before.contains (peer) && peer->getComponent().isShowing())
                    shownWithoutTurn = true;
        }

        juce::Array<juce::ComponentPeer*> before;
        bool shownWithoutTurn = false;
    };

    int runTests()
    {
        ignoreXErrors();
        juce::ScopedJuceInitialiser_GUI juceInit;
        auto& listeners = ::testing::UnitTest::GetInstance()->listeners();
        auto* guard = new WindowsNeedADisplayTurn();
        listeners.Append (guard);
        const int result = RUN_ALL_TESTS();
        // Gone while the message manager still runs its timers.
        delete listeners.Release (guard);
        return result;
    }
}
#else
namespace
{
    int runTests() { return RUN_ALL_TESTS(); }
}
#endif

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    char pattern[] = "/tmp/velloro-test-XXXXXX";
    const char* home = mkdtemp (pattern);
    if (home == nullptr)
        return 1;
    setenv ("HOME", home, 1);
    for (const char* var : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_MUSIC_DIR", "XDG_DOCUMENTS_DIR" })
        unsetenv (var);

    const int result = runTests();

    std::error_code ec;
    std::filesystem::remove_all (home, ec);
    return result;
}
