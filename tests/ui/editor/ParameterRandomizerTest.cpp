// The randomizers: one step's rule, and a whole group's run on the real
// parameter table with an injected random source.
#include <gtest/gtest.h>

#include "engine/FxParams.h"
#include "engine/PluginProcessor.h"
#include "ui/editor/ParameterRandomizer.h"

#include <map>
#include <memory>
#include <vector>

using kelvarine::ParameterRandomizer;

// Checks the rule for one random step on fixed numbers, then runs whole groups against a real
// processor's parameters. The first test calls pure functions and needs no processor. The others
// share a fixture that owns the processor, takes snapshots of the normalised values before and
// after a run, and feeds the randomizer from a seeded generator that counts its draws. A listener
// on the parameters counts gestures, so a run is judged by its values, its notifications and its
// use of random numbers.
TEST (ParameterRandomizer, StepHeadsForTheFartherEndAndSendsTheMirror)
{
    struct Case
    {
        float n, rho, scale, expected;
    };
    // The scale multiplies the finished step: with n 0.3, rho 0 and scale 0.25 the plain result
    // 0.7 becomes 0.175. At the tie, the upward formula gives 1 - 0.5 - 0.25 = 0.25, where the
    // downward one would give 0.75, so that row fixes which side owns the middle.
    const Case cases[] = {
        { 0.2f, 0.5f, 1.0f, 0.4f },      // below the middle: 1 - n - (1 - n) rho
        { 0.8f, 0.5f, 1.0f, 0.6f },      // above: 1 - n + n rho
        { 0.5f, 0.5f, 1.0f, 0.25f },     // a tie heads up
        { 0.0f, 0.0f, 1.0f, 1.0f },      // amount 0 mirrors
        { 1.0f, 0.0f, 1.0f, 0.0f },
        { 0.0f, 0.99999988f, 1.0f, 0.0f },
        { 0.3f, 0.0f, 0.25f, 0.175f },   // the scaled rows
        { 0.3f, 0.99999988f, 0.25f, 0.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (ParameterRandomizer::nextValue (c.n, 0.0f, 1.0f, c.scale, c.rho), c.expected, 1e-6f)
            << "n " << c.n << " rho " << c.rho << " k " << c.scale;

    // The same rule on the row's own scale: -1 ... 1 at 0.75 (0.5 plain) heads down.
    EXPECT_NEAR (ParameterRandomizer::nextValue (0.75f, -1.0f, 1.0f, 1.0f, 0.5f), 0.625f, 1e-6f);
    // Rounding at the ends never leaves 0 ... k.
    EXPECT_GE (ParameterRandomizer::nextValue (0.0f, -1.0f, 0.1f, 1.0f, 0.99999988f), 0.0f);

    // Four rows are held to the lowest quarter of their range; the last check shows that a similar
    // id keeps the full range.
    EXPECT_EQ (ParameterRandomizer::scaleFor (paramRow ("pt1")), 0.25f);
    EXPECT_EQ (ParameterRandomizer::scaleFor (paramRow ("crap")), 0.25f);
    EXPECT_EQ (ParameterRandomizer::scaleFor (paramRow ("drymix")), 0.25f);
    EXPECT_EQ (ParameterRandomizer::scaleFor (paramRow ("submix")), 0.25f);
    EXPECT_EQ (ParameterRandomizer::scaleFor (paramRow ("ps1")), 1.0f);
}

namespace
{
    // Counts the gestures of every parameter of the processor.
    struct GestureCounter : juce::AudioProcessorParameter::Listener
    {
        explicit GestureCounter (juce::AudioProcessor& p) : processor (p)
        {
            for (auto* param : processor.getParameters())
                param->addListener (this);
        }
        ~GestureCounter() override
        {
            for (auto* param : processor.getParameters())
                param->removeListener (this);
        }

        void parameterValueChanged (int, float) override {}
        // The map starts a missing index at zero, so a parameter without gestures has no entry at
        // all. The keys are parameter indices but the tests look them up by table row, so the two
        // orders must agree.
        void parameterGestureChanged (int index, bool starting) override { (starting ? begins : ends)[index]++; }

        juce::AudioProcessor& processor;
        std::map<int, int> begins, ends;
    };

    struct RandomizerRun : ::testing::Test
    {
        float value (int row) { return processor->apvts.getParameter (FxParams[row].id)->getValue(); }

        std::vector<float> values()
        {
            std::vector<float> v;
            for (int row = 0; row < kNumParams; ++row)
                v.push_back (value (row));
            return v;
        }

        // A fixed sequence, so a run can be repeated exactly.
        ParameterRandomizer::RandomSource sequence (unsigned seed)
        {
            // Copies of this lambda share one generator through the shared pointer, so a copied
            // source carries on the sequence instead of restarting it. It also holds the fixture's
            // address and must not outlive the test.
            return [random = std::make_shared<juce::Random> ((juce::int64) seed), this]
            {
                ++draws;
                return random->nextFloat();
            };
        }

        std::unique_ptr<DrovaneAudioProcessor> processor = std::make_unique<DrovaneAudioProcessor>();
        int draws = 0;
    };
}

TEST_F (RandomizerRun, MovesOnlyItsGroupWithinRangeInTwoGesturesEach)
{
    // The processor is kept through all nine runs, so a run starts from the values the one before
    // left, not from the defaults.
    for (int group : { 1, 2, 3 })
    {
        for (float amount : { 0.0f, 0.37f, 1.0f })
        {
            SCOPED_TRACE ("group " + std::to_string (group) + " amount " + std::to_string (amount));
            const auto before = values();
            GestureCounter gestures (*processor);
            draws = 0;
            ParameterRandomizer::randomizeGroup (processor->apvts, amount, group, sequence (7u + (unsigned) group));

            int members = 0;
            for (int row = 0; row < kNumParams; ++row)
            {
                const auto& info = FxParams[row];
                if (info.randomGroup != group)
                {
                    EXPECT_EQ (value (row), before[(size_t) row]) << info.id;
                    EXPECT_EQ (gestures.begins.count (row), 0u) << info.id;
                    continue;
                }
                ++members;
                const float k = ParameterRandomizer::scaleFor (row);
                EXPECT_GE (value (row), 0.0f) << info.id;
                EXPECT_LE (value (row), k) << info.id;
                EXPECT_EQ (gestures.begins[row], 2) << info.id;
                EXPECT_EQ (gestures.ends[row], 2) << info.id;
            }
            // A member takes one number per step and two steps per run; an extra draw for a row
            // outside the group would show up here.
            EXPECT_EQ (draws, 2 * members);
        }
    }
}

TEST_F (RandomizerRun, AtAmountZeroTheTwoStepsCancel)
{
    ParameterRandomizer::randomizeGroup (processor->apvts, 0.6f, 1, sequence (3));   // away from the defaults
    const auto before = values();
    // With rho 0 a step is k * (1 - n). For k = 1 twice gives n again. For k = 0.25 it does not: n
    // = 0.1 goes to 0.225 and then to 0.19375.
    ParameterRandomizer::randomizeGroup (processor->apvts, 0.0f, 1, sequence (4));

    for (int row = 0; row < kNumParams; ++row)
    {
        if (FxParams[row].randomGroup != 1)
            continue;
        const auto* param = processor->apvts.getParameter (FxParams[row].id);
        // The parameter's interval as a fraction of its range: a stepped parameter may land one
        // step away after snapping, while a continuous one is held to 1e-6.
        const float step = param->getNormalisableRange().interval / (FxParams[row].maxValue - FxParams[row].minValue);
        const float k = ParameterRandomizer::scaleFor (row);
        // A scaled row starts within 0 ... 0.25, so k * (1 - n) lies within 0.1875 ... 0.25
        // whatever the start was.
        if (k == 1.0f)
            EXPECT_NEAR (value (row), before[(size_t) row], std::max (1e-6f, step)) << FxParams[row].id;
        else
            EXPECT_TRUE (value (row) >= 0.1875f - 1e-6f && value (row) <= 0.25f + 1e-6f)
                << FxParams[row].id << " " << value (row);
    }
}

TEST_F (RandomizerRun, TheSameNumbersGiveTheSameSound)
{
    ParameterRandomizer::randomizeGroup (processor->apvts, 0.8f, 3, sequence (11));
    const auto first = values();

    // The result depends on the starting values as well as on the numbers, so a repeat needs a
    // fresh processor.
    processor = std::make_unique<DrovaneAudioProcessor>();
    ParameterRandomizer::randomizeGroup (processor->apvts, 0.8f, 3, sequence (11));
    EXPECT_EQ (values(), first);

    // Another seed must give another sound, or the equality above would also pass for a randomizer
    // that ignores its source.
    processor = std::make_unique<DrovaneAudioProcessor>();
    ParameterRandomizer::randomizeGroup (processor->apvts, 0.8f, 3, sequence (12));
    EXPECT_NE (values(), first);
}
