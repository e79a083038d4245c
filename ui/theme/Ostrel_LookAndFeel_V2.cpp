/*
 * Paints rotary knobs, popup menu rows, slider text boxes and button labels as vector shapes and
 * text. The constructor loads a typeface from embedded font data and, if that works, makes it the
 * default sans-serif; the slider text boxes later build their font from the same member. The paint
 * methods keep no state between calls: geometry is worked out from the size passed in, and colours
 * come from the component or from this look. Two static helpers answer questions about a slider's
 * arc and about the current theme.
 */
#include "ui/theme/Ostrel_LookAndFeel_V2.h"

#include <BinaryData.h>

namespace kelvarine
{
    OstrelLookAndFeel_V2::OstrelLookAndFeel_V2()
    {
        sansSerifTypeface = juce::Typeface::createSystemTypefaceFor (BinaryData::Arvin_ttf, (size_t) BinaryData::Arvin_ttfSize);
        dark = true;
        if (sansSerifTypeface != nullptr)
            setDefaultSansSerifTypeface (sansSerifTypeface);
    }

    OstrelLookAndFeel_V2::~OstrelLookAndFeel_V2()
    {
        sansSerifTypeface = nullptr;
    }

    // The pointer form of dynamic_cast gives null on a mismatch instead of throwing, which is how
    // other looks reach the default.
    bool OstrelLookAndFeel_V2::isDarkTheme (const juce::LookAndFeel& look)
    {
        if (auto* v2 = dynamic_cast<const OstrelLookAndFeel_V2*> (&look))
            return v2->dark;
        return true;
    }

    bool OstrelLookAndFeel_V2::drawsBipolarArc (const juce::Slider& slider)
    {
        // The ID test is a case-insensitive substring match, so the marker may sit anywhere in the
        // component ID. Without it, a range of -12 to 12 qualifies and 0 to 1 does not.
        const auto id = slider.getComponentID();
        return id.containsIgnoreCase ("ps1") || id.containsIgnoreCase ("pe1")
               || slider.getMinimum() < 0.0;
    }

