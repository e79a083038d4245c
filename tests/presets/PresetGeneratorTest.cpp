// Generation: the draws around the tag statistics, acceptance, and applying the
// result as one undoable step.
#include "presets/PresetFixtures.h"
#include "presets/PresetGenerator.h"
#include "support/TestHelpers.h"

using velloro::test::PresetFolders;
using Entry = kelvarine::BrainDatabase::LabelledPreset;
namespace gen = kelvarine::PresetGenerator;

namespace
{
    // Fixture that gives each test the processor's own brain with a fixed random start. Tests fill
    // the database entries directly instead of scanning files, then either call generate for the
    // bare tree or generateAndApply for the whole path to the parameters.
    class Generation : public PresetFolders
    {
    protected:
        void SetUp() override
        {
            PresetFolders::SetUp();
            // Borrowed from the inherited processor, so the pointer is valid only while that
            // processor lives.
            brain = &processor->brain;
            brain->rng.seed (1234);
            // A normal distribution may hold back the second value of a computed pair. Reseeding
            // the engine alone would leave that value in place and shift the sequence.
            brain->normal.reset();
        }

        // Entries of `dims` positions, every one at `value`.
        static Entry flat (const juce::String& name, const juce::String& tag, int quality, float value, size_t dims = kNumParams)
        {
            // The name fills the first two fields. A dims below kNumParams builds an entry that
            // covers only the leading parameters.
            return { name, name, tag, quality, std::vector<float> (dims, value) };
        }

        // getValue gives the 0 to 1 position, while the state tree stores values in the
        // parameter's own units. The id must exist, as getParameter returns null for an unknown
        // one.
        float normalised (const char* id) const { return processor->apvts.getParameter (id)->getValue(); }

        kelvarine::Brain* brain = nullptr;
    };
}

TEST_F (Generation, InputChecksLeaveTheSoundAlone)
{
    // One snapshot serves all four rejected calls below; the comparison at the end fails if any of
    // them touched a parameter.
    const auto before = processor->apvts.copyState().toXmlString();

    auto r = gen::generateAndApply (*brain, processor->apvts, &processor->undoManager, 0.5, { { "Pad", 1.0 } });
    EXPECT_EQ (r.status, "No training data yet.");

    brain->database.entries = { flat ("a", "Pad", 0, 0.2f) };   // avoid entries only
    r = gen::generateAndApply (*brain, processor->apvts, &processor->undoManager, 0.5, { { "Pad", 1.0 } });
    EXPECT_EQ (r.outcome, gen::Outcome::noTrainingData);

    brain->database.entries = { flat ("a", "Pad", 1, 0.2f) };
    // Neither weight gets through: Pad has 0.0, and Keys has 0.001 but no entry here carries that
    // tag.
    r = gen::generateAndApply (*brain, processor->apvts, &processor->undoManager, 0.5, { { "Pad", 0.0 }, { "Keys", 0.001 } });
    EXPECT_EQ (r.status, "Set at least one tag weight > 0.");
    EXPECT_FALSE (r.generated.isValid());

    brain->database.entries = { { "e", "e", "Pad", 1, {} } };   // first usable entry without a vector
    r = gen::generateAndApply (*brain, processor->apvts, &processor->undoManager, 0.5, { { "Pad", 1.0 } });
    EXPECT_EQ (r.status, "Generation failed -- try adding more training presets.");

    EXPECT_EQ (processor->apvts.copyState().toXmlString(), before);
}

