// The waveform strip: its outline, the normalised wave, the envelope it follows, the
// pad settings it shares with a voice, and its parameter callbacks on other threads.
#include <gtest/gtest.h>

#include "engine/PluginProcessor.h"
#include "tests/engine/VoiceTestRig.h"
#include "support/DesktopHelpers.h"
#include "tests/ui/theme/GraphicsProbe.h"
#include "ui/controls/WaveView.h"

#include <atomic>
#include <climits>
#include <thread>

using kelvarine::WaveView;

namespace
{
    // A parameter's id and its value in the parameter's own units, before conversion to the range
    // from 0 to 1.
    struct Setting
    {
        const char* id;
        float plain;
    };

    struct WaveViewFixture : ::testing::Test
    {
        // The view is made visible but has no window, which is enough for it to draw its path on a
        // tick. From here on, changes to the shape parameters reach it through its callbacks.
        WaveViewFixture()
        {
            view.setSize (756, 44);
            view.setVisible (true);
            view.processor = &processor;
            view.listenToShapeParameters (processor.apvts);
        }

        juce::RangedAudioParameter& param (const char* id) { return *processor.apvts.getParameter (id); }

        void set (const char* id, float plain)
        {
            auto& p = param (id);
            // The value is converted to 0 to 1 and sent to the listeners, among them the view. The
            // view only records it; call tick to bring it into the pad and the path.
            p.setValueNotifyingHost (p.convertTo0to1 (plain));
        }

        void set (std::initializer_list<Setting> settings)
        {
            for (const auto& s : settings)
                set (s.id, s.plain);
        }

        // Stands in for the timer: takes over the recorded parameter values, follows the envelope
        // and rebuilds the path if something changed and the view is visible.
        void tick() { view.timerCallback(); }

        DrovaneAudioProcessor processor;
        WaveView view;
    };

    // Collects the outline's points in order. Curves and closing elements count as failures, since
    // the view is expected to leave its path open and made of lines.
    std::vector<juce::Point<float>> pointsOf (const juce::Path& path)
    {
        std::vector<juce::Point<float>> points;
        juce::Path::Iterator it (path);
        while (it.next())
        {
            if (it.elementType == juce::Path::Iterator::startNewSubPath || it.elementType == juce::Path::Iterator::lineTo)
                points.push_back ({ it.x1, it.y1 });
            else
                ADD_FAILURE() << "the outline has only straight lines";
        }
        return points;
    }

    // The starting state for each case. The cases change only some parameters, so without setting
    // these first a value from the previous case would carry over.
    const std::vector<Setting> padDefaults { { "oscchoice", 0 }, { "md1", 0 }, { "hr1", 0.3f }, { "qt1", 0.5f },
                                             { "pl1", 0 }, { "oscfix", 0 }, { "wr1", 0 }, { "wr2", 0 }, { "wr3", 10 },
                                             { "ss1", 0 }, { "sv1", 0.001f }, { "volume1", 0.5f }, { "drymix", 0 },
                                             { "submix", 0 }, { "substrain", 0 }, { "sub8a", 1 }, { "env2harmonics", 0 } };
}