    void OstrelLookAndFeel_V2::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                                 float startAngle, float endAngle, juce::Slider& slider)
    {
        const float w = (float) width;
        // Half the shorter side less a 2 pixel margin, so a 40 by 40 knob gets a radius of 18.
        const float r = juce::jmin ((float) width * 0.5f, (float) height * 0.5f) - 2.0f;
        const float cx = (float) x + (float) width * 0.5f;
        const float cy = (float) y + (float) height * 0.5f;
        const float rw = 2.0f * r;
        const float angle = startAngle + sliderPos * (endAngle - startAngle);
        const bool enabled = slider.isEnabled();
        const bool highlight = slider.isMouseOverOrDragging() && enabled;
        // The pointer below is modelled around the origin and points left, while slider angles run
        // clockwise from the top. The extra quarter turn makes angle 0 point up. Rotation must
        // come before translation, or the pointer would swing around the component's corner.
        const auto place = juce::AffineTransform::rotation (angle + 1.5708f).translated (cx, cy);

        // The detailed knob needs a shorter side above 20 pixels; at exactly 20 the radius is 8
        // and the simple ring is drawn.
        if (r > 8.0f)
        {
            juce::Path track;
            track.addPieSegment (cx - r, cy - r, rw, rw, startAngle, endAngle, 0.9f);
            g.setColour (slider.findColour (juce::Slider::rotarySliderOutlineColourId));
            g.fillPath (track);

            // Two pi is the top of the dial reached after a full turn, which suits ranges that
            // pass through it. With angles from 1.2 pi to 2.8 pi, position 0.5 gives 2 pi and an
            // empty arc, and position 0.25 gives 1.6 pi, so the arc runs back to the left.
            // Starting at 0 would sweep the wrong way round.
            const float arcStart = drawsBipolarArc (slider) ? juce::MathConstants<float>::twoPi : startAngle;
            juce::Path arc;
            arc.addPieSegment (cx - r, cy - r, rw, rw, arcStart, angle, 0.9f);
            g.setColour (enabled ? slider.findColour (juce::Slider::rotarySliderFillColourId).withAlpha (highlight ? 1.0f : 0.9f)
                                 : juce::Colour (0x80808080));
            g.fillPath (arc);

            juce::Line<float> shaft (0.2f * r, 0.0f, r * -0.9f * 1.1f, 0.0f);
            // On a 40 pixel square the shaft runs from 3.6 to -17.82, and shortening by 12.8 moves
            // its start to -9.2, inside the hub of radius 10. The limit matters for wide, low
            // knobs, where 0.32 of the width can exceed the shaft's length.
            shaft = shaft.withShortenedStart (juce::jmin (0.32f * w, shaft.getLength()));
            juce::Path pointer;
            pointer.addArrow (shaft, 0.05f * w, 0.06f * w, 0.06f * w);
            const float hub = 0.2f * r + 0.16f * w;
            pointer.addEllipse (-hub, -hub, 2.0f * hub, 2.0f * hub);
            pointer.applyTransform (place);

            g.setColour (juce::Colour (enabled ? 0xff111111 : 0x88111111));
            // The outline is stroked before the fill, which then covers its inner half and leaves
            // a thin rim outside the shape.
            g.strokePath (pointer, juce::PathStrokeType (1.1f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
            if (enabled)
            {
                juce::DropShadow (juce::Colours::black, 14, {}).drawForPath (g, pointer);
                // withLightness replaces the thumb colour's lightness, so hovering brightens the
                // knob equally whatever lightness the palette chose.
                g.setColour (slider.findColour (juce::Slider::thumbColourId).withLightness (highlight ? 0.81f : 0.62f));
            }
            else
            {
                g.setColour (juce::Colour (0x80808080));
            }
            g.fillPath (pointer);

            // The cap covers the hub except for a narrow rim: radius 9.2 against 10 at 40 pixels
            // square.
            const float cap = 0.23f * w;
            const juce::Rectangle<float> capArea (cx - cap, cy - cap, 2.0f * cap, 2.0f * cap);
            g.setColour (slider.findColour (juce::Slider::backgroundColourId));
            g.fillEllipse (capArea);
            g.setColour (juce::Colour (0x88111111));
            g.drawEllipse (capArea, 0.1f);
        }
        else
        {
            juce::Path circle, knob;
            const float d = 0.8f * rw;
            circle.addEllipse (-0.5f * d, -0.5f * d, d, d);
            // Stroking turns the circle into a fillable ring, so ring and pointer share one path,
            // shadow and fill. createStrokedPath clears its destination, so the pointer line has
            // to be added afterwards.
            juce::PathStrokeType (0.1f * rw, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
                .createStrokedPath (knob, circle);
            knob.addLineSegment ({ 0.0f, 0.0f, 0.0f, -r }, 0.1f * rw);
            // This pointer is modelled pointing up, so it needs no quarter turn.
            knob.applyTransform (juce::AffineTransform::rotation (angle).translated (cx, cy));

            if (enabled)
            {
                juce::DropShadow (juce::Colour (0xe6000000), 1, {}).drawForPath (g, knob);
                g.setColour (slider.findColour (juce::Slider::thumbColourId).withLightness (highlight ? 0.81f : 0.62f));
            }
            else
            {
                g.setColour (juce::Colour (0xff808080));
            }
            g.fillPath (knob);
        }
    }

    void OstrelLookAndFeel_V2::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                                  bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                                  const juce::String& text, const juce::String&, const juce::Drawable* icon,
                                                  const juce::Colour* textColourToUse)
    {
        const int areaH = juce::jmax (0, area.getHeight());

        if (isSeparator)
        {
            auto r = area.withTrimmedLeft (5).withTrimmedRight (5);
            // Trimming 5 pixels from both sides can leave a negative width on rows narrower than
            // 10 pixels.
            r.setWidth (juce::jmax (0, r.getWidth()));
            // Centres the one pixel line: a row 9 high skips 4 pixels and fills the fifth.
            r.removeFromTop (juce::roundToInt ((float) areaH * 0.5f - 0.5f));
            g.setColour (findColour (juce::PopupMenu::textColourId).withAlpha ((juce::uint8) 0x4c));
            g.fillRect (r.removeFromTop (1));
            return;
        }

        const auto textColour = textColourToUse != nullptr ? *textColourToUse : findColour (juce::PopupMenu::textColourId);

        const auto frame = area.toFloat().reduced (0.5f);
        g.setColour (textColour.withAlpha ((juce::uint8) 0xe6));
        g.drawRoundedRectangle (frame.withSize (juce::jmax (0.0f, frame.getWidth()), juce::jmax (0.0f, frame.getHeight())),
                                2.0f, 0.1f);

        // The highlight is painted over the frame and its text colour replaces a custom one. An
        // inactive row under the mouse takes the other branch and stays dimmed.
        if (isHighlighted && isActive)
        {
            g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
            g.fillRect (area);
            g.setColour (findColour (juce::PopupMenu::highlightedTextColourId));
        }
        else
        {
            g.setColour (textColour.withMultipliedAlpha (isActive ? 1.0f : 0.5f));
        }

        // The side margin is a twentieth of the width, at most 5 pixels: 60 wide gives 3, 200 wide
        // gives 5.
        auto r = area.reduced (juce::jmin (5, area.getWidth() / 20), 0);

        // The text fills the row; shortcut texts are left out.
        const float fontHeight = (float) areaH / 1.05f;
        auto font = getPopupMenuFont();
        font.setHeight (fontHeight);
        g.setFont (font);

        // Taking the column out of r moves the text right even when there is no icon, so texts
        // line up between rows of equal height. A row 21 high gives a font height and column width
        // of 20.
        auto iconArea = r.removeFromLeft (juce::roundToInt (fontHeight)).toFloat();
        iconArea = iconArea.withY ((float) area.getY()).withHeight ((float) areaH);

        drawMenuItemMarks (g, r, iconArea, fontHeight, icon, isTicked, hasSubMenu, (float) (area.getY() + areaH / 2));

        r.removeFromRight (3);
        g.drawFittedText (text, r, juce::Justification::centredLeft, 1);
    }

    juce::Label* OstrelLookAndFeel_V2::createSliderTextBox (juce::Slider& slider)
    {
        // Calls the JUCE base directly, bypassing any override in the class between. The caller
        // takes ownership of the returned label.
        auto* label = juce::LookAndFeel_V2::createSliderTextBox (slider);
        const juce::Font font (juce::FontOptions (sansSerifTypeface).withHeight (14.0f));
        if (label->getFont() != font)
            label->setFont (font);
        // The colour is looked up in this look, not in the slider, so a colour set on one slider
        // does not reach its text box.
        label->setColour (juce::Label::textColourId, findColour (juce::Slider::textBoxTextColourId).withAlpha ((juce::uint8) 0xb0));
        return label;
    }

    void OstrelLookAndFeel_V2::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool)
    {
        g.setFont (getTextButtonFont (button, button.getHeight()));

        const auto id = button.getToggleState() ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId;
        auto colour = button.findColour (id).withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f);
        if (highlighted)
        {
            // the framework's brighter (0.9), channel by channel
            const auto lift = [] (juce::uint8 c) { return (juce::uint8) (int) (255.0f - (255.0f - (float) c) * 0.5263158f); };
            // Alpha is carried over unchanged, so the halving for a disabled button survives
            // highlighting.
            colour = juce::Colour (lift (colour.getRed()), lift (colour.getGreen()), lift (colour.getBlue()), colour.getAlpha());
        }
        g.setColour (colour);

        const int w = button.getWidth();
        const int h = button.getHeight();
        if (w > 2)
        {
            // The vertical inset is at most 1 pixel and drops to 0 for very low buttons, such as 4
            // pixels high.
            const int yIndent = juce::jmin (1, juce::roundToInt (0.1f * (float) h));
            g.drawFittedText (button.getButtonText(), 1, yIndent, w - 2, h - 2 * yIndent, juce::Justification::centred, 1, 0.8f);
        }
    }
}