// With the randomness at 0 the result can be worked out by hand. A quality 2 entry counts three
// times and a quality 1 entry once.
TEST_F (Generation, NoRandomnessGivesTheClampedWeightedMeans)
{
    std::vector<Entry> entries { flat ("p1", "Pad", 2, 0.2f), flat ("p2", "Pad", 1, 0.6f),
                                 flat ("k1", "Keys", 1, 0.9f), flat ("k2", "Keys", 1, 1.0f) };
    entries[0].params[0] = -3.0f;   // pulls position 0's mean below the range: clamped to 0
    brain->database.entries = entries;
    brain->engine.recomputeWeights (brain->database, (int) brain->paramIds.size());

    // Weights 0.3 and 0.6 count as 1/3 and 2/3; Pad mean (3*0.2 + 0.6)/4 = 0.3, Keys 0.95.
    const auto tree = brain->generate ({ { "Pad", 0.3f }, { "Keys", 0.6f } }, 0.0f);
    ASSERT_TRUE (tree.isValid());

    // In numbers: 1/3 * 0.3 + 2/3 * 0.95 = 0.1 + 0.6333 = 0.7333, the same for each position but
    // the first.
    const auto expected = 0.3f / 0.9f * 0.3f + 0.6f / 0.9f * 0.95f;
    for (size_t u = 0; u < brain->paramIds.size(); ++u)
    {
        const auto& id = brain->paramIds[u];
        auto* param = processor->apvts.getParameter (id);
        const auto value = (float) (double) tree.getChildWithProperty ("id", id).getProperty ("value");
        // Excluded parameters must carry the current state's value exactly, so there is no
        // tolerance here.
        if (brain->getExcludedIds().contains (id))
        {
            EXPECT_EQ (value, (float) (double) processor->apvts.copyState().getChildWithProperty ("id", id).getProperty ("value")) << id;
            continue;
        }
        // At position 0 the Pad mean is (-9 + 0.6) / 4 = -2.1, so the sum is -0.7 + 0.6333 =
        // -0.0667 and the clamp gives 0. Clamping the Pad mean before the weighting would give
        // 0.6333 instead.
        const auto wanted = u == 0 ? juce::jlimit (0.0f, 1.0f, 0.3f / 0.9f * ((3 * -3.0f + 0.6f) / 4) + 0.6f / 0.9f * 0.95f) : expected;
        // The tolerance grows with the parameter's range, because a fixed one would be too strict
        // for wide ranges and too loose for narrow ones.
        EXPECT_NEAR (value, param->convertFrom0to1 (wanted), std::abs (param->getNormalisableRange().getRange().getLength()) * 1e-5f) << id;
    }
}

TEST_F (Generation, AcceptsThePredictionThresholdOrKeepsTheBest)
{
    // Every draw lands near the single entry; its quality decides.
    brain->database.entries = { flat ("ok", "Pad", 1, 0.5f) };
    brain->engine.recomputeWeights (brain->database, (int) brain->paramIds.size());
    EXPECT_TRUE (brain->generate ({ { "Pad", 1.0f } }, 0.3f).isValid());

    // A neighbourhood predicted below 0.5 still yields the best of the attempts.
    brain->database.entries = { flat ("ok", "Pad", 1, 0.5f), flat ("bad1", "X", 0, 0.5f), flat ("bad2", "Y", 0, 0.5f) };
    // The two quality 0 entries have tags that the call gives no weight; they share the Pad
    // entry's position and so pull down the prediction there.
    brain->engine.recomputeWeights (brain->database, (int) brain->paramIds.size());
    EXPECT_TRUE (brain->generate ({ { "Pad", 1.0f } }, 0.3f).isValid());

    // Exactly 0.5 is accepted on the first draw: the random sequence moves by one vector only.
    brain->database.entries = { flat ("a", "Pad", 1, 0.5f), flat ("b", "Pad", 0, 0.5f) };
    // Equal weights set by hand keep the prediction independent of what recomputeWeights would
    // make of two identical vectors.
    brain->engine.weights.assign (brain->paramIds.size(), 1.0f);
    // Both entries lie exactly on the queried point, one with quality 1 and one with 0, so the
    // prediction is their plain average.
    EXPECT_FLOAT_EQ (brain->engine.predict (std::vector<float> (kNumParams, 0.5f), brain->database, 5).quality, 0.5f);
    brain->rng.seed (99);
    brain->normal.reset();
    brain->generate ({ { "Pad", 1.0f } }, 0.0f);
    // A second generator with the same seed replays one vector of kNumParams draws. If generate
    // had tried again, its next value would come from further along. This also shows that a
    // randomness of 0 still consumes draws.
    std::mt19937 reference (99);
    std::normal_distribution<float> normal;
    for (int i = 0; i < kNumParams; ++i)
        normal (reference);
    EXPECT_EQ (brain->normal (brain->rng), normal (reference));
}

