/*
 * Draws the keyboard-tilt gain curve and lays out the panel that edits it. Curve turns knee, gain
 * and slope into coefficients once, and paint() then samples gainAt() across the width. A
 * parameter change reaches the view as an atomic flag that parameterChanged() raises and
 * timerCallback() clears, after which paint() reads the values afresh through currentCurve(). The
 * panel builds its knobs into arrays handed in by its creator, and its paint() relies on the text
 * area that resized() sets.
 */
#include "ui/controls/GUIForKBtilt_AndHQ.h"

#include "compat/JuceCompat.h"
#include "engine/PluginProcessor.h"
#include "ui/controls/PanelKnobFactory.h"

#include <cmath>

//==============================================================================
KeyTrackCurveView::Curve::Curve (float kneeHz, float gainAtKnee, float slope) noexcept
    : knee (std::max (32.0f, kneeHz)), g (gainAtKnee)
{
    // The cubic 1 + B c^2 + A c^3 starts flat at 1 and meets the knee at g with slope -m, since A
    // + B = -v and 3A + 2B = -m. For gains below 1, capping m at 3v keeps it from rising above 1
    // first. Knee gain 0.5 and slope 1 give v = 0.5, m = min (1.5, 3) = 1.5, B = 0 and A = -0.5.
    const float v = 1.0f - g;
    m = std::min (3.0f * v, 6.0f * slope * v);
    B = m - 3.0f * v;
    A = 2.0f * v - m;
}

float KeyTrackCurveView::Curve::gainAt (float f) const noexcept
{
    if (f <= 12.0f)
        return 1.0f;
    if (f <= knee)
    {
        // c runs from 0 at 12 Hz to 1 at the knee; the constructor's 32 Hz minimum keeps the
        // divisor at 20 or more.
        const float c = (f - 12.0f) / (knee - 12.0f);
        return (A * c + B) * c * c + 1.0f;
    }
    // log2 counts the octaves above the knee. With g = 0.5, m = 1.5 and a 400 Hz knee, 800 Hz
    // gives 0.5 * 10^-0.75, about 0.089, or 15 dB below the knee.
    return g * std::pow (10.0f, -0.5f * m * std::log2 (f / knee));
}

KeyTrackCurveView::KeyTrackCurveView (juce::AudioProcessorValueTreeState* s) : state (s)
{
    if (state != nullptr)
        for (auto* id : { &kneeID, &gainID, &slopeID })
            state->addParameterListener (*id, this);
    startTimer (pollIntervalMs);
}

KeyTrackCurveView::~KeyTrackCurveView()
{
    // The state must still exist here. Leaving a registration behind would let a later parameter
    // change call a destroyed view.
    stopTimer();
    if (state != nullptr)
        for (auto* id : { &kneeID, &gainID, &slopeID })
            state->removeParameterListener (*id, this);
}

void KeyTrackCurveView::parameterChanged (const juce::String&, float)
{
    // Any thread: only the flag. The timer repaints on the message thread.
    needsRepaint.store (true, std::memory_order_release);
}

void KeyTrackCurveView::timerCallback()
{
    // Reading and clearing in one step means a change landing in between is not lost, and several
    // changes between two ticks cost one repaint.
    if (needsRepaint.exchange (false, std::memory_order_acquire))
        repaint();
}

KeyTrackCurveView::Curve KeyTrackCurveView::currentCurve() const
{
    if (state == nullptr)
        return { 400.0f, 0.5f, 1.0f };

    auto raw = [this] (const juce::String& id)
    {
        // These are plain values, not normalised ones. An unknown ID reads as 0, which for the
        // knee becomes 32 Hz in Curve.
        auto* value = state->getRawParameterValue (id);
        return value != nullptr ? value->load() : 0.0f;
    };
    return { raw (kneeID), raw (gainID), raw (slopeID) };
}