//==============================================================================
TEST_F (WaveViewFixture, OutlineSpansTheStripAndStaysInsideIt)
{
    struct Case
    {
        const char* name;
        std::vector<Setting> settings;
    };
    const std::vector<Case> cases {
        { "pad, modulator off", { { "md1", 0 } } },
        { "pad, semitones, pulse, beating", { { "md1", 1 }, { "pl1", 0.7f }, { "oscfix", 0.004f } } },
        { "pad, ratios, noise, warp", { { "md1", 2 }, { "ss1", 1 }, { "sv1", 2.0f }, { "wr1", 1 }, { "wr3", 200 } } },
        { "phase distortion", { { "oscchoice", 1 }, { "qt1", 0.8f }, { "hr1", 0.6f }, { "pl1", 0.5f } } },
        { "phase distortion, warp", { { "oscchoice", 1 }, { "wr1", 0.8f }, { "wr2", 0.3f }, { "wr3", 3000 } } },
        { "sub alone, strained", { { "volume1", 0 }, { "submix", 1 }, { "substrain", 1 }, { "sub8a", 0 } } },
        { "everything loud", { { "volume1", 1 }, { "drymix", 1 }, { "submix", 1 }, { "ss1", 1 }, { "sv1", 8 } } },
    };

    for (const auto& c : cases)
    {
        for (const auto& s : padDefaults)
            set (s.id, s.plain);
        for (const auto& s : c.settings)
            set (s.id, s.plain);

        // The two smallest widths leave one or two columns for the wave, where dividing by the
        // width minus one or interpolating between columns would go wrong first.
        for (int W : { 756, 37, 2, 1 })
        {
            for (int H : { 44, 9 })
            {
                SCOPED_TRACE (juce::String (c.name) + ", " + juce::String (W) + " x " + juce::String (H));
                view.setSize (W, H);
                // Forces a new path for each size, so that the result does not depend on whether a
                // resize alone marks the path as stale.
                view.pathDirty = true;
                tick();

                const auto points = pointsOf (view.getPath());
                // One point for each pixel column plus a start and an end on the centre line. For
                // a width of 37 that makes 39 points, with the wave at x = 0 to 36 and the last
                // point at x = 37.
                ASSERT_EQ ((int) points.size(), W + 2);
                EXPECT_EQ (points.front(), juce::Point<float> (0.0f, (float) H / 2.0f));
                EXPECT_EQ (points.back(), juce::Point<float> ((float) W, (float) H / 2.0f));
                for (size_t j = 1; j + 1 < points.size(); ++j)
                {
                    EXPECT_EQ (points[j].x, (float) (j - 1));
                    // The wave keeps 2 percent of the height free at the top and bottom. At a
                    // height of 44 it stays between 0.88 and 43.12.
                    EXPECT_GE (points[j].y, 0.02f * (float) H - 1e-4f);
                    EXPECT_LE (points[j].y, 0.98f * (float) H + 1e-4f);
                }
                // The split is kept away from 0 and 1, so it never falls on either end of the
                // gradient.
                EXPECT_GE (view.getGradientSplit(), 0.001f);
                EXPECT_LE (view.getGradientSplit(), 0.999f);

                std::vector<float> wave (WaveView::waveLength);
                // The buffer needs waveLength floats whatever the width, because the width is only
                // passed along and does not set the number of samples.
                view.renderWave (wave.data(), W);
                float peak = 0.0f;
                double sum = 0.0;
                for (float v : wave)
                {
                    ASSERT_TRUE (std::isfinite (v));
                    peak = std::max (peak, std::abs (v));
                    sum += v;
                }
                // The wave has its mean removed and its largest absolute value scaled to 1. This
                // holds for quiet settings as well as loud ones, so the strip shows the shape and
                // not the level.
                EXPECT_NEAR (peak, 1.0f, 1e-6f);
                EXPECT_NEAR (sum / WaveView::waveLength, 0.0, 1e-4);
            }
        }
    }
}

TEST_F (WaveViewFixture, SilentOscillatorIsCentredNotScaled)
{
    for (const auto& s : padDefaults)
        set (s.id, s.plain);
    set ({ { "volume1", 0 }, { "drymix", 0 }, { "submix", 0 } });

    for (bool phaseDistortion : { false, true })
    {
        set ("oscchoice", phaseDistortion ? 1.0f : 0.0f);
        // Centring has to turn that constant into zero. Scaling must then be left out, because the
        // peak is zero or mere rounding noise, and dividing by it would give invalid numbers or a
        // full-height line.
        set ({ { "wr1", 1 }, { "wr2", 1 } });   // the phase-distortion warp of silence is a constant
        tick();

        SCOPED_TRACE (phaseDistortion ? "phase distortion" : "pad");
        std::vector<float> wave (WaveView::waveLength);
        view.renderWave (wave.data(), view.getWidth());
        for (size_t i = 0; i < wave.size(); ++i)
            ASSERT_NEAR (wave[i], 0.0f, 1e-6f) << i;

        // Half of the height of 44: silence is a flat line along the middle.
        for (const auto& p : pointsOf (view.getPath()))
            ASSERT_FLOAT_EQ (p.y, 22.0f);
    }
}

