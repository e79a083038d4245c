// The signal-flow button: its picture, the face scaled by halving, the colour
// inversion of the light theme and the call-out picture.
#include <gtest/gtest.h>

#include "BinaryData.h"
#include "tests/ui/controls/ControlTestSupport.h"
#include "ui/controls/FlowView.h"

using kelvarine::FlowView;

namespace
{
    // Alpha comes first here, while the juce::Colour constructor takes it last. The casts choose
    // that constructor's 8-bit arguments.
    juce::Colour argb (int a, int r, int g, int b) { return juce::Colour ((juce::uint8) r, (juce::uint8) g, (juce::uint8) b, (juce::uint8) a); }

    // The face painted at a physical scale, as on a display of that scale factor.
    void paintAtScale (FlowView& button, float scale)
    {
        // The image has physical pixels and the context carries the scale, so paint can find the
        // real size: a 20 x 12 button at scale 2 gives a 40 x 24 image.
        juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) button.getWidth() * scale),
                           juce::roundToInt ((float) button.getHeight() * scale), true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        button.paint (g);
    }

    // Three pixels cover the cases of the inversion: opaque, half transparent and faint white. The
    // other five stay fully transparent because the image is created cleared.
    juce::Image synthetic()
    {
        juce::Image image (juce::Image::ARGB, 4, 2, true);
        image.setPixelAt (0, 0, argb (0xff, 10, 20, 30));
        image.setPixelAt (1, 0, argb (0x80, 200, 100, 0));
        image.setPixelAt (2, 0, argb (0x33, 255, 255, 255));
        return image;
    }
}

TEST (FlowView, LoadsThePictureAndSizesTheCallOut)
{
    FlowView button ("View Flow");
    EXPECT_EQ (button.getButtonText(), "View Flow");
    EXPECT_TRUE (button.getName().isEmpty());
    ASSERT_EQ (button.image.getBounds(), juce::Rectangle<int> (0, 0, 1734, 740));
    EXPECT_FLOAT_EQ (button.aspect, 740.0f / 1734.0f);
    // The picture is fitted to a width of 640, which makes the height 740 / 1734 * 640, about
    // 273.13.
    EXPECT_FLOAT_EQ (button.popupHeight, button.aspect * 640.0f);

    // the same picture the image cache holds
    const auto cached = juce::ImageCache::getFromMemory (BinaryData::Voice_Flow_png, BinaryData::Voice_Flow_pngSize);
    // Comparing addresses shows that the button shares the cached pixels instead of holding a
    // copy. Code that changes them in place would therefore change them for every user of the
    // cache.
    EXPECT_EQ (button.image.getPixelData(), cached.getPixelData());

    auto picture = button.createPopupPicture();
    // The drawable's bounds are in its own coordinates; only with its transform do they give the
    // place and size inside the call-out.
    const auto shown = picture->getDrawableBounds().transformedBy (picture->getTransform());
    EXPECT_NEAR (shown.getWidth(), 640.0f, 1.0e-3f);
    EXPECT_NEAR (shown.getHeight(), 273.125f, 1.0e-2f);
    EXPECT_NEAR (shown.getX(), 0.0f, 1.0e-3f);

    // a smaller picture keeps its size, centred
    button.image = juce::Image (juce::Image::RGB, 100, 50, true);
    picture = button.createPopupPicture();
    const auto small = picture->getDrawableBounds().transformedBy (picture->getTransform());
    EXPECT_NEAR (small.getWidth(), 100.0f, 1.0e-3f);
    EXPECT_NEAR (small.getX(), 270.0f, 1.0e-3f);
    EXPECT_NEAR (small.getCentreY(), button.popupHeight / 2.0f, 1.0e-3f);
}

TEST (FlowView, FaceIsHalvedTowardsTheThumbnailThenScaled)
{
    FlowView button ("View Flow");
    // 1734 x 740 -> 867 x 370 -> 433 x 185 -> 216 x 92 -> 108 x 46 (46 is under 48)
    EXPECT_EQ (FlowView::halveTowards (button.image, 40, 24).getBounds(), juce::Rectangle<int> (0, 0, 108, 46));
    // Halving goes on only while both sides are at least twice the target. Here 1734 is less than
    // 2 * 1000, so the picture comes back at full size; above, 108 would still do for 40 but 46
    // would not for 24.
    EXPECT_EQ (FlowView::halveTowards (button.image, 1000, 600).getBounds(), juce::Rectangle<int> (0, 0, 1734, 740));

    button.setSize (20, 12);
    paintAtScale (button, 2.0f);
    // The thumbnail has the physical size, 20 x 12 times 2, so it is drawn pixel for pixel on a
    // scaled display.
    EXPECT_EQ (button.thumbnail.getBounds(), juce::Rectangle<int> (0, 0, 40, 24));
    const auto* first = button.thumbnail.getPixelData();
    paintAtScale (button, 2.0f);
    EXPECT_EQ (button.thumbnail.getPixelData(), first) << "cached while the size stays";
    // The button's own size is unchanged; the new scale alone has to make the thumbnail again.
    paintAtScale (button, 1.0f);
    EXPECT_EQ (button.thumbnail.getBounds(), juce::Rectangle<int> (0, 0, 20, 12));
}

