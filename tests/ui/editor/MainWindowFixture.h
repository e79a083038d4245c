#pragma once

// A main window built on a processor of its own, with the editor's settings record.
#include <gtest/gtest.h>

#include <memory>

#include "engine/PluginProcessor.h"
#include "support/DesktopHelpers.h"
#include "ui/editor/MainWindow.h"
#include "ui/theme/SharedUIConstants.h"

namespace velloro::test
{
    struct MainWindowBuild : ::testing::Test
    {
        void SetUp() override
        {
            VELLORO_REQUIRE_DISPLAY();
            processor = std::make_unique<DrovaneAudioProcessor>();
            setting.folder = processor->dataFolderPath;
        }

        void TearDown() override
        {
            window.reset();
            processor.reset();
            kelvarine::rewritePanelColours (true);   // the theme's colours are shared by the whole process
        }

        MainWindow& build (StructSetting* s)
        {
            window = std::make_unique<MainWindow> (*processor, s);
            return *window;
        }

        MainWindow& build() { return build (&setting); }

        static juce::Rectangle<int> rect (int x, int y, int w, int h) { return { x, y, w, h }; }

        std::unique_ptr<DrovaneAudioProcessor> processor;
        StructSetting setting;
        std::unique_ptr<MainWindow> window;
    };
}