TEST_F (WaveViewFixture, NoWidthKeepsTheOldOutline)
{
    tick();
    const juce::Path before = view.getPath();
    ASSERT_FALSE (before.isEmpty());

    view.setSize (0, 44);
    // Changing the shape makes the path stale, so the tick has a reason to rebuild it. Only the
    // missing width holds it back.
    set ("pl1", 0.9f);
    tick();
    EXPECT_TRUE (view.getPath() == before);

    view.setSize (-3, 44);
    // Called directly, so the width check must be in the path builder itself and not only in the
    // timer.
    view.generateWavePath();
    EXPECT_TRUE (view.getPath() == before);
}

TEST_F (WaveViewFixture, IndicesOutsideTheTableChangeNothing)
{
    // Takes over the values recorded while the fixture registered and set up, so that a raised
    // flag below can only come from the bad indices.
    tick();
    ASSERT_FALSE (view.pendingDirty.load());

    // The index comes in as a plain int and picks an array element, so values just outside the
    // table and the extreme ints must all be turned away before any access.
    for (int index : { -1, 98, 1000, INT_MIN, INT_MAX })
        view.parameterValueChanged (index, 0.75f);

    EXPECT_FALSE (view.pendingDirty.load());
    // No recorded value may have taken the 0.75. The recorded values are compared with the
    // parameters they mirror, one row at a time.
    for (int row : shapeParams)
        EXPECT_EQ (view.pendingValues[(size_t) row].load(), param (FxParams[row].id).getValue()) << FxParams[row].id;
}

//==============================================================================
TEST_F (WaveViewFixture, FollowsTheEnvelopeOnlyWhileEnvHarIsSet)
{
    struct Case
    {
        float envHar;
        bool withProcessor, follows;
    };
    // An amount of 0.002 in either direction is already enough to follow, while 0 is not. Without
    // a processor there is no envelope to read, so even an amount of 0.5 leaves the width alone.
    const Case cases[] = { { 0.0f, true, false },  { 0.5f, false, false }, { 0.002f, true, true },
                           { -0.002f, true, true }, { 1.0f, true, true },   { -1.0f, true, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.envHar) + (c.withProcessor ? "" : " without processor"));
        set ({ { "oscchoice", 0 }, { "hr1", 0.3f }, { "env2harmonics", c.envHar } });
        view.processor = c.withProcessor ? &processor : nullptr;
        processor.displayEnvValue = 0.5f;
        tick();

        const float base = 0.98f * 0.3f;
        // The amount is read back from the parameter and spread from 0..1 to -1..1, so any
        // rounding in the conversion is part of the expected value.
        const float envHar = 2.0f * param ("env2harmonics").getValue() - 1.0f;
        // The envelope of 0.5 is scaled by 0.98 to 0.49. With an amount of 1 this gives 0.294 +
        // 0.49 = 0.784. With -1 the sum is -0.196, which is clamped to 0, and the squared width
        // then rests on its floor of 1e-11.
        const float w = c.follows ? juce::jlimit (0.0f, 0.9f, base + 0.49f * envHar) : base;
        EXPECT_FLOAT_EQ (view.getPad().width, std::max (1e-11f, w * w));
    }
}

TEST_F (WaveViewFixture, RedrawsWhenTheEnvelopeMovesByAThousandth)
{
    set ({ { "oscchoice", 0 }, { "hr1", 0.3f }, { "env2harmonics", 1.0f } });
    processor.displayEnvValue = 0.5f;
    tick();
    const float base = 0.98f * 0.3f;
    ASSERT_FLOAT_EQ (view.getPad().width, (base + 0.49f) * (base + 0.49f));
    const juce::Path first = view.getPath();

    // The threshold applies after scaling by 0.98, hence the division: this moves the scaled
    // envelope by 0.0009, just below a thousandth. Neither the path nor the pad may change.
    processor.displayEnvValue = 0.5f + 0.0009f / 0.98f;
    tick();
    EXPECT_TRUE (view.getPath() == first);
    EXPECT_FLOAT_EQ (view.getPad().width, (base + 0.49f) * (base + 0.49f));

    const float e = (0.5f + 0.0011f / 0.98f) * 0.98f;
    // Now 0.0011 away from the value last drawn, but only 0.0002 from the previous tick. The
    // redraw shows that the view compares with the drawn value, so slow movement adds up and is
    // not lost.
    processor.displayEnvValue = 0.5f + 0.0011f / 0.98f;
    tick();
    EXPECT_FALSE (view.getPath() == first);
    EXPECT_FLOAT_EQ (view.getPad().width, (base + e) * (base + e));
}

