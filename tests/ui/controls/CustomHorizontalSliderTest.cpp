// The thin horizontal slider: its caption, or its value in milliseconds.
#include <gtest/gtest.h>

#include "tests/ui/controls/ControlTestSupport.h"
#include "ui/controls/CustomHorizontalSlider.h"
#include "ui/theme/Ostrel_LookAndFeel_V2.h"

// Runs the slider twice, once without a name and once with one. The empty name alone turns
// showsValue on, and text is compared after paint has run, with either the value and its unit or
// the caption.
TEST (CustomHorizontalSlider, ValueInMillisecondsOrItsName)
{
    // Declared outside the loop so that it outlives each slider that points to it.
    kelvarine::OstrelLookAndFeel_V2 look;
    for (const juce::String name : { "", "Beating" })
    {
        kelvarine::CustomHorizontalSlider s (name);
        s.setLookAndFeel (&look);
        s.slider.setRange (10.0, 5000.0, 1.0);
        // 250 lies on the 1.0 grid between 10 and 5000, so the range leaves it as it is and the
        // text has no decimals.
        s.slider.setValue (250.0, juce::dontSendNotification);
        s.setBounds (0, 0, 60, 32);
        EXPECT_EQ (s.showsValue, name.isEmpty());
        // Of the 32 pixels of height, the top 15 stay free for the text, the slider takes rows 15
        // to 27 and 4 remain below.
        EXPECT_EQ (s.slider.getBounds(), juce::Rectangle<int> (0, 15, 60, 13));

        velloro::test::Probe p (60, 32);
        s.paint (p.g);
        const auto expected = name.isEmpty() ? juce::String ("250 ms") : name;
        EXPECT_EQ (s.text, expected);
        EXPECT_TRUE (velloro::test::drewText (p, look.getPopupMenuFont().withHeight (12.0f), expected)) << expected;
        EXPECT_EQ (p.renderer.glyphs.size(), velloro::test::glyphsOf (look.getPopupMenuFont(), expected).size());
        ASSERT_FALSE (p.renderer.glyphs.empty());
        EXPECT_NEAR (p.renderer.glyphs.front().fontHeight, 12.0f, 1e-3f);
        s.setLookAndFeel (nullptr);
    }
}
