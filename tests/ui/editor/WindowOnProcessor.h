#pragma once

// A main window on a processor of its own, with the editor's settings record, as
// the editor builds it (without the editor around it).
#include <gtest/gtest.h>

#include <memory>

#include "engine/PluginProcessor.h"
#include "support/DesktopHelpers.h"
#include "ui/editor/MainWindow.h"

namespace velloro::test
{
    struct WindowOnProcessor : ::testing::Test
    {
        void SetUp() override
        {
            VELLORO_REQUIRE_DISPLAY();
            processor = std::make_unique<DrovaneAudioProcessor>();
            setting.folder = processor->dataFolderPath;
            setting.getFile().deleteFile();   // an earlier window of this process wrote one
        }

        void TearDown() override
        {
            window.reset();
            processor.reset();
        }

        // With the settings record, as the editor builds it, or without one.
        MainWindow& build (StructSetting* s)
        {
            window.reset();
            window = std::make_unique<MainWindow> (*processor, s);
            return *window;
        }

        MainWindow& build() { return build (&setting); }

        std::unique_ptr<DrovaneAudioProcessor> processor;
        StructSetting setting;
        std::unique_ptr<MainWindow> window;
    };
}
