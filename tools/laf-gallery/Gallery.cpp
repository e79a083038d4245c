/*
 * Renders sheets of sample widgets under several JUCE look-and-feel classes and saves them as PNG
 * images. The section functions only describe cells, each a caption, a size and a factory; the
 * widgets come into being when a Sheet calls those factories. writeAll creates the looks one after
 * another, and writeLook takes a look through its dark and light themes at two scales, using
 * renderSheet to lay out and paint and writePng to save. A theme must be applied before colours
 * are read and widgets are built, and a look must outlive both its sheets and its time as the
 * global default look.
 */
#include "tools/laf-gallery/Gallery.h"

#include "ui/theme/LookAndFeel_PanelBtns.h"
#include "ui/theme/LookAndFeel_SimplyCenteredTextButtons.h"
#include "ui/theme/Ostrel_LookAndFeel_V2.h"
#include "ui/theme/PresetsColourScheme.h"
#include "ui/theme/SharedUIConstants.h"

namespace gallery
{
    namespace
    {
        // Unscaled pixels; renderSheet enlarges the finished layout instead of these numbers.
        // Cells can use x from 12 to 1088, which is the sheet width less one margin on either
        // side.
        constexpr int margin = 12, gap = 14, captionHeight = 14, titleHeight = 22, sheetWidth = 1100;

        // Lays out the sections in rows from left to right and owns the widgets it shows. Titles
        // and captions are not components: the constructor records their places and paint draws
        // them.
        class Sheet : public juce::Component
        {
        public:
            // The whole layout is fixed here in one pass, with y as the top of the current row.
            // Width is constant and height grows with the content, so a sheet without sections is
            // just two margins, 24 pixels, high.
            Sheet (juce::Colour bg, juce::Colour fg, const std::vector<Section>& sections) : background (bg), text (fg)
            {
                int y = margin;
                for (const auto& section : sections)
                {
                    // Records the y of the title strip before moving past it, because paint needs
                    // the strip's top and not the top of the first row.
                    titles.push_back ({ section.title, y });
                    y += titleHeight;
                    int x = margin, rowHeight = 0;
                    for (const auto& cell : section.cells)
                    {
                        // Starts a new row when the cell would cross the right margin. In
                        // buttonLookSections the third 96 pixel button lands at x 992 and ends at
                        // exactly 1088, so it stays; the next one, at 1102, wraps. The test
                        // against margin keeps a cell that is too wide for any row from first
                        // leaving an empty row behind.
                        if (x + cell.width > sheetWidth - margin && x > margin)
                        {
                            x = margin;
                            // Uses the tallest cell of the row just finished, so rowHeight may
                            // only be reset after this line.
                            y += rowHeight + captionHeight + gap;
                            rowHeight = 0;
                        }
                        // The factory runs here, while the sheet has no look of its own yet.
                        // Whatever a widget asks of its look while being constructed is therefore
                        // answered by the default look that writeLook has set.
                        auto comp = cell.make();
                        comp->setBounds (x, y, cell.width, cell.height);
                        // The sheet gets a plain reference here; ownership goes to the children
                        // list below, after the last use of comp.
                        addAndMakeVisible (*comp);
                        // The caption hangs under its own cell, not under the row, so captions of
                        // short cells sit higher than those of tall neighbours. It reaches half a
                        // gap past the cell on both sides: an 80 pixel cell at x 12 gets a caption
                        // from 5 to 99, which is where the next one begins.
                        captions.push_back ({ cell.caption, { x - gap / 2, y + cell.height + 1, cell.width + gap, captionHeight } });
                        children.push_back (std::move (comp));
                        // Narrow cells still advance by at least 60 pixels plus the gap, so a 20
                        // pixel knob moves x on by 74 and its neighbour's caption keeps clear of
                        // its own.
                        x += juce::jmax (cell.width, 60) + gap;
                        rowHeight = juce::jmax (rowHeight, cell.height);
                    }
                    // Closes the last row, which the wrap above never does. The extra 4 pixels set
                    // sections a little further apart than rows.
                    y += rowHeight + captionHeight + gap + 4;
                }
                // Must come last, as y is only now the bottom of the content; renderSheet sizes
                // its images from this.
                setSize (sheetWidth, y + margin);
            }

            // Draws the background, titles and captions. JUCE paints child components after their
            // parent's paint, so the widgets end up on top of the fill.
            void paint (juce::Graphics& g) override
            {
                g.fillAll (background);
                for (const auto& [title, y] : titles)
                {
                    g.setColour (text);
                    g.setFont (juce::Font (juce::FontOptions (15.0f, juce::Font::bold)));
                    // The text area is 4 pixels shorter than the title strip, so bottom-aligned
                    // text ends at y + 18 and the rule at y + 19 runs just below it.
                    g.drawText (title, margin, y, sheetWidth - 2 * margin, titleHeight - 4, juce::Justification::bottomLeft);
                    g.setColour (text.withAlpha (0.25f));
                    g.fillRect (margin, y + titleHeight - 3, sheetWidth - 2 * margin, 1);
                }
                g.setFont (juce::Font (juce::FontOptions (10.0f)));
                g.setColour (text.withAlpha (0.7f));
                // A caption gets one line and may be squeezed to 80 percent of its width before
                // JUCE shortens it with an ellipsis, so long captions on narrow cells can be cut.
                for (const auto& [caption, area] : captions)
                    g.drawFittedText (caption, area, juce::Justification::centredTop, 1, 0.8f);
            }

        private:
            juce::Colour background, text;
            // Title text with the y of its strip, in sheet coordinates.
            std::vector<std::pair<juce::String, int>> titles;
            std::vector<std::pair<juce::String, juce::Rectangle<int>>> captions;
            // Sole owner of the widgets. This list is destroyed before the Component base class,
            // and a JUCE component takes itself out of its parent when it dies, so the sheet is
            // not left with dangling children.
            std::vector<std::unique_ptr<juce::Component>> children;
        };

