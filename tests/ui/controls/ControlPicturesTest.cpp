// Paints every control of this folder on one sheet, in the dark and the light
// theme, at three times the design size. With VELLORO_PICTURES_DIR set, the
// sheets are written there as PNG files to be looked at:
//   VELLORO_PICTURES_DIR=/tmp/pictures build/tests/velloro_tests --gtest_filter='ControlPictures.*'
#include <gtest/gtest.h>

#include "engine/ParameterTexts.h"
#include "engine/FxParams.h"
#include "tests/ui/controls/ControlTestSupport.h"
#include "ui/controls/ButtonsSetN.h"
#include "ui/controls/ClickToggle.h"
#include "ui/controls/CustomHorizontalSlider.h"
#include "ui/controls/PaintedButton.h"
#include "ui/controls/PassiveLed.h"
#include "ui/controls/SliderAHD.h"
#include "ui/controls/SliderBlend2.h"
#include "ui/controls/SliderPanel.h"
#include "ui/controls/SwitchOnOff.h"
#include "ui/theme/SharedUIConstants.h"

namespace
{
    // A stand-in for the randomizer image: dice pips on a rounded square.
    juce::Image diceImage()
    {
        // Cleared on creation, so the corners outside the rounded square stay transparent.
        juce::Image image (juce::Image::ARGB, 48, 48, true);
        juce::Graphics g (image);
        g.setColour (juce::Colour (0xffd0d0e0));
        g.fillRoundedRectangle (4.0f, 4.0f, 40.0f, 40.0f, 8.0f);
        g.setColour (juce::Colour (0xff202040));
        // The pairs are pip centres. Taking off 4 centres an ellipse of 8, so the pip at 14 covers
        // 10 to 18; the five lie symmetrically about the middle of the image at 24.
        for (auto [x, y] : { std::pair { 14, 14 }, { 24, 24 }, { 34, 34 }, { 34, 14 }, { 14, 34 } })
            g.fillEllipse ((float) x - 4.0f, (float) y - 4.0f, 8.0f, 8.0f);
        return image;
    }

