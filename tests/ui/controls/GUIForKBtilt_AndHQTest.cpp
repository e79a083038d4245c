// The keyboard-tilt panel and its curve: the curve as a function, what the view
// draws, a parameter moved from another thread reaching the screen only through the
// message thread, and the panel's places and fonts.
#include <gtest/gtest.h>

#include "tests/ui/controls/KnobPanelTestSupport.h"

#include <atomic>
#include <cmath>
#include <thread>

#include "engine/PluginProcessor.h"
#include "support/TestHelpers.h"
#include "support/DesktopHelpers.h"
#include "support/Tombstone.h"
#include "tests/ui/theme/GraphicsProbe.h"
#include "ui/controls/GUIForKBtilt_AndHQ.h"
#include "ui/editor/TheArvin.h"
#include "ui/theme/Ostrel_LookAndFeel_V2.h"
#include "ui/theme/SharedUIConstants.h"

namespace
{
    using Curve = KeyTrackCurveView::Curve;

    // Amplitude gain in decibels: 0.5 gives about -6.02, and 1 gives 0. The argument must be above
    // zero.
    float dB (float gain) { return 20.0f * std::log10 (gain); }

    // Counts its paints.
    struct CountingCurveView : KeyTrackCurveView
    {
        using KeyTrackCurveView::KeyTrackCurveView;
        // Counts first and then paints as usual, so a test can tell whether a requested repaint
        // reached the screen.
        void paint (juce::Graphics& g) override
        {
            ++paints;
            KeyTrackCurveView::paint (g);
        }
        std::atomic<int> paints { 0 };
    };
}

TEST (KeyTrackCurve, OneAtTwelveHertzKneeGainAtTheKneeThenTenMDecibelsPerOctave)
{
    // The last case puts the knee at 20 Hz, below the lowest one allowed, so the curve must use 32
    // Hz. The others take their knee as given.
    struct Case { float hz, g, s; };
    for (const auto& c : { Case { 400.0f, 0.5f, 0.25f }, Case { 60.0f, 0.4f, 0.5f }, Case { 1400.0f, 0.8f, 0.1f },
                           Case { 20.0f, 0.6f, 0.3f } })
    {
        SCOPED_TRACE (juce::String (c.hz) + " Hz, gain " + juce::String (c.g) + ", slope " + juce::String (c.s));
        const Curve curve (c.hz, c.g, c.s);
        const float knee = std::max (32.0f, c.hz);
        EXPECT_FLOAT_EQ (curve.knee, knee);
        EXPECT_FLOAT_EQ (curve.gainAt (12.0f), 1.0f);
        // Below 12 Hz the curve stays at 1 and is not extended backwards.
        EXPECT_FLOAT_EQ (curve.gainAt (5.0f), 1.0f);
        EXPECT_NEAR (curve.gainAt (knee), c.g, 1.0e-6f);

        // Worked for gain 0.5 and slope 0.25: v = 0.5, the limit 3v is 1.5 and the slope term is 6
        // * 0.25 * 0.5 = 0.75, so m = 0.75. With slope 0.5, as in the second case, both terms are
        // equal; a larger slope makes the curve no steeper.
        const float v = 1.0f - c.g, m = std::min (3.0f * v, 6.0f * c.s * v);
        EXPECT_FLOAT_EQ (curve.m, m);
        // Above the knee the fall is a straight line in decibels over octaves. With m = 0.75 it is
        // 7.5 dB per octave, so two octaves up the curve lies 15 dB under the knee gain.
        for (float octaves : { 1.0f, 2.0f, 3.0f })
            EXPECT_NEAR (dB (curve.gainAt (knee * std::exp2 (octaves))) - dB (c.g), -10.0f * m * octaves, 1.0e-3f);

        // the cubic leaves the knee with slope -m per unit of (f - 12) / (knee - 12)
        const float e = 1.0e-3f * (knee - 12.0f);
        EXPECT_NEAR ((curve.gainAt (knee) - curve.gainAt (knee - e)) / 1.0e-3f, -m, 2.0e-3f);
        // and falls all the way: never above 1, never below the knee gain
        for (float f = 12.0f; f <= knee; f += 1.0f)
        {
            EXPECT_LE (curve.gainAt (f), 1.0f + 1.0e-6f);
            EXPECT_GE (curve.gainAt (f), c.g - 1.0e-6f);
        }
    }
}