        //==============================================================================
        template <typename Maker>
        Cell cell (juce::String caption, int w, int h, Maker make)
        {
            // Wraps a function returning a raw new pointer so that ownership passes to the caller
            // at once. Each call has to return a fresh object, because the Sheet that receives it
            // deletes it. The function is copied into a std::function, so it must be copyable and
            // callable as const.
            return { std::move (caption), w, h, [make] { return std::unique_ptr<juce::Component> (make()); } };
        }

        Cell paintCell (juce::String caption, int w, int h, std::function<void (juce::Graphics&, juce::Component&)> f)
        {
            // Makes a cell from a drawing function instead of a widget. The function is copied
            // into the cell and again into each component made, so it must hold its data by value
            // and not refer to locals of the code that built it.
            return cell (std::move (caption), w, h, [f] { return new PaintCell (f); });
        }

        // A text button drawn in a state the mouse would give it.
        Cell buttonState (juce::String caption, int w, int h, juce::String text, bool highlighted, bool down,
                          bool toggled = false, int connected = 0, bool enabled = true, bool stateDown = false)
        {
            // Everything is captured by value, because this runs when the sheet is painted, long
            // after buttonState has returned. The flags highlighted and down go only to the look's
            // drawing calls, whereas stateDown changes the button's own state; a look may consult
            // either, so the two can be set apart.
            return paintCell (caption, w, h, [=] (juce::Graphics& g, juce::Component& host)
            {
                juce::TextButton b (text);
                // The button has no parent and gets no layout, so it takes the host's size; the
                // look reads its dimensions when drawing.
                b.setSize (host.getWidth(), host.getHeight());
                b.setToggleState (toggled, juce::dontSendNotification);
                b.setConnectedEdges (connected);
                b.setEnabled (enabled);
                if (stateDown)
                    b.setState (juce::Button::buttonDown);
                // The look is taken from the host, which inherits it from the sheet. Giving it to
                // the temporary button as well makes findColour below resolve through the same
                // look.
                auto& lf = host.getLookAndFeel();
                b.setLookAndFeel (&lf);
                {
                    // a first text draw settles what a look changes on the button (as after its first paint)
                    juce::Image scratch (juce::Image::ARGB, juce::jmax (1, b.getWidth()), juce::jmax (1, b.getHeight()), true);
                    juce::Graphics sg (scratch);
                    lf.drawButtonText (sg, b, highlighted, down);
                }
                // Chooses the base colour from the toggle state, in the way juce::TextButton does
                // when it paints itself, and draws the background before the text so that the text
                // stays visible.
                lf.drawButtonBackground (g, b, b.findColour (toggled ? juce::TextButton::buttonOnColourId
                                                                     : juce::TextButton::buttonColourId),
                                         highlighted, down);
                lf.drawButtonText (g, b, highlighted, down);
                b.setLookAndFeel (nullptr);
            });
        }

        // Returns a new slider that the caller owns; in this file it ends up in a cell factory.
        // The text box size has an effect only if a box position is given.
        juce::Slider* makeSlider (juce::Slider::SliderStyle style, double lo, double hi, double value,
                                  juce::Slider::TextEntryBoxPosition box = juce::Slider::NoTextBox, int boxW = 50, int boxH = 16)
        {
            // Range and value first: a two-value slider has no single value to set.
            const bool twoValues = style == juce::Slider::TwoValueHorizontal || style == juce::Slider::TwoValueVertical;
            // The two-value styles begin as a three-value slider, which does accept setValue, and
            // get their real style further down. Their two thumbs still have to be placed by the
            // caller with setMinAndMaxValues.
            auto* s = new juce::Slider (twoValues ? juce::Slider::ThreeValueHorizontal : style, box);
            // The range must come before the value, since JUCE clamps a value to the current
            // range: -0.6 would become 0 if the lower limit were still 0. An interval of 0.0 means
            // continuous values without snapping.
            s->setRange (lo, hi, 0.0);
            s->setValue (value, juce::dontSendNotification);
            s->setSliderStyle (style);
            // Keeps the text short and equal in length, so 0.3 is shown as 0.30.
            s->setNumDecimalPlacesToDisplay (2);
            if (box != juce::Slider::NoTextBox)
                s->setTextBoxStyle (box, false, boxW, boxH);
            return s;
        }

        Cell menuItem (juce::String caption, int w, int h, juce::String text, bool separator, bool active,
                       bool highlighted, bool ticked, bool subMenu, juce::String shortcut = {})
        {
            return paintCell (caption, w, h, [=] (juce::Graphics& g, juce::Component& host)
            {
                auto& lf = host.getLookAndFeel();
                // A real item is drawn over the background of its menu window. There is no such
                // window here, so the cell fills that colour itself before the look draws the
                // item.
                g.fillAll (lf.findColour (juce::PopupMenu::backgroundColourId));
                lf.drawPopupMenuItem (g, host.getLocalBounds(), separator, active, highlighted, ticked, subMenu,
                                      text, shortcut, nullptr, nullptr);
            });
        }

