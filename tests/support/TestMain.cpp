// Every test process gets a fresh, empty HOME (and so fresh music, settings and
// data folders) and a running message manager.
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <string>

namespace
{
    // A bare X server (Xvfb without a window manager) lacks atoms the framework
    // names for every new window. The errors are harmless, but Xlib's default
    // handler ends the process on them; the framework installs its quiet handler
    // only in applications, so tests that show windows install one here.
    void ignoreXErrors()
    {
        using SetHandler = XErrorHandler (*) (XErrorHandler);
        if (void* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL))
            if (auto set = reinterpret_cast<SetHandler> (dlsym (x11, "XSetErrorHandler")))
                set ([] (Display*, XErrorEvent*) { return 0; });
    }
}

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

    ignoreXErrors();

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juceInit;
        result = RUN_ALL_TESTS();
    }

    std::error_code ec;
    std::filesystem::remove_all (home, ec);
    return result;
}
