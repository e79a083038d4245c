#pragma once

// The preset toolbar and save panel as the main window holds them: on an 804 x 440
// window, the main look as the application default, the toolbar look on the panels,
// the processor's own preset library (the factory presets) and undo history.
#include <gtest/gtest.h>

#include "presets/PresetFixtures.h"
#include "support/DesktopHelpers.h"
#include "support/TestHelpers.h"
#include "ui/presets/PresetsToolbar.h"
#include "ui/theme/LookAndFeel_SimplyCenteredTextButtons.h"
#include "ui/theme/Ostrel_LookAndFeel_V2.h"

#include <memory>
#include <vector>

namespace velloro::test
{
    // Paints what the main window paints under the toolbar strip.
    struct WindowBackdrop : public juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (findColour (juce::ResizableWindow::backgroundColourId)); }
    };

    class PresetsUi : public PresetFolders
    {
    protected:
        void SetUp() override
        {
            VELLORO_REQUIRE_DISPLAY();

            PresetFolders::SetUp();
            juce::Desktop::getInstance().setDefaultLookAndFeel (&mainLook);
            window.setSize (804, 440);

            // Every load the library makes, by preset name.
            manager().onPresetChange = [this] (const kelvarine::Preset* p) { loads.push_back (p != nullptr ? p->name : "(null)"); };
        }

        void TearDown() override
        {
            ownedToolbar.reset();
            juce::Desktop::getInstance().setDefaultLookAndFeel (nullptr);
            PresetFolders::TearDown();
        }

        kelvarine::PresetManager& manager() { return processor->presetManager; }

        // The toolbar where the main window puts it, with the toolbar look.
        kelvarine::PresetsToolbar& makeToolbar (juce::Rectangle<int> bounds = { 322, 382, 482, 24 })
        {
            ownedToolbar = std::make_unique<kelvarine::PresetsToolbar> (manager(), &processor->undoManager, processor->filterTreeState);
            ownedToolbar->setBounds (bounds);
            ownedToolbar->setPanelsLookAndFeel (&toolbarLook);
            window.addAndMakeVisible (*ownedToolbar);
            return *ownedToolbar;
        }

        bool loadByName (const juce::String& name)
        {
            const bool found = manager().loadPresetByName (name);
            loads.clear();
            return found;
        }

        // Changes the sound the way a knob does, and waits for the library to see it.
        void editParameter (const juce::String& id, float normalised)
        {
            processor->apvts.getParameter (id)->setValueNotifyingHost (normalised);
            EXPECT_TRUE (runMessageLoopUntil ([this] { return manager().program->modified; }));
        }

        float parameter (const juce::String& id) { return processor->apvts.getParameter (id)->getValue(); }

        static void click (juce::Button& b)
        {
            ASSERT_TRUE (b.isEnabled()) << b.getButtonText();
            b.onClick();
        }

        kelvarine::OstrelLookAndFeel_V2 mainLook;
        kelvarine::LookAndFeel_SimplyCenteredTextButtons toolbarLook;
        WindowBackdrop window;
        std::unique_ptr<kelvarine::PresetsToolbar> ownedToolbar;
        std::vector<juce::String> loads;
    };

    // The picture of an area of a component, written as NAME.png when
    // VELLORO_PICTURES_DIR names a folder (for looking at the panels by eye).
    inline juce::Image takePicture (juce::Component& c, juce::Rectangle<int> area, const juce::String& name, float scale = 2.0f)
    {
        auto image = c.createComponentSnapshot (area, true, scale);
        savePicture (image, name);
        return image;
    }
}
