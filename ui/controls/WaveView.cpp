/*
 * Draws a preview of the oscillator's waveform from the current parameters. Parameter callbacks
 * only store values and raise a flag; the timer takes the flag, and applyPendingValues turns the
 * values into settings for a pad, a phase-distortion model and a sub oscillator. For a redraw
 * applyEnvelope runs if an envelope is followed, renderWave fills a buffer, and generateWavePath
 * makes the outline that paint fills and strokes. The callbacks touch nothing but atomics, so the
 * other state can stay with the timer and paint.
 */
#include "ui/controls/WaveView.h"

#include "engine/PluginProcessor.h"
#include "engine/SynthVoice.h"
#include "ui/theme/SharedUIConstants.h"

#include <algorithm>
#include <cmath>

namespace kelvarine
{
    namespace
    {
        constexpr float pi = juce::MathConstants<float>::pi;
        constexpr float envelopeThreshold = 0.001f;

        // Parameter rows of the shape values (all in shapeParams).
        constexpr int rowWidth = paramRow ("hr1"), rowPitch = paramRow ("qt1"), rowPitchTrack = paramRow ("md1");
        constexpr int rowBeating = paramRow ("oscfix"), rowPulseMix = paramRow ("pl1");
        constexpr int rowWarpMix = paramRow ("wr1"), rowWarpBegin = paramRow ("wr2"), rowWarpTime = paramRow ("wr3");
        constexpr int rowGain = paramRow ("volume1"), rowOscChoice = paramRow ("oscchoice");
        constexpr int rowNoiseOn = paramRow ("ss1"), rowNoiseVol = paramRow ("sv1");
        constexpr int rowEnvHarmonics = paramRow ("env2harmonics"), rowDryGain = paramRow ("drymix");
        constexpr int rowSubGain = paramRow ("submix"), rowSubStrain = paramRow ("substrain"), rowSub8a = paramRow ("sub8a");

        // The pad's width setting and its shape factor, as the voice derives them.
        void setPadWidth (qpOscillators::Quarn_Pad& pad, float squaredWidth) noexcept
        {
            // The lower limit keeps width above zero. The shape runs from about 0.6 to 1: a width
            // of 0.25 gives 0.5 * 0.4 + 0.6 = 0.8.
            pad.width = std::max (1e-11f, std::min (1.0f, squaredWidth));
            pad.widthShape = std::sqrt (pad.width) * 0.4f + 0.6f;
        }

        // Where the phase-distortion cycle stops rising, for a shape control c (0..1 normally).
        float breakPointFor (float c) noexcept
        {
            // The upper limit meets the line at its end (0.69 * 0.98 + 0.2 = 0.8762) and keeps the
            // result below 1, since setPhaseDistortionRatios divides by 1 minus it.
            if (c < 0.0f)
                return 0.2f;
            if (c > 0.98f)
                return 0.8762f;
            return 0.69f * c + 0.2f;
        }
    }

    WaveView::WaveView()
    {
        startTimer (timerIntervalMs);
    }

    WaveView::~WaveView()
    {
        // Leaving the parameters first waits for a callback in progress on another thread.
        removeParameterListeners();
        stopTimer();
    }

    //==============================================================================
    void WaveView::listenToShapeParameters (juce::AudioProcessorValueTreeState& state)
    {
        removeParameterListeners();

        for (int row : shapeParams)
        {
            if (auto* p = state.getParameter (FxParams[row].id))
            {
                p->addListener (this);
                listenedParameters.push_back (p);
            }
        }

        for (int row : shapeParams)
            if (auto* p = state.getParameter (FxParams[row].id))
                parameterValueChanged (row, p->getValue());

        // Cleared before the values are applied: a change that arrives meanwhile raises the flag
        // again and is picked up by the next tick.
        pendingDirty.store (false);
        applyPendingValues();
    }

    void WaveView::removeParameterListeners()
    {
        for (auto* p : listenedParameters)
            p->removeListener (this);
        listenedParameters.clear();
    }

    void WaveView::parameterValueChanged (int parameterIndex, float newValue)
    {
        // The index doubles as the row in FxParams. Cast to unsigned, a -1 turns into a huge
        // number, so one comparison rejects both ends.
        if ((unsigned int) parameterIndex >= (unsigned int) kNumParams)
            return;

        pendingValues[(size_t) parameterIndex].store (newValue, std::memory_order_relaxed);
        // The release pairs with the acquire in timerCallback: a tick that sees the flag also sees
        // the value stored before it.
        pendingDirty.store (true, std::memory_order_release);
    }

