// The microtuner panel: what it says of the microtuning service with and without a
// master, the scale-root slider's names and the root it stores.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include "engine/MTSClient.h"
#include "engine/PluginProcessor.h"
#include "tests/engine/FakeMTSService.h"
#include "support/TestHelpers.h"
#include "support/DesktopHelpers.h"
#include "tests/ui/theme/GraphicsProbe.h"
#include "ui/controls/GUIForScaleMicrotuner_MTS.h"
#include "ui/theme/Ostrel_LookAndFeel_V2.h"

using kelvarine::GUIForScaleMicrotuner_MTS;
using FakeService = velloro::test::FakeMTSService;

namespace
{
    // The first test calls a static helper alone; the others build the panel on a real processor
    // and read its label, areas and slider. The panel takes its status from whichever client the
    // processor holds at construction. A test that needs a connection therefore creates the fake
    // service, then a FakeClientFor to swap the client, then the panel, and scope takes them down
    // in reverse.
    const juce::String notConnected = " MTS-ESP Not Connected";

    // The processor's client replaced by one of the fake service for as long as it lives.
    struct FakeClientFor
    {
        // Only a reference is kept, so the processor must outlive this object. The old client
        // pointer is saved in the initialiser list, before the body overwrites it.
        explicit FakeClientFor (DrovaneAudioProcessor& p) : processor (p), own (p.mtsClient)
        {
            processor.mtsClient = MTS_RegisterClient (VELLORO_FAKE_MTS_PATH);
        }
        ~FakeClientFor()
        {
            // The fake client is released while the processor still holds its pointer; the
            // processor's own client was never deregistered here, so it can simply go back.
            MTS_DeregisterClient (processor.mtsClient);
            processor.mtsClient = own;
        }
        DrovaneAudioProcessor& processor;
        MTSClient* own;
    };
}

TEST (MicrotunerPanel, RootNamesWithoutOctave)
{
    const char* names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    for (int n = 0; n < 12; ++n)
        EXPECT_EQ (GUIForScaleMicrotuner_MTS::rootName (n), names[n]) << n;
    // A fractional value goes to the nearest note: 10.6 counts as 11, "B", where truncation would
    // give 10, "A#".
    EXPECT_EQ (GUIForScaleMicrotuner_MTS::rootName (10.6), "B");
    // The octave drops out: 127 = 10 x 12 + 7, and 7 is "G". Just outside 0 to 127 the name is
    // empty, not wrapped round.
    EXPECT_EQ (GUIForScaleMicrotuner_MTS::rootName (127.0), "G");
    EXPECT_EQ (GUIForScaleMicrotuner_MTS::rootName (128.0), "");
    EXPECT_EQ (GUIForScaleMicrotuner_MTS::rootName (-1.0), "");
}

TEST (MicrotunerPanel, StatusWithoutTheServiceWithTheFakeAndWithoutItsMaster)
{
    // No client at all gives an empty text, unlike a client without a service, which gives the
    // message.
    EXPECT_EQ (GUIForScaleMicrotuner_MTS::statusTextFor (nullptr), "");

    // the processor's own client: this machine has no service library
    DrovaneAudioProcessor processor;
    ASSERT_FALSE (processor.mtsClient->isLoaded());
    EXPECT_EQ (GUIForScaleMicrotuner_MTS::statusTextFor (processor.mtsClient), notConnected);
    EXPECT_EQ (GUIForScaleMicrotuner_MTS (processor).statusLabel.getText(), notConnected);

    FakeService fake;
    ASSERT_NE (fake.handle, nullptr) << dlerror();
    {
        FakeClientFor client (processor);
        // Octaves are numbered so that 60 is C3: 69 lies 9 semitones above it, hence A3.
        const juce::String connected = "File: Fake Scale\nRoot on file: A3 (69), Map starts at: C3\n"
                                       " Root can be transposed using the slider";
        EXPECT_EQ (GUIForScaleMicrotuner_MTS::statusTextFor (processor.mtsClient), connected);
        GUIForScaleMicrotuner_MTS panel (processor);
        EXPECT_EQ (panel.statusText, connected);
        EXPECT_EQ (panel.statusLabel.getText(), connected);

        // The client stays registered and only the master goes, yet the text is the same as
        // without any service.
        fake.setMaster (false);
        EXPECT_EQ (GUIForScaleMicrotuner_MTS::statusTextFor (processor.mtsClient), notConnected);
        // the panel keeps what it read when it was built
        EXPECT_EQ (panel.statusLabel.getText(), connected);
    }
}