    // The constructor does nearly all the work: it puts the controls into the states to be shown,
    // lays them out from left to right and notes a caption for each. The controls then paint
    // themselves as children, and paint adds just the background and the captions. No window is
    // needed.
    class Sheet : public juce::Component
    {
    public:
        explicit Sheet (juce::LookAndFeel& look) : image (diceImage())
        {
            // First: a new look-and-feel rebuilds the sliders' text boxes.
            setLookAndFeel (&look);
            // The layout cursor, shared by the two lambdas below: x and y are the next control's
            // corner, rowHeight is the tallest control so far in the current row.
            int x = 8, y = 8, rowHeight = 0;
            const auto place = [&] (juce::Component& c, int w, int h, const juce::String& caption)
            {
                // Wraps when the control would pass 392, which leaves a margin of 8 in the width
                // of 400. The first four switch captions show it: "AMP hover" sits at x = 332 and
                // moves x to 386, where 386 + 28 is too far, so "FX on, pressed" starts a row at x
                // = 8, y = 8 + 14 + 18 = 40. The test for x > 8 keeps a control that is too wide
                // from wrapping out of an empty row.
                if (x + w > 392 && x > 8)
                {
                    x = 8;
                    y += rowHeight + 18;
                    rowHeight = 0;
                }
                c.setBounds (x, y, w, h);
                addAndMakeVisible (c);
                // The caption starts 2 below the control and is 8 high, so the 18 between rows
                // leaves 8 clear. It is 6 wider than the control on either side.
                captions.push_back ({ caption, { x - 6, y + h + 2, w + 12, 8 } });
                // Narrow controls still advance by 54, which leaves room for their captions.
                x += juce::jmax (w, 40) + 14;
                rowHeight = juce::jmax (rowHeight, h);
            };
            // Moves the cursor past the limit, so the wrap happens at the next place call. Two
            // calls in a row therefore leave no blank row.
            const auto newRow = [&] { x = 400; };

            // toggles and switches
            for (auto* t : { &toggleOff, &toggleOn, &toggleNoise, &toggleEdit })
                t->setToggleState (t == &toggleOn || t == &toggleNoise, juce::dontSendNotification);
            place (toggleOff, 20, 12, "ON off");
            place (toggleOn, 20, 12, "ON on");
            place (toggleNoise, 33, 12, "Noise on");
            place (toggleEdit, 30, 12, "Edit off");
            eqOn.setToggleState (true, juce::dontSendNotification);
            // Hover and pressed looks are set by hand, because no mouse ever moves over the sheet.
            ampHover.setState (juce::Button::buttonOver);
            fxDown.setToggleState (true, juce::dontSendNotification);
            fxDown.setState (juce::Button::buttonDown);
            place (eqOff, 28, 14, "EQ off");
            place (eqOn, 28, 14, "EQ on");
            place (ampHover, 28, 14, "AMP hover");
            place (fxDown, 28, 14, "FX on, pressed");
            newRow();
            randomHover.setState (juce::Button::buttonOver);
            place (random, 64, 16, "oscillators");
            place (randomHover, 64, 16, "filters hover");
            place (randomBlank, 64, 16, "no image");

            // selector rows and lamps
            newRow();
            for (const auto& label : typeLabels)
                pitchRow.addItem (label);
            for (const auto& label : oscLabels)
                modelRow.addItem (label);
            // The rows have no buttons to index until the loops above have added them.
            pitchRow.buttons[1].setToggleState (true, juce::dontSendNotification);
            modelRow.buttons[0].setToggleState (true, juce::dontSendNotification);
            place (pitchRow, 60, 12, "md1 row");
            place (modelRow, 58, 12, "oscchoice row");
            const juce::uint32 lampColours[] = { 0xff040480, 0xff2020ff, 0xff60ff60, 0xffff4040, 0xffffff40 };
            for (size_t i = 0; i < lamps.size(); ++i)
            {
                lamps[i].colour = juce::Colour (lampColours[i]);
                // The first lamp's caption stands for the whole group; the others get an empty
                // one.
                place (lamps[i], 8, 8, i == 0 ? "lamps" : "");
            }

            // sliders
            newRow();
            const double blendValues[] = { 0.0, 0.25, 0.5, 1.0 };
            for (size_t i = 0; i < blends.size(); ++i)
            {
                blends[i].slider.setValue (blendValues[i], juce::dontSendNotification);
                place (blends[i], 60, 32, "blend " + juce::String (blendValues[i]));
            }
            wideBlend.slider.setValue (0.7, juce::dontSendNotification);
            place (wideBlend, 105, 32, "warp mix 0.7");

            newRow();
            // One value per envelope slider, so the length has to match the array. 0.505 lies just
            // 0.005 above the middle, the same amount that is passed to noiseEnvText, so the two
            // texts can be compared side by side.
            const double envValues[] = { 0.2, 0.5, 0.505, 0.85 };
            for (size_t i = 0; i < envelopes.size(); ++i)
            {
                auto& e = *envelopes[i];
                // Set before the value, since the slider makes its text when the value changes.
                e.slider.textFromValueFunction = [] (double v) { return ParamTexts::noiseEnvText ((float) v, 0.005f); };
                // Unlike the other values on the sheet, this one is sent synchronously, so
                // listeners have run before anything is painted.
                e.slider.setValue (envValues[i], juce::sendNotificationSync);
                place (e, 62, 48, "noise env " + juce::String (envValues[i]));
            }

            newRow();
            // The range comes first because setValue clamps to the range in force. The same order
            // holds for the two panels below, where 440 has to fall within 410 to 480.
            warpTime.slider.setRange (10.0, 5000.0, 1.0);
            warpTime.slider.setValue (250.0, juce::dontSendNotification);
            place (warpTime, 60, 32, "warp time");
            beating.slider.setValue (0.3, juce::dontSendNotification);
            place (beating, 60, 32, "Beating");
            envToWidth.slider.setValue (0.6, juce::dontSendNotification);
            place (envToWidth, 82, 42, "env to width");

            highPass.setRange (0.0, 1.0, 0.0);
            highPass.textFromValueFunction = [] (double v) { return ParamTexts::noiseHighPassText ((float) v); };
            highPass.setValue (0.5, juce::dontSendNotification);
            place (highPass, 33, 10, "noise HP");
            masterPitch.setRange (410.0, 480.0, 0.1);
            masterPitch.textFromValueFunction = [] (double v) { return ParamTexts::masterPitchText ((float) v); };
            masterPitch.setValue (440.0, juce::dontSendNotification);
            place (masterPitch, 36, 12, "master pitch");

            // Comes last, when y and rowHeight describe the bottom row; the 18 makes room for its
            // captions.
            setSize (400, y + rowHeight + 18);
        }