        //==============================================================================
        std::vector<Section> mainLookSections()
        {
            using S = juce::Slider;
            std::vector<Section> sections;

            // Two cells separate the ways of being pressed: "drawn down" passes only the drawing
            // flag, while "state down" also puts the button itself in its down state. The L, M and
            // R cells show connected edges, but the sheet keeps its usual gap between them. The
            // last cells try extreme heights, from 6 to 40 pixels.
            sections.push_back ({ "Text buttons", {
                buttonState ("normal 80x22", 80, 22, "Normal", false, false),
                buttonState ("highlighted", 80, 22, "Hover", true, false),
                buttonState ("drawn down", 80, 22, "Down", false, true),
                buttonState ("state down", 80, 22, "Pressed", true, true, false, 0, true, true),
                buttonState ("toggled on", 80, 22, "On", false, false, true),
                buttonState ("disabled", 80, 22, "Disabled", false, false, false, 0, false),
                buttonState ("left of row", 50, 22, "L", false, false, false, juce::Button::ConnectedOnRight),
                buttonState ("middle, on", 50, 22, "M", false, false, true, juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight),
                buttonState ("right of row", 50, 22, "R", false, false, false, juce::Button::ConnectedOnLeft),
                buttonState ("10 px", 60, 10, "tiny text", false, false),
                buttonState ("40 px, on", 120, 40, "Large 40", false, false, true),
                buttonState ("6 px, on", 40, 6, "", false, false, true),
            } });

            // The tick boxes call the look directly, without a button. Their last four arguments
            // are ticked, enabled, highlighted and down, so the pair differs only in the tick.
            sections.push_back ({ "Toggle buttons and tick boxes", {
                cell ("toggle off", 110, 22, [] { return new juce::ToggleButton ("Option"); }),
                cell ("toggle on", 110, 22, [] { auto* t = new juce::ToggleButton ("Enabled"); t->setToggleState (true, juce::dontSendNotification); return t; }),
                cell ("toggle disabled", 110, 22, [] { auto* t = new juce::ToggleButton ("Greyed"); t->setToggleState (true, juce::dontSendNotification); t->setEnabled (false); return t; }),
                paintCell ("tick box off", 24, 24, [] (juce::Graphics& g, juce::Component& c) { c.getLookAndFeel().drawTickBox (g, c, 2, 2, 20, 20, false, true, false, false); }),
                paintCell ("tick box on", 24, 24, [] (juce::Graphics& g, juce::Component& c) { c.getLookAndFeel().drawTickBox (g, c, 2, 2, 20, 20, true, true, false, false); }),
            } });

            // Covers the slider styles that move along a line. The sliders with several thumbs set
            // minimum and maximum after makeSlider, because the range must exist first; the
            // three-value one keeps its middle value of 0.5 between 0.2 and 0.8.
            sections.push_back ({ "Linear sliders", {
                cell ("horizontal 0..1", 160, 24, [] { return makeSlider (S::LinearHorizontal, 0, 1, 0.3); }),
                cell ("horizontal -1..1", 160, 24, [] { return makeSlider (S::LinearHorizontal, -1, 1, 0.5); }),
                cell ("with text box", 200, 24, [] { return makeSlider (S::LinearHorizontal, 0, 100, 42, S::TextBoxRight, 50, 20); }),
                cell ("disabled", 160, 24, [] { auto* s = makeSlider (S::LinearHorizontal, 0, 1, 0.6); s->setEnabled (false); return s; }),
                cell ("two values", 160, 24, [] { auto* s = makeSlider (S::TwoValueHorizontal, 0, 1, 0.5); s->setMinAndMaxValues (0.2, 0.7, juce::dontSendNotification); return s; }),
                cell ("three values", 160, 24, [] { auto* s = makeSlider (S::ThreeValueHorizontal, 0, 1, 0.5); s->setMinAndMaxValues (0.2, 0.8, juce::dontSendNotification); return s; }),
                cell ("vertical", 24, 110, [] { return makeSlider (S::LinearVertical, 0, 1, 0.65); }),
                cell ("vertical 2-val", 24, 110, [] { auto* s = makeSlider (S::TwoValueVertical, 0, 1, 0.5); s->setMinAndMaxValues (0.3, 0.9, juce::dontSendNotification); return s; }),
                cell ("inc/dec", 120, 24, [] { return makeSlider (S::IncDecButtons, 0, 10, 3, S::TextBoxLeft, 50, 22); }),
            } });

            // The ranges on either side of zero show whether a look fills a bar from its end or
            // from the zero point: 5 in -20..20 lies at 62.5 percent of the length, and -0.6 in
            // -1..1 at 20 percent. In JUCE's own layout a bar's text box covers the bar, so its
            // position matters only as being other than NoTextBox; the square bar has no text.
            sections.push_back ({ "Bar sliders", {
                cell ("bar 0..1 at 0.3", 140, 20, [] { return makeSlider (S::LinearBar, 0, 1, 0.3, S::TextBoxLeft); }),
                cell ("bar 0..1 at 0.8", 140, 20, [] { return makeSlider (S::LinearBar, 0, 1, 0.8, S::TextBoxLeft); }),
                cell ("bar -1..1 at 0.5", 140, 20, [] { return makeSlider (S::LinearBar, -1, 1, 0.5, S::TextBoxLeft); }),
                cell ("bar -1..1 at -0.6", 140, 20, [] { return makeSlider (S::LinearBar, -1, 1, -0.6, S::TextBoxLeft); }),
                cell ("bar -20..20", 140, 20, [] { return makeSlider (S::LinearBar, -20, 20, 5, S::TextBoxLeft); }),
                cell ("bar disabled", 140, 20, [] { auto* s = makeSlider (S::LinearBar, 0, 1, 0.5, S::TextBoxLeft); s->setEnabled (false); return s; }),
                cell ("vertical bar", 30, 110, [] { return makeSlider (S::LinearBarVertical, 0, 1, 0.6, S::TextBoxBelow); }),
                cell ("square bar", 40, 40, [] { return makeSlider (S::LinearBar, 0, 1, 0.6, S::NoTextBox); }),
            } });

            // The same style at growing sizes, because line widths and details of a knob often
            // depend on its diameter. Values differ from cell to cell so that the pointer is seen
            // at several angles.
            sections.push_back ({ "Rotary sliders", {
                cell ("20 px", 20, 20, [] { return makeSlider (S::RotaryHorizontalVerticalDrag, 0, 1, 0.3); }),
                cell ("28 px", 28, 28, [] { return makeSlider (S::RotaryHorizontalVerticalDrag, 0, 1, 0.7); }),
                cell ("40 px", 40, 40, [] { return makeSlider (S::RotaryHorizontalVerticalDrag, 0, 1, 0.25); }),
                cell ("64 px", 64, 64, [] { return makeSlider (S::RotaryHorizontalVerticalDrag, 0, 1, 0.6); }),
                cell ("100 px", 100, 100, [] { return makeSlider (S::RotaryHorizontalVerticalDrag, 0, 1, 0.85); }),
                cell ("64 px disabled", 64, 64, [] { auto* s = makeSlider (S::RotaryHorizontalVerticalDrag, 0, 1, 0.5); s->setEnabled (false); return s; }),
                cell ("with text box", 70, 90, [] { return makeSlider (S::RotaryHorizontalVerticalDrag, 0, 10, 4.2, S::TextBoxBelow, 60, 18); }),
            } });

            // The five flags after the text are separator, active, highlighted, ticked and
            // sub-menu, in that order. The separator row has no text and is lower than the others.
            sections.push_back ({ "Pop-up menu items and menu bar", {
                menuItem ("item 18 px", 180, 18, "Load preset", false, true, false, false, false),
                menuItem ("highlighted", 180, 18, "Save preset", false, true, true, false, false),
                menuItem ("ticked", 180, 18, "Dark theme", false, true, false, true, false),
                menuItem ("sub-menu", 180, 18, "Themes", false, true, false, false, true),
                menuItem ("inactive", 180, 18, "Not available", false, false, false, false, false),
                menuItem ("shortcut", 180, 18, "Undo", false, true, false, false, false, "Ctrl+Z"),
                menuItem ("separator", 180, 10, {}, true, true, false, false, false),
                menuItem ("item 28 px", 180, 28, "Bigger row", false, true, true, true, false),
                cell ("menu bar", 260, 22, []
                {
                    // Supplies only the names along the bar. The menus can stay empty, since a
                    // painted sheet never opens one.
                    struct Model : juce::MenuBarModel
                    {
                        juce::StringArray getMenuBarNames() override { return { "File", "Edit", "Help" }; }
                        juce::PopupMenu getMenuForIndex (int, const juce::String&) override { return {}; }
                        void menuItemSelected (int, int) override {}
                    };
                    struct Bar : juce::MenuBarComponent
                    {
                        // The model is set in the constructor body and not through the base class,
                        // because the base is constructed before the model member exists.
                        Bar() { setModel (&model); }
                        // Detaches the model while it is still alive. Members are destroyed before
                        // the base class, so without this the MenuBarComponent destructor would
                        // reach for a model that is already gone.
                        ~Bar() override { setModel (nullptr); }
                        Model model;
                    };
                    return new Bar();
                }),
            } });

            // Item ids start at 1, because JUCE uses 0 for "nothing selected"; id 2 in the first
            // combo box is therefore "triangle". Selections are made without notification, as
            // nobody listens.
            sections.push_back ({ "Combo boxes, labels and text editors", {
                cell ("combo 20 px", 120, 20, [] { auto* c = new juce::ComboBox(); c->addItemList ({ "sinus", "triangle", "square" }, 1); c->setSelectedId (2, juce::dontSendNotification); return c; }),
                cell ("combo 10 px", 100, 10, [] { auto* c = new juce::ComboBox(); c->addItemList ({ "small" }, 1); c->setSelectedId (1, juce::dontSendNotification); return c; }),
                cell ("combo disabled", 120, 20, [] { auto* c = new juce::ComboBox(); c->addItemList ({ "off" }, 1); c->setSelectedId (1, juce::dontSendNotification); c->setEnabled (false); return c; }),
                cell ("label", 140, 20, [] { return new juce::Label ({}, "Label text 14"); }),
                cell ("text editor", 160, 24, [] { auto* t = new juce::TextEditor(); t->setText ("Editable text"); return t; }),
                cell ("icons (Arvin)", 300, 26, []
                {
                    // Puts special characters next to plain text, so a missing or wrong glyph is
                    // easy to spot. The font set below names no typeface, which leaves the choice
                    // to the default look.
                    auto* l = new juce::Label ({}, kelvarine::sNF + " NF  " + kelvarine::sHS + " HS  " + kelvarine::sLP + " LP  "
                                                       + kelvarine::sHP + " HP  " + kelvarine::Shape + " " + kelvarine::pulseMixLabel
                                                       + "  " + kelvarine::Arrow + " " + kelvarine::infinitySign);
                    l->setFont (juce::Font (juce::FontOptions (18.0f)));
                    return l;
                }),
                cell ("envModLabel", 200, 26, []
                {
                    auto* l = new juce::Label ({}, kelvarine::Arrow + "Width" + kelvarine::envModLabel);
                    l->setFont (juce::Font (juce::FontOptions (16.0f)));
                    return l;
                }),
            } });

            return sections;
        }


