#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace kelvarine
{
    // A small button whose face is the voice's signal-flow picture; a click shows
    // the picture in a call-out over its parent (the main window). In the light
    // theme both face and picture are shown colour-inverted.
    class FlowView : public juce::TextButton
    {
    public:
        // The text names the button; the face shows the picture, never the text.
        explicit FlowView (const juce::String& buttonText);
        ~FlowView() override;

        void paint (juce::Graphics&) override;

        // Inverts red, green and blue of every pixel and keeps its alpha. The image
        // is made unique first, so images sharing its pixels keep theirs.
        static void invertColours (juce::Image&);

        // The picture halved (each side, integer halving) while both sides stay at
        // least twice the target's: what the face's thumbnail is scaled from.
        static juce::Image halveTowards (const juce::Image&, int targetWidth, int targetHeight);

        // The call-out's content: the picture for the current theme, fitted into
        // popupWidth x popupHeight and never enlarged.
        std::unique_ptr<juce::Drawable> createPopupPicture();

        juce::Image image, thumbnail, invertedImage;
        bool thumbnailInverted = false;
        float aspect = 1.0f;
        float popupWidth = 640.0f;
        float popupHeight = 420.0f;

    private:
        bool showsLightTheme() const;
        void showPopup();

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FlowView)
    };
}
