/*
 * Derives a set of related colours from two that the given look already holds and writes them back
 * into it under their own IDs. The source colours must therefore be set first, and the call
 * repeated whenever they change, since the results are stored values.
 */
#include "ui/theme/PresetsColourScheme.h"

namespace kelvarine
{
    void PresetsColourScheme::setColours (juce::LookAndFeel* look)
    {
        if (look == nullptr)
            return;

        const auto base = look->findColour (juce::ResizableWindow::backgroundColourId).darker (0.1f);
        look->setColour (headerStripColourId, base.darker (0.5f));
        look->setColour (panelBackgroundColourId, base);
        look->setColour (headingBackgroundColourId, base.withMultipliedBrightness (1.2f));
        look->setColour (oddRowColourId, base.withMultipliedLightness (1.2f));
        // Multiplied saturation is capped at full, so even a faint tint becomes vivid. The roughly
        // 30 percent alpha then lets the row underneath show through.
        look->setColour (selectedRowColourId, base.contrasting (juce::Colour (0xff4444ff), 0.05f)
                                                  .withMultipliedSaturation (9.5f)
                                                  .withAlpha ((juce::uint8) 0x4c));

        const auto text = look->findColour (juce::ListBox::textColourId);
        look->setColour (cellTextColourId, text);
        look->setColour (headingTextColourId, text.withAlpha ((juce::uint8) 0xb2));
        look->setColour (itemTextColourId, text);
        look->setColour (editedTextColourId, base.contrasting (juce::Colour (0xff884400), 0.05f));
        look->setColour (clashLabelBackgroundColourId, text.contrasting (juce::Colour (0xff550000), 0.5f));
    }
}