        //==============================================================================
        Cell tooltipCell (juce::String caption, juce::String text)
        {
            auto* probe = new kelvarine::OstrelLookAndFeel_V1();   // only for the size
            // A cell needs its size when it is described, before there is a host with a look to
            // ask, hence the measuring here. The 2000 pixel area leaves ample room and only width
            // and height are used. The drawing itself goes through the host's look, so the size
            // fits only looks that measure tooltips as this one does.
            const auto size = probe->getTooltipBounds (text, { 0, 0 }, { 0, 0, 2000, 2000 });
            delete probe;
            return paintCell (caption, size.getWidth(), size.getHeight(), [text] (juce::Graphics& g, juce::Component& c)
            {
                c.getLookAndFeel().drawTooltip (g, text, c.getWidth(), c.getHeight());
            });
        }

        Cell alertCell (juce::String caption, juce::MessageBoxIconType icon, juce::String title, juce::String message)
        {
            return paintCell (caption, 320, 150, [=] (juce::Graphics& g, juce::Component& c)
            {
                // The alert drawing used here belongs to this class and not to juce::LookAndFeel.
                // Under an unrelated look the cell stays blank.
                auto* lf = dynamic_cast<kelvarine::OstrelLookAndFeel_V1*> (&c.getLookAndFeel());
                if (lf == nullptr)
                    return;
                // an alert window needs a desktop; draw what it would show
                kelvarine::OstrelLookAndFeel_V1::AlertBoxParts parts;
                parts.bounds = c.getLocalBounds();
                parts.background = lf->findColour (juce::AlertWindow::backgroundColourId);
                parts.outline = lf->findColour (juce::AlertWindow::outlineColourId);
                parts.text = lf->findColour (juce::AlertWindow::textColourId);
                parts.iconType = icon;
                // Title and message form one text with a blank line between them, each in its own
                // font, and are wrapped together at 200 pixels. That is narrower than the 320
                // pixel box and leaves room beside the text.
                juce::AttributedString s;
                s.append (title + "\n\n", lf->getAlertWindowTitleFont(), parts.text);
                s.append (message, lf->getAlertWindowMessageFont(), parts.text);
                juce::TextLayout layout;
                layout.createLayout (s, 200.0f);
                lf->drawAlertBoxParts (g, parts, { 0, 0, 320, 100 }, layout);
                juce::TextButton ok ("OK");
                ok.setLookAndFeel (lf);
                ok.setSize (70, 24);
                // The look draws a button from the origin, so the origin is moved to where the
                // button belongs. The 70 by 24 button then covers x 230 to 300 and y 112 to 136,
                // below the 100 pixel text area, and restoreState puts the origin back.
                g.saveState();
                g.setOrigin (230, 112);
                lf->drawButtonBackground (g, ok, ok.findColour (juce::TextButton::buttonColourId), false, false);
                lf->drawButtonText (g, ok, false, false);
                g.restoreState();
                ok.setLookAndFeel (nullptr);
            });
        }

