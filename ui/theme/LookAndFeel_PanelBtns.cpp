/*
 * Draws a button as a flat body with large text on top. Focus, hover, press and the disabled state
 * reach the body through bodyColour, which depends on its arguments alone and so needs no button.
 * The text looks only at the toggle and enabled states.
 */
#include "ui/theme/LookAndFeel_PanelBtns.h"

namespace kelvarine
{
    juce::Colour LookAndFeel_PanelBtns::bodyColour (juce::Colour background, bool focused, bool enabled, bool highlighted,
                                                    bool down)
    {
        auto base = background.withMultipliedSaturation (focused ? 1.4f : 1.0f).withMultipliedAlpha (enabled ? 1.0f : 0.5f);
        // A press wins over hover, so a pressed button under the mouse gets one shift of 0.2 and
        // not both.
        if (down || highlighted)
            base = base.contrasting (down ? 0.2f : 0.05f);
        return base;
    }

    void LookAndFeel_PanelBtns::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                                      const juce::Colour& backgroundColour, bool highlighted, bool down)
    {
        // The true also counts the focus of a child component.
        g.setColour (bodyColour (backgroundColour, button.hasKeyboardFocus (true), button.isEnabled(), highlighted, down));
        g.fillRoundedRectangle (0.5f, 0.5f, (float) juce::jmax (0, button.getWidth() - 1),
                                (float) juce::jmax (0, button.getHeight() - 1), 1.0f);
    }

    void LookAndFeel_PanelBtns::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
    {
        const int w = button.getWidth();
        const int h = button.getHeight();
        g.setFont (getTextButtonFont (button, h).withHeight (0.92f * (float) h));

        const auto id = button.getToggleState() ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId;
        g.setColour (button.findColour (id).withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));

        if (w > 0)
        {
            // Not fitted: a text wider than the button is cut off, never squeezed.
            const int yIndent = juce::jmin (2, juce::roundToInt (0.3f * (float) h));
            g.drawText (button.getButtonText(), juce::Rectangle<float> (0.0f, (float) yIndent, (float) w, (float) (h - 2 * yIndent)),
                        juce::Justification::centred, false);
        }
    }
}
