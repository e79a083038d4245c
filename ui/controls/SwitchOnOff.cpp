/*
 * Draws a toggle button as a filled triangle in its top left corner with the caption on top. A
 * click flips the toggle state, and paintButton picks both the fill and the caption colour from
 * it, so nothing is stored here.
 */
#include "ui/controls/SwitchOnOff.h"

namespace kelvarine
{
    SwitchOnOff::SwitchOnOff (const juce::String& caption) : juce::TextButton (caption)
    {
        // Without this a click wouldn't change the state paintButton reads.
        setClickingTogglesState (true);
        setPaintingIsUnclipped (true);
    }

    SwitchOnOff::~SwitchOnOff() = default;

    void SwitchOnOff::paintButton (juce::Graphics& g, bool highlighted, bool down)
    {
        auto& look = getLookAndFeel();
        const bool on = getToggleState();
        const auto w = (float) getWidth();
        const auto h = (float) getHeight();

        // From the look-and-feel's table, not the button's own colours.
        auto fill = look.findColour (on ? juce::TextButton::buttonOnColourId : juce::TextButton::buttonColourId);
        // The two steps stack: a channel at 55 goes to about 149 when pressed and on to about 184
        // when the mouse is over it as well.
        if (down)
            fill = fill.brighter (0.9f);
        if (highlighted)
            fill = fill.brighter (0.5f);

        juce::Path triangle;
        triangle.addTriangle (0.0f, 0.0f, w, 0.0f, 0.0f, h);
        g.setColour (fill);
        g.fillPath (triangle);

        g.setFont (look.getPopupMenuFont().withHeight (0.6f * h).boldened());
        const juce::Rectangle<int> textArea (1, 0, getWidth(), getHeight());
        // A black copy under the caption outlines its glyph edges.
        g.setColour (juce::Colour (0xff000000));
        g.drawText (getButtonText(), textArea, juce::Justification::topLeft, false);
        g.setColour (look.findColour (on ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId));
        g.drawText (getButtonText(), textArea, juce::Justification::topLeft, false);
    }
}