TEST (KeyTrackCurve, FlatAtFullGainAndLevelAboveTheKneeWithoutSlope)
{
    // Full gain leaves v = 0, and both terms of the minimum are multiples of v. The slope of 0.5
    // therefore has no effect.
    const Curve flat (400.0f, 1.0f, 0.5f);
    for (float f : { 12.0f, 100.0f, 400.0f, 4000.0f })
        EXPECT_FLOAT_EQ (flat.gainAt (f), 1.0f) << f;

    // Slope 0 makes m = 0, so the curve stays at the knee gain from 400 Hz up, but it still has to
    // come down from 1 before that: at 200 Hz it lies above 0.5.
    const Curve noSlope (400.0f, 0.5f, 0.0f);
    EXPECT_FLOAT_EQ (noSlope.m, 0.0f);
    for (float f : { 400.0f, 800.0f, 4000.0f })
        EXPECT_FLOAT_EQ (noSlope.gainAt (f), 0.5f) << f;
    EXPECT_GT (noSlope.gainAt (200.0f), 0.5f);
}

TEST (KeyTrackCurve, ViewDrawsTheCurveOfTheParameters)
{
    DrovaneAudioProcessor processor;
    // Takes the value in the parameter's own units. setValueNotifyingHost expects 0 to 1, hence
    // the conversion.
    auto set = [&] (const char* id, float plain)
    {
        auto* p = processor.apvts.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (plain));
    };
    set ("kbhz2", 200.0f);
    set ("kbgain", 0.4f);
    set ("kbEndingSp", 0.5f);

    // Built after the parameters were set, so the view has to read their present values itself and
    // cannot rely on a later change.
    KeyTrackCurveView view (&processor.apvts);
    const auto curve = view.currentCurve();
    EXPECT_FLOAT_EQ (curve.knee, 200.0f);
    EXPECT_FLOAT_EQ (curve.g, 0.4f);

    view.setBounds (0, 0, 120, 52);
    velloro::test::Probe probe (120, 52);
    view.paint (probe.g);

    // the cyan curve: at the top line on the left (F = 1), lower on the right
    auto cyanRow = [&] (int x)
    {
        for (int y = 0; y < 52; ++y)
        {
            const auto c = probe.at (x, y);
            if (c.getBlue() > 160 && c.getGreen() > 160 && c.getRed() < 120)
                return y;
        }
        return -1;
    };
    // The baseline is a = 46.8 and the full height b = 41.6, so gain 1 lies at row 5.2. The gain
    // fills the upper three quarters only: gain 0 would lie at 46.8 - 0.25 * 41.6 = 36.4.
    const float a = 0.9f * 52.0f, b = 0.8f * 52.0f;
    EXPECT_NEAR (cyanRow (1), a - b, 1.5f);
    // The horizontal axis is logarithmic, from 12 Hz at the left edge to 4000 Hz at x = 120.
    // Column 118 is therefore about 3630 Hz.
    const float fRight = 12.0f * std::pow (333.33334f, 118.0f / 120.0f);
    EXPECT_NEAR (cyanRow (118), a - b * (0.75f * curve.gainAt (fRight) + 0.25f), 1.5f);

    // a view without parameters draws its example curve
    KeyTrackCurveView example;
    EXPECT_FLOAT_EQ (example.currentCurve().knee, 400.0f);
    EXPECT_FLOAT_EQ (example.currentCurve().g, 0.5f);
}

