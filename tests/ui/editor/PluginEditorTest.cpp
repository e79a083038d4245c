// The editor: its size from the width, the scaled main window and the default look.
#include <gtest/gtest.h>

#include "engine/PluginProcessor.h"
#include "support/DesktopHelpers.h"
#include "tests/ui/editor/OpenEditor.h"
#include "ui/editor/MainWindow.h"
#include "ui/editor/PluginEditor.h"

using Editor = DrovaneAudioProcessorEditor;

namespace
{
    // Tests the editor's sizing as plain arithmetic first, then on a live editor opened through
    // the processor. The fixture removes any stored settings before opening, so the editor starts
    // from its defaults, and it closes the editor while the processor still exists because the
    // closing step calls back into it. The live tests resize the editor and look at the main
    // window inside, which keeps a fixed size of 804 by 440 and is fitted by a scale transform.
    // They also follow the desktop's default look as editors come and go.
    struct EditorOnProcessor : ::testing::Test
    {
        void SetUp() override
        {
            VELLORO_REQUIRE_DISPLAY();
            processor = std::make_unique<DrovaneAudioProcessor>();
            juce::File (processor->dataFolderPath + "Settings.xml").deleteFile();   // an earlier editor of this process wrote one
            editor = velloro::test::openEditor (*processor);
            ASSERT_NE (editor, nullptr);
            ASSERT_NE (editor->mainWindow, nullptr);
        }

        void TearDown() override
        {
            // The editor's deleter calls the processor, so this order matters. A null editor is
            // fine here, as the pointer then skips its deleter.
            editor.reset();
            processor.reset();
        }

        MainWindow& window() { return *editor->mainWindow; }

        std::unique_ptr<DrovaneAudioProcessor> processor;
        velloro::test::OpenEditor editor;
    };

    // Asks for the type and not for an address, so it can be used after the window that owned the
    // look is gone.
    bool isMainLook (const juce::LookAndFeel& lf) { return dynamic_cast<const kelvarine::OstrelLookAndFeel_V2*> (&lf) != nullptr; }
}

TEST (EditorGeometry, HeightFollowsTheWidth)
{
    struct Row { int width, first, later; };
    // The height is width * 440 / 804, rounded at first and cut off later: 1238 gives 677.51, so
    // 678 and then 677; 1920 gives 1050.75, so 1051 and then 1050.
    for (const auto& r : { Row { 600, 328, 328 }, Row { 700, 383, 383 }, Row { 1024, 560, 560 },
                           Row { 1238, 678, 677 }, Row { 1920, 1051, 1050 } })
    {
        EXPECT_EQ (Editor::firstHeightFor (r.width), r.first) << r.width;
        EXPECT_EQ (Editor::heightFor (r.width), r.later) << r.width;
    }
}

TEST (EditorGeometry, StoredWidthIsClampedAsTheWindowOpens)
{
    // The upper limit is the larger of 1920 and the monitor's width, the lower one is 600. A width
    // inside these limits is kept even when the monitor is narrower, as the last row shows.
    EXPECT_EQ (Editor::openingWidth (0, 2560), 600);
    EXPECT_EQ (Editor::openingWidth (-5, 2560), 600);
    EXPECT_EQ (Editor::openingWidth (100000, 2560), 2560);   // up to the monitor's width
    EXPECT_EQ (Editor::openingWidth (100000, 1280), 1920);   // never below the normal maximum
    EXPECT_EQ (Editor::openingWidth (700, 2560), 700);
    EXPECT_EQ (Editor::openingWidth (1238, 1024), 1238);
}

TEST_F (EditorOnProcessor, OpensAtTheDefaultWidthWithoutASettingsFile)
{
    ASSERT_FALSE (editor->setting.getFile().exists());
    EXPECT_EQ (editor->getWidth(), 1238);
    // The opened editor already has the cut-off height, not the rounded 678.
    EXPECT_EQ (editor->getHeight(), 677);
    EXPECT_EQ (window().getBounds(), juce::Rectangle<int> (0, 0, 804, 440));
    const float k = 1238.0f / 804.0f;
    EXPECT_TRUE (window().getTransform() == juce::AffineTransform::scale (k, k));
    EXPECT_EQ (window().currentWidth, 1238);
    EXPECT_EQ (editor->setting.folder, processor->dataFolderPath);
    EXPECT_TRUE (editor->isResizable());
}

TEST_F (EditorOnProcessor, EveryResizeEndsOnTheWidthsHeight)
{
    for (int w : { 600, 700, 1024, 1238, 1920 })
    {
        editor->setSize (w, 100);   // whatever height the host asks for
        EXPECT_EQ (editor->getHeight(), Editor::heightFor (w)) << w;
        EXPECT_EQ (window().currentWidth, w);
        const float k = (float) w / 804.0f;
        EXPECT_TRUE (window().getTransform() == juce::AffineTransform::scale (k, k)) << w;
        EXPECT_EQ (window().getBounds(), juce::Rectangle<int> (0, 0, 804, 440));
    }
}

TEST_F (EditorOnProcessor, MaximumWidthIsTheMonitorsAfterAResize)
{
    editor->setSize (1000, 10);
    ASSERT_NE (editor->getConstrainer(), nullptr);
    const auto monitor = juce::Desktop::getInstance().getDisplays().getDisplayForRect (editor->getScreenBounds())->userArea;
    // Unlike the opening width, this limit has no floor of 1920. The height limits are the rounded
    // heights for 600 and 1920, so the maximum is 1051 although a resize to 1920 ends on 1050.
    EXPECT_EQ (editor->getConstrainer()->getMaximumWidth(), monitor.getWidth());
    EXPECT_EQ (editor->getConstrainer()->getMinimumWidth(), 600);
    EXPECT_EQ (editor->getConstrainer()->getMinimumHeight(), 328);
    EXPECT_EQ (editor->getConstrainer()->getMaximumHeight(), 1051);
}

TEST_F (EditorOnProcessor, TheMainLookIsTheDefaultWhileTheWindowLives)
{
    auto& first = juce::Desktop::getInstance().getDefaultLookAndFeel();
    EXPECT_EQ (&first, window().mainLookAndFeel.get());

    // the wrapper's reset builds a second editor, which installs its own look
    editor.reset();
    EXPECT_FALSE (isMainLook (juce::Desktop::getInstance().getDefaultLookAndFeel()));
    editor = velloro::test::openEditor (*processor);
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (&juce::Desktop::getInstance().getDefaultLookAndFeel(), window().mainLookAndFeel.get());

    editor.reset();
    EXPECT_FALSE (isMainLook (juce::Desktop::getInstance().getDefaultLookAndFeel()));
}

TEST_F (EditorOnProcessor, GreyOnlyWhereNoMainWindowIs)
{
    juce::Image image (juce::Image::ARGB, 4, 4, true);
    juce::Graphics g (image);
    // Calling paint directly draws the editor without its children, and the image starts out
    // transparent, so the grey can only come from the editor itself.
    editor->paint (g);
    EXPECT_EQ (image.getPixelAt (1, 1), juce::Colour (0xff808080));
}
