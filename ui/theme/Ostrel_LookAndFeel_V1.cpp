#include "ui/theme/Ostrel_LookAndFeel_V1.h"

#include <BinaryData.h>

namespace kelvarine
{
    namespace
    {
        constexpr float defaultFontHeight = 14.0f;   // the framework's default font height

        // The V4 scheme has nine slots, filled here in palette order. The tenth palette entry has
        // no counterpart there and stays with this class.
        juce::LookAndFeel_V4::ColourScheme toV4Scheme (const OstrelLookAndFeel_V1::ColourScheme& s)
        {
            const auto* c = s.colours;
            return { c[0].getARGB(), c[1].getARGB(), c[2].getARGB(), c[3].getARGB(), c[4].getARGB(),
                     c[5].getARGB(), c[6].getARGB(), c[7].getARGB(), c[8].getARGB() };
        }
    }

    //==============================================================================
    // A plain V4 look whose few calls back into its own virtual routines reach ours
    // instead, so that a delegated routine draws with this class's parts.
    class OstrelLookAndFeel_V1::V4Delegate : public juce::LookAndFeel_V4
    {
    public:
        // Only the reference is stored. The owner is still under construction at this point, so
        // nothing may be called on it here.
        explicit V4Delegate (OstrelLookAndFeel_V1& ownerToUse) : owner (ownerToUse) {}

        // V4's toggle button calls this for its box. The owner's version must draw by itself:
        // passing the call back through v4() would make the two call each other without end. The
        // same holds for the two overrides below.
        void drawTickBox (juce::Graphics& g, juce::Component& c, float x, float y, float w, float h, bool ticked,
                          bool enabled, bool highlighted, bool down) override
        {
            owner.drawTickBox (g, c, x, y, w, h, ticked, enabled, highlighted, down);
        }

        juce::Font getMenuBarFont (juce::MenuBarComponent& bar, int index, const juce::String& text) override
        {
            return owner.getMenuBarFont (bar, index, text);
        }

        int getAlertWindowButtonHeight() override { return owner.getAlertWindowButtonHeight(); }

    private:
        OstrelLookAndFeel_V1& owner;
    };

    //==============================================================================
    OstrelLookAndFeel_V1::OstrelLookAndFeel_V1()
        : v4Look (std::make_unique<V4Delegate> (*this))
    {
        // makeTL and getTooltipBounds both work from these two numbers, the height also serving as
        // the padding around the text.
        tooltipFontHeight = 14.0f;
        tooltipMaxWidth = 400;
        // Either typeface can come back null if its data cannot be used. Later code tests for that
        // and falls back: getTypefaceForFont to the framework's choice, the menu section header to
        // a boldened plain font.
        arvinTypeface = juce::Typeface::createSystemTypefaceFor (BinaryData::Arvin_ttf, (size_t) BinaryData::Arvin_ttfSize);
        arvinBoldTypeface = juce::Typeface::createSystemTypefaceFor (BinaryData::ArvinBoldlYR0_ttf,
                                                                     (size_t) BinaryData::ArvinBoldlYR0_ttfSize);
        // The palette must be in place before initialiseColours, which reads it to fill the colour
        // table.
        colourScheme = getDarkColourScheme();
        initialiseColours();
        // The cache hands out a shared image. It can be invalid when decoding fails, so the rotary
        // slider tests it before drawing.
        knobImage = juce::ImageCache::getFromMemory (BinaryData::knob_png, BinaryData::knob_pngSize);
        if (arvinTypeface != nullptr)
            setDefaultSansSerifTypeface (arvinTypeface);
    }

    OstrelLookAndFeel_V1::~OstrelLookAndFeel_V1()
    {
        knobImage = {};
        arvinTypeface = nullptr;
        arvinBoldTypeface = nullptr;
    }

    OstrelLookAndFeel_V1::ColourScheme OstrelLookAndFeel_V1::getDarkColourScheme()
    {
        // The first two digits of each entry are the alpha, so the second colour, used for widget
        // backgrounds, is mostly see-through. The array has ten entries, and numPaletteEntries
        // must not exceed that.
        constexpr juce::uint32 dark[10] = { 0xff1a1a1e, 0x55111100, 0xff323244, 0xff111111, 0xffdddddd,
                                            0xff42a2f2, 0xffffffff, 0xff3b3b89, 0xffffffff, 0xffcccbab };
        ColourScheme s;
        // The dark palette is used as written, so the base colours and the colours in use are
        // equal, unlike in the blue scheme.
        for (int i = 0; i < numPaletteEntries; ++i)
            s.colours[i] = s.baseColours[i] = juce::Colour (dark[i]);
        return s;
    }

    OstrelLookAndFeel_V1::ColourScheme OstrelLookAndFeel_V1::getBlueColourScheme()
    {
        // Highlighted text (entry 6) is black, not white: it stands on the pale
        // lavender of switched-on buttons and highlighted menu items.
        constexpr juce::uint32 light[10] = { 0xffccccee, 0xaaccccff, 0xff2c414c, 0xff222222, 0xff000000,
                                             0xff9999ee, 0xff000000, 0xcc9080ff, 0xffffffff, 0xff000000 };
        ColourScheme s;
        for (int i = 0; i < numPaletteEntries; ++i)
        {
            s.baseColours[i] = juce::Colour (light[i]);
            s.colours[i] = s.baseColours[i].withMultipliedSaturation (0.5f);
        }
        return s;
    }