TEST (KeyTrackCurve, ChangesFromAnotherThreadOnlyRaiseTheFlag)
{
    DrovaneAudioProcessor processor;
    CountingCurveView view (&processor.apvts);
    view.setBounds (0, 0, 120, 52);

    // On a desktop (under Xvfb) the view is on screen, so a repaint it asks for paints it.
    const bool onScreen = velloro::test::hasDisplay();
    std::unique_ptr<velloro::test::DesktopWindow> window;
    if (onScreen)
    {
        window = std::make_unique<velloro::test::DesktopWindow> (view);
        // Waits for the first paint and then runs the loop a little longer, so that paints still
        // pending from opening the window are done before the count is taken.
        ASSERT_TRUE (velloro::test::runMessageLoopUntil ([&] { return view.paints > 0; }, 2000));
        velloro::test::runMessageLoopUntil ([] { return false; }, 100);
    }
    const int paintsBefore = view.paints;

    // A learnt controller moves the knee on the audio thread.
    std::thread controller ([&]
    {
        // Steps through 0 to 0.99 again and again. Neighbouring values differ, so the view is
        // given a long run of real changes.
        auto* p = processor.apvts.getParameter ("kbhz2");
        for (int i = 0; i < 2000; ++i)
            p->setValueNotifyingHost ((float) (i % 100) / 100.0f);
    });
    // The message thread stands still in join, so the view's timer cannot run yet. The flag must
    // therefore still be up, and the paint count must not have moved.
    controller.join();
    EXPECT_TRUE (view.needsRepaint.load());
    EXPECT_EQ (view.paints, paintsBefore);

    // The message thread's timer takes the flag and repaints.
    ASSERT_TRUE (velloro::test::runMessageLoopUntil ([&] { return ! view.needsRepaint.load(); }, 2000));
    if (onScreen)
    {
        EXPECT_TRUE (velloro::test::runMessageLoopUntil ([&] { return view.paints > paintsBefore; }, 2000));
    }
}

TEST (KeyTrackCurve, DestroyedViewHearsNoMoreChanges)
{
    DrovaneAudioProcessor processor;
    auto& state = processor.apvts;
    velloro::test::Tombstone<KeyTrackCurveView> view (&state);
    KeyTrackCurveView witness (&state);
    auto* p = state.getParameter ("kbEndingSp");
    p->setValueNotifyingHost (0.2f);
    EXPECT_TRUE (view->needsRepaint.exchange (false));
    EXPECT_TRUE (witness.needsRepaint.exchange (false));

    // A view that stayed a listener would be called in its cleared memory; the living
    // one shows that the change went round the listeners.
    view.bury();
    p->setValueNotifyingHost (0.7f);
    EXPECT_TRUE (witness.needsRepaint.exchange (false));
}

