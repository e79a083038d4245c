#include "ui/editor/PluginEditor.h"

#include "engine/PluginProcessor.h"
#include "ui/editor/MainWindow.h"

DrovaneAudioProcessorEditor::DrovaneAudioProcessorEditor (DrovaneAudioProcessor& p)
    : juce::AudioProcessorEditor (p), audioProcessor (p)
{
    setResizable (true, true);
    setResizeLimits (minimumWidth, firstHeightFor (minimumWidth), maximumWidth, firstHeightFor (maximumWidth));

    setting.folder = audioProcessor.dataFolderPath;
    if (setting.folder.isNotEmpty())
    {
        setting.setDefaults();
        readSettings (setting);
    }

    auto& storedWidth = setting.value[StructSetting::windowWidth];
    storedWidth = openingWidth (storedWidth, monitorWidth());
    setSize (storedWidth, firstHeightFor (storedWidth));

    mainWindow = std::make_unique<MainWindow> (audioProcessor, &setting);
    addAndMakeVisible (*mainWindow);
    mainWindow->addMouseListener (&contextCall, true);
    scaleMainWindow();
}

DrovaneAudioProcessorEditor::~DrovaneAudioProcessorEditor()
{
    // The main window writes the settings record back as it goes: the record outlives it.
    if (mainWindow != nullptr)
        mainWindow->removeMouseListener (&contextCall);
    // Reset by hand because setting is declared after mainWindow and would otherwise be destroyed
    // first.
    mainWindow.reset();
    setLookAndFeel (nullptr);
}

void DrovaneAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff808080));
}

void DrovaneAudioProcessorEditor::resized()
{
    const juce::MessageManagerLock lock;
    if (auto* limits = getConstrainer())
        limits->setMaximumWidth (monitorWidth());
    // The constructor's first setSize arrives here before the main window exists.
    if (mainWindow != nullptr)
        scaleMainWindow();
}

int DrovaneAudioProcessorEditor::monitorWidth() const
{
    if (auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (getScreenBounds()))
        return display->userArea.getWidth();
    return maximumWidth;
}

void DrovaneAudioProcessorEditor::scaleMainWindow()
{
    const float s = getDesktopScaleFactor();
    mainWindow->setBounds (0, 0, juce::roundToInt ((float) designWidth / s), juce::roundToInt ((float) designHeight / s));
    mainWindow->currentWidth = getWidth();

    if (mainWindow->isVisible())
    {
        // The child keeps its design-sized bounds and only the transform grows: a width of 1206
        // gives k = 1.5.
        const float k = (float) getWidth() / (float) designWidth;
        mainWindow->setTransform (juce::AffineTransform::scale (k, k));
        // Whatever height the host asked for, it follows the width; the resize this
        // causes finds the same size and stops.
        setSize (getWidth(), heightFor (getWidth()));
    }
}