    void OstrelLookAndFeel_V1::initialiseColours()
    {
        // Points into the member palette, so changing colourScheme alone alters nothing that is
        // already stored under the identifiers; this method has to run again.
        const auto* c = colourScheme.colours;
        const juce::Colour transparent (0x00000000);

        // Maps palette entries to framework identifiers. The ones written as numbers belong to the
        // classes named beside them and must keep the framework's values. Alphas are given as
        // bytes: 0x80 is about half and 0x66 is 40 percent. A fully transparent entry keeps the
        // component from painting that part visibly over its parent.
        const std::pair<int, juce::Colour> table[] = {
            { juce::TextButton::buttonColourId, c[1] },
            { juce::TextButton::buttonOnColourId, c[5].darker (0.2f) },
            { juce::TextButton::textColourOnId, c[6] },
            { juce::TextButton::textColourOffId, c[4].darker (0.2f) },

            { juce::ToggleButton::textColourId, c[4] },
            { juce::ToggleButton::tickColourId, c[4] },
            { juce::ToggleButton::tickDisabledColourId, c[4].withAlpha ((juce::uint8) 0x80) },

            { juce::TextEditor::backgroundColourId, c[1] },
            { juce::TextEditor::textColourId, c[4] },
            { juce::TextEditor::highlightColourId, c[5].withAlpha ((juce::uint8) 0x66) },
            { juce::TextEditor::highlightedTextColourId, c[6] },
            { juce::TextEditor::outlineColourId, c[3] },
            { juce::TextEditor::focusedOutlineColourId, c[3] },
            { juce::TextEditor::shadowColourId, transparent },

            { juce::CaretComponent::caretColourId, c[5] },

            { juce::Label::backgroundColourId, transparent },
            { juce::Label::textColourId, c[4] },
            { juce::Label::outlineColourId, transparent },
            { juce::Label::textWhenEditingColourId, c[4] },

            { juce::ScrollBar::backgroundColourId, transparent },
            { juce::ScrollBar::thumbColourId, c[5] },
            { juce::ScrollBar::trackColourId, transparent },

            { juce::TreeView::linesColourId, transparent },
            { juce::TreeView::backgroundColourId, transparent },
            { juce::TreeView::dragAndDropIndicatorColourId, c[3] },
            { juce::TreeView::selectedItemBackgroundColourId, transparent },
            { juce::TreeView::oddItemsColourId, transparent },
            { juce::TreeView::evenItemsColourId, transparent },

            { juce::PopupMenu::backgroundColourId, c[0] },
            { juce::PopupMenu::textColourId, c[4] },
            { juce::PopupMenu::headerTextColourId, c[4] },
            { juce::PopupMenu::highlightedTextColourId, c[6] },
            { juce::PopupMenu::highlightedBackgroundColourId, c[7] },

            { juce::ComboBox::buttonColourId, c[3] },
            { juce::ComboBox::outlineColourId, c[3] },
            { juce::ComboBox::textColourId, c[4] },
            { juce::ComboBox::backgroundColourId, c[1] },
            { juce::ComboBox::arrowColourId, c[4] },
            { juce::ComboBox::focusedOutlineColourId, c[3] },

            { juce::PropertyComponent::backgroundColourId, c[1] },
            { juce::PropertyComponent::labelTextColourId, c[4] },

            { juce::TextPropertyComponent::backgroundColourId, c[1] },
            { juce::TextPropertyComponent::textColourId, c[4] },
            { juce::TextPropertyComponent::outlineColourId, c[3] },

            { juce::BooleanPropertyComponent::backgroundColourId, c[1] },
            { juce::BooleanPropertyComponent::outlineColourId, c[3] },

            { juce::ListBox::backgroundColourId, c[1] },
            { juce::ListBox::outlineColourId, c[3] },
            { juce::ListBox::textColourId, c[4] },

            { juce::Slider::backgroundColourId, c[1] },
            { juce::Slider::thumbColourId, c[5] },
            { juce::Slider::trackColourId, c[7] },
            { juce::Slider::rotarySliderFillColourId, c[7] },
            { juce::Slider::rotarySliderOutlineColourId, c[1] },
            { juce::Slider::textBoxTextColourId, c[4] },
            { juce::Slider::textBoxBackgroundColourId, c[1].withAlpha ((juce::uint8) 0x00) },
            { juce::Slider::textBoxHighlightColourId, c[5].withAlpha ((juce::uint8) 0x66) },
            { juce::Slider::textBoxOutlineColourId, c[3] },

            { juce::ResizableWindow::backgroundColourId, c[0] },
            { juce::DocumentWindow::textColourId, c[4] },

            { juce::AlertWindow::backgroundColourId, c[1] },
            { juce::AlertWindow::textColourId, c[4] },
            { juce::AlertWindow::outlineColourId, c[3] },

            { juce::ProgressBar::backgroundColourId, c[1] },
            { juce::ProgressBar::foregroundColourId, c[7] },

            { juce::TooltipWindow::backgroundColourId, c[7] },
            { juce::TooltipWindow::textColourId, c[4] },
            { juce::TooltipWindow::outlineColourId, transparent },

            { juce::TabbedComponent::backgroundColourId, transparent },
            { juce::TabbedComponent::outlineColourId, c[3] },
            { juce::TabbedButtonBar::tabOutlineColourId, c[3].withAlpha ((juce::uint8) 0x80) },
            { juce::TabbedButtonBar::frontOutlineColourId, c[3] },

            { juce::Toolbar::backgroundColourId, c[1].withAlpha ((juce::uint8) 0x66) },
            { juce::Toolbar::separatorColourId, c[3] },
            { juce::Toolbar::buttonMouseOverBackgroundColourId, c[1].contrasting (0.2f) },
            { juce::Toolbar::buttonMouseDownBackgroundColourId, c[1].contrasting (0.5f) },
            { juce::Toolbar::labelTextColourId, c[4] },
            { juce::Toolbar::editingModeOutlineColourId, c[3] },

            { juce::DrawableButton::textColourId, c[4] },
            { juce::DrawableButton::textColourOnId, c[6] },
            { juce::DrawableButton::backgroundColourId, transparent },
            { juce::DrawableButton::backgroundOnColourId, c[7] },

            { juce::HyperlinkButton::textColourId, c[4].interpolatedWith (juce::Colours::blue, 0.4f) },

            { juce::GroupComponent::outlineColourId, c[3] },
            { juce::GroupComponent::textColourId, c[4] },

            { juce::BubbleComponent::backgroundColourId, c[7] },
            { juce::BubbleComponent::outlineColourId, c[3] },

            { juce::DirectoryContentsDisplayComponent::highlightColourId, c[7] },
            { juce::DirectoryContentsDisplayComponent::textColourId, c[8] },
            { juce::DirectoryContentsDisplayComponent::highlightedTextColourId, c[6] },

            { 0x1000440 /* LassoComponent::lassoFillColourId */, c[5] },
            { 0x1000441 /* LassoComponent::lassoOutlineColourId */, c[3] },

            { 0x1004000 /* KeyboardComponentBase::upDownButtonBackgroundColourId */, juce::Colour (0xffd3d3d3) },
            { 0x1004001 /* KeyboardComponentBase::upDownButtonArrowColourId */, juce::Colour (0xff000000) },

            { 0x1005000 /* MidiKeyboardComponent::whiteNoteColourId */, juce::Colour (0xffffffff) },
            { 0x1005001 /* MidiKeyboardComponent::blackNoteColourId */, juce::Colour (0xff000000) },
            { 0x1005002 /* MidiKeyboardComponent::keySeparatorLineColourId */, juce::Colour (0x66000000) },
            { 0x1005003 /* MidiKeyboardComponent::mouseOverKeyOverlayColourId */, juce::Colour (0x00ffff00) },
            { 0x1005004 /* MidiKeyboardComponent::keyDownOverlayColourId */, juce::Colour (0x00b6b600) },
            { 0x1005005 /* MidiKeyboardComponent::textLabelColourId */, juce::Colour (0xff000000) },
            { 0x1005006 /* MidiKeyboardComponent::shadowColourId */, juce::Colour (0x4c000000) },

            { 0x1004500 /* CodeEditorComponent::backgroundColourId */, c[1] },
            { 0x1004502 /* CodeEditorComponent::highlightColourId */, c[5].withAlpha ((juce::uint8) 0x66) },
            { 0x1004503 /* CodeEditorComponent::defaultTextColourId */, c[4] },
            { 0x1004504 /* CodeEditorComponent::lineNumberBackgroundId */, c[7].withAlpha ((juce::uint8) 0x80) },
            { 0x1004505 /* CodeEditorComponent::lineNumberTextId */, c[5] },

            { 0x1007000 /* ColourSelector::backgroundColourId */, c[1] },
            { 0x1007001 /* ColourSelector::labelTextColourId */, c[4] },

            { 0x100ad00 /* KeyMappingEditorComponent::backgroundColourId */, c[1] },
            { 0x100ad01 /* KeyMappingEditorComponent::textColourId */, c[4] },

            { juce::FileSearchPathListComponent::backgroundColourId, c[2] },
            { juce::FileChooserDialogBox::titleTextColourId, c[4] },

            { juce::SidePanel::backgroundColour, c[1] },
            { juce::SidePanel::titleTextColour, c[4] },
            { juce::SidePanel::shadowBaseColour, c[1].darker (0.4f) },
            { juce::SidePanel::dismissButtonNormalColour, c[5] },
            { juce::SidePanel::dismissButtonOverColour, c[5].darker (0.4f) },
            { juce::SidePanel::dismissButtonDownColour, c[5].brighter (0.4f) },

            { juce::FileBrowserComponent::currentPathBoxBackgroundColourId, c[2] },
            { juce::FileBrowserComponent::currentPathBoxTextColourId, c[8] },
            { juce::FileBrowserComponent::currentPathBoxArrowColourId, c[8] },
            { juce::FileBrowserComponent::filenameBoxBackgroundColourId, c[2] },
            { juce::FileBrowserComponent::filenameBoxTextColourId, c[8] },
        };

        // Adding or removing an entry needs this number changed as well, so an accidental loss in
        // the long table stops the build.
        static_assert (std::size (table) == 123, "the colour table has 123 identifiers");

        // Entries are stored in table order, so if an identifier were listed twice, the later one
        // would win.
        for (const auto& [id, colour] : table)
            setColour (id, colour);
    }

    juce::Typeface::Ptr OstrelLookAndFeel_V1::getTypefaceForFont (const juce::Font& font)
    {
        // Without the embedded font, text still needs a typeface to lay out with.
        if (arvinTypeface == nullptr)
            return juce::LookAndFeel_V3::getTypefaceForFont (font);
        // The name and style of the requested font play no part: while the embedded face is
        // loaded, each request gets that same face.
        return arvinTypeface;
    }

    juce::Font OstrelLookAndFeel_V1::arvinFont (float height) const
    {
        // The one place where the embedded face is turned into a font of a given height; buttons,
        // combo boxes, menus and the slider popup share it, so their metrics agree.
        return juce::Font (withDefaultMetrics (juce::FontOptions (arvinTypeface).withHeight (height)));
    }

    juce::LookAndFeel_V4& OstrelLookAndFeel_V1::v4()
    {
        // Setting a scheme makes the V4 look rebuild its whole colour set, so it is done only when
        // the palette has changed since the last call. Going through v4() and not through v4Look
        // directly is what keeps delegated drawing in the current colours.
        const auto wanted = toV4Scheme (colourScheme);
        if (v4Look->getCurrentColourScheme() != wanted)
            v4Look->setColourScheme (wanted);
        return *v4Look;
    }

