/*
 * Draws a preview of an LFO from samples rendered by an LFO object of its own. The parameter
 * callbacks store a new waveform or slope and a resize brings a new width; each of them then
 * refills the buffer and asks for a repaint. Painting only reads the buffer, so a change to the
 * shape has no effect until rebuildBuffer has run.
 */
#include "ui/controls/CLFODisplay.h"

#include "engine/FxParams.h"
#include "ui/theme/SharedUIConstants.h"

namespace kelvarine
{
    namespace
    {
        constexpr int rowWaveform = paramRow ("lfowave");
        constexpr int rowSlope = paramRow ("lfoslewrate");
    }

    CLFODisplay::CLFODisplay()
    {
        setInterceptsMouseClicks (false, false);
    }

    CLFODisplay::~CLFODisplay() = default;

    void CLFODisplay::attachToParameters (juce::AudioProcessorValueTreeState& state)
    {
        paramIDs.push_back (FxParams[rowWaveform].id);
        paramIDs.push_back (FxParams[rowSlope].id);
        attachments.clear();

        for (const auto& id : paramIDs)
        {
            const int row = findParamRow (id.toRawUTF8());
            auto* parameter = state.getParameter (id);
            if (parameter == nullptr)
                continue;

            std::function<void (float)> callback;
            if (row == rowWaveform)
                callback = [this] (float value)
                {
                    // The cast drops the fraction: 0.5 gives waveform 2, and so does 0.7 (2.8).
                    waveform = (int) (value * 4.0f);
                    rebuildBuffer();
                    repaint();
                };
            else if (row == rowSlope)
                callback = [this] (float value)
                {
                    slew = value;
                    rebuildBuffer();
                    repaint();
                };
            else
                continue;

            // No undo manager is needed, because the callbacks only read the parameter.
            auto attachment = std::make_unique<juce::ParameterAttachment> (*parameter, std::move (callback), nullptr);
            attachment->sendInitialUpdate();
            attachments.push_back (std::move (attachment));
        }
    }

    void CLFODisplay::resized()
    {
        rebuildBuffer();
        repaint();
    }

    void CLFODisplay::rebuildBuffer()
    {
        const int W = getWidth();
        // Without a width the previous samples stay, and the LFO is never prepared with a sample
        // rate of zero.
        if (W <= 0)
            return;

        const int n = W * (int) samplesPerPixel;
        samples.resize ((size_t) n + 4);

        // Set up as the engine sets up a voice's LFO, at a rate that puts one cycle on
        // 8 x samplesPerPixel columns (32).
        const float e = samplesPerPixel * (float) W;
        lfo.prepare (e);
        lfoOn = lfo.setWaveformCtrl (waveform);

        // The width cancels out: 320 pixels give a sample rate of 1280 and a rate of 10, so a
        // cycle is 128 samples or 32 columns. A wider view shows more cycles, not longer ones.
        const float f = (float) W / (samplesPerPixel * 8.0f);
        lfo.setRate (f);
        // The offset keeps the slope above zero: slew 0 gives 0.01 and slew 1 gives 0.196.
        lfo.setSlope (0.186f * slew + 0.01f);
        lfo.restart();

        for (auto& y : samples)
        {
            const float v = lfo.tick();
            y = lfo.usesSlew() ? lfo.slew (v) : v;
        }
    }

    void CLFODisplay::paint (juce::Graphics& g)
    {
        const int W = getWidth(), H = getHeight();
        const float w = (float) W;

        g.setGradientFill (juce::ColourGradient (juce::Colours::transparentBlack, 0.0f, 0.0f, BG_MEDIUM, w, 0.0f, false));
        g.drawRect (getLocalBounds(), 1);

        juce::ColourGradient line (juce::Colours::transparentBlack, 0.0f, 0.0f, juce::Colours::transparentBlack, w, 0.0f, false);
        line.addColour (0.5, getLookAndFeel().findColour (juce::Label::textColourId));
        g.setGradientFill (line);

        const int mid = H / 2;
        if (W > 0)
            g.fillRect (0, mid, W, 1);

        // With the LFO off, only the frame and the centre line are shown.
        if (! lfoOn || samples.empty())
            return;

        // Negative because y grows downwards. At a height of 42 the scale is -20 and the middle
        // 21, so a sample of 1 lands on y 1 and a sample of -1 on y 41.
        const float s = (float) (H - 2) * -0.5f;
        const int step = (int) samplesPerPixel;
        juce::Path curve;
        curve.startNewSubPath (0.0f, samples[0] * s + (float) mid);
        for (int i = 1; i < W; ++i)
        {
            // One sample per column: column 10 reads sample 40. The check below ends the curve
            // early if the buffer was filled for a narrower width.
            const auto index = (size_t) (i * step);
            if (index >= samples.size())
                break;
            curve.lineTo ((float) i, samples[index] * s + (float) mid);
        }
        g.strokePath (curve, juce::PathStrokeType (1.0f));
    }
}
