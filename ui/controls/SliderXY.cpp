#include "ui/controls/SliderXY.h"

#include "ui/theme/ReadableColour.h"

#include <cmath>

namespace kelvarine
{
    namespace
    {
        // Red, green and blue times 5/7, truncated.
        juce::Colour darkened (juce::Colour c) noexcept
        {
            constexpr float f = 0.71428573f;
            return juce::Colour ((juce::uint8) ((float) c.getRed() * f), (juce::uint8) ((float) c.getGreen() * f),
                                 (juce::uint8) ((float) c.getBlue() * f), c.getAlpha());
        }

        // Each of red, green and blue moved toward 255 by the pulse; alpha kept.
        juce::Colour brightened (juce::Colour c, float pulse) noexcept
        {
            // A pulse of 0 returns the channel as it is; a pulse of 1 halves its distance to 255,
            // so 55 becomes 155.
            auto up = [pulse] (juce::uint8 v) { return (juce::uint8) (int) (255.0f - (255.0f - (float) v) / (1.0f + pulse)); };
            return juce::Colour (up (c.getRed()), up (c.getGreen()), up (c.getBlue()), c.getAlpha());
        }
    }

    SliderXY::SliderXY()
    {
        setPaintingIsUnclipped (true);
        setInterceptsMouseClicks (true, false);
        setAlwaysOnTop (true);
        // Opaque means nothing behind the pad is drawn, so paint must cover every pixel; it can,
        // as lookAndFeelChanged gives backColour full alpha.
        setOpaque (true);
        lookAndFeelChanged();
        startTimer (timerIntervalMs);
    }

    SliderXY::~SliderXY()
    {
        stopTimer();
    }

    //==============================================================================
    void SliderXY::placeThumb (juce::Point<float> p)
    {
        const float w = (float) getWidth(), h = (float) getHeight();
        // On a pad narrower than the thumb, w - margin can fall below margin; the max keeps the
        // limits in order for jlimit.
        const float x = juce::jlimit (margin, std::max (margin, w - margin), p.x);
        const float y = juce::jlimit (margin, std::max (margin, h - margin), p.y);
        thumb = { x - margin, y - margin, thumbSize, thumbSize };
    }

    bool SliderXY::setValuesFrom (juce::Point<float> p)
    {
        // The thumb's centre can travel the pad's size less one thumb. With a 120 pixel pad,
        // thumbSize 20 and margin 10, a point at (35, 35) gives 25 / 100 = 0.25 across and 1 -
        // 0.25 = 0.75 up, since y grows downwards on screen.
        const float spanX = (float) getWidth() - thumbSize, spanY = (float) getHeight() - thumbSize;
        if (! (spanX > 0.0f && spanY > 0.0f))
            return false;

        xValue = juce::jlimit (0.0f, 1.0f, (p.x - margin) / spanX);
        yValue = juce::jlimit (0.0f, 1.0f, 1.0f - (p.y - margin) / spanY);
        return true;
    }

    void SliderXY::moveTo (juce::Point<float> p)
    {
        mousePos = p;
        placeThumb (p);
        if (setValuesFrom (p))
            repaint();
    }

    void SliderXY::repaintThumb()
    {
        repaint (thumb.getSmallestIntegerContainer().getIntersection (getLocalBounds()));
    }

    void SliderXY::mouseDown (const juce::MouseEvent& e)
    {
        setMouseCursor (juce::MouseCursor::CrosshairCursor);
        moveTo (e.position);
        // The pulse must start above zero, because the timer only multiplies it and zero would
        // stay zero.
        pulse = 0.01f;
        repaintThumb();
    }

    void SliderXY::mouseDrag (const juce::MouseEvent& e)
    {
        if (! e.mouseWasDraggedSinceMouseDown())
            return;

        mousePos = e.position;
        placeThumb (e.position);
        setValuesFrom (e.position);
        repaint();
    }

    void SliderXY::mouseUp (const juce::MouseEvent&)
    {
        setMouseCursor (juce::MouseCursor::NormalCursor);
        pulse = 0.0f;
        repaintThumb();
    }

