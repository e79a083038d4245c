#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

#include "ui/editor/CContextCall.h"
#include "ui/editor/StructSetting.h"

class DrovaneAudioProcessor;
class MainWindow;

// The plug-in editor: it holds the user-interface settings, builds the one main
// window and scales its 804 x 440 design grid as a whole to the editor's width.
// The height always follows the width in the ratio 440:804.
class DrovaneAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit DrovaneAudioProcessorEditor (DrovaneAudioProcessor&);
    ~DrovaneAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    static constexpr int designWidth = 804, designHeight = 440;
    static constexpr int minimumWidth = 600, maximumWidth = 1920;

    // 440 / 804 in single precision; every height is this product in single precision.
    static constexpr float aspect = 0.5472637f;

    // The first size rounds, every later one truncates.
    static int firstHeightFor (int width) noexcept { return (int) ((float) width * aspect + 0.5f); }
    static int heightFor (int width) noexcept { return (int) ((float) width * aspect); }

    // The stored width as the window opens: a damaged setting can neither empty the
    // window nor make it larger than the monitor (or the normal maximum).
    static int openingWidth (int storedWidth, int monitorWidth) noexcept
    {
        return juce::jlimit (minimumWidth, std::max (maximumWidth, monitorWidth), storedWidth);
    }

    DrovaneAudioProcessor& audioProcessor;   // the base class keeps only an AudioProcessor&
    std::unique_ptr<MainWindow> mainWindow;
    StructSetting setting;
    // Sees every press in the main window for the tooltip copy gesture. Last, so it
    // goes (closing a box it still shows) while the record is still there.
    CContextCall contextCall;

private:
    int monitorWidth() const;
    void scaleMainWindow();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DrovaneAudioProcessorEditor)
};
