#include "ui/editor/DrawableBar.h"

#include "ui/editor/ExternalOpener.h"
#include "ui/theme/GlobePath.h"

namespace kelvarine
{
    const juce::String DrawableBar::AboutPopup::trademarkNotice {
        "\n - VST is a trademark of Steinberg Media Technologies GmbH, \n registered in Europe and other countries.\n"
        " - Audio Units is a trademark of Apple Inc.\t\t\t\t\n"
    };

    const juce::String DrawableBar::noBrowserTitle { "No browser" };
    const juce::String DrawableBar::noBrowserMessage { "Website unreachable." };

    //==============================================================================
    DrawableBar::AboutPopup::AboutPopup() = default;
    DrawableBar::AboutPopup::~AboutPopup() = default;

    void DrawableBar::AboutPopup::paint (juce::Graphics& g)
    {
        const int w = getWidth(), h = getHeight();
        const int parentWidth = getParentComponent() != nullptr ? getParentComponent()->getWidth() : w;
        const int margin = parentWidth / 8;

        g.fillAll (juce::Colour (0xdd111111));
        g.setColour (juce::Colour (0xffbbbbbb));

        // The texts run from the margin to just inside the card's right edge, and
        // wrap there (a text area as wide as the card would run off it).
        const int textWidth = std::max (0, w - margin - 8);
        const auto menuFont = getLookAndFeel().getPopupMenuFont().withExtraKerningFactor (0.045f);
        g.setFont (menuFont.withHeight (0.054f * (float) h));
        g.drawFittedText (creditsText, { margin, 0, textWidth, h / 2 }, juce::Justification::topLeft, 4);
        g.drawFittedText (versionText, { margin, h - h / 2, textWidth, h / 2 }, juce::Justification::topLeft, 2);

        g.setFont (menuFont.withHeight (0.046f * (float) h));
        g.drawFittedText (trademarkNotice, { margin, h - h / 2, textWidth, h / 2 }, juce::Justification::bottomLeft, 4);

        g.setColour (juce::Colour (0xbbaaaaaa));
        g.fillRect (4, 4, std::max (0, std::min (w, margin) - 8), std::max (0, h - 8));
    }

    //==============================================================================
    DrawableBar::DrawableBar (bool flag)
    {
        juce::ignoreUnused (flag);
        setComponentID ("imgTernwickBar");
        setPaintingIsUnclipped (true);
        iconSource.loadPathFromData (pathData, pathDataSize);
    }

    DrawableBar::~DrawableBar()
    {
        // The popup is a member of the bar but sits among the parent's children, so it is taken
        // out there before it is destroyed with the bar.
        if (auto* parent = aboutPopup.getParentComponent())
            parent->removeChildComponent (&aboutPopup);
    }

    juce::FontOptions DrawableBar::fontOptions (float height) const
    {
        if (typeface != nullptr)
            return juce::FontOptions (typeface).withHeight (height);
        return juce::FontOptions (height);
    }

    void DrawableBar::resized()
    {
        updateLayout();
    }

