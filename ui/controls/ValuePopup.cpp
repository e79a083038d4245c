/*
 * Shows one floating value bubble for many sliders. setValuePopup marks a slider by storing flags
 * and a timeout in its properties; attachToMarkedSliders then walks the component tree and
 * registers this object as a listener on each marked one. From there events drive it: hover and
 * drag starts call show, value changes refresh the text, and mouse exit, drag end or the timer
 * call hide. current names the slider on show, and dragging blocks hover changes and the timeout
 * while a drag runs. The bubble needs a parent before show runs, as it is placed in the parent's
 * coordinates.
 */
#include "ui/controls/ValuePopup.h"

#include "ui/theme/SharedUIConstants.h"

#include <cmath>

namespace kelvarine
{
    namespace
    {
        int flagsOf (const juce::Component& slider)
        {
            return (int) slider.getProperties().getWithDefault (valuePopupIDs::flags, 0);
        }

        int timeoutOf (const juce::Component& slider)
        {
            return (int) slider.getProperties().getWithDefault (valuePopupIDs::timeout, 2000);
        }

        constexpr int showOnDragBit = 1, showOnHoverBit = 2;

        int widthOf (const juce::Font& font, const juce::String& s)
        {
            return (int) std::ceil (font.getStringWidthFloat (s));
        }
    }

    void setValuePopup (juce::Slider& s, bool showOnDrag, bool showOnHover, int timeoutMs)
    {
        s.setPopupDisplayEnabled (false, false, nullptr, 2000);
        // The flags add up as bits: drag alone is 1, hover alone 2, both 3. The property is
        // written even at 0, since being present is what marks the slider.
        s.getProperties().set (valuePopupIDs::flags, (showOnDrag ? showOnDragBit : 0) + (showOnHover ? showOnHoverBit : 0));
        s.getProperties().set (valuePopupIDs::timeout, timeoutMs);
    }

    //==============================================================================
    ValuePopup::ValuePopup()
    {
        setAlwaysOnTop (true);
        setOpaque (false);
        setVisible (false);
        setInterceptsMouseClicks (false, false);
    }

    ValuePopup::~ValuePopup()
    {
        stopTimer();
        // A slider deleted earlier leaves its weak reference null and is passed over; the others
        // must drop this listener before it goes.
        for (auto& e : entries)
            if (auto* s = dynamic_cast<juce::Slider*> (e.slider.get()))
            {
                s->removeListener (this);
                s->removeMouseListener (this);
            }
        entries.clear();
        current = nullptr;
    }

    void ValuePopup::attachToMarkedSliders (juce::Component& root)
    {
        for (auto* child : root.getChildren())
        {
            if (auto* s = dynamic_cast<juce::Slider*> (child); s != nullptr && s->getProperties().contains (valuePopupIDs::flags))
            {
                entries.push_back ({ s, 0 });
                s->addListener (this);
                // With true the events of the slider's children arrive as well, which is why
                // findEntry climbs from the component it is given.
                s->addMouseListener (this, true);
            }
            if (child != this)
                attachToMarkedSliders (*child);
        }
    }

    // The pointer returned goes into entries and holds only until that vector changes. A deleted
    // slider's entry can't match, because c isn't null inside the loop.
    ValuePopup::Entry* ValuePopup::findEntry (juce::Component* start)
    {
        // The nearest registered ancestor decides (a slider's text box is its child).
        for (auto* c = start; c != nullptr; c = c->getParentComponent())
            for (auto& e : entries)
                if (e.slider.get() == c)
                    return &e;
        return nullptr;
    }

    void ValuePopup::show (Entry& e)
    {
        auto* slider = dynamic_cast<juce::Slider*> (e.slider.get());
        auto* parent = getParentComponent();
        if (slider == nullptr || parent == nullptr || ! slider->isShowing())
            return;

        font = getLookAndFeel().getSliderPopupFont (*slider);

        if (e.cachedWidth == 0)
        {
            // Measured once, over the whole range: the bubble never jumps in width.
            int m = std::max ({ widthOf (font, slider->getTextFromValue (slider->getMinimum())),
                                widthOf (font, slider->getTextFromValue (slider->getMaximum())), 0 });
            // Besides the two ends, 101 evenly spaced positions are tried, as a middle value may
            // print wider than either end. The extra 18 leaves 9 pixels on each side.
            for (int k = 0; k <= 100; ++k)
                m = std::max (m, widthOf (font, slider->getTextFromValue (slider->proportionOfLengthToValue ((double) k / 100.0))));
            e.cachedWidth = m + 18;
        }

        const int w = e.cachedWidth;
        const int h = juce::roundToInt (font.getHeight() * 1.6f);
        const auto r = parent->getLocalArea (slider, slider->getLocalBounds());
        const int pw = parent->getWidth(), ph = parent->getHeight();

        // Centred on the slider, then kept inside the parent: a slider at x 0, 40 wide, with a 60
        // wide bubble gives -10, which becomes 0. The inner max covers a parent narrower than the
        // bubble.
        int x = r.getX() + r.getWidth() / 2 - w / 2;
        x = x < 0 ? 0 : std::min (x, std::max (0, pw - w));
        // Above with a 2 pixel gap if there is room: a slider top at 20 and h 22 gives -4, so the
        // bubble goes 2 pixels below the slider instead.
        int y = r.getY() - h - 2;
        if (y < 0)
            y = r.getBottom() + 2;
        y = y < 0 ? 0 : std::min (y, std::max (0, ph - h));

        setBounds (x, y, std::min (w, pw), std::min (h, ph));
        current = slider;
        text = slider->getTextFromValue (slider->getValue());
        setVisible (true);
        toFront (false);
        repaint();
    }