    //==============================================================================
    void WaveView::applyPendingValues()
    {
        auto value = [this] (int row) { return pendingValues[(size_t) row].load (std::memory_order_relaxed); };

        width = 0.98f * value (rowWidth);
        pitch = value (rowPitch);
        pitchTrack = (float) (int) (value (rowPitchTrack) * FxParams[rowPitchTrack].maxValue + 0.5f);
        // The middle of the control is no beating; the ends are -0.005 and 0.005, which the factor
        // 2000 below makes -10 and 10 Hz.
        beating = 0.01f * value (rowBeating) - 0.005f;
        pulseMix = value (rowPulseMix);
        warpMix = value (rowWarpMix);
        warpBegin = value (rowWarpBegin);
        warpTime = value (rowWarpTime);
        gain = value (rowGain);
        oscChoice = value (rowOscChoice) > 0.0f;
        noiseOn = value (rowNoiseOn) > 0.0f;
        noiseVol = value (rowNoiseVol);
        envHarmonics = 2.0f * value (rowEnvHarmonics) - 1.0f;
        dryGain = value (rowDryGain);
        subGain = value (rowSubGain);
        subStrain = value (rowSubStrain) > 0.0f ? 0.995f : 0.1f;
        sub8a = value (rowSub8a) > 0.0f;

        maxGain = std::max (dryGain, gain);

        // The pad, prepared and set as a voice's pad for these values.
        const float r = std::max (16000.0f, sampleRate);
        pad.prepare ((double) r);
        pad.updateModes();

        noiseLevel = noiseVol;
        pad.trackModulator = noiseOn;
        if (const int mode = (int) (pitchTrack + 0.5f); mode != pad.mode)
            pad.mode = mode;
        pad.updateModes();

        pad.pitch = juce::jlimit (0.0f, 1.0f, pitch);
        pad.updateModes();
        setPadWidth (pad, width * width);
        pad.pulseMix = juce::jlimit (0.0f, 1.0f, pulseMix * pulseMix);   // the voice squares Pulse Mix
        pad.updateModes();
        pad.beatingHz = beating * 2000.0f;                              // Beating in Hz, as the voice takes it
        pad.setHz (frequency);

        // Phase-distortion model.
        pdIncrement = frequency / sampleRate;
        breakPoint = pulseMix * 0.45f * 0.69f + 0.2f;
        setPhaseDistortionRatios();

        // Sub oscillator.
        const double q = std::max (16000.0, (double) sampleRate);
        invRate = 1.0 / q;
        subSmooth = std::exp (-2.0 * juce::MathConstants<double>::pi * 4500.0 / q);
        subFilter = subPhase = subLast = 0.0;

        // These settings carry no envelope: the next drawing applies it again.
        lastEnvelope = -1.0f;
        pathDirty = true;
    }

    void WaveView::setPhaseDistortionRatios()
    {
        // Both ratios make an odd number of half turns from the break to the end of the cycle, so
        // each cosine ends at -1, where the next rise starts. Pitch 0.5 and width 0.49 give n 4
        // and harmonic 1; with a break at 0.2 the ratios are 9 / 0.8 = 11.25 and 3 / 0.8 = 3.75.
        const float n = std::nearbyint (pitch * 8.0f);
        harmonic = std::floor (n * width);
        ratioA = (2.0f * n + 1.0f) / (1.0f - breakPoint);
        ratioB = (2.0f * harmonic + 1.0f) / (1.0f - breakPoint);
    }

    bool WaveView::followsEnvelope() const noexcept
    {
        return std::abs (envHarmonics) > envelopeThreshold && processor != nullptr;
    }