TEST_F (WaveViewFixture, ShapeChangeDuringAHeldNoteKeepsTheEnvelope)
{
    set ({ { "oscchoice", 0 }, { "hr1", 0.3f }, { "env2harmonics", 1.0f } });
    processor.displayEnvValue = 0.5f;
    tick();

    // A knob turned while the note holds still: the envelope stays in the drawing.
    set ("pl1", 0.4f);
    // The envelope has not moved, so its own check sees nothing to do. Applying the new shape must
    // still put the envelope into the width, or the width would fall back from 0.784 to 0.294.
    tick();
    const float w = 0.98f * 0.3f + 0.49f;
    EXPECT_FLOAT_EQ (view.getPad().width, w * w);
    // The pulse mix is the square of the parameter: 0.4 gives 0.16.
    EXPECT_FLOAT_EQ (view.getPad().pulseMix, 0.16f);

    // The phase-distortion break point alike.
    set ("oscchoice", 1);
    tick();
    set ("pl1", 0.2f);
    tick();
    EXPECT_FLOAT_EQ (view.getPad().pulseMix, 0.04f);
    // Here p = 0.09 and c = 0.91 * 0.49 + 0.09 = 0.5359, so the break point is 0.69 * 0.5359 +
    // 0.2, about 0.5698. The 0.49 is again the held envelope of 0.5 times 0.98.
    const float p = 0.2f * 0.45f, c = (1.0f - p) * 0.49f + p;
    EXPECT_FLOAT_EQ (view.getBreakPoint(), 0.69f * c + 0.2f);
}

TEST_F (WaveViewFixture, HiddenViewAppliesButDrawsWhenShown)
{
    tick();
    const juce::Path before = view.getPath();

    view.setVisible (false);
    set ("pl1", 0.8f);
    tick();
    // While hidden the view still takes over the setting, 0.8 squared, but saves the work of
    // building a path.
    EXPECT_FLOAT_EQ (view.getPad().pulseMix, 0.64f);
    EXPECT_TRUE (view.getPath() == before);

    view.setVisible (true);
    // No parameter changes between the two ticks, so the view must have kept its note that the
    // path is stale through the hidden one.
    tick();
    EXPECT_FALSE (view.getPath() == before);
}

