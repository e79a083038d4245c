/*
 * Gives preset tests empty preset folders and a live processor, with helpers that write small
 * preset files and list the names a manager holds. Both folders are emptied before the processor
 * is built, so it cannot pick up leftovers, and it is destroyed before they are deleted. A test
 * writes its files, calls makeManager and then loads the presets itself.
 */
#pragma once

#include <gtest/gtest.h>

#include "engine/PluginProcessor.h"
#include "presets/Kelvarine_Platform.h"
#include "presets/Kelvarine_Presets.h"

#include <map>

namespace velloro::test
{
    // A processor (for its parameter state) and empty user and factory folders
    // under the test's temporary HOME.
    class PresetFolders : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // This is the program's own user folder and its whole content is deleted, so HOME must
            // be redirected before these tests run.
            userDir = kelvarine::Platform::userPresetsDirectory();
            userDir.deleteRecursively();
            ASSERT_TRUE (userDir.createDirectory());
            factoryDir = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("factory-fixture");
            factoryDir.deleteRecursively();
            ASSERT_TRUE (factoryDir.createDirectory());
            processor = std::make_unique<DrovaneAudioProcessor>();
        }

        void TearDown() override
        {
            processor.reset();
            userDir.deleteRecursively();
            factoryDir.deleteRecursively();
        }

        std::unique_ptr<kelvarine::PresetManager> makeManager()
        {
            auto manager = std::make_unique<kelvarine::PresetManager> (processor->apvts);
            // Has to be set before loading, so that the scan finds the fixture's presets and not
            // the shipped ones.
            manager->factoryDirectory = factoryDir;
            return manager;
        }

        // A small preset document: PROGRAM, the given PARAMs, NOTES.
        static juce::String presetXml (const juce::String& name, const juce::String& type = {},
                                       const juce::String& author = {},
                                       const std::map<juce::String, juce::String>& params = {},
                                       const juce::String& root = "Velloro_Synth")
        {
            // Text is inserted as it stands, so a name with a quote or ampersand must be passed
            // already escaped.
            juce::String s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root + ">\n";
            s << "  <PROGRAM NAME=\"" << name << "\" TYPE=\"" << type << "\" AUTHOR=\"" << author << "\"/>\n";
            // The map yields ids in alphabetical order, not in the processor's parameter order.
            for (const auto& [id, value] : params)
                s << "  <PARAM id=\"" << id << "\" value=\"" << value << "\"/>\n";
            s << "  <NOTES TEXT=\"notes of " << name << "\"/>\n</" << root << ">\n";
            return s;
        }

        static juce::File write (const juce::File& file, const juce::String& text)
        {
            file.getParentDirectory().createDirectory();
            // The explicit line ending stops the framework from turning it into CR LF, so the file
            // matches the given text and can be compared with it later.
            EXPECT_TRUE (file.replaceWithText (text, false, false, "\n"));
            return file;
        }

        static std::vector<juce::String> names (const kelvarine::PresetManager& m)
        {
            std::vector<juce::String> list;
            for (auto* p : m.getFilteredPresets())
                list.push_back (p->name);
            return list;
        }

        juce::File userDir, factoryDir;
        std::unique_ptr<DrovaneAudioProcessor> processor;
    };
}
