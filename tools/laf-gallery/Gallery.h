#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace gallery
{
    // One exhibit: a caption and a component of a fixed size that shows a control.
    struct Cell
    {
        juce::String caption;
        int width = 0, height = 0;
        std::function<std::unique_ptr<juce::Component>()> make;
    };

    struct Section
    {
        juce::String title;
        std::vector<Cell> cells;
    };

    // A component that draws with a function (for states a mouse would cause).
    class PaintCell : public juce::Component
    {
    public:
        explicit PaintCell (std::function<void (juce::Graphics&, juce::Component&)> f) : painter (std::move (f)) {}
        void paint (juce::Graphics& g) override { painter (g, *this); }

    private:
        std::function<void (juce::Graphics&, juce::Component&)> painter;
    };

    // Lays the sections out on one sheet in the look-and-feel given and paints it
    // into an image at the given scale.
    juce::Image renderSheet (juce::LookAndFeel& look, juce::Colour background, juce::Colour text,
                             const std::vector<Section>& sections, float scale);

    // Sections of the main look-and-feel and the others; each writes its sheets.
    juce::Array<juce::File> writeAll (const juce::File& dir);
}
