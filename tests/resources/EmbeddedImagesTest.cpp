#include <gtest/gtest.h>

#include <juce_graphics/juce_graphics.h>

#include <BinaryData.h>

// Every embedded picture decodes at the size its users lay it out for. The brand
// images are drawn over whatever lies behind them, so their corners are clear; the
// signal-flow picture is opaque black, which the light theme inverts to white.
namespace
{
    struct EmbeddedImage
    {
        const char* name;
        const char* data;
        int size;
        int width, height;
        bool transparentCorner;
    };

    const EmbeddedImage images[] = {
        { "knob.png", BinaryData::knob_png, BinaryData::knob_pngSize, 480, 480, true },
        { "Voice_Flow.png", BinaryData::Voice_Flow_png, BinaryData::Voice_Flow_pngSize, 1734, 740, false },
        { "kelvarinelogomono.png", BinaryData::kelvarinelogomono_png, BinaryData::kelvarinelogomono_pngSize, 1212, 250, true },
        { "kelvarinelogoduotone.png", BinaryData::kelvarinelogoduotone_png, BinaryData::kelvarinelogoduotone_pngSize, 1212, 250, true },
        { "velloro_logo_small.png", BinaryData::velloro_logo_small_png, BinaryData::velloro_logo_small_pngSize, 600, 200, true },
        { "randomizer.png", BinaryData::randomizer_png, BinaryData::randomizer_pngSize, 276, 36, true },
    };
}

TEST (EmbeddedImages, DecodeAtTheirSizes)
{
    for (const auto& e : images)
    {
        const auto image = juce::ImageFileFormat::loadFrom (e.data, (size_t) e.size);
        ASSERT_TRUE (image.isValid()) << e.name;
        EXPECT_EQ (image.getWidth(), e.width) << e.name;
        EXPECT_EQ (image.getHeight(), e.height) << e.name;

        const auto corner = image.getPixelAt (0, image.getHeight() - 1);
        if (e.transparentCorner)
            EXPECT_EQ (corner.getAlpha(), 0) << e.name;
        else
            EXPECT_EQ (corner.getARGB(), 0xff000000u) << e.name;
    }
}

TEST (EmbeddedImages, LogosShowInkAndTheFlowPictureLightLines)
{
    // Not blank: a good share of each picture is drawn (a logo drawn in the background
    // colour, or an empty file from a failed generator run, would pass the size check).
    for (const auto& e : images)
    {
        const auto image = juce::ImageFileFormat::loadFrom (e.data, (size_t) e.size);
        ASSERT_TRUE (image.isValid()) << e.name;
        int inked = 0, samples = 0;
        for (int y = 0; y < image.getHeight(); y += 3)
            for (int x = 0; x < image.getWidth(); x += 3, ++samples)
            {
                const auto p = image.getPixelAt (x, y);
                inked += e.transparentCorner ? p.getAlpha() > 128 : p.getBrightness() > 0.5f;
            }
        EXPECT_GT (inked, samples / 50) << e.name;
    }
}
