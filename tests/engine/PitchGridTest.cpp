// The window's grid of the Pitch, as a stored sound is put on it before it is applied.
#include <gtest/gtest.h>

#include "engine/PitchGrid.h"
#include "engine/PluginProcessor.h"

TEST (PitchGrid, AStoredSoundMovesOntoTheGridOfItsOwnModelAndTracking)
{
    DrovaneAudioProcessor processor;
    struct Case { double model, tracking, pitch, expected; };
    const Case cases[] = {
        { 1, 1, 0.3, 0.25 },          // DWPM: eighths, whatever the tracking
        { 1, 0, 0.3, 0.25 },
        { 1, 1, 0.3125, 0.25 },       // a half eighth: to the even one
        { 0, 1, 0.3, 7.0 / 24.0 },    // "ST"
        { 0, 2, 0.3, 3.0 / 11.0 },    // "xP"
        { 0, 0, 0.3, 0.3 },           // "off": continuous
        { 0, 1, 0.25, 0.25 },         // on the grid already
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.model) + " " + juce::String (c.tracking) + " " + juce::String (c.pitch));
        auto stored = processor.apvts.copyState().createCopy();
        stored.getChildWithProperty ("id", "oscchoice").setProperty ("value", c.model, nullptr);
        stored.getChildWithProperty ("id", "md1").setProperty ("value", c.tracking, nullptr);
        auto pitch = stored.getChildWithProperty ("id", "qt1");
        pitch.setProperty ("value", c.pitch, nullptr);

        const bool moved = PitchGrid::snapStoredState (stored, processor.apvts);
        EXPECT_FLOAT_EQ ((float) (double) pitch.getProperty ("value"), (float) c.expected);
        EXPECT_EQ (moved, (float) c.expected != (float) c.pitch);
    }

    // Without the values it needs, a state stays as it is.
    juce::ValueTree partial ("Velloro_Synth");
    partial.appendChild (juce::ValueTree ("PARAM", { { "id", "qt1" }, { "value", 0.3 } }), nullptr);
    EXPECT_FALSE (PitchGrid::snapStoredState (partial, processor.apvts));
    EXPECT_EQ ((double) partial.getChild (0).getProperty ("value"), 0.3);
}