TEST (KeyTrackPanel, PlacesItsControlsAndWritesTheNote)
{
    velloro::test::PanelArrays rig;
    auto& [processor, knobs, atts, labels] = rig;
    {
        kelvarine::GUIForKBtilt_AndHQ panel (processor, knobs.data(), labels.data(), atts.data());
        // The position is the one within the main window. Child bounds are relative to the panel,
        // so 204 and 18 do not appear in the places below.
        panel.setBounds (204, 18, 360, 56);

        struct Place { juce::Component* c; juce::Rectangle<int> r; };
        // The three knobs stand 40 pixels apart. Each label starts 2 pixels left of its knob and
        // is 44 wide, so neighbouring labels share 4 pixels.
        for (const auto& p : { Place { &panel.hqToggle, { 12, 4, 22, 18 } },
                               Place { knobs[31].get(), { 118, 12, 40, 40 } }, Place { labels[31].get(), { 116, 0, 44, 12 } },
                               Place { knobs[32].get(), { 158, 12, 40, 40 } }, Place { labels[32].get(), { 156, 0, 44, 12 } },
                               Place { knobs[33].get(), { 198, 12, 40, 40 } }, Place { labels[33].get(), { 196, 0, 44, 12 } },
                               Place { &panel.curveView, { 238, 2, 120, 52 } } })
            EXPECT_EQ (p.c->getBounds(), p.r) << p.c->getComponentID();
        EXPECT_EQ (panel.textArea, juce::Rectangle<int> (2, 28, 120, 26));

        EXPECT_EQ (labels[31]->getText(), "KB Hz");
        EXPECT_EQ (labels[32]->getText(), "KB Gain");
        EXPECT_EQ (labels[33]->getText(), "KB Slope");
        for (int row : { 31, 32, 33 })
        {
            EXPECT_FLOAT_EQ (labels[(size_t) row]->getFont().getHeight(), 9.6f);
            EXPECT_EQ (knobs[(size_t) row]->getParentComponent(), &panel);
            EXPECT_FALSE (knobs[(size_t) row]->getProperties().contains (kelvarine::valuePopupIDs::flags));
        }

        // the main window hands its own font over; the next layout uses it at 9.6
        panel.labelFont = juce::Font (juce::Font::getDefaultSerifFontName(), 12.0f, juce::Font::bold);
        panel.setBounds (204, 18, 361, 56);
        EXPECT_TRUE (labels[31]->getFont().isBold());
        EXPECT_FLOAT_EQ (labels[31]->getFont().getHeight(), 9.6f);

        // "HQ" is the oversampling switch
        EXPECT_EQ (panel.hqToggle.getComponentID(), "oversmpld");
        // Written on the message thread, so the toggle follows at once and can be checked on the
        // next line.
        processor.apvts.getParameter ("oversmpld")->setValueNotifyingHost (1.0f);
        EXPECT_TRUE (panel.hqToggle.getToggleState());

        kelvarine::OstrelLookAndFeel_V2 look;
        panel.setLookAndFeel (&look);
        velloro::test::Probe probe (360, 56);
        // Calling paint directly draws the panel without its children, so the glyphs found are the
        // panel's own note and not the text of the labels.
        panel.paint (probe.g);
        panel.setLookAndFeel (nullptr);
        // the note in the menu font, inside its area, bottom left; the separator at T - 4
        ASSERT_FALSE (probe.renderer.glyphs.empty());
        // The limits are the edges of textArea: x from 2 to 122 and y from 28 to 54. Glyph origins
        // lie on the baseline.
        for (const auto& glyph : probe.renderer.glyphs)
        {
            EXPECT_GE (glyph.origin.x, 2.0f);
            EXPECT_LE (glyph.origin.x, 122.0f);
            EXPECT_GE (glyph.origin.y, 28.0f);
            EXPECT_LE (glyph.origin.y, 54.0f);
        }
        // The separator is one pixel wide: column 116 differs from the background at 110, while
        // column 117 is background again.
        EXPECT_NE (probe.at (116, 5), probe.at (110, 5)) << "separator";
        EXPECT_EQ (probe.at (117, 5), probe.at (110, 5));
        const auto background = look.findColour (juce::Slider::thumbColourId).darker (0.9f);
        EXPECT_TRUE (velloro::test::near (probe.at (300, 0), background, 3)) << "top of the gradient";
        // The background goes from opaque at the top to alpha 0xcc, which is 80 percent, so
        // whatever lies behind the panel shows through its lower part.
        EXPECT_TRUE (velloro::test::near (probe.at (300, 40), background.withAlpha ((juce::uint8) 0xcc), 3)) << "below the middle";
    }
}

TEST (KeyTrackPanel, DrawsInBothThemesWithItsNamesWhole)
{
    velloro::test::PanelArrays rig;
    auto& [processor, knobs, atts, labels] = rig;
    {
        // Needed here only for its font, with which the real width of the names is measured.
        kelvarine::TheArvin arvin (nullptr);
        kelvarine::GUIForKBtilt_AndHQ panel (processor, knobs.data(), labels.data(), atts.data());
        panel.labelFont = arvin.font12;   // as the main window gives it
        panel.setBounds (0, 0, 360, 56);

        for (int row : { 31, 32, 33 })
        {
            const auto& l = *labels[(size_t) row];
            // The text may take only what the label's left and right borders leave. A longer name
            // would be squeezed or cut when drawn.
            EXPECT_LE (l.getFont().getStringWidthFloat (l.getText()), (float) (l.getWidth() - l.getBorderSize().getLeftAndRight()))
                << FxParams[row].id;
        }

        kelvarine::OstrelLookAndFeel_V2 look;
        panel.setLookAndFeel (&look);
        for (bool dark : { true, false })
        {
            velloro::test::applyTheme (look, dark);
            const auto image = velloro::test::snapshot (panel, 2.0f, look.paletteColour (0));
            velloro::test::savePicture (image, juce::String ("key-tracking-panel-") + (dark ? "dark" : "light"));
            // the curve is drawn inside its view
            EXPECT_GT (velloro::test::countPixels (image, (panel.curveView.getBounds() * 2).reduced (4), [] (juce::Colour c)
            {
                return c.getBlue() > 160 && c.getGreen() > 160 && c.getRed() < 120;
            }), 100);
        }
        // The look-and-feel is destroyed before the panel, being declared after it, so it is
        // detached here. The shared panel colours then go back to dark for later tests.
        panel.setLookAndFeel (nullptr);
        kelvarine::rewritePanelColours (true);
    }
}