    void DrawableBar::updateLayout()
    {
        const float w = (float) getWidth(), h = (float) getHeight();
        // With no usable size the previous layout stays in place.
        if (w < 1.0f || h < 1.0f)
            return;

        const float logoHeight = 0.8f * h;
        // Keeps the picture's proportions: a 300 x 100 logo in a bar 50 high becomes 120 x 40.
        // Without a valid logo the width is 0, so aboutArea contains no point and the about box
        // cannot be opened.
        const float logoWidth = logo.isValid() ? (float) logo.getWidth() * logoHeight / (float) logo.getHeight() : 0.0f;
        aboutArea = { 0.005f * w, (h - logoHeight) / 2.0f + 0.5f, logoWidth, logoHeight };

        linkGlyphs.clear();
        // The huge width limit means the link text is not shortened. The measured box then places
        // the icon just to its right.
        linkGlyphs.addCurtailedLineOfText (juce::Font (fontOptions (0.9f * h)), linkText, linkX * w,
                                           1.02f * 0.752f * h, 1.0e10f, false);
        const auto linkBox = linkGlyphs.getBoundingBox (0, -1, true);

        const float side = 0.39f * h;
        iconArea = { linkBox.getRight() + 0.01f * w, (h - side) / 2.0f, side, side };

        // Starts again from the unscaled source, otherwise each layout would scale the result of
        // the one before.
        icon = iconSource;
        if (! iconSource.getBounds().isEmpty() && ! iconArea.isEmpty())
            icon.applyTransform (iconSource.getTransformToScaleToFit (iconArea, true, juce::Justification::centred));

        if (linkBox.isEmpty())
            linkArea = iconArea;
        else if (iconArea.isEmpty())
            linkArea = linkBox;
        else
            linkArea = linkBox.getUnion (iconArea);

        versionGlyphs.clear();
        const float versionX = iconArea.getRight() + 6.0f;
        juce::Font versionFont (fontOptions (0.36f * h));
        versionGlyphs.addLineOfText (versionFont, versionText, versionX, 0.752f * h);
        // Both edges are in pixels. A versionRight of 0 or less turns the fitting off, and so does
        // an edge that leaves no room.
        const float room = versionRight - versionX;
        if (const float natural = versionGlyphs.getBoundingBox (0, -1, true).getWidth();
            versionRight > 0.0f && room > 0.0f && natural > room)
        {
            versionGlyphs.clear();
            // Text that is too wide is squeezed sideways at the same height: a natural width of
            // 200 in a room of 150 gives a scale of 0.75. The glyphs must be laid out anew for
            // that.
            versionFont.setHorizontalScale (room / natural);
            versionGlyphs.addLineOfText (versionFont, versionText, versionX, 0.752f * h);
        }
        repaint();
    }

    void DrawableBar::paint (juce::Graphics& g)
    {
        g.setColour (linkState == linkPressed ? linkDownColour : linkState == linkHover ? linkHoverColour : linkColour);
        linkGlyphs.draw (g);
        g.fillPath (icon);

        g.setColour (versionColour);
        versionGlyphs.draw (g);

        // Skips the costly resampling when the area being repainted does not touch the logo.
        if (logo.isValid() && g.clipRegionIntersects (aboutArea.getSmallestIntegerContainer()))
        {
            // Restores the caller's resampling quality once the logo is drawn.
            juce::Graphics::ScopedSaveState state (g);
            g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
            g.drawImage (logo, aboutArea);
        }

        if (aboutHover)
        {
            g.setColour (juce::Colour (0x440000ff));
            g.fillRect (aboutArea.withHeight (std::max (0.0f, 0.95f * aboutArea.getHeight())));
        }
    }

    //==============================================================================
    bool DrawableBar::hitTest (int x, int y)
    {
        // Only the logo and the link take the mouse; elsewhere clicks go to whatever lies behind.
        // Moving into such a gap therefore counts as leaving the bar and triggers mouseExit.
        const juce::Point<float> p ((float) x, (float) y);
        return aboutArea.contains (p) || linkArea.contains (p);
    }