TEST (FlowView, InversionKeepsAlphaAndLeavesASharedImageUntouched)
{
    const auto original = synthetic();
    auto inverted = original;   // shares the pixels
    // juce::Image copies share one pixel block, so the function must first give its argument
    // pixels of its own. Without that, the original would be inverted along with the copy.
    FlowView::invertColours (inverted);
    EXPECT_NE (inverted.getPixelData(), original.getPixelData());

    EXPECT_EQ (original.getPixelAt (0, 0), argb (0xff, 10, 20, 30));
    // Each colour channel becomes 255 minus itself: 10, 20, 30 turn into 245, 235, 225.
    EXPECT_EQ (inverted.getPixelAt (0, 0), argb (0xff, 245, 235, 225));
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ (inverted.getPixelAt (x, 0).getAlpha(), original.getPixelAt (x, 0).getAlpha()) << x;
    // half transparent: unpremultiplied, so the colour is inverted as seen (within rounding)
    EXPECT_TRUE (velloro::test::near (inverted.getPixelAt (1, 0), argb (0x80, 55, 155, 255), 2))
        << inverted.getPixelAt (1, 0).toString();
    EXPECT_EQ (inverted.getPixelAt (3, 1).getAlpha(), 0);

    // A single-channel image holds alpha and no colour, so there is nothing to invert and its
    // values must survive unchanged.
    juce::Image mask (juce::Image::SingleChannel, 2, 2, true);
    mask.setPixelAt (0, 0, juce::Colour (0x80ffffff));
    FlowView::invertColours (mask);
    EXPECT_EQ (mask.getPixelAt (0, 0).getAlpha(), 0x80);
}

TEST (FlowView, LightThemeInvertsFaceAndPicture)
{
    kelvarine::OstrelLookAndFeel_V2 look;
    FlowView button ("View Flow");
    button.setLookAndFeel (&look);
    button.setSize (20, 12);
    const auto cached = juce::ImageCache::getFromMemory (BinaryData::Voice_Flow_png, BinaryData::Voice_Flow_pngSize);
    // Read before any painting, as the reference for the check at the end that the shared picture
    // was not altered.
    const auto before = cached.getPixelAt (5, 5);

    paintAtScale (button, 1.0f);
    EXPECT_FALSE (button.thumbnailInverted);
    const auto darkFace = button.thumbnail.getPixelAt (10, 6);
    // Painting the face works on the small thumbnail only; the full-size inverted picture is left
    // to createPopupPicture.
    EXPECT_FALSE (button.invertedImage.isValid()) << "made on the first light click only";

    // Nothing notifies the button of this change. The size stays the same too, so paint itself has
    // to compare the theme with thumbnailInverted and rebuild the thumbnail.
    look.dark = false;
    paintAtScale (button, 1.0f);
    EXPECT_TRUE (button.thumbnailInverted);
    const auto lightFace = button.thumbnail.getPixelAt (10, 6);
    EXPECT_EQ ((int) lightFace.getRed(), 255 - (int) darkFace.getRed());

    auto picture = button.createPopupPicture();
    ASSERT_TRUE (button.invertedImage.isValid());
    // The address is kept to show that the second call uses the same inverted pixels instead of
    // inverting the large picture again.
    const auto* inverted = button.invertedImage.getPixelData();
    EXPECT_EQ (button.invertedImage.getPixelAt (5, 5).getRed(), 255 - before.getRed());
    picture = button.createPopupPicture();
    EXPECT_EQ (button.invertedImage.getPixelData(), inverted) << "made once, then reused";
    EXPECT_EQ (cached.getPixelAt (5, 5), before) << "the cached picture stays as it was";

    // another look-and-feel counts as dark
    juce::LookAndFeel_V4 other;
    button.setLookAndFeel (&other);
    paintAtScale (button, 1.0f);
    EXPECT_FALSE (button.thumbnailInverted);
    // This look-and-feel is declared after the button and is destroyed before it, so the button
    // must let go of it first.
    button.setLookAndFeel (nullptr);
}

TEST (FlowView, FacePaintsOutlineAndHighlight)
{
    kelvarine::OstrelLookAndFeel_V2 look;
    FlowView button ("View Flow");
    button.setLookAndFeel (&look);
    button.setSize (40, 24);
    velloro::test::Probe p (40, 24);
    button.paint (p.g);
    // Both alphas are set to full before comparing, because the outline may cover its pixels only
    // in part. This checks the colour of the line and not its strength.
    EXPECT_TRUE (velloro::test::near (p.at (20, 0).withAlpha (1.0f), look.findColour (juce::Label::textColourId).withAlpha (1.0f), 8))
        << p.at (20, 0).toString();
    EXPECT_FALSE (p.renderer.glyphs.empty()) << "the question mark";
    button.setLookAndFeel (nullptr);
}

TEST (FlowView, ClickOpensTheCallOutOnlyOverAVisibleParent)
{
    VELLORO_REQUIRE_DISPLAY();
    FlowView button ("View Flow");
    velloro::test::DesktopHost host (button, { 2, 2, 20, 12 });
    host.setSize (700, 320);
    // Counts direct children of the host, which is where the call-out has to open: inside the
    // parent and not as a window of its own.
    const auto callOuts = [&]
    {
        int n = 0;
        for (auto* c : host.getChildren())
            n += dynamic_cast<juce::CallOutBox*> (c) != nullptr ? 1 : 0;
        return n;
    };

    host.setVisible (false);
    // triggerClick only posts the click. The loop must run for a while before a count of 0 says
    // anything about how the click was handled.
    button.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    EXPECT_EQ (callOuts(), 0);

    host.setVisible (true);
    button.triggerClick();
    ASSERT_TRUE (velloro::test::runMessageLoopUntil ([&] { return callOuts() == 1; }));
    // The call-out closes through the message loop as well, hence the wait. It also has to be gone
    // before the host that contains it is destroyed.
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    EXPECT_TRUE (velloro::test::runMessageLoopUntil ([&] { return callOuts() == 0; }));
}