TEST (MicrotunerPanel, SliderShowsTheRootAndStoresIt)
{
    DrovaneAudioProcessor processor;
    processor.scaleRoot.store (11);
    GUIForScaleMicrotuner_MTS panel (processor);
    auto& slider = panel.rootSlider;
    EXPECT_EQ (slider.getValue(), 11.0);
    EXPECT_EQ (slider.getMinimum(), 0.0);
    EXPECT_EQ (slider.getMaximum(), 11.0);
    EXPECT_EQ (slider.getInterval(), 1.0);
    EXPECT_EQ (slider.getTextFromValue (11.0), "B =Root");
    EXPECT_EQ (slider.getTextFromValue (0.0), "C =Root");
    EXPECT_EQ (slider.getSliderStyle(), juce::Slider::LinearHorizontal);

    // the stored root comes back through the handler once the notification arrives
    processor.scaleRoot.store (5);
    // The root was already 11, so 5 is stored first to show that the slider's pending notification
    // really writes. The wait ends early on success; the next line checks the result.
    velloro::test::runMessageLoopUntil ([&] { return processor.scaleRoot.load() == 11; }, 2000);
    EXPECT_EQ (processor.scaleRoot.load(), 11);

    slider.setValue (3.0, juce::sendNotificationSync);
    EXPECT_EQ (processor.scaleRoot.load(), 3);

    kelvarine::OstrelLookAndFeel_V2 look;
    panel.setLookAndFeel (&look);
    panel.setBounds (2, 18, 194, 56);
    // Areas are relative to the panel, so its origin (2, 18) does not appear. The width is 194
    // less 2 at each side, 190.
    EXPECT_EQ (panel.labelArea, juce::Rectangle<int> (2, 0, 190, 36));
    EXPECT_EQ (panel.statusLabel.getBounds(), panel.labelArea);
    EXPECT_FLOAT_EQ (panel.statusLabel.getFont().getHeight(), 9.0f);
    EXPECT_EQ (panel.sliderArea, juce::Rectangle<int> (2, 36, 190, 19));
    EXPECT_EQ (slider.getBounds(), panel.sliderArea);
    EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::TextBoxLeft);
    EXPECT_FALSE (slider.isTextBoxEditable());
    EXPECT_EQ (slider.getTextBoxWidth(), 64);
    EXPECT_EQ (slider.getTextBoxHeight(), 19);
    EXPECT_FALSE (panel.statusLabel.isEditableOnSingleClick());
    EXPECT_FALSE (panel.statusLabel.isEditableOnDoubleClick());
    // The look is declared after the panel and so destroyed before it; the panel must let go of it
    // first.
    panel.setLookAndFeel (nullptr);
}

TEST (MicrotunerPanel, RootZeroSendsNothing)
{
    DrovaneAudioProcessor processor;
    GUIForScaleMicrotuner_MTS panel (processor);
    int changes = 0;
    panel.rootSlider.onValueChange = [&] { ++changes; };
    // The condition is never true, so the loop runs its full 50 ms and a pending notification
    // would have time to be counted.
    velloro::test::runMessageLoopUntil ([] { return false; }, 50);
    EXPECT_EQ (changes, 0);
    EXPECT_EQ (processor.scaleRoot.load(), 0);
}

TEST (MicrotunerPanel, TiniesOfTheLayoutNeverGoNegative)
{
    DrovaneAudioProcessor processor;
    GUIForScaleMicrotuner_MTS panel (processor);
    // Margins of 2 + 2 from a width of 3 would leave -1; the area must stop at 0.
    panel.setBounds (0, 0, 3, 10);
    EXPECT_EQ (panel.labelArea, juce::Rectangle<int> (2, 0, 0, 0));
}

TEST (MicrotunerPanel, DrawsItsStatusInBothThemes)
{
    DrovaneAudioProcessor processor;
    FakeService fake;
    ASSERT_NE (fake.handle, nullptr) << dlerror();
    FakeClientFor client (processor);
    GUIForScaleMicrotuner_MTS panel (processor);
    kelvarine::OstrelLookAndFeel_V2 look;
    panel.setLookAndFeel (&look);
    panel.setBounds (0, 0, 194, 56);

    for (bool dark : { true, false })
    {
        velloro::test::applyTheme (look, dark);
        panel.statusLabel.setColour (juce::Label::textColourId, look.findColour (juce::Label::textColourId));
        const auto image = velloro::test::snapshot (panel, 2.0f, look.paletteColour (0));
        velloro::test::savePicture (image, juce::String ("microtuner-panel-") + (dark ? "dark" : "light"));
        const auto text = look.findColour (juce::Label::textColourId);
        // The snapshot is taken at scale 2, so the label's area is doubled to match its pixels.
        EXPECT_GT (velloro::test::countPixels (image, (panel.labelArea * 2), [&] (juce::Colour c)
        {
            // The tolerance of 40 also admits blended pixels at the edges of the glyphs.
            return velloro::test::near (c, text, 40);
        }), 50);
    }
    panel.setLookAndFeel (nullptr);
    // The panel colours are shared state outside the panel and the look, so they are set again for
    // whatever runs next.
    kelvarine::rewritePanelColours (true);
}