        // Holds the widgets that go on a second sheet for the same look, written by writeAll under
        // a name of its own.
        std::vector<Section> mainLookMoreSections()
        {
            std::vector<Section> sections;
            sections.push_back ({ "Tooltips, bubbles, alert boxes and call-out boxes", {
                tooltipCell ("tooltip, one word", "Gain"),
                tooltipCell ("tooltip, long text",
                             "Sets how far the filter envelope moves the cut-off: up for positive values, down for negative ones."),
                paintCell ("bubble", 150, 70, [] (juce::Graphics& g, juce::Component& c)
                {
                    // BubbleComponent is abstract, so this stub exists only to be passed to
                    // drawBubble. Its size and content functions return nothing useful because tip
                    // and body are given directly.
                    struct Bubble : juce::BubbleComponent { void getContentSize (int& w, int& h) override { w = h = 0; } void paintContent (juce::Graphics&, int, int) override {} };
                    Bubble b;
                    // The body spans x 10 to 140 and y 6 to 50, and the tip at (75, 66) lies
                    // centred 16 pixels below it. The text drawn afterwards uses the same
                    // rectangle as the body.
                    c.getLookAndFeel().drawBubble (g, b, { 75.0f, 66.0f }, { 10.0f, 6.0f, 130.0f, 44.0f });
                    g.setColour (juce::Colours::white);
                    g.setFont (juce::Font (juce::FontOptions (14.0f)));
                    g.drawText ("0.42 dB", 10, 6, 130, 44, juce::Justification::centred);
                }),
                alertCell ("alert, warning", juce::MessageBoxIconType::WarningIcon, "Cannot save", "The settings file could not be written."),
                alertCell ("alert, info", juce::MessageBoxIconType::InfoIcon, "Tooltip copied", "Ready for translation."),
                cell ("call-out box", 200, 110, []
                {
                    struct Holder : juce::Component
                    {
                        Holder()
                        {
                            // Both sizes must be set before the box is created, because CallOutBox
                            // positions itself at once from the size of its content and the bounds
                            // of its parent. The target is centred at x 100 by the top edge, so
                            // the free room is below it.
                            setSize (200, 110);
                            content.setSize (120, 50);
                            box = std::make_unique<juce::CallOutBox> (content, juce::Rectangle<int> (90, 0, 20, 6), this);
                        }
                        // The box refers to the content and is a child of this component, so it
                        // has to go before either of them.
                        ~Holder() override { box.reset(); }
                        juce::Label content { {}, "Call-out content" };
                        std::unique_ptr<juce::CallOutBox> box;
                    };
                    return new Holder();
                }),
            } });

            // Limits are set before the visible range, which JUCE keeps inside them.
            // setCurrentRange takes a start and a size: 20 and 30 give a thumb from 20 to 50, and
            // 50 and 40 give one from 50 to 90.
            sections.push_back ({ "Scroll bars, level meter, resizer bar, toolbar, concertina", {
                cell ("scroll bar", 8, 120, [] { auto* b = new juce::ScrollBar (true); b->setRangeLimits (0, 100); b->setCurrentRange (20, 30); return b; }),
                cell ("horizontal", 140, 8, [] { auto* b = new juce::ScrollBar (false); b->setRangeLimits (0, 100); b->setCurrentRange (50, 40); return b; }),
                paintCell ("level meter 0.6", 140, 16, [] (juce::Graphics& g, juce::Component& c) { c.getLookAndFeel().drawLevelMeter (g, c.getWidth(), c.getHeight(), 0.6f); }),
                paintCell ("level meter 1.0", 140, 16, [] (juce::Graphics& g, juce::Component& c) { c.getLookAndFeel().drawLevelMeter (g, c.getWidth(), c.getHeight(), 1.0f); }),
                paintCell ("resizer, hover", 10, 60, [] (juce::Graphics& g, juce::Component& c) { c.getLookAndFeel().drawStretchableLayoutResizerBar (g, c.getWidth(), c.getHeight(), true, true, false); }),
                cell ("toolbar", 200, 30, [] { return new juce::Toolbar(); }),
                paintCell ("toolbar label", 80, 24, [] (juce::Graphics& g, juce::Component& c)
                {
                    // The least a ToolbarItemComponent must implement. It is not placed in a
                    // toolbar; the label drawing merely needs an item to refer to.
                    struct Item : juce::ToolbarItemComponent
                    {
                        Item() : juce::ToolbarItemComponent (1, "Undo", false) {}
                        bool getToolbarItemSizes (int, bool, int&, int&, int&) override { return false; }
                        void paintButtonArea (juce::Graphics&, int, int, bool, bool) override {}
                        void contentAreaChanged (const juce::Rectangle<int>&) override {}
                    };
                    Item item;
                    item.setSize (c.getWidth(), c.getHeight());
                    c.getLookAndFeel().paintToolbarButtonLabel (g, 0, 0, c.getWidth(), c.getHeight(), "Undo", item);
                }),
                paintCell ("concertina headers", 160, 44, [] (juce::Graphics& g, juce::Component& c)
                {
                    // The header drawing takes a panel and one of its components, so a small panel
                    // is built for it. The false in addPanel leaves ownership here, which is
                    // essential because both components live on the stack.
                    juce::ConcertinaPanel panel;
                    juce::Component a, b;
                    panel.addPanel (0, &a, false);
                    panel.addPanel (1, &b, false);
                    c.getLookAndFeel().drawConcertinaPanelHeader (g, { 0, 0, 160, 20 }, false, false, panel, a);
                    c.getLookAndFeel().drawConcertinaPanelHeader (g, { 0, 22, 160, 20 }, true, false, panel, b);
                }),
                paintCell ("file rows", 220, 44, [] (juce::Graphics& g, juce::Component& c)
                {
                    // The thread is never started and the list stays empty; they exist because a
                    // row is drawn on behalf of a FileListComponent. The order of declaration
                    // matters: the component refers to the list and the list to the thread, and
                    // locals are destroyed in reverse.
                    juce::TimeSliceThread thread ("gallery");
                    juce::DirectoryContentsList list (nullptr, thread);
                    juce::FileListComponent files (list);
                    files.setLookAndFeel (&c.getLookAndFeel());
                    c.getLookAndFeel().drawFileBrowserRow (g, 220, 20, {}, "Velloro Space.xml", nullptr, "2 KB", "today", false, false, 0, files);
                    // Moves the second row below the first and limits drawing to its own area. A
                    // look that shows a selected row by filling the whole clip region would
                    // otherwise cover the first row too.
                    g.setOrigin (0, 22);
                    g.reduceClipRegion (0, 0, 220, 20);
                    c.getLookAndFeel().drawFileBrowserRow (g, 220, 20, {}, "Presets", nullptr, {}, {}, true, true, 1, files);
                    files.setLookAndFeel (nullptr);
                }),
                cell ("property panel", 260, 110, []
                {
                    struct Panel : juce::PropertyPanel
                    {
                        Panel()
                        {
                            // The values are filled in before the property components are made
                            // from them. Choice 1 shows "sinus", because the choices map to the
                            // values 1 and 2 in order.
                            name = "Velloro";
                            flag = true;
                            choice = 1;
                            juce::Array<juce::PropertyComponent*> props;
                            props.add (new juce::TextPropertyComponent (name, "Name", 40, false));
                            props.add (new juce::BooleanPropertyComponent (flag, "Enabled", "on"));
                            props.add (new juce::ChoicePropertyComponent (choice, "Shape", { "sinus", "square" }, { 1, 2 }));
                            // The panel takes ownership of the property components, so the raw
                            // pointers in the array need no deletion here.
                            addSection ("Section", props);
                        }
                        juce::Value name, flag, choice;
                    };
                    return new Panel();
                }),
            } });
            return sections;
        }

