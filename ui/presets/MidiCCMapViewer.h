#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "engine/MidiCCLearnManager.h"

#include <functional>
#include <memory>
#include <vector>

namespace kelvarine
{
    // Read-only table of the controller map's bindings, taken when it is opened:
    // controller, parameter name and range, one row each. Shown in a call-out box
    // from the window's "CC Map View" button; a table taller than the window
    // scrolls.
    class MidiCCMapViewer : public juce::Component
    {
    public:
        MidiCCMapViewer();
        ~MidiCCMapViewer() override;

        void paint (juce::Graphics&) override;

        std::function<juce::String (const juce::String& parameterID)> nameForId;
        std::vector<MidiCCLearnManager::BindingInfo> bindings;

        // What a row shows: the controller only on the first row of its controller,
        // the range with two decimals.
        struct RowText
        {
            juce::String cc, name, min, max;
            bool reversed = false;   // min > max: a double arrow between the two
        };
        RowText rowText (size_t row) const;

        static constexpr int width = 310, rowHeight = 16, headerHeight = 42;

        // 310 x (16 max(n, 1) + 56).
        static juce::Rectangle<int> sizeFor (size_t numBindings);

        // The display name of the first parameter row with the ID, else the ID.
        static juce::String parameterDisplayName (const juce::String& parameterID);

        // A viewer of these bindings with its names and size.
        static std::unique_ptr<MidiCCMapViewer> create (std::vector<MidiCCLearnManager::BindingInfo>);

        // Opens the viewer in a call-out box inside `parent`, its arrow pointing at
        // `target` (any component inside `parent`, at any depth). When the table
        // would not fit between the target and the parent's edge it scrolls. The
        // box is modal until a click outside or Escape and deletes the viewer with
        // itself.
        static juce::CallOutBox& launch (std::unique_ptr<MidiCCMapViewer>, juce::Component& target,
                                         juce::Component& parent);
        static juce::CallOutBox& launch (const MidiCCLearnManager&, juce::Component& target, juce::Component& parent);

        // The highest content a call-out box pointing at `targetArea` (in the
        // parent's coordinates) can have above or below it inside the parent.
        static int tallestContentFor (juce::Rectangle<int> targetArea, int parentHeight, int borderSize,
                                      float arrowSize);
        static constexpr float callOutArrowSize = 16.0f;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiCCMapViewer)
    };
}
