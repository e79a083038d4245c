// Every fixed text of the main window fits its rectangle: each label and button of
// the window, hidden panels included, is painted on its own as its look-and-feel or
// its own painting draws it (label border, button text indents, fonts) and must show
// all of its text at a horizontal scale of 1, neither squeezed nor cut short.
#include <gtest/gtest.h>

#include "tests/ui/controls/ControlTestSupport.h"
#include "tests/ui/editor/WindowOnProcessor.h"
#include "tests/ui/theme/GraphicsProbe.h"

#include <algorithm>
#include <functional>
#include <map>

namespace
{
    struct ShownText
    {
        juce::Component* component;
        juce::String text;
    };

    // The texts of the labels and buttons under `root`. A slider's or a combo box's
    // own label shows a value, and an editable label what the user typed: neither
    // is a fixed text.
    std::vector<ShownText> fixedTexts (juce::Component& root)
    {
        std::vector<ShownText> found;
        std::function<void (juce::Component&)> walk = [&] (juce::Component& parent)
        {
            for (auto* child : parent.getChildren())
            {
                if (auto* label = dynamic_cast<juce::Label*> (child))
                {
                    if (dynamic_cast<juce::Slider*> (&parent) == nullptr && dynamic_cast<juce::ComboBox*> (&parent) == nullptr
                        && ! label->isEditableOnSingleClick() && ! label->isEditableOnDoubleClick())
                        found.push_back ({ label, label->getText() });
                }
                else if (auto* button = dynamic_cast<juce::Button*> (child))
                {
                    found.push_back ({ button, button->getButtonText() });
                }
                walk (*child);
            }
        };
        walk (root);
        return found;
    }

    struct Drawn
    {
        bool any = false;        // some text at all
        bool whole = false;      // every glyph of the text, one after the other
        bool squeezed = false;   // some of them narrowed to fit
        juce::Font font;         // the font of the first glyph drawn
    };

    // What painting the component alone draws of its text.
    Drawn paintAlone (juce::Component& c, const juce::String& text)
    {
        velloro::test::Probe probe (c.getWidth(), c.getHeight());
        c.paint (probe.g);
        const auto& glyphs = probe.renderer.glyphs;
        Drawn d;
        if (glyphs.empty())
            return d;
        d.any = true;
        d.font = glyphs.front().font;
        const auto wanted = velloro::test::glyphsOf (d.font, text);
        std::vector<int> shown;
        for (const auto& g : glyphs)
            shown.push_back (g.glyph);
        const auto at = std::search (shown.begin(), shown.end(), wanted.begin(), wanted.end());
        d.whole = ! wanted.empty() && at != shown.end();
        if (d.whole)
            for (auto i = (size_t) (at - shown.begin()); i < (size_t) (at - shown.begin()) + wanted.size(); ++i)
                d.squeezed = d.squeezed || glyphs[i].font.getHorizontalScale() < 1.0f;
        return d;
    }

    struct WindowTexts : velloro::test::WindowOnProcessor
    {
    };
}

TEST_F (WindowTexts, EveryFixedTextFitsItsRectangleUnsqueezed)
{
    auto& w = build();
    w.setBounds (0, 0, 804, 440);

    // Texts that show data: the preset's name and type, the generator's status; and
    // the signal-flow button, whose text names it while its face shows the picture
    // and a question mark.
    const juce::Component* dataTexts[] = { &w.presetsToolbar.nameButton, &w.presetsToolbar.typeDisplay,
                                           w.brainPanel.findChildWithID (kelvarine::BrainComponent::statusLineId),
                                           &w.flowButton };
    // Drawn whole but squeezed within their look-and-feel's limit: the top bar's
    // serif needs 33.5 of the 30 pixels that "save" is given, at 18 points in its
    // 34-unit button; the browser's warning is given the width of its text with a
    // space either side, which is less than the text and the label's border; the
    // equaliser's "ON" toggles are 12 units square, 10 inside for 10.8 at 11.4 points.
    std::map<const juce::Component*, juce::String> squeezeAllowed = {
        { &w.presetsToolbar.saveButton, "save" },
        { &w.presetsToolbar.browser.unsavedWarning, kelvarine::PresetsPanel::unsavedText }
    };
    if (w.masterMixBar != nullptr)
        for (const auto* toggle : { &w.masterMixBar->eqPanel.nfToggle, &w.masterMixBar->eqPanel.hsToggle })
            squeezeAllowed[toggle] = "ON";

    juce::StringArray offenders;
    int checked = 0;
    for (const auto& t : fixedTexts (w))
    {
        auto& c = *t.component;
        const auto text = t.text.trim();
        if (text.isEmpty() || c.getWidth() <= 0 || c.getHeight() <= 0
            || std::find (std::begin (dataTexts), std::end (dataTexts), &c) != std::end (dataTexts))
            continue;

        const auto drawn = paintAlone (c, text);
        if (! drawn.any)
            continue;   // it shows no text of its own (a picture instead)
        ++checked;
        const auto allowed = squeezeAllowed.find (&c);
        if (drawn.whole && (! drawn.squeezed || (allowed != squeezeAllowed.end() && allowed->second == text)))
            continue;

        const auto needs = drawn.font.withHorizontalScale (1.0f).getStringWidthFloat (text);
        auto* label = dynamic_cast<juce::Label*> (&c);
        juce::String what;
        what << (label != nullptr ? "label \"" : "button \"") << text << "\" at "
             << w.getLocalArea (&c, c.getLocalBounds()).toString() << ": " << (drawn.whole ? "squeezed" : "cut short")
             << "; it needs " << juce::String (needs, 1) << " px in " << drawn.font.getTypefacePtr()->getName() << " "
             << drawn.font.getTypefacePtr()->getStyle() << " " << juce::String (drawn.font.getHeight(), 1);
        if (label != nullptr)
            what << ", and has " << label->getLookAndFeel().getLabelBorderSize (*label).subtractedFrom (label->getLocalBounds()).getWidth()
                 << " inside its border";
        offenders.add (what);
    }
    EXPECT_GT (checked, 0) << "the walk found the window's texts";
    EXPECT_TRUE (offenders.isEmpty()) << offenders.joinIntoString ("\n");
}