        //==============================================================================
        juce::Slider* knob (int size, double lo, double hi, double value, const char* id)
        {
            auto* s = makeSlider (juce::Slider::RotaryHorizontalVerticalDrag, lo, hi, value);
            // The id is the only thing that tells two knobs of equal size and range apart, so a
            // look can draw them differently by it. It must be set before the first paint.
            s->setComponentID (id);
            juce::ignoreUnused (size);
            return s;
        }

        std::vector<Section> applicationLookSections()
        {
            using S = juce::Slider;
            std::vector<Section> sections;
            // Pairs of knobs differ in a single respect: 20 against 21 pixels, or "hr1" against
            // "ps1" and "pe1" at the same size. Where the range reaches below zero, 0.4 in -1..1
            // is 70 percent of the travel, while 0.5 in 0..1 is its exact middle.
            sections.push_back ({ "Application look: knobs", {
                cell ("20 px (small)", 20, 20, [] { return knob (20, 0, 1, 0.7, "hr1"); }),
                cell ("21 px (vector)", 21, 21, [] { return knob (21, 0, 1, 0.7, "hr1"); }),
                cell ("40 px", 40, 40, [] { return knob (40, 0, 1, 0.3, "hr1"); }),
                cell ("64 px", 64, 64, [] { return knob (64, 0, 1, 0.8, "hr1"); }),
                cell ("ps1 bipolar", 64, 64, [] { return knob (64, 0, 1, 0.3, "ps1"); }),
                cell ("pe1 bipolar", 64, 64, [] { return knob (64, 0, 1, 0.75, "pe1"); }),
                cell ("range below 0", 64, 64, [] { return knob (64, -1, 1, 0.4, "env2harmonics"); }),
                cell ("bipolar at top", 64, 64, [] { return knob (64, 0, 1, 0.5, "ps1"); }),
                cell ("disabled", 64, 64, [] { auto* s = knob (64, 0, 1, 0.6, "hr1"); s->setEnabled (false); return s; }),
                cell ("100 px", 100, 100, [] { return knob (100, 0, 1, 0.45, "hr1"); }),
                cell ("with text box", 70, 90, [] { return makeSlider (S::RotaryHorizontalVerticalDrag, 0, 10, 4.2, S::TextBoxBelow, 60, 18); }),
                cell ("bar slider", 140, 20, [] { return makeSlider (S::LinearBar, -1, 1, 0.4, S::TextBoxLeft); }),
            } });

            sections.push_back ({ "Application look: menu items and buttons", {
                menuItem ("item 21 px", 180, 21, "Load preset", false, true, false, false, false, "Ctrl+O"),
                menuItem ("highlighted", 180, 21, "Save preset", false, true, true, false, false),
                menuItem ("ticked", 180, 21, "Dark theme", false, true, false, true, false),
                menuItem ("sub-menu", 180, 21, "Themes", false, true, false, false, true),
                menuItem ("inactive", 180, 21, "Not available", false, false, true, false, false),
                menuItem ("separator", 180, 10, {}, true, true, false, false, false),
                buttonState ("button", 80, 22, "Normal", false, false),
                buttonState ("highlighted", 80, 22, "Hover", true, false),
                buttonState ("toggled on", 80, 22, "On", false, false, true),
                buttonState ("disabled", 80, 22, "Disabled", false, false, false, 0, false),
            } });

            std::vector<Cell> swatches;
            // Pairs a caption with a colour id. A colour added to this table gets its swatch
            // without further changes.
            const std::pair<const char*, int> ids[] = {
                { "panel", kelvarine::PresetsColourScheme::panelBackgroundColourId },
                { "header strip", kelvarine::PresetsColourScheme::headerStripColourId },
                { "heading bg", kelvarine::PresetsColourScheme::headingBackgroundColourId },
                { "selected row", kelvarine::PresetsColourScheme::selectedRowColourId },
                { "odd row", kelvarine::PresetsColourScheme::oddRowColourId },
                { "cell text", kelvarine::PresetsColourScheme::cellTextColourId },
                { "heading text", kelvarine::PresetsColourScheme::headingTextColourId },
                { "item text", kelvarine::PresetsColourScheme::itemTextColourId },
                { "edited text", kelvarine::PresetsColourScheme::editedTextColourId },
                { "clash label", kelvarine::PresetsColourScheme::clashLabelBackgroundColourId },
            };
            for (const auto& [name, id] : ids)
                swatches.push_back (paintCell (name, 70, 30, [id = id] (juce::Graphics& g, juce::Component& c)
                {
                    auto& lf = c.getLookAndFeel();
                    // Comes before the lookups, as LookAndFeel::findColour can only give colours
                    // that have been set on the look. It acts on the look shared by the whole
                    // sheet and not on this cell alone.
                    kelvarine::PresetsColourScheme::setColours (&lf);
                    g.setColour (lf.findColour (kelvarine::PresetsColourScheme::panelBackgroundColourId));
                    g.fillAll();
                    g.setColour (lf.findColour (id));
                    // In a 70 by 30 cell the swatch is 64 by 24. Around it remain a 1 pixel
                    // outline and 2 pixels of panel colour, so each colour is seen against the
                    // panel; the panel's own swatch blends in and shows only the outline.
                    g.fillRect (c.getLocalBounds().reduced (3));
                    g.setColour (lf.findColour (kelvarine::PresetsColourScheme::cellTextColourId));
                    g.drawRect (c.getLocalBounds(), 1);
                }));
            sections.push_back ({ "Preset browser colours", swatches });
            return sections;
        }

