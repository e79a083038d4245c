#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace kelvarine
{
    // Marks a slider for the window's shared value bubble (and turns the slider's
    // own pop-up off): shown while dragged, on hover, or both; hidden after the
    // timeout. A slider marked with both flags off is registered but never shows it.
    void setValuePopup (juce::Slider&, bool showOnDrag, bool showOnHover, int timeoutMs);

    // The one value bubble of the window. It finds the marked sliders once and
    // follows their mouse and value events from then on; it takes no clicks itself.
    class ValuePopup : public juce::Component,
                       private juce::Slider::Listener,
                       private juce::Timer
    {
    public:
        struct Entry
        {
            juce::WeakReference<juce::Component> slider;
            int cachedWidth = 0;   // bubble width for this slider; 0 until measured
        };

        ValuePopup();
        ~ValuePopup() override;

        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;

        // Registers every marked slider under `root` (depth first, in child order).
        // Sliders marked later are not found; a second call registers them twice.
        void attachToMarkedSliders (juce::Component& root);

        // Places the bubble above the entry's slider (below it at the top edge),
        // inside the parent, and shows the slider's value text.
        void show (Entry&);

        std::vector<Entry> entries;
        juce::WeakReference<juce::Component> current;
        bool dragging = false;
        juce::String text;
        juce::Font font { 14.0f };

    private:
        void sliderValueChanged (juce::Slider*) override;
        void sliderDragStarted (juce::Slider*) override;
        void sliderDragEnded (juce::Slider*) override;
        void timerCallback() override;

        Entry* findEntry (juce::Component* start);
        void hide();

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ValuePopup)
    };
}