    void DrawableBar::updateHover (juce::Point<float> position)
    {
        const bool overAbout = aboutArea.contains (position);
        const bool overLink = linkArea.contains (position);
        // A pressed link keeps its state whatever the pointer does; only mouseUp ends it.
        const int newLinkState = linkState == linkPressed ? linkPressed : overLink ? linkHover : linkNormal;

        // Repaints only on a change, since this runs on every mouse move.
        if (overAbout != aboutHover || newLinkState != linkState)
        {
            aboutHover = overAbout;
            linkState = newLinkState;
            repaint();
        }
        setMouseCursor (overAbout || overLink ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    }

    void DrawableBar::mouseMove (const juce::MouseEvent& e) { updateHover (e.position); }
    void DrawableBar::mouseEnter (const juce::MouseEvent& e) { updateHover (e.position); }

    void DrawableBar::mouseExit (const juce::MouseEvent&)
    {
        aboutHover = false;
        // A press in progress survives the exit, because mouseUp still needs it to tell that the
        // click began on the link.
        if (linkState != linkPressed)
            linkState = linkNormal;
        // The about box is up only while the pointer stays on the bar.
        if (auto* parent = aboutPopup.getParentComponent())
            parent->removeChildComponent (&aboutPopup);
        setMouseCursor (juce::MouseCursor::NormalCursor);
        repaint();
    }

    void DrawableBar::mouseDown (const juce::MouseEvent& e)
    {
        // The logo is tested first and so wins where the two areas overlap.
        if (aboutArea.contains (e.position))
        {
            showAboutPopup();
        }
        else if (linkArea.contains (e.position))
        {
            linkState = linkPressed;
            repaint();
        }
    }

    void DrawableBar::mouseUp (const juce::MouseEvent& e)
    {
        // Releases whose press did not begin on the link are ignored.
        if (linkState != linkPressed)
            return;

        // Dragging off the link before letting go cancels the click.
        if (linkArea.contains (e.position))
        {
            linkState = linkHover;
            repaint();
            goOnline (homePage);
        }
        else
        {
            linkState = linkNormal;
            repaint();
        }
    }

    void DrawableBar::showAboutPopup()
    {
        // The popup goes into the parent because it is larger than the bar would allow; without a
        // parent there is nowhere to show it.
        auto* parent = getParentComponent();
        if (parent == nullptr)
            return;

        aboutPopup.setSize (parent->getWidth() / 2, parent->getHeight() / 2);
        parent->addAndMakeVisible (aboutPopup);
        aboutPopup.setCentrePosition (parent->getLocalBounds().getCentre());
        // The texts are copied at each showing, so the popup picks up changes made since the last
        // one.
        aboutPopup.versionText = versionText;
        aboutPopup.creditsText = creditsText;
        aboutPopup.repaint();
        // Raised above its siblings without taking the keyboard focus.
        aboutPopup.toFront (false);
    }

    void DrawableBar::goOnline (const juce::String& address)
    {
        if (ExternalOpener::openWebAddress (address) == ExternalOpener::Outcome::opened)
            return;
        showNoBrowserBox (noBrowserMessage);
    }

    void DrawableBar::showNoBrowserBox (const juce::String& message)
    {
        // No parent component: the box may outlive the bar.
        juce::NativeMessageBox::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, noBrowserTitle, message, nullptr);
    }

    //==============================================================================
    show_logo_velloro::show_logo_velloro (juce::Image logoImage) : image (std::move (logoImage))
    {
        // Purely decorative: the mouse reaches the components behind it.
        setInterceptsMouseClicks (false, false);
        setPaintingIsUnclipped (true);
        setAlpha (0.5f);
    }

    show_logo_velloro::~show_logo_velloro() = default;

    void show_logo_velloro::resized()
    {
        // The height follows the picture's proportions; the setSize comes back here once.
        if (image.isValid())
        {
            const int height = getWidth() * image.getHeight() / image.getWidth();
            // This comparison ends the recursion. A 400 x 100 picture at width 200 asks for height
            // 50; the nested call finds 50 already set and stops.
            if (height != getHeight())
                setSize (getWidth(), height);
        }
        repaint();
    }

    void show_logo_velloro::paint (juce::Graphics& g)
    {
        if (! image.isValid())
            return;

        const float iw = (float) image.getWidth(), ih = (float) image.getHeight();
        const float w = (float) getWidth(), h = (float) getHeight();
        // The picture is shrunk to fit but not enlarged: 400 x 100 in 600 x 150 keeps scale 1 and
        // is centred with offsets of 100 and 25.
        const float s = juce::jmin (1.0f, w / iw, h / ih);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImageTransformed (image, juce::AffineTransform::scale (s).translated ((w - s * iw) * 0.5f, (h - s * ih) * 0.5f));
    }
}