    //==============================================================================
    void OstrelLookAndFeel_V1::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                                     const juce::Colour& backgroundColour, bool highlighted, bool down)
    {
        const int w = button.getWidth();
        const int h = button.getHeight();
        // One pixel in from each edge. The jmax keeps the size from going negative on a button
        // less than 2 pixels wide or high.
        const juce::Rectangle<float> inner (1.0f, 1.0f, (float) juce::jmax (0, w - 2), (float) juce::jmax (0, h - 2));

        auto base = backgroundColour.withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f);
        // Hovering alone gives a contrast of 0, which leaves the fill unchanged; on a
        // free-standing button the hover shows in the brighter edge further down. A press shifts
        // the fill by 0.2.
        if (highlighted || down)
            base = base.contrasting (down ? 0.2f : 0.0f);
        g.setColour (base);

        const bool onLeft = button.isConnectedOnLeft();
        const bool onRight = button.isConnectedOnRight();

        // A button joined to a neighbour keeps its rounded corners only on its free sides, so a
        // row of them reads as one strip. Joined left only, for example, it has square left
        // corners and rounded right ones.
        if (onLeft || onRight)
        {
            juce::Path p;
            p.addRoundedRectangle (inner.getX(), inner.getY(), inner.getWidth(), inner.getHeight(), 1.2f, 1.2f,
                                   ! onLeft, ! onRight, ! onLeft, ! onRight);
            g.fillPath (p);
            g.setColour (button.findColour (juce::ComboBox::outlineColourId));
            g.strokePath (p, juce::PathStrokeType (1.0f));
            // Joined buttons end here and get neither the bevel nor the orange toggle mark.
            return;
        }

        const float fw = (float) w, fh = (float) h;
        g.fillRoundedRectangle (0.5f, 0.5f, fw - 1.0f, fh - 1.0f, 1.2f);

        juce::Path p;
        p.addRectangle (inner);

        // This asks the button for its real state, whereas the down argument is what the caller
        // wants drawn. The bevel follows the first, the fill colour above the second.
        if (button.getState() == juce::Button::buttonDown)
        {
            // A thin bevel: small triangles in the four corners.
            const auto corner = [&p] (float x0, float y0, float x1, float y1, float x2, float y2)
            {
                // Adds one closed triangle to the same path as the inner rectangle, so a single
                // stroke draws frame and corners together.
                p.startNewSubPath (x0, y0);
                p.lineTo (x1, y1);
                p.lineTo (x2, y2);
                p.closeSubPath();
            };
            // The four calls go bottom left, bottom right, top left, top right. Each triangle has
            // legs of 2 pixels lying on the edges of the inner rectangle, whose far sides are at
            // fw - 1 and fh - 1.
            corner (1.0f, fh - 1.0f, 3.0f, fh - 1.0f, 1.0f, fh - 3.0f);
            corner (fw - 1.0f, fh - 1.0f, fw - 3.0f, fh - 1.0f, fw - 1.0f, fh - 3.0f);
            corner (1.0f, 1.0f, 3.0f, 1.0f, 1.0f, 3.0f);
            corner (fw - 1.0f, 1.0f, fw - 3.0f, 1.0f, fw - 1.0f, 3.0f);
            g.setColour (base.contrasting (0.5f));
            g.strokePath (p, juce::PathStrokeType (0.5f));
        }
        else
        {
            // The outline brightens in two steps, first for not being pressed and again under the
            // mouse, which is the only hover feedback on a free-standing button.
            auto edge = button.findColour (juce::ComboBox::outlineColourId);
            if (! down)
                edge = edge.brighter (0.9f);
            if (highlighted)
                edge = edge.brighter (0.5f);
            g.setColour (edge);
            g.drawRoundedRectangle (0.0f, 0.0f, fw, fh, 1.4f, 0.25f);
        }

        if (button.getToggleState() && ! button.isConnectedOnBottom())
        {
            // The mark is a square of a fifth of the inner height: 4 pixels on a button 22 high.
            // Below a height of 7 the integer division gives 0 and no mark appears.
            const int n = juce::jmax (h - 2, 0) / 5;
            g.setColour (juce::Colours::orange);
            g.fillRect (1, 1, n, n);
        }
    }

    juce::Font OstrelLookAndFeel_V1::getTextButtonFont (juce::TextButton&, int buttonHeight)
    {
        // The font follows the height up to a cap of 15: a height of 10 gives 9.5, while 16 would
        // give 15.2 and is cut to 15. A button without height falls back to the default, so the
        // font never gets a height of zero.
        const float scaled = 0.95f * (float) buttonHeight;
        return arvinFont (scaled > 0.0f ? juce::jmin (15.0f, scaled) : defaultFontHeight);
    }

    void OstrelLookAndFeel_V1::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
    {
        g.setFont (getTextButtonFont (button, button.getHeight()));
        const auto colourId = button.getToggleState() ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId;
        g.setColour (button.findColour (colourId).withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));

        const int w = button.getWidth();
        const int h = button.getHeight();
        if (w > 2)
        {
            // At most one pixel is left free above and below, and none on a very low button. A
            // button 20 high thus keeps 18 pixels for its single line, and drawFittedText squeezes
            // words that are too wide.
            const int yIndent = juce::jmin (1, juce::roundToInt ((float) h * 0.1f));
            g.drawFittedText (button.getButtonText(), 1, yIndent, w - 2, h - 2 * yIndent, juce::Justification::centred, 1);
        }
    }

    void OstrelLookAndFeel_V1::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down)
    {
        // V4 lays out the box and text, then asks for the box through the delegate, which leads
        // back to drawTickBox below.
        v4().drawToggleButton (g, button, highlighted, down);
    }

    void OstrelLookAndFeel_V1::drawTickBox (juce::Graphics& g, juce::Component& component, float x, float y, float w,
                                            float h, bool ticked, bool enabled, bool, bool)
    {
        // The outline in the full tick colour while enabled and inside the box's
        // edge, so that an empty box shows on its list and not as a faint blur.
        g.setColour (component.findColour (enabled ? juce::ToggleButton::tickColourId : juce::ToggleButton::tickDisabledColourId));
        g.drawRoundedRectangle (juce::Rectangle<float> (x, y, w, h).reduced (0.5f), 4.0f, 1.0f);
        if (ticked)
        {
            // Filled, with a tick cut into it in black or white: a filled box alone
            // reads as an empty light one (the device dialog's channel lists).
            const auto fill = component.findColour (juce::ToggleButton::tickColourId);
            const juce::Rectangle<float> inner (x + 1.0f, y + 1.0f, juce::jmax (0.0f, w - 2.0f), juce::jmax (0.0f, h - 2.0f));
            g.setColour (fill);
            g.fillRoundedRectangle (inner, 4.0f);
            const auto tick = getTickShape (1.0f);
            const auto tickArea = inner.reduced (inner.getWidth() * 0.2f, inner.getHeight() * 0.22f);
            if (! tickArea.isEmpty())
            {
                g.setColour (fill.withAlpha (1.0f).contrasting (1.0f));
                g.fillPath (tick, tick.getTransformToScaleToFit (tickArea, true));
            }
        }
    }

    juce::Path OstrelLookAndFeel_V1::getTickShape (float height) { return v4().getTickShape (height); }
    juce::Path OstrelLookAndFeel_V1::getCrossShape (float height) { return v4().getCrossShape (height); }

    //==============================================================================
    void OstrelLookAndFeel_V1::drawLinearSlider (juce::Graphics& g, int xi, int yi, int wi, int hi, float sliderPos,
                                                 float minSliderPos, float maxSliderPos,
                                                 juce::Slider::SliderStyle style, juce::Slider& slider)
    {
        const float x = (float) xi, y = (float) yi, w = (float) wi, h = (float) hi;
        const bool enabled = slider.isEnabled();
        // The style alone decides the direction. Bars are a separate case: further down they go by
        // the shape of their area, comparing h with w.
        const bool horizontal = style == juce::Slider::LinearHorizontal || style == juce::Slider::LinearBar
                                || style == juce::Slider::TwoValueHorizontal || style == juce::Slider::ThreeValueHorizontal;

        // Bars have no thumb and no separate track. They are painted as a background, a fill up to
        // the value and a small marker at the end of the fill, and then the method returns.
        if (style == juce::Slider::LinearBar || style == juce::Slider::LinearBarVertical)
        {
            const juce::Rectangle<float> inner (x + 1.0f, y + 1.0f, juce::jmax (0.0f, w - 2.0f), juce::jmax (0.0f, h - 2.0f));
            // Shortens the travel by 4 pixels so that the marker still fits at the far end. With x
            // = 1 and w = 98 the inner width is 96; a sliderPos of 99 gives 92 * 99 / 96 + 1 =
            // 95.875, and the marker then spans 94.875 to 98.875. A zero width is caught before
            // the division.
            const float p = inner.getWidth() > 0.0f ? (inner.getWidth() - 4.0f) * sliderPos / inner.getWidth() + 1.0f : 1.0f;

            g.setColour (slider.findColour (juce::Slider::backgroundColourId));
            g.fillRect (inner);
            g.setColour (slider.findColour (juce::Slider::rotarySliderFillColourId));
            g.drawRoundedRectangle (inner.expanded (1.0f), 1.0f, 1.0f);

            juce::Rectangle<float> fill;
            float fillTop = 0.0f;   // the fill's end towards the value (vertical bars)
            if (h > w)
            {
                // From the bottom line up to the value: the span between the two heights.
                const float bottom = y + h - 1.0f;
                fillTop = sliderPos + 2.0f * y - 1.0f;
                // With y = 1 and h = 98 the bottom line lies at 98, and a sliderPos of 50 puts the
                // other end at 51, so the fill covers 51 to 98. Taking the smaller and the larger
                // value keeps the rectangle upright whichever end is higher.
                fill = juce::Rectangle<float>::leftTopRightBottom (x + 0.5f, juce::jmin (bottom, fillTop),
                                                                   x + 0.5f + (w - 1.0f), juce::jmax (bottom, fillTop));
            }
            else
            {
                // Horizontal and square bars fill from the left edge up to p.
                fill = { x, y + 0.5f, p - x, h - 1.0f };
            }

            const auto range = slider.getRange();
            // Lying bars whose range starts between -10 and 0, such as -1 to 1, fill from the
            // middle outwards. A range like -60 to 0 fails the second test and keeps the plain
            // fill from the left.
            const bool centreFill = range.getStart() < 0.0 && range.getStart() > -10.0 && h < w;
            if (centreFill)
            {
                const float half = 0.5f * w;
                // Rescales p to run from about -1 at the left end over 0 in the middle to about 1
                // at the right. At w = 98, a p of 73.5 gives 0.5.
                const float n = (p / w - 0.5f) * 2.0f;
                if (n > 0.0f)
                {
                    // Right half: the fill begins at the middle and its width shrinks with the
                    // distance left to the end. With x = 1, w = 98 and n = 0.5 it starts at 2 + 49
                    // - 1 = 50 and is 47 - 25.5 = 21.5 wide.
                    fill.setX (inner.getX() + half - 1.0f);
                    fill.setWidth (juce::jmax (0.0f, juce::jmax (0.0f, inner.getWidth() - half) - ((1.0f - n) * half + 1.0f)));
                }
                else
                {
                    // Left half: now the start moves and the end stays near the middle. With the
                    // same bar and n = -0.5 the fill starts at 25.5 and is 47 - 24.5 = 22.5 wide,
                    // ending at 48.
                    fill.setX (inner.getX() + (n + 1.0f) * half - 1.0f);
                    fill.setWidth (juce::jmax (0.0f, juce::jmax (0.0f, inner.getWidth() - half) - (n + 1.0f) * half));
                }
                fill.setY (inner.getY());
                fill.setHeight (inner.getHeight());
            }

            g.setColour (slider.findColour (juce::Slider::trackColourId));
            g.fillRect (fill);

            juce::Rectangle<float> marker;
            if (h < w)
            {
                // The value text lies over the bar, so it is moved to the side the marker is not
                // on: to the right while the value is in the left half, otherwise to the left. It
                // relies on the text box being the slider's first child.
                if (slider.getNumChildComponents() > 0)
                    if (auto* box = dynamic_cast<juce::Label*> (slider.getChildComponent (0)))
                    {
                        const auto j = sliderPos <= (float) (wi / 2) ? juce::Justification::centredRight
                                                                      : juce::Justification::centredLeft;
                        // The label is touched only when the side really changes. This runs during
                        // painting, and asking for a repaint each time would keep the slider
                        // painting without end.
                        if (box->getJustificationType() != j)
                        {
                            box->setJustificationType (j);
                            box->repaint();
                        }
                    }

                // In a centred fill the value is at the left end while it is below the middle; in
                // the other cases it is at the right end. The marker has to sit on the moving end.
                const float edge = (centreFill && p <= 0.5f * w) ? fill.getX() : fill.getRight();
                marker = { edge - 1.0f, 1.0f, 4.0f, h };
            }
            else
            {
                const float top = h > w ? fillTop : fill.getBottom();
                const float bottom = inner.getBottom();
                float my, mh;
                // Close to the bottom the marker is cut short so that it does not hang out of the
                // bar. With the inner bottom at 98, a top of 97 gives a marker from 93 to 98,
                // while a top of 50 gives the normal 6 pixels from 46 to 52.
                if (top + 2.0f > bottom)
                {
                    my = juce::jmin (bottom, top - 4.0f);
                    mh = bottom - my;
                }
                else
                {
                    my = top - 4.0f;
                    mh = 6.0f;
                }
                // Near the top of the bar the marker stops one pixel inside instead of moving past
                // the edge.
                my = juce::jmax (my, y + 1.0f);
                marker = { fill.getX() + 0.9f, my, w - 1.0f, mh };
            }

            g.setColour (enabled ? slider.findColour (juce::Slider::thumbColourId) : juce::Colour (0x80808080));
            g.fillRoundedRectangle (marker, 1.2f);
            // Bars leave here and do not reach the fading at the end of the method, so a disabled
            // bar shows its state by the grey marker.
            return;
        }

        const bool twoVal = style == juce::Slider::TwoValueHorizontal || style == juce::Slider::TwoValueVertical;
        const bool threeVal = style == juce::Slider::ThreeValueHorizontal || style == juce::Slider::ThreeValueVertical;
        // The track is 2 pixels wide but never more than a quarter of the room across it: a slider
        // 6 pixels high gets 1.5.
        const float trackWidth = juce::jmin (2.0f, 0.25f * (horizontal ? h : w));

        // The track runs from the low to the high end of the travel: left to right, or bottom to
        // top, since y grows downwards.
        const juce::Point<float> start = horizontal ? juce::Point<float> (x, y + 0.5f * h) : juce::Point<float> (x + 0.5f * w, y + h);
        const juce::Point<float> end = horizontal ? juce::Point<float> (x + w, start.y) : juce::Point<float> (start.x, y);

        juce::Path background;
        background.startNewSubPath (start);
        background.lineTo (end);
        const auto bg = slider.findColour (juce::Slider::backgroundColourId);
        // The groove is stroked half as wide again as the value track, so a dark rim remains
        // visible on both sides of it.
        g.setColour (bg.darker (0.9f));
        g.strokePath (background, { 1.5f * trackWidth, juce::PathStrokeType::curved, juce::PathStrokeType::square });

        g.setColour (bg.brighter (0.1f));
        // A path that is a straight line has bounds without thickness; widening them by 2 pixels
        // turns them into a thin frame around the groove.
        g.drawRect (background.getBounds().expanded (2.0f), 0.4f);

        juce::Point<float> minPoint, maxPoint, thumbPoint;
        // Sliders with two or three values mark a span, so the track runs between positions given
        // by the caller. A single-value slider has its track start at the low end and reach to the
        // value.
        if (twoVal || threeVal)
        {
            minPoint = { horizontal ? minSliderPos : 0.5f * w, horizontal ? 0.5f * h : minSliderPos };
            if (threeVal)
                thumbPoint = { horizontal ? sliderPos : 0.5f * w, horizontal ? 0.5f * h : sliderPos };
            maxPoint = { horizontal ? maxSliderPos : 0.5f * w, horizontal ? 0.5f * h : maxSliderPos };
        }
        else
        {
            minPoint = start;
            maxPoint = horizontal ? juce::Point<float> (sliderPos, y + 0.5f * h) : juce::Point<float> (x + 0.5f * w, sliderPos);
        }

        const auto range = slider.getRange();
        juce::Point<float> trackStart = minPoint;
        // A range across zero shows its value from the middle of the travel.
        if (range.getStart() < 0.0 && range.getEnd() > 0.0 && slider.getWidth() > slider.getHeight())
            trackStart = { minSliderPos + 0.5f * (maxSliderPos - minSliderPos), maxPoint.y };

        juce::Path valueTrack;
        valueTrack.startNewSubPath (trackStart);
        // With three values the track ends at the middle thumb and not at the maximum, which has a
        // pointer of its own.
        valueTrack.lineTo (threeVal ? thumbPoint : maxPoint);
        g.setColour (slider.findColour (juce::Slider::trackColourId).withSaturation (0.5f));
        g.strokePath (valueTrack, { trackWidth, juce::PathStrokeType::curved, juce::PathStrokeType::square });

        // The two-value styles have no current value to show, only their two limits, so they get
        // no thumb.
        if (! twoVal)
        {
            // The thumb is longer across the track than along it. On a horizontal slider 24 high
            // the radius is 6, so the thumb is 8.4 wide and 12 high.
            const float s = 2.0f * (float) getSliderThumbRadius (slider);
            const float tw = horizontal ? 0.7f * s : s;
            const float th = horizontal ? s : 0.7f * s;
            const auto thumb = juce::Rectangle<float> (tw, th).withCentre (threeVal ? thumbPoint : maxPoint);

            juce::Path p;
            p.addRoundedRectangle (thumb, 0.9f);
            // The shadow is drawn before the body, which then covers its inner part.
            juce::DropShadow (juce::Colour (0xe6000000), 4, { 1, 1 }).drawForPath (g, p);
            const auto thumbColour = slider.findColour (juce::Slider::thumbColourId);
            g.setColour (thumbColour.darker (0.5f));
            g.fillPath (p);
            g.setColour (juce::Colour (0xff111111));
            g.strokePath (p, juce::PathStrokeType (0.5f));
            g.setColour (thumbColour);
            if (horizontal)
                g.fillRect (juce::Rectangle<float> (thumb.getX() + 0.5f * tw - 1.0f, thumb.getY(), 2.0f, th));
            else
                g.fillRect (juce::Rectangle<float> (thumb.getX(), thumb.getY() + 0.5f * th - 1.0f, tw, 2.0f));
        }

        if (twoVal || threeVal)
        {
            // Keeps the pointer's offset within 40 percent of the room across the track, which
            // matters only on very thin sliders.
            const float sr = juce::jmin (trackWidth, (horizontal ? h : w) * 0.4f);
            const auto pointerColour = slider.findColour (juce::Slider::thumbColourId);
            if (horizontal)
            {
                // The minimum's pointer sits above the track and the maximum's below it, so both
                // stay visible when the values meet. With y = 0, h = 20 and a track of 2 they take
                // the rows 6 to 10 and 10 to 14. The limits keep them inside the slider.
                drawPointer (g, minSliderPos - sr, juce::jmax (0.0f, y + h * 0.5f - trackWidth * 2.0f),
                             trackWidth * 2.0f, pointerColour, 2);
                drawPointer (g, maxSliderPos - trackWidth, juce::jmin (y + h - trackWidth * 2.0f, y + h * 0.5f),
                             trackWidth * 2.0f, pointerColour, 4);
            }
            else
            {
                // The same arrangement turned on its side: the minimum's pointer is left of the
                // track, the maximum's right of it.
                drawPointer (g, juce::jmax (0.0f, x + w * 0.5f - trackWidth * 2.0f), minSliderPos - trackWidth,
                             trackWidth * 2.0f, pointerColour, 1);
                drawPointer (g, juce::jmin (x + w - trackWidth * 2.0f, x + w * 0.5f), maxSliderPos - sr,
                             trackWidth * 2.0f, pointerColour, 3);
            }
        }

        // A disabled slider fades as a whole, its text box too.
        slider.setAlpha (enabled ? 1.0f : 0.4f);
    }

    void OstrelLookAndFeel_V1::drawRotarySlider (juce::Graphics& g, int xi, int yi, int wi, int hi, float proportion,
                                                 float startAngle, float endAngle, juce::Slider& slider)
    {
        const float x = (float) xi, y = (float) yi, w = (float) wi, h = (float) hi;
        const bool enabled = slider.isEnabled();
        // A disabled knob does not react to the mouse.
        const bool hovered = slider.isMouseOverOrDragging() && enabled;

        // The inset is taken from the width on all four sides: a knob area 100 by 100 leaves a
        // circle 82.2 across, with 8.9 free around it for the value ring.
        const juce::Rectangle<float> knob (x + 0.089f * w, y + 0.089f * w, w - 0.178f * w, h - 0.178f * w);
        {
            juce::Path shadowShape;
            shadowShape.addEllipse (knob);
            juce::DropShadow (juce::Colour (0xe6000000), 1, {}).drawForPath (g, shadowShape);
        }

        const float radius = juce::jmin (0.5f * w, 0.5f * h) - 2.0f;
        const juce::Point<float> centre (x + 0.5f * w, y + 0.5f * h);
        // Angles count clockwise from the top, in radians. From 1.2 pi to 2.8 pi a proportion of
        // 0.5 gives 2 pi, which points straight up.
        const float angle = startAngle + proportion * (endAngle - startAngle);

        // The detailed knob needs a shorter side of more than 28 pixels, because the radius is
        // half of it less 2. Smaller knobs are drawn as a disc with a line.
        if (radius > 12.0f)
        {
            if (knobImage.isValid())
            {
                // The higher image quality applies to this picture only; the saved state puts the
                // old setting back at the end of the block.
                juce::Graphics::ScopedSaveState saved (g);
                g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
                const auto face = knob.reduced (1.0f);
                // The picture is stretched to the face in each direction separately, so its own
                // size does not matter, then moved into place.
                g.drawImageTransformed (knobImage,
                                        juce::AffineTransform::scale (face.getWidth() / (float) knobImage.getWidth(),
                                                                      face.getHeight() / (float) knobImage.getHeight())
                                            .translated (face.getX(), face.getY()));
            }

            juce::Path ring;
            // The 0.9 is the inner radius as a share of the outer one, so the value shows as a
            // ring a tenth of the radius thick, from the start angle to the current one.
            ring.addPieSegment (juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre),
                                startAngle, angle, 0.9f);
            g.setColour (enabled ? slider.findColour (juce::Slider::rotarySliderFillColourId).withAlpha (hovered ? 1.0f : 0.9f)
                                 : juce::Colour (0x80808080));
            g.fillPath (ring);

            juce::Path pointer;
            // The arrow is built around the origin, pointing left, with its tail slightly past the
            // centre.
            pointer.addArrow ({ 0.2f * radius, 0.0f, -0.99f * radius, 0.0f }, 0.05f * w, 0.06f * w, 0.06f * w);
            // The hub is wider than the cap painted over it later: at w = h = 100 the radius is
            // 48, the hub 9.6 + 16 = 25.6 and the cap 21.9, so a rim of 3.7 pixels stays visible.
            const float hub = 0.2f * radius + 0.16f * w;
            pointer.addEllipse (-hub, -hub, 2.0f * hub, 2.0f * hub);
            // The extra quarter turn brings the left-pointing arrow upright, to where angle 0
            // lies. The rotation must come before the move to the centre, since it turns about the
            // origin.
            pointer.applyTransform (juce::AffineTransform::rotation (angle + 1.5708f).translated (centre));

            juce::DropShadow (juce::Colours::black, 4, {}).drawForPath (g, pointer);
            g.setColour (enabled ? slider.findColour (juce::Slider::thumbColourId).withAlpha (hovered ? 1.0f : 0.9f)
                                 : juce::Colour (0x80808080));
            g.fillPath (pointer);

            const float cap = 0.219f * w;
            g.setColour (slider.findColour (juce::Slider::backgroundColourId));
            // Painted last so that it covers the middle of the hub and the arrow's tail.
            g.fillEllipse (juce::Rectangle<float> (2.0f * cap, 2.0f * cap).withCentre (centre));
        }
        else
        {
            g.setColour (slider.findColour (juce::Slider::rotarySliderOutlineColourId).brighter (0.5f));
            g.fillEllipse (x + 1.0f, y + 1.0f, juce::jmax (0.0f, w - 2.0f), juce::jmax (0.0f, h - 2.0f));

            g.setColour (enabled ? slider.findColour (juce::Slider::thumbColourId).withAlpha (hovered ? 1.0f : 0.9f).darker (0.9f)
                                 : juce::Colour (0xff808080));
            juce::Path line;
            // This line is built pointing up, so unlike the arrow above it needs no extra quarter
            // turn.
            line.addLineSegment ({ 0.0f, 0.0f, 0.0f, -radius }, 0.2f * radius);
            line.applyTransform (juce::AffineTransform::rotation (angle).translated (centre));
            g.fillPath (line);
        }
    }

    int OstrelLookAndFeel_V1::getSliderThumbRadius (juce::Slider& slider)
    {
        // Half the room across the slider, rounded down and at most 6: a height of 9 gives 4. The
        // drawing and the layout both use it, so the thumb fits the space kept for it.
        return juce::jmin (6, slider.isHorizontal() ? (int) ((float) slider.getHeight() * 0.5f)
                                                     : (int) ((float) slider.getWidth() * 0.5f));
    }

    juce::Button* OstrelLookAndFeel_V1::createSliderButton (juce::Slider&, bool isIncrement)
    {
        // The slider that asked for the button takes ownership of it.
        auto* button = new juce::TextButton (juce::String::fromUTF8 (isIncrement ? "\xc2\xbb" : "\xc2\xab"));
        // The button keeps a pointer to this look, so it must be gone, or be given another look,
        // before this object is destroyed.
        button->setLookAndFeel (this);
        // The colours are set on the button itself as copies of the palette, so a later palette
        // change reaches only buttons created after it.
        button->setColour (juce::TextButton::buttonColourId, colourScheme.colours[menuBackground]);
        button->setColour (juce::TextButton::textColourOffId, colourScheme.colours[highlightedFill]);
        return button;
    }

    juce::Label* OstrelLookAndFeel_V1::createSliderTextBox (juce::Slider& slider)
    {
        auto* label = juce::LookAndFeel_V2::createSliderTextBox (slider);
        const auto style = slider.getSliderStyle();
        // On a bar the value is written over the fill, so it gets a palette entry of its own, made
        // fully opaque, in place of the usual text colour.
        if (style == juce::Slider::LinearBar || style == juce::Slider::LinearBarVertical)
            label->setColour (juce::Label::textColourId, colourScheme.colours[barValueText].withAlpha ((juce::uint8) 0xff));
        return label;
    }

    juce::Font OstrelLookAndFeel_V1::getSliderPopupFont (juce::Slider&) { return arvinFont (defaultFontHeight); }

    juce::Slider::SliderLayout OstrelLookAndFeel_V1::getSliderLayout (juce::Slider& slider)
    {
        // The framework's layout, leaving the slider itself at least 15 pixels of
        // width beside a text box (or 8 of height under or over one).
        const auto textBoxPos = slider.getTextBoxPosition();
        const bool sideBox = textBoxPos == juce::Slider::TextBoxLeft || textBoxPos == juce::Slider::TextBoxRight;
        const int minXSpace = sideBox ? 15 : 0;
        const int minYSpace = sideBox ? 0 : 8;

        const auto local = slider.getLocalBounds();
        // The box gives way before the slider does. In a slider 60 wide, a side box that wants 80
        // gets 45, leaving 15. In one only 10 wide the result would be -5 and is raised to 0.
        const int boxW = juce::jmax (0, juce::jmin (slider.getTextBoxWidth(), local.getWidth() - minXSpace));
        const int boxH = juce::jmax (0, juce::jmin (slider.getTextBoxHeight(), local.getHeight() - minYSpace));

        juce::Slider::SliderLayout layout;
        if (textBoxPos != juce::Slider::NoTextBox)
        {
            if (slider.isBar())
            {
                // A bar shows its value on top of itself, so its text box covers the whole
                // component.
                layout.textBoxBounds = local;
            }
            else
            {
                layout.textBoxBounds.setSize (boxW, boxH);
                // A side box is flush with its edge; a box above or below is centred across the
                // width. The vertical position below follows the same pattern.
                layout.textBoxBounds.setX (textBoxPos == juce::Slider::TextBoxLeft    ? 0
                                           : textBoxPos == juce::Slider::TextBoxRight ? local.getWidth() - boxW
                                                                                      : (local.getWidth() - boxW) / 2);
                layout.textBoxBounds.setY (textBoxPos == juce::Slider::TextBoxAbove   ? 0
                                           : textBoxPos == juce::Slider::TextBoxBelow ? local.getHeight() - boxH
                                                                                      : (local.getHeight() - boxH) / 2);
            }
        }

        layout.sliderBounds = local;
        if (slider.isBar())
        {
            // One pixel is left free all round for the bar's outline.
            layout.sliderBounds.reduce (1, 1);
        }
        else
        {
            // Removes the same boxW or boxH that was used to place the text box, so the two areas
            // meet without overlapping. With no text box none of the branches applies.
            if (textBoxPos == juce::Slider::TextBoxLeft)        layout.sliderBounds.removeFromLeft (boxW);
            else if (textBoxPos == juce::Slider::TextBoxRight)  layout.sliderBounds.removeFromRight (boxW);
            else if (textBoxPos == juce::Slider::TextBoxAbove)  layout.sliderBounds.removeFromTop (boxH);
            else if (textBoxPos == juce::Slider::TextBoxBelow)  layout.sliderBounds.removeFromBottom (boxH);

            // The travel is shortened by the thumb's radius at both ends; otherwise the thumb
            // would be cut off at the lowest and highest values. Rotary sliders are neither
            // horizontal nor vertical and keep their full area.
            const int thumbIndent = getSliderThumbRadius (slider);
            if (slider.isHorizontal())     layout.sliderBounds.reduce (thumbIndent, 0);
            else if (slider.isVertical())  layout.sliderBounds.reduce (0, thumbIndent);
        }
        return layout;
    }

    void OstrelLookAndFeel_V1::drawPointer (juce::Graphics& g, float x, float y, float diameter,
                                            const juce::Colour& colour, int direction) noexcept
    {
        v4().drawPointer (g, x, y, diameter, colour, direction);
    }

    //==============================================================================
    void OstrelLookAndFeel_V1::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                                  bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                                  const juce::String& text, const juce::String& shortcutKeyText,
                                                  const juce::Drawable* icon, const juce::Colour* textColourToUse)
    {
        if (isSeparator)
        {
            auto r = area.reduced (5, 0);
            // Moves down to the middle row: in an item 9 pixels high 4 rows are skipped and the
            // line is drawn in the fifth.
            r.removeFromTop (juce::roundToInt ((float) r.getHeight() * 0.5f - 0.5f));
            g.setColour (findColour (juce::PopupMenu::textColourId).withAlpha (0.3f));
            g.fillRect (r.removeFromTop (1));
            return;
        }

        // An item may bring its own text colour. It is used only while the item is not
        // highlighted, as the branch below takes the look's highlight colour instead.
        const auto textColour = textColourToUse == nullptr ? findColour (juce::PopupMenu::textColourId) : *textColourToUse;
        auto r = area.reduced (1);

        // An inactive item is not highlighted even under the mouse; it keeps its text at half
        // strength.
        if (isHighlighted && isActive)
        {
            g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
            g.fillRect (r);
            g.setColour (findColour (juce::PopupMenu::highlightedTextColourId));
        }
        else
        {
            g.setColour (textColour.withMultipliedAlpha (isActive ? 1.0f : 0.5f));
        }

        r.reduce (juce::jmin (5, area.getWidth() / 20), 0);

        // The text fills more of the row than in the framework's menus.
        auto font = getPopupMenuFont();
        // The height is first set to the full row and then cut to what fits. The cut applies to
        // any row with a height: 22 pixels leave 20 after the inset, and 20 / 1.1 is about 18.2.
        font.setHeight ((float) area.getHeight());
        const float maxFontHeight = (float) r.getHeight() / 1.1f;
        if (font.getHeight() > maxFontHeight)
            font.setHeight (maxFontHeight);
        g.setFont (font);

        // The space for an icon or tick is taken off whether or not there is one, so the texts of
        // all items begin at the same place unless an icon pushes them further.
        const auto iconArea = r.removeFromLeft (juce::roundToInt (maxFontHeight)).toFloat();
        // Passes r by reference: the call narrows it by what the marks use, so it has to run
        // before the text is drawn. It paints in the colour set above.
        drawMenuItemMarks (g, r, iconArea, maxFontHeight, icon, isTicked, hasSubMenu, (float) r.getCentreY());

        r.removeFromRight (3);
        g.drawFittedText (text, r, juce::Justification::centredLeft, 1);

        if (shortcutKeyText.isNotEmpty())
        {
            // The shortcut is drawn at three quarters of the text height and slightly narrowed. It
            // shares the text's rectangle, aligned to the other side.
            auto small = font;
            small.setHeight (small.getHeight() * 0.75f);
            small.setHorizontalScale (0.95f);
            g.setFont (small);
            g.drawText (shortcutKeyText, r, juce::Justification::centredRight, true);
        }
    }

    juce::Font OstrelLookAndFeel_V1::getPopupMenuFont() { return arvinFont (defaultFontHeight); }

    void OstrelLookAndFeel_V1::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                           const juce::String& sectionName)
    {
        const auto plain = getPopupMenuFont();
        // Prefers the real bold face and has the plain one boldened only if that face could not be
        // loaded; both have the height of the menu font.
        g.setFont (arvinBoldTypeface == nullptr
                       ? plain.boldened()
                       : juce::Font (withDefaultMetrics (juce::FontOptions (arvinBoldTypeface).withHeight (plain.getHeight()))));
        g.setColour (findColour (juce::PopupMenu::headerTextColourId));
        // The name uses the upper 80 percent of the row and sits at the bottom of that part: in a
        // row 20 high its area ends at 16, leaving 4 pixels before the first item.
        g.drawFittedText (sectionName, area.getX() + 12, area.getY(), area.getWidth() - 16,
                          (int) ((float) area.getHeight() * 0.8f), juce::Justification::bottomLeft, 1);
    }

    void OstrelLookAndFeel_V1::drawMenuBarBackground (juce::Graphics& g, int width, int height, bool isMouseOverBar,
                                                      juce::MenuBarComponent& bar)
    {
        v4().drawMenuBarBackground (g, width, height, isMouseOverBar, bar);
    }

    void OstrelLookAndFeel_V1::drawMenuBarItem (juce::Graphics& g, int width, int height, int itemIndex,
                                                const juce::String& itemText, bool isMouseOverItem, bool isMenuOpen,
                                                bool isMouseOverBar, juce::MenuBarComponent& bar)
    {
        // V4 asks for the font through the delegate, so the bar uses the menu bar font of this
        // class.
        v4().drawMenuBarItem (g, width, height, itemIndex, itemText, isMouseOverItem, isMenuOpen, isMouseOverBar, bar);
    }

    void OstrelLookAndFeel_V1::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                             juce::ComboBox& box)
    {
        // Inside a property panel the box gets square corners, elsewhere slightly rounded ones.
        const float corner = box.findParentComponentOfClass<juce::ChoicePropertyComponent>() != nullptr ? 0.0f : 1.0f;
        const juce::Rectangle<int> bounds (0, 0, width, height);

        g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
        g.fillRoundedRectangle (bounds.toFloat(), corner);
        g.setColour (box.findColour (juce::ComboBox::outlineColourId));
        g.drawRoundedRectangle (bounds.toFloat().reduced (0.5f, 0.5f), corner, 1.0f);

        // A narrow arrow zone leaves the text most of the box.
        const juce::Rectangle<int> arrowZone (width - 12, 0, 12, height);
        juce::Path path;
        // A V shape with 3 pixels free on each side: in a box 100 wide the zone is 88 to 100 and
        // the arrow runs from 91 over 94 to 97.
        path.startNewSubPath ((float) arrowZone.getX() + 3.0f, (float) arrowZone.getCentreY() - 2.0f);
        path.lineTo ((float) arrowZone.getCentreX(), (float) arrowZone.getCentreY() + 3.0f);
        path.lineTo ((float) arrowZone.getRight() - 3.0f, (float) arrowZone.getCentreY() - 2.0f);
        g.setColour (box.findColour (juce::ComboBox::arrowColourId).withAlpha (box.isEnabled() ? 0.9f : 0.2f));
        g.strokePath (path, juce::PathStrokeType (2.0f));
    }

    juce::Font OstrelLookAndFeel_V1::getComboBoxFont (juce::ComboBox& box)
    {
        return arvinFont (juce::jmin (15.0f, 0.95f * (float) box.getHeight()));
    }

    void OstrelLookAndFeel_V1::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
    {
        // The label ends just before the arrow zone: in a box 100 wide it covers 1 to 87, and the
        // zone starts at 88. Widening the zone in drawComboBox needs this width changed too.
        label.setBounds (1, 1, box.getWidth() - 14, box.getHeight() - 2);
        label.setFont (getComboBoxFont (box));
    }

    void OstrelLookAndFeel_V1::drawLabel (juce::Graphics& g, juce::Label& label)
    {
        // Called directly on this object and not through v4(), so the label font is asked of this
        // class.
        juce::LookAndFeel_V2::drawLabel (g, label);
    }

    void OstrelLookAndFeel_V1::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
    {
        // V4 reads these colours from the editor, which finds them through its own look, so the
        // table set in initialiseColours still applies.
        v4().fillTextEditorBackground (g, width, height, editor);
    }

    void OstrelLookAndFeel_V1::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
    {
        v4().drawTextEditorOutline (g, width, height, editor);
    }
}