void KeyTrackCurveView::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    // Gain 1 lands at 0.1 h and gain 0 at 0.7 h, as the plot keeps a quarter of the span below
    // zero gain. At h = 100, gain 0.5 gives y = 90 - 80 * 0.625 = 40.
    const float floorY = 0.9f * h, span = 0.8f * h;

    g.fillAll (juce::Colours::black.withAlpha ((juce::uint8) 0xe6));

    if (w > 0.0f)
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x1a));
        g.fillRect (0.0f, std::trunc (0.5f * h), w, 1.0f);
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x33));
        g.fillRect (0.0f, std::trunc (floorY), w, 1.0f);
    }

    // Octave lines at 24, 48, ... 3072 Hz: ln 2 / ln 333.333 of the width apart.
    if (floorY > 0.1f * h)
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x2e));
        for (int k = 1; k <= 8; ++k)
            g.fillRect (std::trunc (w * (float) k * 0.119320035f), 0.1f * h, 1.0f, floorY - 0.1f * h);
    }

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x66));
    g.setFont (juce::FontOptions (10.0f));
    // Middle C, 261.6 Hz, lies at ln (261.6 / 12) / ln 333.333 = 0.5305 of the width.
    g.drawText ("C4", juce::Rectangle<float> (std::trunc (0.5305472f * w) - 10.0f, std::trunc (floorY) - 10.0f, 20.0f, 10.0f),
                juce::Justification::centredTop, true);

    g.setColour (juce::Colour (0xff808080).withAlpha ((juce::uint8) 0x66));
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, w, h), 1.0f);

    const auto curve = currentCurve();
    juce::Path path;
    for (float x = 0.0f; x <= w; x += 1.5f)
    {
        // Inverts the logarithmic axis: x = 0 gives 12 Hz, the middle about 219 Hz and x = w gives
        // 4 kHz.
        const float f = 12.0f * std::pow (333.33334f, x / w);
        const float y = floorY - span * (0.75f * curve.gainAt (f) + 0.25f);
        if (x == 0.0f)
            path.startNewSubPath (x, y);
        else
            path.lineTo (x, y);
    }

    g.setColour (juce::Colour (0xff00ffff).withAlpha ((juce::uint8) 0xe6));
    g.strokePath (path, juce::PathStrokeType (1.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

//==============================================================================
namespace kelvarine
{
    namespace
    {
        // The constructor and resized() walk from the first of these rows to the last, so the
        // parameter table's order decides which knobs appear here and from left to right.
        constexpr int rowKnee = paramRow ("kbhz2"), rowSlope = paramRow ("kbEndingSp");
    }

    void paintTopPanelBackground (juce::Graphics& g, const juce::Component& panel)
    {
        const auto c = panel.findColour (juce::Slider::thumbColourId, true).darker (0.9f);
        const auto h = (float) panel.getHeight();
        g.setGradientFill (juce::ColourGradient (c.withAlpha ((juce::uint8) 0xff), 0.0f, 0.0f,
                                                 c.withAlpha ((juce::uint8) 0xcc), 0.0f, (float) (panel.getHeight() / 2), false));
        g.fillRoundedRectangle (0.0f, 0.0f, (float) panel.getWidth(), h, 4.0f);
    }

    const juce::String GUIForKBtilt_AndHQ::hqNote { "Reduce aliasing, smooth harmonics and improve tuning, (higher CPU load)" };

    GUIForKBtilt_AndHQ::GUIForKBtilt_AndHQ (DrovaneAudioProcessor& p, std::unique_ptr<SliderKnob>* k,
                                            std::unique_ptr<NameDisplay>* l, std::unique_ptr<SliderAttachment>* a)
        : KnobPanel (p, k, l, a),
          labelFont (juce::FontOptions (14.0f, juce::Font::plain)),
          curveView (&p.apvts)
    {
        if (hasArrays())
        {
            PanelKnobFactory factory (p, knobs, labels, atts);
            for (int row = rowKnee; row <= rowSlope; ++row)
                factory.makeKnob (*this, row);
        }

        addAndMakeVisible (curveView);
        hqToggle.setComponentID ("oversmpld");
        addAndMakeVisible (hqToggle);
        hqAttachment = std::make_unique<ButtonAttachment> (processor.apvts, "oversmpld", hqToggle);
    }

    GUIForKBtilt_AndHQ::~GUIForKBtilt_AndHQ()
    {
        // Members are destroyed in reverse order of declaration, so hqToggle would otherwise go
        // before the attachment that still listens to it.
        hqAttachment.reset();
    }

    void GUIForKBtilt_AndHQ::resized()
    {
        // At 300 x 60, T = 100 and K = 33: the knobs start at x = 98, 131 and 164 and end at 197,
        // and the curve begins at 198.
        const int h = getHeight();
        const int T = thirdOfWidth();
        const int K = juce::roundToInt ((float) T / 3.0f);
        const int x0 = T - 2;

        hqToggle.setBounds (T / 10, 4, h / 3 + 4, h / 3);
        textArea = { 2, hqToggle.getBottom() + 6, T, h / 2 - 2 };

        for (int i = 0; i <= rowSlope - rowKnee; ++i)
        {
            const int row = rowKnee + i;
            // Each name is 2 wider than its knob on both sides, so "KB Slope" fits at 9.6 points.
            placeKnobPair (knobs, labels, row, { x0 + i * K - 2, 0, K + 4, 12 }, { x0 + i * K, 12, K, K });
            // Set on each layout, so a font assigned to labelFont later shows after the next
            // resized().
            if (labels != nullptr && labels[row] != nullptr)
                labels[row]->setFont (labelFont.withHeight (9.6f));
        }

        curveView.setBounds (2 * T - 2, 2, T, h - 4);
    }

    void GUIForKBtilt_AndHQ::paint (juce::Graphics& g)
    {
        paintTopPanelBackground (g, *this);

        const auto text = findColour (juce::Label::textColourId, true);
        g.setColour (text.withAlpha ((juce::uint8) 0x80));
        g.drawRect (juce::Rectangle<int> (thirdOfWidth() - 4, 0, 1, getHeight()).toFloat(), 1.0f);

        g.setFont (getLookAndFeel().getPopupMenuFont().withExtraKerningFactor (0.025f));
        g.setColour (text);
        g.drawFittedText (hqNote, textArea, juce::Justification::bottomLeft, 3, 0.8f);
    }
}