//==============================================================================
// The view's pad takes the settings a voice's pad takes for the same parameter values.
TEST (WaveViewPad, MatchesAVoicesPad)
{
    struct Case
    {
        float md1, pl1, oscfix, ss1, qt1;
    };
    const Case cases[] = { { 0, 0.0f, 0.0f, 0, 0.5f },       { 0, 0.6f, 0.004f, 0, 0.3f }, { 0, 0.9f, -0.005f, 1, 0.7f },
                           { 1, 0.3f, 0.0025f, 0, 0.55f },   { 1, 1.0f, -0.001f, 1, 0.2f }, { 2, 0.5f, 0.005f, 0, 0.9f },
                           { 2, 0.25f, -0.0035f, 1, 0.05f } };

    DrovaneAudioProcessor processor;
    WaveView view;
    view.setSize (756, 44);
    // The view gets no processor here, so no envelope reaches its pad and only the parameters
    // count.
    view.listenToShapeParameters (processor.apvts);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.md1) + " " + juce::String (c.pl1) + " " + juce::String (c.oscfix) + " "
                      + juce::String (c.ss1) + " " + juce::String (c.qt1));

        // The voice starts fresh for each case, while the view is used again. The view must
        // therefore also replace what the previous case left in its pad.
        velloro::test::VoiceRig rig;
        const Setting settings[] = { { "md1", c.md1 }, { "pl1", c.pl1 }, { "oscfix", c.oscfix }, { "ss1", c.ss1 },
                                     { "qt1", c.qt1 }, { "oscchoice", 0 },  { "oversmpld", 0 } };
        for (const auto& s : settings)
        {
            rig.set (s.id, s.plain);
            auto* p = processor.apvts.getParameter (s.id);
            p->setValueNotifyingHost (p->convertTo0to1 (s.plain));
        }
        // The voice gets its pad settings by playing, so a note is started and a block rendered
        // before comparing. The view needs just one tick.
        rig.start (60);
        rig.render (2048);
        view.timerCallback();

        const auto& voicePad = rig.voice.pad;
        const auto& viewPad = view.getPad();
        // Settings picked from fixed choices must agree exactly; those that are calculated may
        // differ by float rounding.
        EXPECT_EQ (viewPad.mode, voicePad.mode);
        EXPECT_EQ (viewPad.trackModulator, voicePad.trackModulator);
        EXPECT_FLOAT_EQ (viewPad.pulseMix, voicePad.pulseMix);
        EXPECT_FLOAT_EQ (viewPad.beatingHz, voicePad.beatingHz);
        EXPECT_FLOAT_EQ (viewPad.pitch, voicePad.pitch);
        EXPECT_FLOAT_EQ (viewPad.modulatorValue, voicePad.modulatorValue);
        EXPECT_EQ (viewPad.counterRate, voicePad.counterRate);
        EXPECT_EQ (viewPad.filterFeedback1, voicePad.filterFeedback1);
        EXPECT_EQ (viewPad.filterFeedback2, voicePad.filterFeedback2);
    }
}

//==============================================================================
TEST_F (WaveViewFixture, CallbacksFromTwoThreadsOnlyRecord)
{
    std::atomic<bool> stop { false };
    auto hammer = [this, &stop] (int seed)
    {
        juce::Random random (seed);
        // Random indices from -5 to 109 mix valid rows with invalid ones. The calls go straight to
        // the view, so the parameters themselves keep their values.
        while (! stop.load())
            view.parameterValueChanged (random.nextInt ({ -5, 110 }), random.nextFloat());
    };

    std::thread a (hammer, 1), b (hammer, 2);
    // The ticks run here while both threads keep recording. Taking over values and building the
    // path must happen only on this side, since neither is guarded against two threads at once.
    for (int i = 0; i < 300; ++i)
        tick();
    stop = true;
    // Both threads must have ended before the last values are set, or a late random call could
    // overwrite them.
    a.join();
    b.join();

    // The last values reach the drawing.
    set ({ { "oscchoice", 0 }, { "pl1", 0.5f }, { "oscfix", 0.002f } });
    // Records the value once more through the callback itself, with the row looked up by id, as
    // the threads did. The pulse mix then has to be 0.5 squared, 0.25.
    view.parameterValueChanged (paramRow ("pl1"), 0.5f);
    tick();
    EXPECT_FLOAT_EQ (view.getPad().pulseMix, 0.25f);
    EXPECT_FLOAT_EQ (view.getPad().beatingHz, 4.0f);
    EXPECT_EQ ((int) pointsOf (view.getPath()).size(), view.getWidth() + 2);
}

// Parameters moved on two other threads (as learnt controllers move them) while the
// view is destroyed: the destructor leaves the parameters first.
TEST (WaveViewListeners, DestroyedViewIsNoLongerCalled)
{
    // Declared before the view and the threads because both use its parameters up to the end.
    DrovaneAudioProcessor processor;
    auto view = std::make_unique<WaveView>();
    view->setSize (756, 44);
    view->listenToShapeParameters (processor.apvts);

    std::atomic<bool> stop { false };
    std::atomic<int> rounds { 0 };
    auto hammer = [&processor, &stop, &rounds] (const char* id)
    {
        auto* p = processor.apvts.getParameter (id);
        juce::Random random;
        while (! stop.load())
        {
            // This goes through the parameter and its list of listeners, unlike a direct call to
            // the view, so the view can be removed while a notification is under way.
            p->setValueNotifyingHost (random.nextFloat());
            ++rounds;
        }
    };

    std::thread a (hammer, "pl1"), b (hammer, "hr1");
    for (int i = 0; i < 50; ++i)
        view->timerCallback();
    // Both threads are still running. The destructor has to take the view off the parameters
    // before its recorded values are gone.
    view.reset();

    const int after = rounds.load();
    // Waits for 2000 more parameter changes after the view has gone. If it were still registered,
    // these would call into freed memory.
    while (rounds.load() < after + 2000)
        std::this_thread::yield();
    stop = true;
    a.join();
    b.join();

    // A view that left explicitly can be destroyed as well.
    WaveView other;
    other.listenToShapeParameters (processor.apvts);
    other.removeParameterListeners();
    // Leaving twice must do no harm, because the destructor leaves once more after an explicit
    // call.
    other.removeParameterListeners();
    // With the view off the list, this change must not mark it as having something to take over.
    processor.apvts.getParameter ("pl1")->setValueNotifyingHost (0.3f);
    EXPECT_FALSE (other.pendingDirty.load());
}

