#pragma once

// A real processor with the main window's three arrays, as the knob panels receive
// them, and a master mix bar built on them.
#include <gtest/gtest.h>

#include "engine/PluginProcessor.h"
#include "support/TestHelpers.h"
#include "ui/controls/MasterMixBar.h"
#include "ui/theme/Ostrel_LookAndFeel_V2.h"

namespace velloro::test
{
    // Attachments go before the knobs they bind.
    struct PanelArrays
    {
        ~PanelArrays()
        {
            for (auto& a : atts)
                a.reset();
        }

        DrovaneAudioProcessor processor;
        kelvarine::KnobArray knobs;
        kelvarine::AttachmentArray atts;
        kelvarine::LabelArray labels;
    };

    struct MixBarFixture : ::testing::Test, PanelArrays
    {
        std::unique_ptr<MasterMixBar> bar;

        ~MixBarFixture() override { bar.reset(); }

        MasterMixBar& build()
        {
            bar = std::make_unique<MasterMixBar> (processor, knobs.data(), labels.data(), atts.data());
            bar->setBounds (1, 324, 802, 51);
            return *bar;
        }

        juce::RangedAudioParameter& param (const char* id) { return *processor.apvts.getParameter (id); }
        kelvarine::SliderKnob& knob (const char* id) { return *knobs[(size_t) findParamRow (id)]; }
        kelvarine::NameDisplay& label (const char* id) { return *labels[(size_t) findParamRow (id)]; }

        void setSwitch (const char* id, bool on) { param (id).setValueNotifyingHost (on ? 1.0f : 0.0f); }

        // Lets the parameter state copy the values of `ids` into its tree, and so into the undo history.
        void flushStateTree (std::initializer_list<const char*> ids)
        {
            ASSERT_TRUE (runMessageLoopUntil ([&]
            {
                for (auto* id : ids)
                {
                    const auto tree = processor.apvts.state.getChildWithProperty ("id", juce::String (id));
                    if (std::abs ((float) tree.getProperty ("value") - processor.apvts.getRawParameterValue (id)->load()) > 1.0e-6f)
                        return false;
                }
                return true;
            }));
        }
    };
}