    void WaveView::applyEnvelope (float e)
    {
        lastEnvelope = e;

        if (oscChoice)
        {
            // Positive depth pushes the break up as the envelope rises; negative depth starts at
            // the top and pulls it down. With pulseMix 1, depth 0.5 and e 0.8, m is 0.4, the shape
            // control 0.55 * 0.4 + 0.45 = 0.67 and the break about 0.662.
            const float p = pulseMix * 0.45f;
            float m = 0.0f;
            if (envHarmonics > envelopeThreshold)
                m = e * envHarmonics;
            else if (envHarmonics < -envelopeThreshold)
                m = e * envHarmonics + 1.0f;

            breakPoint = breakPointFor ((1.0f - p) * m + p);
            setPhaseDistortionRatios();
        }
        else
        {
            const float w = juce::jlimit (0.0f, 0.9f, width + e * envHarmonics);
            setPadWidth (pad, w * w);
            pad.pulseMix = juce::jlimit (0.0f, 1.0f, pulseMix * pulseMix);
            pad.updateModes();
        }
    }

    //==============================================================================
    void WaveView::timerCallback()
    {
        // Runs before the visibility test, so a hidden view keeps its settings current; pathDirty
        // stays set and the first visible tick draws.
        if (pendingDirty.exchange (false, std::memory_order_acquire))
            applyPendingValues();

        if (! isVisible())
            return;

        // Reads processor without a test, so it may be called only where followsEnvelope has
        // returned true.
        const auto envelope = [this] { return processor->displayEnvValue.load() * 0.98f; };

        if (pathDirty.exchange (false))
        {
            // New settings are drawn with the envelope they would follow at once.
            if (followsEnvelope())
                applyEnvelope (envelope());

            generateWavePath();
            repaint();
            return;
        }

        if (! followsEnvelope())
            return;

        const float e = envelope();
        if (std::abs (lastEnvelope - e) < envelopeThreshold)
            return;

        applyEnvelope (e);
        generateWavePath();
        repaint();
        pathDirty = false;
    }

    //==============================================================================
    float WaveView::renderWave (float* buffer, int W)
    {
        // Samples per pixel for six cycles across the view: a rate of 48000, a frequency of 100
        // and W 600 give 4.8.
        const float a = sampleRate / frequency * 6.0f / (float) W;

        // Warp speed: Warp Time's skew undone, then 10..5000 ms mapped onto k = 20..1.
        float d = juce::jlimit (0.0f, 1.0f, warpTime);
        if (d > 0.0f)
            d = std::exp (std::log (d) / 0.6f);
        const float ms = d * 4990.0f + 10.0f;
        // g is the place of ms on a logarithmic scale from 10 to 5000. The limits keep k between
        // about 1.019 and 19.98, so the division by k is never by zero.
        const float g = (std::log (ms) - 2.3025851f) / 6.2146077f;
        const float k = 1.0f + 19.0f * (g < 0.001f ? 0.999f : (g > 0.999f ? 0.0009999871f : 1.0f - g));
        // Where the warp ramp ends, as a fraction of the view: with k 10, a 4.8 and W 600 it ends
        // at sample 409.5, pixel 85.3, fraction 0.142.
        const float split = 4095.0f / k / a / (float) W;

        // Every drawing starts alike; the pad's output smoothing and the noise run on.
        pad.reset();
        pdPhase = 0.0f;
        subFilter = subPhase = subLast = 0.0;

        const double subFrequency = (double) frequency * (sub8a ? 0.5 : 0.25);
        const double strain = subStrain;

        for (int i = 0; i < waveLength; ++i)
        {
            // l climbs from 0 to 1 over 4095 / k samples and then stays, so the warp passes from
            // warpBegin to warpMix and holds there.
            float l = std::min (1.0f, (float) i / 4095.0f * k);
            l = (1.0f - l) * warpBegin + l * warpMix;
            const float m = 2.0f * l;
            pad.warp = m;

            float o;
            if (! oscChoice)
            {
                // The pad warps itself; its output filters as the voice runs them, unclamped.
                const float x = pad.tickoscs();
                pad.filterState1 = x * pad.filterInputGain1 + pad.filterState1 * pad.filterFeedback1;
                pad.filterState2 = pad.filterState1 * pad.filterInputGain2 + pad.filterState2 * pad.filterFeedback2;
                o = pad.filterState2 * maxGain;
            }
            else
            {
                // A straight rise from -1 to 1 up to the break, then the mean of two cosines that
                // both start at 1, so the join has no step.
                const float u = pdPhase, t = breakPoint;
                if (t >= u)
                {
                    o = u / t * 2.0f - 1.0f;
                }
                else
                {
                    const float x = (u - t) * pi;
                    o = (std::cos (ratioA * x) + std::cos (ratioB * x)) / 2.0f;
                }
                pdPhase += pdIncrement;
                if (pdPhase >= 1.0f)
                    pdPhase -= 1.0f;

                o *= maxGain;
                if (l > 0.001f)
                    o = qpOscillators::warpFold (o, m);
            }

            subOscillator::step (subPhase, subFilter, subLast, subFrequency, invRate, strain, subSmooth);
            const float b = (float) subLast * subGain;

            if (noiseOn)
                o += (float) noise.next() * noiseLevel;

            float c = (b + o) * 0.84f;
            // A soft limit, close to tanh for moderate input: 1 becomes 28 / 36 = 0.778 and 3
            // becomes 1.
            c = (c * c + 27.0f) * c / (9.0f * c * c + 27.0f);
            buffer[i] = c * 1.2f;
        }

        // Centred, and scaled to a peak of 1 unless flat. The mean is summed in double: in
        // float its rounding alone exceeds the flatness limit, and a constant would be
        // blown up to full scale.
        double sum = 0.0;
        for (int i = 0; i < waveLength; ++i)
            sum += (double) buffer[i];
        const float mean = (float) (sum / (double) waveLength);

        float deviation = 0.0f;
        for (int i = 0; i < waveLength; ++i)
            deviation = std::max (deviation, std::abs (buffer[i] - mean));

        const float scale = deviation > 1e-5f ? 1.0f / deviation : 1.0f;
        for (int i = 0; i < waveLength; ++i)
            buffer[i] = (buffer[i] - mean) * scale;

        return split;
    }