//==============================================================================
// Alert windows, bubbles, tooltips and call-out boxes
namespace kelvarine
{
    juce::AlertWindow* OstrelLookAndFeel_V1::createAlertWindow (const juce::String& title, const juce::String& message,
                                                                const juce::String& button1, const juce::String& button2,
                                                                const juce::String& button3,
                                                                juce::MessageBoxIconType iconType, int numButtons,
                                                                juce::Component* associatedComponent)
    {
        // The caller owns the window that comes back.
        return v4().createAlertWindow (title, message, button1, button2, button3, iconType, numButtons, associatedComponent);
    }

    void OstrelLookAndFeel_V1::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert,
                                             const juce::Rectangle<int>& textArea, juce::TextLayout& textLayout)
    {
        // Copies what the drawing needs into a plain struct, so drawAlertBoxParts works without a
        // live AlertWindow.
        AlertBoxParts parts;
        parts.bounds = alert.getLocalBounds();
        parts.background = alert.findColour (juce::AlertWindow::backgroundColourId);
        parts.outline = alert.findColour (juce::AlertWindow::outlineColourId);
        parts.text = alert.findColour (juce::AlertWindow::textColourId);
        parts.iconType = alert.getAlertType();
        // Text fields, other added components or a third button take up room, and the icon is then
        // sized to the text instead of to the whole box.
        parts.crowded = alert.containsAnyExtraComponents() || alert.getNumButtons() > 2;
        drawAlertBoxParts (g, parts, textArea, textLayout);
    }

    void OstrelLookAndFeel_V1::drawAlertBoxParts (juce::Graphics& g, const AlertBoxParts& alert,
                                                  const juce::Rectangle<int>& textArea, juce::TextLayout& textLayout)
    {
        constexpr float cornerSize = 4.0f;

        g.setColour (alert.outline);
        g.drawRoundedRectangle (alert.bounds.toFloat(), cornerSize, 2.0f);

        const auto bounds = alert.bounds.reduced (1);
        // The clip stays in force for the rest of this method, so the icon, which starts outside
        // the box, is cropped at its edge.
        g.reduceClipRegion (bounds);

        // The scheme's widget background is translucent; an alert must not let
        // whatever lies behind it show through.
        g.setColour (alert.background.withAlpha ((juce::uint8) 0xff));
        g.fillRoundedRectangle (bounds.toFloat(), cornerSize);

        int iconSpaceUsed = 0;
        constexpr int iconWidth = 80;
        // The icon is at most 130 pixels and otherwise follows the box height. In a crowded box a
        // text area 40 high limits it to 90.
        int iconSize = juce::jmin (iconWidth + 50, bounds.getHeight() + 20);
        if (alert.crowded)
            iconSize = juce::jmin (iconSize, textArea.getHeight() + 50);

        // Shifted up and left by a tenth of its size, so an icon of 130 begins at -13 and shows
        // cropped in the corner.
        const juce::Rectangle<int> iconRect (iconSize / -10, iconSize / -10, iconSize, iconSize);

        if (alert.iconType != juce::MessageBoxIconType::NoIcon)
        {
            juce::Path icon;
            char character;
            juce::uint32 colour;

            if (alert.iconType == juce::MessageBoxIconType::WarningIcon)
            {
                character = '!';
                icon.addTriangle ((float) iconRect.getX() + (float) iconRect.getWidth() * 0.5f, (float) iconRect.getY(),
                                  (float) iconRect.getRight(), (float) iconRect.getBottom(),
                                  (float) iconRect.getX(), (float) iconRect.getBottom());
                icon = icon.createPathWithRoundedCorners (5.0f);
                colour = 0x66ff2a00;
            }
            else
            {
                // Both icon colours have an alpha of 40 percent, so the icon stays a tint behind
                // the text.
                colour = juce::Colour (0xff00b0b9).withAlpha (0.4f).getARGB();
                character = alert.iconType == juce::MessageBoxIconType::InfoIcon ? 'i' : '?';
                icon.addEllipse (iconRect.toFloat());
            }

            juce::GlyphArrangement glyphs;
            glyphs.addFittedText (juce::Font (juce::FontOptions ((float) iconRect.getHeight() * 0.9f, juce::Font::bold)),
                                  juce::String::charToString ((juce::juce_wchar) (juce::uint8) character),
                                  (float) iconRect.getX(), (float) iconRect.getY(),
                                  (float) iconRect.getWidth(), (float) iconRect.getHeight(),
                                  juce::Justification::centred, false);
            // The character's outline is appended to the path of the shape, which the next line
            // depends on.
            glyphs.createPath (icon);
            // With the even-odd rule the character, lying inside the shape, becomes a hole, and
            // the box background shows through it.
            icon.setUsingNonZeroWinding (false);
            g.setColour (juce::Colour (colour));
            g.fillPath (icon);
            iconSpaceUsed = iconWidth;
        }

        g.setColour (alert.text);
        // The height leaves room for the button row: with bounds 200 high and buttons of 40, the
        // text gets 140. Without an icon iconSpaceUsed is 0 and the text starts at the left edge.
        const juce::Rectangle<int> alertBounds (bounds.getX() + iconSpaceUsed, 30, bounds.getWidth(),
                                                bounds.getHeight() - getAlertWindowButtonHeight() - 20);
        textLayout.draw (g, alertBounds.toFloat());
    }

    // Also returned by the delegate, so the V4 code and the text area above work with the same
    // button height.
    int OstrelLookAndFeel_V1::getAlertWindowButtonHeight() { return 40; }

    juce::Font OstrelLookAndFeel_V1::getAlertWindowTitleFont() { return juce::Font (juce::FontOptions (18.0f, juce::Font::bold)); }
    juce::Font OstrelLookAndFeel_V1::getAlertWindowMessageFont() { return juce::Font (juce::FontOptions (16.0f)); }
    juce::Font OstrelLookAndFeel_V1::getAlertWindowFont() { return juce::Font (juce::FontOptions (14.0f)); }

    void OstrelLookAndFeel_V1::drawBubble (juce::Graphics& g, juce::BubbleComponent&, const juce::Point<float>& tip,
                                           const juce::Rectangle<float>& body)
    {
        // Fixed colours: the bubble reads the same on any panel behind it.
        juce::Path p;
        // The arrow may reach as far as the tip, so the permitted area is the body joined with a
        // one-pixel square there. The arrow's base is at most 15 and at most a fifth of either
        // side: a body 100 by 40 gives 8.
        p.addBubble (body.reduced (0.5f), body.getUnion ({ tip.x, tip.y, 1.0f, 1.0f }), tip, 5.0f,
                     juce::jmin (15.0f, body.getWidth() * 0.2f, body.getHeight() * 0.2f));
        g.setColour (juce::Colour (0xbb111111));
        g.fillPath (p);
        g.setColour (juce::Colour (0xaaffffff));
        g.strokePath (p, juce::PathStrokeType (1.0f));
    }

    juce::String OstrelLookAndFeel_V1::tooltipHintText()
    {
       #if JUCE_MAC
        return "Cmd+Shift+click: copy & translate";
       #else
        return "Ctrl+Shift+click: copy & translate";   // the command modifier is Ctrl here
       #endif
    }

    // Measuring and drawing both use this layout, so a tooltip has just the size its text needs.
    // Changing the font or width in only one of them would cut the text off.
    void OstrelLookAndFeel_V1::makeTL (juce::TextLayout& layout, const juce::String& text)
    {
        juce::AttributedString s;
        s.setJustification (juce::Justification::topLeft);
        s.setWordWrap (juce::AttributedString::byWord);
        s.append (text, juce::Font (withDefaultMetrics (juce::FontOptions (tooltipFontHeight, juce::Font::bold))),
                  findColour (juce::TooltipWindow::textColourId));
        // Lines are evened out in length, up to 60 percent of the maximum width: 240 pixels for a
        // maximum of 400.
        layout.createLayoutWithBalancedLineLengths (s, 0.6f * (float) tooltipMaxWidth);
    }

    juce::Rectangle<int> OstrelLookAndFeel_V1::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                                juce::Rectangle<int> parentArea)
    {
        juce::TextLayout layout;
        makeTL (layout, tipText);

        const float f = tooltipFontHeight;
        const int hintWidth = (int) std::ceil (juce::Font (juce::FontOptions (10.0f)).getStringWidthFloat (tooltipHintText()));
        // A short tip is widened so that the hint line below it fits, with 4 pixels to spare on
        // each side.
        const int w = juce::jmax ((int) (layout.getWidth() + f), hintWidth + 8);
        // The extra height holds 4 pixels above the text and the 10 pixel hint row under it.
        const int h = (int) (layout.getHeight() + f);

        // The tip opens towards the side with more room. With the mouse at 700 in a parent 0 to
        // 1000 wide, a tip 150 wide starts at 700 - 164 = 536 and ends 14 pixels before the mouse;
        // in the left half it starts 28 pixels after it.
        const float x = screenPos.x > parentArea.getX() + parentArea.getWidth() / 2 ? (float) screenPos.x - ((float) w + f)
                                                                                    : (float) screenPos.x + 2.0f * f;
        // In the lower half the tip goes above the mouse with a gap of 12, otherwise a little
        // below it.
        const float y = screenPos.y > parentArea.getY() + parentArea.getHeight() / 2 ? (float) (screenPos.y - h - 12)
                                                                                     : (float) screenPos.y + 0.5f * f;

        // Moves the result back inside the parent when the position near the mouse would run over
        // an edge.
        return juce::Rectangle<int> ((int) x, (int) y, w, h).constrainedWithin (parentArea);
    }

    void OstrelLookAndFeel_V1::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
    {
        // Translucent scheme colours are mixed with the window background, so the
        // tooltip is opaque over whatever it covers.
        auto bg = findColour (juce::TooltipWindow::backgroundColourId);
        if (bg.getAlpha() < 0xff)
        {
            const auto win = findColour (juce::ResizableWindow::backgroundColourId);
            const int a = bg.getAlpha();
            // Moves each channel towards the window colour by the see-through share. With t = 100,
            // w = 200 and a = 204 it adds (100 * 51) >> 8 = 19, giving 119. The shift by 8 divides
            // by 256 in place of 255, so the result can be a step short.
            const auto mix = [a] (int t, int w) { return (juce::uint8) (t + (((w - t) * (255 - a)) >> 8)); };
            bg = juce::Colour (mix (bg.getRed(), win.getRed()), mix (bg.getGreen(), win.getGreen()),
                               mix (bg.getBlue(), win.getBlue()), (juce::uint8) 0xff);
        }
        bg = bg.withAlpha ((juce::uint8) 0xff);
        g.setColour (bg);
        g.fillRect (0, 0, width, height);

        juce::TextLayout layout;
        makeTL (layout, text);
        // The text starts 4 pixels in, matching getTooltipBounds: with a text height of 28 the tip
        // is 42 high, the text ends at 32 and the hint row begins there.
        layout.draw (g, { 4.0f, 4.0f, (float) juce::jmax (width - 8, 0), juce::jmax (0.9f * (float) height - 8.0f, 0.0f) });

        // The hint's colour is derived from the finished, opaque background, so it stands out in
        // the dark and the light palette alike.
        const auto hint = bg.contrasting (0.6f);
        if (width > 0)
        {
            g.setColour (hint.withAlpha ((juce::uint8) 0x4c));
            g.fillRect (0, height - 10, width, 1);
        }
        g.setColour (hint);
        g.setFont (juce::Font (juce::FontOptions (10.0f)));
        // Ellipses are turned off; the width chosen in getTooltipBounds already has room for the
        // whole hint.
        g.drawText (tooltipHintText(), 4, height - 10, juce::jmax (width - 4, 0), 10, juce::Justification::bottomLeft, false);
    }

    void OstrelLookAndFeel_V1::drawCallOutBoxBackground (juce::CallOutBox& box, juce::Graphics& g, const juce::Path& path,
                                                         juce::Image& cachedImage)
    {
        v4().drawCallOutBoxBackground (box, g, path, cachedImage);
    }

    //==============================================================================
    // Scroll bars, file browser, concertina, toolbar, property panel, level meter
    void OstrelLookAndFeel_V1::drawScrollbar (juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height,
                                              bool vertical, int thumbStart, int thumbSize, bool over, bool down)
    {
        // From here on most parts are V4's own drawing, reached through v4() so that the palette
        // is in step before each one paints.
        v4().drawScrollbar (g, bar, x, y, width, height, vertical, thumbStart, thumbSize, over, down);
    }

    int OstrelLookAndFeel_V1::getDefaultScrollbarWidth() { return v4().getDefaultScrollbarWidth(); }

    void OstrelLookAndFeel_V1::drawFileBrowserRow (juce::Graphics& g, int width, int height, const juce::File& file,
                                                   const juce::String& filename, juce::Image* icon,
                                                   const juce::String& fileSize, const juce::String& fileTime,
                                                   bool isDirectory, bool selected, int index,
                                                   juce::DirectoryContentsDisplayComponent& dcc)
    {
        v4().drawFileBrowserRow (g, width, height, file, filename, icon, fileSize, fileTime, isDirectory, selected, index, dcc);
    }

    juce::Button* OstrelLookAndFeel_V1::createFileBrowserGoUpButton() { return v4().createFileBrowserGoUpButton(); }

    void OstrelLookAndFeel_V1::layoutFileBrowserComponent (juce::FileBrowserComponent& browser,
                                                           juce::DirectoryContentsDisplayComponent* list,
                                                           juce::FilePreviewComponent* preview, juce::ComboBox* pathBox,
                                                           juce::TextEditor* filenameBox, juce::Button* goUp)
    {
        v4().layoutFileBrowserComponent (browser, list, preview, pathBox, filenameBox, goUp);
    }

    void OstrelLookAndFeel_V1::drawConcertinaPanelHeader (juce::Graphics& g, const juce::Rectangle<int>& area, bool over,
                                                          bool down, juce::ConcertinaPanel& concertina, juce::Component& panel)
    {
        v4().drawConcertinaPanelHeader (g, area, over, down, concertina, panel);
    }

    void OstrelLookAndFeel_V1::drawStretchableLayoutResizerBar (juce::Graphics& g, int w, int h, bool vertical, bool over,
                                                                bool dragging)
    {
        v4().drawStretchableLayoutResizerBar (g, w, h, vertical, over, dragging);
    }

    void OstrelLookAndFeel_V1::paintToolbarBackground (juce::Graphics& g, int width, int height, juce::Toolbar& toolbar)
    {
        v4().paintToolbarBackground (g, width, height, toolbar);
    }

    void OstrelLookAndFeel_V1::paintToolbarButtonLabel (juce::Graphics& g, int x, int y, int width, int height,
                                                        const juce::String& text, juce::ToolbarItemComponent& item)
    {
        v4().paintToolbarButtonLabel (g, x, y, width, height, text, item);
    }

    void OstrelLookAndFeel_V1::drawPropertyPanelSectionHeader (juce::Graphics& g, const juce::String& name, bool isOpen,
                                                               int width, int height)
    {
        // The open and close box takes three quarters of the height, centred: in a header 20 high
        // it is 15 wide with 2.5 free around it, and the text starts at 5 + 15 + 2 = 22.
        const float buttonSize = (float) height * 0.75f;
        const float buttonIndent = ((float) height - buttonSize) * 0.5f;
        drawTreeviewPlusMinusBox (g, { buttonIndent, buttonIndent, buttonSize, buttonSize },
                                  findColour (juce::ResizableWindow::backgroundColourId), isOpen, false);

        const int textX = (int) (buttonIndent * 2.0f + buttonSize + 2.0f);
        g.setColour (findColour (juce::PropertyComponent::labelTextColourId));
        g.setFont (juce::Font (juce::FontOptions ((float) height * 0.7f, juce::Font::bold)));
        g.drawText (name, textX, 0, width - textX - 4, height, juce::Justification::centredLeft, true);
    }

    void OstrelLookAndFeel_V1::drawPropertyComponentBackground (juce::Graphics& g, int width, int height,
                                                                juce::PropertyComponent& component)
    {
        v4().drawPropertyComponentBackground (g, width, height, component);
    }

    void OstrelLookAndFeel_V1::drawPropertyComponentLabel (juce::Graphics& g, int width, int height,
                                                           juce::PropertyComponent& component)
    {
        v4().drawPropertyComponentLabel (g, width, height, component);
    }

    juce::Rectangle<int> OstrelLookAndFeel_V1::getPropertyComponentContentPosition (juce::PropertyComponent& component)
    {
        // The label above and this content area come from the same V4 look, so they agree on where
        // the label ends. Replacing one alone could make the text run under the editor.
        return v4().getPropertyComponentContentPosition (component);
    }

    void OstrelLookAndFeel_V1::drawLevelMeter (juce::Graphics& g, int width, int height, float level)
    {
        // The framework's meter reads these two from its own look-and-feel.
        auto& look = v4();
        // The copying has to follow the v4() call, because a scheme change there rebuilds the V4
        // look's colours and would overwrite these two.
        for (int id : { (int) juce::ResizableWindow::backgroundColourId, (int) juce::Slider::thumbColourId })
            look.setColour (id, findColour (id));
        look.drawLevelMeter (g, width, height, level);
    }

    void OstrelLookAndFeel_V1::drawMenuItemMarks (juce::Graphics& g, juce::Rectangle<int>& r, juce::Rectangle<float> iconArea,
                                                  float fontHeight, const juce::Drawable* icon, bool isTicked,
                                                  bool hasSubMenu, float arrowCentreY)
    {
        // An icon takes precedence: a ticked item that has one shows the icon and no tick.
        if (icon != nullptr)
        {
            icon->drawWithin (g, iconArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
            // Moves the text on by half a font height, so items with an icon are indented further
            // than those without.
            r.removeFromLeft (juce::roundToInt (fontHeight * 0.5f));
        }
        else if (isTicked)
        {
            // The tick's requested height does not matter, since the transform scales it to the
            // icon area, keeping its proportions. A fifth of the width stays free on each side.
            const auto tick = getTickShape (1.0f);
            g.fillPath (tick, tick.getTransformToScaleToFit (iconArea.reduced (iconArea.getWidth() / 5, 0), true));
        }

        if (hasSubMenu)
        {
            const float arrowH = 0.6f * getPopupMenuFont().getAscent();
            // Takes the strip off the right end of r, which the caller goes on to use for the
            // text, so long texts stop before the arrow.
            const auto ax = (float) r.removeFromRight ((int) arrowH).getX();
            juce::Path path;
            // An open chevron pointing right, as high as arrowH and 60 percent as wide, centred on
            // the given height.
            path.startNewSubPath (ax, arrowCentreY - arrowH * 0.5f);
            path.lineTo (ax + arrowH * 0.6f, arrowCentreY);
            path.lineTo (ax, arrowCentreY + arrowH * 0.5f);
            g.strokePath (path, juce::PathStrokeType (2.0f));
        }
    }
}