    void ValuePopup::hide()
    {
        setVisible (false);
        current = nullptr;
        dragging = false;
    }

    //==============================================================================
    void ValuePopup::mouseEnter (const juce::MouseEvent& event)
    {
        if (dragging)
            return;
        auto* e = findEntry (event.eventComponent);
        if (e == nullptr)
            return;
        auto* slider = e->slider.get();
        if ((flagsOf (*slider) & showOnHoverBit) == 0 || ! slider->isEnabled())
            return;

        // Moving between the slider and its children enters again; the bubble is then left where
        // it is and only its timeout restarts.
        if (current.get() != slider || ! isVisible())
            show (*e);
        startTimer (timeoutOf (*slider));
    }

    void ValuePopup::mouseExit (const juce::MouseEvent& event)
    {
        if (dragging || current == nullptr || findEntry (event.eventComponent) == nullptr)
            return;
        // Going from the slider onto its text box counts as an exit, but the mouse is still over
        // the slider's tree.
        if (current->isMouseOver (true))
            return;
        stopTimer();
        hide();
    }

    void ValuePopup::sliderDragStarted (juce::Slider* s)
    {
        auto* e = findEntry (s);
        if (e == nullptr)
            return;
        auto* slider = e->slider.get();
        if ((flagsOf (*slider) & showOnDragBit) == 0 || ! slider->isEnabled())
            return;
        stopTimer();
        show (*e);
        dragging = true;
    }

    void ValuePopup::sliderValueChanged (juce::Slider* s)
    {
        if (s != current.get() || ! isVisible())
            return;
        text = s->getTextFromValue (s->getValue());
        repaint();
        if (! dragging)
            startTimer (timeoutOf (*s));
    }

    void ValuePopup::sliderDragEnded (juce::Slider* s)
    {
        if (s != current.get())
            return;
        dragging = false;
        if ((flagsOf (*s) & showOnHoverBit) != 0 && s->isMouseOver (true))
        {
            startTimer (timeoutOf (*s));
        }
        else
        {
            stopTimer();
            hide();
        }
    }

    void ValuePopup::timerCallback()
    {
        // JUCE timers repeat, so this one is stopped to act once.
        stopTimer();
        if (! dragging)
            hide();
    }

    //==============================================================================
    void ValuePopup::paint (juce::Graphics& g)
    {
        // A translucent tooltip colour is laid over the window colour: the bubble is always opaque.
        auto b = findColour (juce::TooltipWindow::backgroundColourId);
        if (! b.isOpaque())
        {
            const auto w = findColour (juce::ResizableWindow::backgroundColourId);
            // k is how much window colour shows through. Alpha 204 gives k 51, and a channel of
            // 200 over a window channel of 40 becomes 200 - 31 = 169.
            const int k = 255 - b.getAlpha();
            auto mix = [k] (int a, int win) { return (juce::uint8) (a + ((win - a) * k) / 256); };
            b = juce::Colour (mix (b.getRed(), w.getRed()), mix (b.getGreen(), w.getGreen()), mix (b.getBlue(), w.getBlue()));
        }
        b = b.withAlpha ((juce::uint8) 0xff);

        const auto bounds = getLocalBounds().toFloat();
        g.setColour (b);
        g.fillRoundedRectangle (bounds, 2.0f);

        const auto textColour = findColour (juce::TooltipWindow::textColourId);
        g.setColour (textColour.withAlpha ((juce::uint8) 0x59));
        g.drawRoundedRectangle (0.5f, 0.5f, std::max (0.0f, bounds.getWidth() - 1.0f),
                                std::max (0.0f, bounds.getHeight() - 1.0f), 2.0f, 1.0f);

        g.setColour (textColour);
        g.setFont (font);
        g.drawText (text, getLocalBounds(), juce::Justification::centred, false);
    }
}