//==============================================================================
TEST_F (WaveViewFixture, DrawsInBothThemesAndLeavesTheCoveredPartAlone)
{
    kelvarine::OstrelLookAndFeel_V2 look;
    view.setLookAndFeel (&look);
    view.setSize (756, 44);

    struct Model
    {
        const char* name;
        std::vector<Setting> settings;
    };
    const Model models[] = {
        { "amfm", { { "oscchoice", 0 }, { "md1", 1 }, { "hr1", 0.35f }, { "qt1", 0.56f }, { "pl1", 0.3f }, { "wr1", 0.4f }, { "wr3", 800 } } },
        { "dwpm", { { "oscchoice", 1 }, { "hr1", 0.5f }, { "qt1", 0.6f }, { "pl1", 0.4f }, { "wr1", 0 } } },
    };

    for (const auto& model : models)
    {
        for (const auto& s : padDefaults)
            set (s.id, s.plain);
        for (const auto& s : model.settings)
            set (s.id, s.plain);

        juce::Image themes[2];
        for (bool dark : { true, false })
        {
            velloro::test::applyTheme (look, dark);
            // The previous round left the covered area set, so it is cleared before the full strip
            // is drawn.
            view.coveredArea = {};
            view.pathDirty = true;
            tick();
            // The backdrop is read after the theme is applied, because its colour belongs to the
            // theme and the pixel counts compare against it.
            const auto backdrop = look.paletteColour (0);
            const auto image = velloro::test::snapshot (view, 2.0f, backdrop);
            velloro::test::savePicture (image, juce::String ("wave-view-") + model.name + (dark ? "-dark" : "-light"));
            themes[dark ? 0 : 1] = velloro::test::snapshot (view);

            // The outline is drawn: some pixels differ from the backdrop.
            EXPECT_GT (velloro::test::countPixels (image, image.getBounds(), [&] (juce::Colour c) { return c != backdrop; }), 2000);

            // With the filter panel over its right part, the strip stops at the panel.
            view.coveredArea = { 500, 0, 258, 44 };
            // Drawn over a backdrop of one colour, so a pixel that differs must come from the
            // strip. Right of x = 500 there may be none, not even from smoothed edges, while the
            // left part must still be drawn.
            const auto covered = velloro::test::snapshot (view, 1.0f, backdrop);
            EXPECT_EQ (velloro::test::countPixels (covered, { 500, 0, 256, 44 }, [&] (juce::Colour c) { return c != backdrop; }), 0);
            EXPECT_GT (velloro::test::countPixels (covered, { 0, 0, 500, 44 }, [&] (juce::Colour c) { return c != backdrop; }), 500);
        }

        int differing = 0;
        for (int y = 0; y < themes[0].getHeight(); ++y)
            for (int x = 0; x < themes[0].getWidth(); x += 3)
                differing += themes[0].getPixelAt (x, y) != themes[1].getPixelAt (x, y) ? 1 : 0;
        // The loop samples 252 columns in 44 rows, 11088 pixels in all, so about a tenth of them
        // must change with the theme.
        EXPECT_GT (differing, 1000);
    }

    // The look-and-feel ends with this test, before the fixture's view, so the view must let go of
    // it first.
    view.setLookAndFeel (nullptr);
}