TEST_F (Generation, AppliesAsOneUndoableStepAndKeepsTheExcludedParameters)
{
    auto& um = processor->undoManager;
    std::map<juce::String, float> excludedBefore;
    for (const auto& id : brain->getExcludedIds())
    {
        auto* p = processor->apvts.getParameter (id);
        p->setValueNotifyingHost (0.37f);
        // Read back rather than assumed to be 0.37, since a stepped parameter may settle on a
        // nearby value.
        excludedBefore[id] = p->getValue();
    }

    // Something older in the history.
    um.beginNewTransaction ("Older");
    processor->apvts.state.getChildWithProperty ("id", "hr1").setProperty ("value", 0.9, &um);
    // Without an older step in the history, the later check for a single description would prove
    // nothing.
    ASSERT_TRUE (um.canUndo());

    brain->database.entries = { flat ("p", "Pad", 2, 0.25f), flat ("k", "Keys", 1, 0.75f) };
    brain->commitDatabaseChange();

    const auto r = gen::generateAndApply (*brain, processor->apvts, &um, 0.4, { { "Pad", 0.5 }, { "Keys", 0.5 } });
    ASSERT_EQ (r.outcome, gen::Outcome::applied);
    EXPECT_EQ (r.status, "Generated and applied. Use 'original' to revert.");
    EXPECT_TRUE (r.generated.isValid());

    for (const auto& [id, value] : excludedBefore)
        EXPECT_FLOAT_EQ (processor->apvts.getParameter (id)->getValue(), value) << id;
    EXPECT_NE (normalised ("hr1"), processor->apvts.getParameter ("hr1")->convertTo0to1 (0.9f));

    // The parameter state's timer records the new values in the one transaction.
    EXPECT_TRUE (velloro::test::runMessageLoopUntil ([&] { return um.canUndo(); }));
    // The condition never holds, so the loop runs for its full time and a late flush would show up
    // as an extra transaction.
    velloro::test::runMessageLoopUntil ([] { return false; }, 300);
    EXPECT_EQ (um.getUndoDescriptions(), juce::StringArray ("Brain Generate"));

    const auto hrGenerated = normalised ("hr1");
    um.undo();
    velloro::test::runMessageLoopUntil ([] { return false; }, 200);
    EXPECT_NE (normalised ("hr1"), hrGenerated);
    // One undo takes back the whole generation and leaves nothing behind it: the "Older" step is
    // no longer reachable.
    EXPECT_FALSE (um.canUndo());
}

// The only entry has three positions, so parameters from the fourth on have no statistics and must
// keep their current values.
TEST_F (Generation, ShortVectorsGenerateOnlyTheirPositions)
{
    brain->database.entries = { flat ("p", "Pad", 1, 0.9f, 3) };
    const auto state = processor->apvts.copyState();
    const auto tree = brain->generate ({ { "Pad", 1.0f } }, 0.0f);
    ASSERT_TRUE (tree.isValid());
    for (size_t u = 0; u < brain->paramIds.size(); ++u)
    {
        const auto& id = brain->paramIds[u];
        // Compared as text, so an untouched value may not even be rewritten in another form.
        const auto before = state.getChildWithProperty ("id", id).getProperty ("value").toString();
        const auto after = tree.getChildWithProperty ("id", id).getProperty ("value").toString();
        if (u >= 3 || brain->getExcludedIds().contains (id))
            EXPECT_EQ (after, before) << id;
        else
            EXPECT_NEAR ((double) tree.getChildWithProperty ("id", id).getProperty ("value"),
                         processor->apvts.getParameter (id)->convertFrom0to1 (0.9f), 1e-5) << id;
    }
}
