// The phase-distortion panel: six sliders of rows 92-97 bound through the window's
// attachment array, their cells, the semitone suffix and the panel's paint.
#include <gtest/gtest.h>

#include "engine/PluginProcessor.h"
#include "tests/ui/controls/ControlTestSupport.h"
#include "ui/controls/CZView.h"
#include "ui/theme/SharedUIConstants.h"

using kelvarine::CZView;

namespace
{
    // Each test gets its own processor, attachment array and view. The constructor hands the view
    // its look-and-feel, the array and the parameter state before makeSliders, because the sliders
    // are bound while they are being built. The processor is declared ahead of the array and the
    // view, so it outlives both.
    struct CZViewFixture : ::testing::Test
    {
        CZViewFixture()
        {
            view.setLookAndFeel (&look);
            view.atts = atts.data();
            view.state = &processor.apvts;
            view.makeSliders();
        }
        ~CZViewFixture() override { view.setLookAndFeel (nullptr); }

        // Searches by parameter id rather than by position. An unknown id throws, which fails the
        // test with that id as the message instead of returning a dangling reference.
        kelvarine::CustomHorizontalSlider& cell (const char* id)
        {
            for (auto* s : view.sliders)
                if (s->getComponentID() == id)
                    return *s;
            throw std::runtime_error (id);
        }

        kelvarine::OstrelLookAndFeel_V2 look;
        DrovaneAudioProcessor processor;
        kelvarine::AttachmentArray atts;
        CZView view;
    };
}

TEST_F (CZViewFixture, SixBoundSlidersWithTheirNamesAndDefaults)
{
    // Fatal, since the loop below indexes six sliders.
    ASSERT_EQ (view.sliders.size(), 6);
    EXPECT_EQ (view.delayIndex, 4);
    for (int i = 0; i < 6; ++i)
    {
        // Slider i belongs to table row 92 + i, and the attachment array is indexed by that same
        // row, not by i. Slider 4, the delayIndex, is therefore row 96.
        const int row = 92 + i;
        auto& s = *view.sliders[i];
        EXPECT_EQ (s.getComponentID(), FxParams[row].id);
        EXPECT_EQ (s.text, FxParams[row].name);
        EXPECT_FALSE (s.showsValue);
        EXPECT_EQ (s.getParentComponent(), &view);
        ASSERT_NE (atts[(size_t) row], nullptr) << row;
        EXPECT_DOUBLE_EQ (s.slider.getDoubleClickReturnValue(), (double) FxParams[row].defaultValue);
        EXPECT_EQ ((int) s.slider.getProperties()[kelvarine::valuePopupIDs::timeout], 1400);
        EXPECT_EQ ((int) s.slider.getProperties()[kelvarine::valuePopupIDs::flags], 3) << "on drag and on hover";
    }
    EXPECT_EQ (view.sliders[view.delayIndex]->getComponentID(), "msphaseap");

    // The host side takes normalised values, so 24 is converted first. The slider must show the
    // plain 24 at once, as no message loop runs in between.
    auto* depth = processor.apvts.getParameter ("modstap");
    depth->setValueNotifyingHost (depth->convertTo0to1 (24.0f));
    EXPECT_DOUBLE_EQ (cell ("modstap").slider.getValue(), 24.0);
}

TEST_F (CZViewFixture, OnlyTheFmDepthShowsSemitones)
{
    EXPECT_TRUE (cell ("modstap").slider.getTextFromValue (12.0).endsWith (" ST"));
    EXPECT_EQ (cell ("modstap").slider.getTextValueSuffix(), " ST");
    for (const char* id : { "env2st", "mixmodap", "mixratioap", "msphaseap", "mixdecay" })
    {
        auto& s = cell (id).slider;
        EXPECT_TRUE (s.getTextValueSuffix().isEmpty()) << id;
        auto* p = processor.apvts.getParameter (id);
        // Both sides describe one value: the slider passes it in plain units, the parameter in
        // normalised form.
        EXPECT_EQ (s.getTextFromValue (s.getValue()), p->getText (p->getValue(), 0)) << id;
    }
}

TEST_F (CZViewFixture, CellsOfAThirdByAHalfInThreeColumnsOfTwo)
{
    view.setSize (296, 56);
    // The cells run down each column before moving right. 296 / 3 is cut to 98, so the columns
    // start at 0, 98 and 196 and two pixels stay free at the right edge; 56 / 2 gives 28.
    const juce::Rectangle<int> expected[] = { { 0, 0, 98, 28 },  { 0, 28, 98, 28 },  { 98, 0, 98, 28 },
                                              { 98, 28, 98, 28 }, { 196, 0, 98, 28 }, { 196, 28, 98, 28 } };
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ (cell (FxParams[92 + i].id).getBounds(), expected[i]) << FxParams[92 + i].id;
        // and each laid out within its cell
        EXPECT_EQ (cell (FxParams[92 + i].id).slider.getWidth(), 98);
    }
}

TEST_F (CZViewFixture, PaintFollowsTheTheme)
{
    view.setSize (296, 56);
    view.setPaintingIsUnclipped (true);
    for (const bool dark : { true, false })
    {
        look.dark = dark;
        velloro::test::Probe p (296, 56);
        view.paint (p.g);
        const auto top = p.at (150, 3);
        // Alpha is forced to full so that this line compares colour alone. The two checks after it
        // cover opacity, which falls from above 0xf8 near the top to about 0xcc (80 %) at y = 45.
        EXPECT_TRUE (velloro::test::near (top.withAlpha (1.0f), juce::Colour (dark ? 0xff252534u : 0xffd6d6f8u), 2)) << top.toString();
        EXPECT_GT (top.getAlpha(), 0xf8);
        EXPECT_NEAR (p.at (150, 45).getAlpha(), 0xcc, 2);
        // the outline (0xff6d6d77 dark, 0xffe3e3fa light) is lighter than the fill
        EXPECT_GT (p.at (150, 1).getRed(), top.getRed() + 2) << p.at (150, 1).toString();
        // Both points lie on the same row, so the vertical fade cannot account for the difference.
        EXPECT_GT (p.at (1, 28).getRed(), p.at (5, 28).getRed() + 2) << p.at (1, 28).toString();
    }
}

TEST (CZView, WithoutTheArraysTheSlidersAreBuiltUnbound)
{
    // Neither atts nor state is set here, so makeSliders has to build all six without them.
    CZView view;
    view.makeSliders();
    EXPECT_EQ (view.sliders.size(), 6);
}
