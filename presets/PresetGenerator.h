#pragma once

#include "presets/Brain.h"

namespace kelvarine::PresetGenerator
{
    // One tag row of the generator panel: its tag and its blend slider's value.
    struct TagRow
    {
        juce::String tag;
        double weight = 0.0;
    };

    enum class Outcome
    {
        noTrainingData,
        noTagWeight,
        applied,
        failed
    };

    struct Result
    {
        Outcome outcome = Outcome::failed;
        juce::String status;      // the panel's status line
        juce::ValueTree generated; // the generated state; invalid unless generation ran and succeeded
    };

    inline const juce::String noTrainingDataText ("No training data yet.");
    inline const juce::String noTagWeightText ("Set at least one tag weight > 0.");
    inline const juce::String appliedText ("Generated and applied. Use 'original' to revert.");
    inline const juce::String failedText ("Generation failed -- try adding more training presets.");
    inline const juce::String transactionName ("Brain Generate");

    // Sets every PARAM {id, value} of `tree` (at any depth, each node before its
    // children) that names a parameter, through the host-notifying call.
    void applyParameterTree (const juce::ValueTree& tree, juce::AudioProcessorValueTreeState& apvts);

    // The Generate button: checks the inputs, generates, puts the Pitch on the grid
    // of the generated model and tracking, and applies the result as one undoable
    // step after clearing the history (when an undo manager is given).
    Result generateAndApply (Brain& brain, juce::AudioProcessorValueTreeState& apvts, juce::UndoManager* undoManager,
                             double randomness, const std::vector<TagRow>& rows);
}