        // The look-and-feel belongs to the test, so the sheet drops its pointer before its members
        // go.
        ~Sheet() override { setLookAndFeel (nullptr); }

        void paint (juce::Graphics& g) override
        {
            // Colours are looked up at paint time through the look-and-feel, so the background and
            // captions follow the theme.
            g.fillAll (findColour (juce::ResizableWindow::backgroundColourId));
            g.setColour (findColour (juce::Label::textColourId).withAlpha (0.6f));
            g.setFont (juce::Font (juce::FontOptions (7.0f)));
            for (const auto& [caption, area] : captions)
                g.drawFittedText (caption, area, juce::Justification::centredTop, 1, 0.8f);
        }

        // Declared ahead of the painted buttons, which are given its address. Members are built in
        // this order and destroyed in reverse, so the image is there for as long as they are.
        juce::Image image;
        juce::Font envelopeFont { juce::FontOptions (10.0f, juce::Font::bold) };
        kelvarine::ClickToggle toggleOff { "ON" }, toggleOn { "ON" }, toggleNoise { "+Noise" }, toggleEdit { "Edit" };
        kelvarine::SwitchOnOff eqOff { "EQ" }, eqOn { "EQ" }, ampHover { "AMP" }, fxDown { "FX" };
        kelvarine::PaintedButton random { "oscillators", &image }, randomHover { "filters", &image }, randomBlank { "envelope", nullptr };
        kelvarine::ButtonsSetN pitchRow, modelRow;
        std::array<kelvarine::PassiveLed, 5> lamps;
        // Components cannot be copied or moved, so the elements are written out and built in place
        // within the array.
        std::array<kelvarine::SliderBlend2, 4> blends { { kelvarine::SliderBlend2 { {} }, kelvarine::SliderBlend2 { {} },
                                                           kelvarine::SliderBlend2 { {} }, kelvarine::SliderBlend2 { {} } } };
        kelvarine::SliderBlend2 wideBlend { {} };
        std::array<std::unique_ptr<kelvarine::SliderAHD>, 4> envelopes { {
            std::make_unique<kelvarine::SliderAHD> ("noise env", envelopeFont), std::make_unique<kelvarine::SliderAHD> ("noise env", envelopeFont),
            std::make_unique<kelvarine::SliderAHD> ("noise env", envelopeFont), std::make_unique<kelvarine::SliderAHD> ("noise env", envelopeFont) } };
        kelvarine::CustomHorizontalSlider warpTime { {} }, beating { "Beating" };
        kelvarine::CustomHorizontalSlider envToWidth { kelvarine::Arrow + "Width\n" + kelvarine::envModLabel };
        kelvarine::SliderPanel highPass, masterPitch;
        std::vector<std::pair<juce::String, juce::Rectangle<int>>> captions;
    };

}

TEST (ControlPictures, BothThemes)
{
    for (const bool dark : { true, false })
    {
        kelvarine::OstrelLookAndFeel_V2 look;
        velloro::test::applyTheme (look, dark);
        auto sheet = std::make_unique<Sheet> (look);

        constexpr float scale = 3.0f;
        juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) sheet->getWidth() * scale), juce::roundToInt ((float) sheet->getHeight() * scale), true);
        {
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));
            sheet->paintEntireComponent (g, true);
        }
        EXPECT_TRUE (image.isValid());
        velloro::test::savePicture (image, juce::String ("controls-") + (dark ? "dark" : "light"));
        sheet.reset();
        kelvarine::rewritePanelColours (true);
    }
}
