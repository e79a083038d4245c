#include "presets/PresetGenerator.h"

#include "engine/PitchGrid.h"
#include "engine/TextNumbers.h"

namespace kelvarine::PresetGenerator
{
    // Descends into every child, so PARAM nodes are found at any depth; the root itself is not
    // tested. Ids without a matching parameter are skipped.
    void applyParameterTree (const juce::ValueTree& tree, juce::AudioProcessorValueTreeState& apvts)
    {
        for (const auto& child : tree)
        {
            // The tree holds values in the parameter's own units, while the host call takes 0 to
            // 1: on a linear 0 to 10 range, 5 is sent as 0.5.
            if (child.hasType ("PARAM") && child.hasProperty ("id") && child.hasProperty ("value"))
                if (auto* param = apvts.getParameter (child.getProperty ("id").toString()))
                    param->setValueNotifyingHost (param->convertTo0to1 ((float) sanitisedNumber (child.getProperty ("value"), storedRangeOf (*param))));

            applyParameterTree (child, apvts);
        }
    }

    Result generateAndApply (Brain& brain, juce::AudioProcessorValueTreeState& apvts, juce::UndoManager* undoManager,
                             double randomness, const std::vector<TagRow>& rows)
    {
        Result result;

        if (brain.database.getKnownTags().isEmpty())
        {
            result.outcome = Outcome::noTrainingData;
            result.status = noTrainingDataText;
            return result;
        }

        std::vector<Brain::TagBlendEntry> blend;
        for (const auto& row : rows)
            if (const auto weight = (float) row.weight; weight > Brain::minimumBlendWeight)
                blend.push_back ({ row.tag, weight });

        if (blend.empty())
        {
            result.outcome = Outcome::noTagWeight;
            result.status = noTagWeightText;
            return result;
        }

        result.generated = brain.generate (blend, (float) randomness);

        if (! result.generated.isValid())
        {
            result.outcome = Outcome::failed;
            result.status = failedText;
            return result;
        }

        // On the window's grid already: the window would move it after the step, out of
        // the step's reach, and the compare would come back to another sound.
        PitchGrid::snapStoredState (result.generated, apvts);

        if (undoManager != nullptr)
        {
            undoManager->clearUndoHistory();
            undoManager->beginNewTransaction (transactionName);
        }

        applyParameterTree (result.generated, apvts);
        result.outcome = Outcome::applied;
        result.status = appliedText;
        return result;
    }
}