    void WaveView::generateWavePath()
    {
        const int W = getWidth(), H = getHeight();
        if (W <= 0)
            return;

        const float split = renderWave (scratch.data(), W);
        const float a = sampleRate / frequency * 6.0f / (float) W;
        const float h = (float) H, middle = h / 2.0f;

        juce::Path p;
        p.preallocateSpace (3 * (W + 2));
        // Starts and ends on the middle line, so filling the path closes it along that line.
        p.startNewSubPath (0.0f, middle);
        for (int j = 0; j < W; ++j)
        {
            const float y = scratch[(size_t) std::min (waveLength - 1, (int) (a * (float) j) + 1)];
            // Screen y grows downwards, hence the minus. With h 100 a sample of 1 lands at 2 and
            // -1 at 98.
            p.lineTo ((float) j, y * -0.48f * h + middle);
        }
        p.lineTo ((float) W, middle);

        path.swapWithPath (p);
        // A slow ramp can end past the right edge; the limit keeps the gradient stop between the
        // two outer colours.
        gradientSplit = juce::jlimit (0.001f, 0.999f, split);
    }

    //==============================================================================
    void WaveView::paint (juce::Graphics& g)
    {
        if (coveredArea.getWidth() > 0 && coveredArea.getHeight() > 0)
            g.excludeClipRegion (coveredArea);

        const auto base = getLookAndFeel().findColour (juce::Label::textColourId);
        // The further the warp travels, the redder the left end: a distance of 0.25 with a split
        // of 0.44 gives the root of 0.36, so 0.6 of the way to red, while no distance leaves the
        // base colour.
        const float w = std::abs (warpMix - warpBegin);
        const float t = std::sqrt (w * gradientSplit + w);
        const auto start = base.interpolatedWith (juce::Colour (0xffaa0000), std::min (1.0f, t));

        juce::ColourGradient gradient (start, 0.0f, 0.0f, juce::Colour (0x11aaaaaa), (float) getWidth(), 0.0f, false);
        gradient.addColour (gradientSplit, base);

        auto scaleAlphas = [&gradient] (float factor)
        {
            for (int i = 0; i < gradient.getNumColours(); ++i)
            {
                const auto c = gradient.getColour (i);
                gradient.setColour (i, c.withAlpha ((juce::uint8) std::min (255, juce::roundToInt ((float) c.getAlpha() * factor))));
            }
        };

        // Both calls change the same gradient, so the factors multiply: alpha 255 is 102 for the
        // fill and 204, that is 0.8, for the outline.
        scaleAlphas (0.4f);
        g.setGradientFill (gradient);
        g.fillPath (path);

        scaleAlphas (2.0f);
        g.setGradientFill (gradient);
        g.strokePath (path, juce::PathStrokeType (0.9f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }
}