        std::vector<Section> buttonLookSections (const juce::String& title, juce::Colour body)
        {
            std::vector<Section> sections;
            std::vector<Cell> cells;
            // Each height gives five buttons four times as wide as high, from 40 by 10 to 120 by
            // 30, so text fitting can be judged at constant proportions. The single cell after the
            // loop leaves too little width on purpose, with "Caption" in 24 pixels.
            for (int h : { 10, 16, 24, 30 })
            {
                const auto w = h * 4;
                cells.push_back (buttonState (juce::String (h) + " px", w, h, "Edit", false, false));
                cells.push_back (buttonState ("hover", w, h, "Edit", true, false));
                cells.push_back (buttonState ("pressed", w, h, "Edit", true, true, false, 0, true, true));
                cells.push_back (buttonState ("on", w, h, "Hi-Ctrl", false, false, true));
                cells.push_back (buttonState ("disabled", w, h, "Edit", false, false, false, 0, false));
            }
            cells.push_back (buttonState ("too narrow", 24, 16, "Caption", false, false));
            sections.push_back ({ title, cells });
            juce::ignoreUnused (body);
            return sections;
        }

        juce::File writePng (const juce::File& dir, const juce::String& name, const juce::Image& image)
        {
            auto file = dir.getChildFile (name + ".png");
            // A FileOutputStream writes at the end of an existing file. Without the deletion a
            // second run would append the new image after the old one.
            file.deleteFile();
            juce::FileOutputStream out (file);
            juce::PNGImageFormat png;
            // Returns an empty File if the stream cannot be opened or the image cannot be written,
            // and writeLook leaves such a result out. The directory is not created here, so a
            // missing one ends in this failure too.
            if (out.openedOk() && png.writeImageToStream (image, out))
                return file;
            return {};
        }