    bool SliderXY::keyPressed (const juce::KeyPress& key)
    {
        if (key.getModifiers().isAnyModifierKeyDown())
            return false;

        const float w = (float) getWidth(), h = (float) getHeight();
        auto p = mousePos;
        const int code = key.getKeyCode();

        // Five presses cross the pad vertically and 24 horizontally: with a 100 pixel span that is
        // 20 and about 4.2 pixels a press.
        if (code == juce::KeyPress::upKey)
            p.y -= (h - thumbSize) / 5.0f;
        else if (code == juce::KeyPress::downKey)
            p.y += (h - thumbSize) / 5.0f;
        else if (code == juce::KeyPress::leftKey)
            p.x -= (w - thumbSize) / 24.0f;
        else if (code == juce::KeyPress::rightKey)
            p.x += (w - thumbSize) / 24.0f;
        else
            return false;

        // Limited before it is stored as mousePos, so presses against an edge don't pile up and
        // the first press back moves the thumb.
        p = { juce::jlimit (margin, std::max (margin, w - margin), p.x), juce::jlimit (margin, std::max (margin, h - margin), p.y) };
        moveTo (p);

        // A key move is an edit of its own: written at once, so the next follow tick keeps it.
        if (xParam != nullptr && yParam != nullptr && setValuesFrom (p))
        {
            // setValuesFrom ran in moveTo already; its result is asked for again so that a pad
            // with no room for the thumb writes nothing.
            for (auto [param, value] : { std::pair { xParam, xValue }, std::pair { yParam, yValue } })
            {
                param->beginChangeGesture();
                param->setValueNotifyingHost (value);
                param->endChangeGesture();
            }
        }
        return true;
    }

    //==============================================================================
    bool SliderXY::isHeld() const
    {
        for (auto& source : juce::Desktop::getInstance().getMouseSources())
        {
            if (! source.isDragging())
                continue;
            // During a drag JUCE reports the component where the press began, so leaving the pad
            // with the button down still counts as held.
            if (auto* c = source.getComponentUnderMouse(); c == this || isParentOf (c))
                return true;
        }
        return false;
    }

    void SliderXY::timerCallback()
    {
        if (isHeld())
        {
            if (xParam != nullptr && yParam != nullptr)
            {
                xParam->setValueNotifyingHost (xValue);
                yParam->setValueNotifyingHost (yValue);
            }

            thumbColour = heldThumbColour;

            if (pulseFalling)
            {
                if (pulse >= 0.01f)
                    pulse *= 0.5f;
                else
                    pulseFalling = false;
            }
            else
            {
                if (pulse < 1.0f)
                    pulse *= 1.6f;
                else
                    pulseFalling = true;
            }
            return;
        }

        if (! isShowing() || xParam == nullptr || yParam == nullptr)
            return;

        xParamValue = xParam->getValue();
        yParamValue = yParam->getValue();
        xValue = xParamValue;
        yValue = 1.0f - yParamValue;
        placeThumb ({ ((float) getWidth() - thumbSize) * xParamValue + margin,
                      ((float) getHeight() - thumbSize) * (1.0f - yParamValue) + margin });
        repaint();
    }

    //==============================================================================
    // The look's thumb colour, lighter or darker where it would not stand out from
    // the pad (the light theme's lavender on the pad's own lavender).
    juce::Colour SliderXY::readableThumbColour()
    {
        const auto& lf = getLookAndFeel();
        const auto back = darkened (lf.findColour (juce::Slider::trackColourId)).withAlpha (1.0f);
        return withContrastAgainst (lf.findColour (juce::Slider::thumbColourId), back, 3.0);
    }

    void SliderXY::lookAndFeelChanged()
    {
        auto& lf = getLookAndFeel();
        backColour = darkened (lf.findColour (juce::Slider::trackColourId)).withAlpha (1.0f);
        lineColour = lf.findColour (juce::Slider::textBoxTextColourId).withAlpha (1.0f);
        outlineColour = lf.findColour (juce::Slider::rotarySliderFillColourId).withAlpha (1.0f);
        heldThumbColour = readableThumbColour();
        thumbColour = heldThumbColour.withAlpha (1.0f);
        pulse = 0.0f;
        repaint();
    }

    void SliderXY::paint (juce::Graphics& g)
    {
        const float W = (float) getWidth(), H = (float) getHeight();
        const auto bounds = getLocalBounds().toFloat();

        g.setColour (backColour);
        g.fillRect (bounds);

        g.setColour (lineColour);
        const float dashes[] = { 4.0f, 2.0f };
        g.drawDashedLine ({ 0.0f, 0.0f, W, H }, dashes, 2, 1.0f);
        g.drawDashedLine ({ 0.0f, H, W, 0.0f }, dashes, 2, 1.0f);

        const float d = 0.4f * W;
        for (auto [cx, cy] : { std::pair { 0.25f, 0.25f }, { 0.75f, 0.25f }, { 0.25f, 0.75f }, { 0.75f, 0.75f } })
            g.drawEllipse (cx * W - d / 2.0f, cy * W - d / 2.0f, d, d, 0.5f);

        const float r = std::sqrt (2.0f * W * W) * 0.25f;
        g.drawEllipse (bounds.reduced (r * 0.25f), 0.5f);
        g.drawEllipse (bounds.reduced (r * 0.98f), 0.5f);

        g.setColour (juce::Colour (0xff111111));
        g.drawRect (bounds, 1.0f);

        g.setColour (brightened (thumbColour, pulse));
        g.fillRect (thumb);

        g.setColour (outlineColour);
        g.drawRect (thumb.reduced (2.0f), 2.0f);
    }
}
