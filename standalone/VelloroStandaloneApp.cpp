// The standalone application: the framework's plug-in window, settings file and
// quit handling, with one choice of ours. On a first start (no saved audio setup)
// a running JACK server is preferred to ALSA, whose "default" device would
// otherwise win even while JACK holds the sound card.
#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_plugin_client/utility/juce_CreatePluginFilter.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace
{
    constexpr const char* audioSetupKey = "audioSetup";   // the wrapper's saved device state

    void preferRunningJackServer (juce::AudioDeviceManager& devices, const juce::PropertySet* settings)
    {
        if (settings != nullptr && settings->containsKey (audioSetupKey))
            return;

        for (auto* type : devices.getAvailableDeviceTypes())
        {
            if (type->getTypeName() != "JACK")
                continue;
            // Lists devices only while a server runs; it never starts one.
            type->scanForDevices();
            if (! type->getDeviceNames (false).isEmpty() && devices.getCurrentAudioDeviceType() != type->getTypeName())
                devices.setCurrentAudioDeviceType (type->getTypeName(), true);
        }
    }

    class VelloroStandaloneApp : public juce::JUCEApplication
    {
    public:
        VelloroStandaloneApp()
        {
            juce::PropertiesFile::Options options;
            options.applicationName = getApplicationName();
            options.filenameSuffix = ".settings";
            options.osxLibrarySubFolder = "Application Support";
           #if JUCE_LINUX || JUCE_BSD
            options.folderName = "~/.config";
           #endif
            appProperties.setStorageParameters (options);
        }

        const juce::String getApplicationName() override { return juce::CharPointer_UTF8 (JucePlugin_Name); }
        const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
        bool moreThanOneInstanceAllowed() override { return true; }
        void anotherInstanceStarted (const juce::String&) override {}

        void initialise (const juce::String&) override
        {
            auto* settings = appProperties.getUserSettings();
            window = std::make_unique<juce::StandaloneFilterWindow> (
                getApplicationName(),
                juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                settings, false);
            preferRunningJackServer (window->getDeviceManager(), settings);
            window->setVisible (true);
        }

        void shutdown() override
        {
            window = nullptr;
            appProperties.saveIfNeeded();
        }

        void systemRequestedQuit() override
        {
            if (window != nullptr)
                window->pluginHolder->savePluginState();

            // Modal dialogs close first; the quit request comes back once they have.
            if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
            {
                juce::Timer::callAfterDelay (100, []
                {
                    if (auto* app = juce::JUCEApplicationBase::getInstance())
                        app->systemRequestedQuit();
                });
            }
            else
            {
                quit();
            }
        }

    private:
        juce::ApplicationProperties appProperties;
        std::unique_ptr<juce::StandaloneFilterWindow> window;
    };
}

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication() { return new VelloroStandaloneApp(); }