        // Both themes of one look at two sizes.
        void writeLook (juce::Array<juce::File>& written, const juce::File& dir, const juce::String& name,
                        kelvarine::OstrelLookAndFeel_V1& look, const std::function<std::vector<Section>()>& sections,
                        const std::function<void (bool dark)>& applyTheme)
        {
            // Setting the look on the sheet is not enough: constructors run before the widgets
            // have a parent, and JUCE resolves fonts without a named typeface through the default
            // look.
            juce::LookAndFeel::setDefaultLookAndFeel (&look);
            for (bool dark : { true, false })
            {
                // Must precede the colour lookups below and the building of the widgets, some of
                // which take over colours when they are constructed.
                applyTheme (dark);
                const auto bg = look.findColour (juce::ResizableWindow::backgroundColourId);
                const auto fg = look.findColour (juce::Label::textColourId);
                for (float scale : { 1.0f, 2.0f })
                {
                    // Calls sections() anew for each image, and the sheet makes new widgets too,
                    // so no widget state is carried from one theme or scale to the next. A name
                    // comes out as "main-look-dark-1x", for example, with four images per look and
                    // name.
                    const auto image = renderSheet (look, bg, fg, sections(), scale);
                    const auto f = writePng (dir, name + (dark ? "-dark" : "-light") + (scale > 1.0f ? "-2x" : "-1x"), image);
                    if (f != juce::File())
                        written.add (f);
                }
            }
            // The caller's look is destroyed soon after this returns, so it must not stay the
            // default. Null brings back JUCE's built-in one.
            juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        }

        void applyV1Theme (kelvarine::OstrelLookAndFeel_V1& look, bool dark)
        {
            // The scheme has to be in place before initialiseColours sets up the look's colours
            // from it. The light variant uses the blue scheme.
            look.colourScheme = dark ? kelvarine::OstrelLookAndFeel_V1::getDarkColourScheme()
                                     : kelvarine::OstrelLookAndFeel_V1::getBlueColourScheme();
            look.initialiseColours();
            // Takes only the flag and no look, so its effect is not tied to one look object.
            // Calling it on each theme change keeps it in step with the look's own colours.
            kelvarine::rewritePanelColours (dark);
        }
    }

    juce::Image renderSheet (juce::LookAndFeel& look, juce::Colour background, juce::Colour text,
                             const std::vector<Section>& sections, float scale)
    {
        // Building the sheet creates the widgets, so their constructors have already run when the
        // look is set on the next line. The children then inherit that look from the sheet.
        Sheet sheet (background, text, sections);
        sheet.setLookAndFeel (&look);
        {
            // Drawing settles some state (a disabled slider's alpha, a bar's text
            // justification) that shows from the next paint on, as on screen.
            juce::Image scratch (juce::Image::ARGB, sheet.getWidth(), sheet.getHeight(), true);
            juce::Graphics g (scratch);
            sheet.paintEntireComponent (g, true);
        }
        // The image starts out transparent and is as large as the scaled sheet: 1100 pixels become
        // 2200 at scale 2. The height is rounded separately, as it depends on the content.
        juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) sheet.getWidth() * scale),
                           juce::roundToInt ((float) sheet.getHeight() * scale), true);
        {
            juce::Graphics g (image);
            // Scales the drawing commands and not finished pixels, so text and curves are rendered
            // at full resolution at scale 2.
            g.addTransform (juce::AffineTransform::scale (scale));
            // Paints the sheet and its children at once, without a window or a message loop. The
            // true makes JUCE ignore the alpha of the sheet itself.
            sheet.paintEntireComponent (g, true);
        }
        // Releases the look before the sheet goes, so the caller may destroy it as soon as this
        // function has returned.
        sheet.setLookAndFeel (nullptr);
        return image;
    }

    // Returns only the files that were actually written: 20 if nothing fails, from five calls of
    // writeLook with two themes and two scales each. A shorter array is the one sign of a failure.
    juce::Array<juce::File> writeAll (const juce::File& dir)
    {
        juce::Array<juce::File> written;
        {
            // Each look lives in its own block, so it is destroyed before the next is made and
            // after writeLook has dropped it as the default. This one serves two sheets; its theme
            // is applied again for the second, so the light theme left by the first does not carry
            // over.
            kelvarine::OstrelLookAndFeel_V1 look;
            writeLook (written, dir, "main-look", look, mainLookSections,
                       [&look] (bool dark) { applyV1Theme (look, dark); });
            writeLook (written, dir, "main-look-widgets", look, mainLookMoreSections,
                       [&look] (bool dark) { applyV1Theme (look, dark); });
        }
        {
            kelvarine::OstrelLookAndFeel_V2 look;
            writeLook (written, dir, "application-look", look, applicationLookSections,
                       [&look] (bool dark) { applyV1Theme (look, dark); look.dark = dark; });
        }
        {
            kelvarine::LookAndFeel_PanelBtns look;
            writeLook (written, dir, "panel-buttons", look,
                       [] { return buttonLookSections ("Panel buttons", {}); },
                       [&look] (bool dark) { applyV1Theme (look, dark); look.dark = dark; });
        }
        {
            // This look needs nothing beyond the shared theme colours, so its lambda only calls
            // applyV1Theme. It shows the same cells as the panel buttons under another title,
            // which makes the two sheets directly comparable.
            kelvarine::LookAndFeel_SimplyCenteredTextButtons look;
            writeLook (written, dir, "top-bar-buttons", look,
                       [] { return buttonLookSections ("Top-bar buttons", {}); },
                       [&look] (bool dark) { applyV1Theme (look, dark); });
        }
        return written;
    }
}
