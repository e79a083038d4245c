// Readable texts: the editor rendered as the screenshot tool renders it, in both
// themes at 1238 px, and the contrast of each text (and of the 2-D pad's thumb)
// measured from the pixels against its own background.
#include <gtest/gtest.h>

#include "engine/PluginProcessor.h"
#include "support/DesktopHelpers.h"
#include "support/TestHelpers.h"
#include "tests/ui/editor/OpenEditor.h"
#include "tests/ui/theme/GraphicsProbe.h"
#include "ui/editor/MainWindow.h"
#include "ui/editor/PluginEditor.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace
{
    constexpr int shotWidth = 1238;
    constexpr double readable = 3.0;

    // What is drawn in an area against the area's own background: the background
    // is the area's most common colour, the ink the pixel that stands out most
    // from it (the third most, so that one stray pixel does not count).
    struct Measured
    {
        double ratio = 1.0;
        juce::Colour ink, background;
    };

    Measured measure (const juce::Image& image, juce::Rectangle<int> area)
    {
        area = area.getIntersection (image.getBounds());
        std::map<juce::uint32, std::vector<juce::Colour>> bins;   // by the top five bits of each channel
        std::vector<juce::Colour> pixels;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto c = image.getPixelAt (x, y);
                pixels.push_back (c);
                bins[(juce::uint32) ((c.getRed() >> 3) << 10 | (c.getGreen() >> 3) << 5 | (c.getBlue() >> 3))].push_back (c);
            }
        if (pixels.size() < 3)
            return {};

        const auto& common = std::max_element (bins.begin(), bins.end(), [] (const auto& x, const auto& y)
                                               { return x.second.size() < y.second.size(); })->second;
        int r = 0, g = 0, b = 0;
        for (auto c : common)
        {
            r += c.getRed();
            g += c.getGreen();
            b += c.getBlue();
        }
        const auto n = (int) common.size();
        const juce::Colour background ((juce::uint8) (r / n), (juce::uint8) (g / n), (juce::uint8) (b / n));

        std::sort (pixels.begin(), pixels.end(), [background] (juce::Colour x, juce::Colour y)
                   { return velloro::test::contrastRatio (x, background) > velloro::test::contrastRatio (y, background); });
        return { velloro::test::contrastRatio (pixels[2], background), pixels[2], background };
    }

    // The editor as ui-shot shows it, in a state that shows the most: the warp on as
    // in "Warp Riser" (0.8), one voice (glide and "Voice Retrig" enabled), the
    // arpeggiator on (its "Edit" toggle shown) and the 2-D pad open.
    struct RenderedWindow
    {
        explicit RenderedWindow (bool dark)
        {
            processor = std::make_unique<DrovaneAudioProcessor>();
            for (auto [id, value] : { std::pair { "wr1", 0.8f }, std::pair { "numvoices", 1.0f }, std::pair { "arpon", 1.0f } })
            {
                auto* p = processor->apvts.getParameter (id);
                p->setValueNotifyingHost (p->convertTo0to1 (value));
            }
            editor = velloro::test::openEditor (*processor);
            editor->setSize (shotWidth, editor->getHeight());
            auto& w = window();
            w.darkTheme = dark;
            kelvarine::rewritePanelColours (dark);
            w.updateTextBoxColourAndLookAndFeelChange();
            editor->setTopLeftPosition (0, 0);
            desktop = std::make_unique<velloro::test::DesktopWindow> (*editor);
            w.padViewToggle.setToggleState (true, juce::sendNotification);
            velloro::test::runMessageLoopUntil ([] { return false; }, 400);
            image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
            velloro::test::savePicture (image, dark ? "contrast-dark" : "contrast-light");
        }

        ~RenderedWindow()
        {
            desktop.reset();
            editor.reset();
            processor.reset();
            kelvarine::rewritePanelColours (true);
        }

        MainWindow& window() { return *editor->mainWindow; }

        // A rectangle of the design grid in the picture's pixels.
        static juce::Rectangle<int> pixelsOf (juce::Rectangle<float> design)
        {
            return (design * ((float) shotWidth / 804.0f)).getSmallestIntegerContainer();
        }

        juce::Rectangle<float> designBoundsOf (juce::Component& c)
        {
            return window().getLocalArea (c.getParentComponent(), c.getBounds()).toFloat();
        }

        Measured text (juce::Rectangle<float> design) const { return measure (image, pixelsOf (design)); }

        std::unique_ptr<DrovaneAudioProcessor> processor;
        velloro::test::OpenEditor editor;
        std::unique_ptr<velloro::test::DesktopWindow> desktop;
        juce::Image image;
    };

    struct Text
    {
        std::string name;
        juce::Rectangle<float> area;   // on the design grid
    };

    // The texts named as hard to read, then every other control text of the window.
    std::vector<Text> textsOf (RenderedWindow& shot)
    {
        auto& w = shot.window();
        std::vector<Text> texts;
        // Inside a button's outline, which is not its text.
        const auto add = [&] (const std::string& name, juce::Component& c, float inset = 1.5f)
        { texts.push_back ({ name, shot.designBoundsOf (c).reduced (inset) }); };

        // The badge's text box in the top band.
        texts.push_back ({ "WARP engine", juce::Rectangle<float> (141.0f, 16.0f, 80.0f, 18.0f)
                                              .translated ((float) w.topBackdrop.getX(), (float) w.topBackdrop.getY()) });
        add ("Hi-Ctrl", w.hiCtrlToggle);
        add ("Edit (microtuner)", w.microtunerEditToggle);
        add ("Voice Retrig", w.voiceRetrigToggle);
        add ("8a", w.subOctaveToggle);
        const auto& bar = w.brandBar;
        texts.push_back ({ "Velloro (brand link)", bar.linkArea.translated ((float) bar.getX(), (float) bar.getY()) });
        add ("Edit (arpeggiator)", w.arpEditToggle);

        for (auto* toggle : { &w.microtunerToggle, &w.subStrainToggle, &w.noiseToggle, &w.arpOnToggle, &w.send2TargetToggle,
                              &w.lfoSyncToggle, &w.lfoRateDivToggle, &w.padViewToggle, &w.attackShortcut,
                              &w.masterMixBar->limToggle })
            add (toggle->getButtonText().toStdString(), *toggle);
        for (auto* row : { &w.pitchTrackRow, &w.oscModelRow })
            for (int i = 0; i < row->numItems; ++i)
                add (row->buttons[(size_t) i].getButtonText().toStdString(), row->buttons[(size_t) i], 1.0f);
        for (auto* button : { &w.ccMapViewButton, &w.padXButton, &w.padYButton, &w.helpOptionsButton })
            add (button->getButtonText().toStdString(), *button);
        auto& toolbar = w.presetsToolbar;
        for (juce::Button* button : { (juce::Button*) &w.brainButton, (juce::Button*) &toolbar.nameButton, (juce::Button*) &toolbar.previousButton,
                                      (juce::Button*) &toolbar.nextButton, (juce::Button*) &toolbar.saveButton })
            add ("toolbar " + button->getButtonText().toStdString(), *button);
        add ("preset type", toolbar.typeDisplay);
        add ("pitch-bend selector", w.pitchBendSelector);
        add ("voice-count selector", w.voiceCountSelector);
        add ("master pitch", w.masterPitchEntry);
        for (auto* label : { &w.arpSummaryLabel, &w.hostTempoLabel, &w.ownTempoLabel })
            add (label->getText().toStdString(), *label, 0.5f);
        texts.push_back ({ "version", juce::Rectangle<float> (bar.iconArea.getRight() + 6.0f, 8.0f, 100.0f, 12.0f)
                                          .translated ((float) bar.getX(), (float) bar.getY()) });

        // The knobs' names and value boxes (names without a height show nothing).
        for (int row = 0; row < kNumParams; ++row)
        {
            if (auto* l = w.labels[(size_t) row].get(); l != nullptr && l->isShowing() && l->getHeight() >= 8)
                add (std::string ("name of ") + FxParams[row].id, *l, 0.5f);
            if (auto* k = w.knobs[(size_t) row].get(); k != nullptr && k->isShowing())
                for (auto* child : k->getChildren())
                    if (auto* box = dynamic_cast<juce::Label*> (child); box != nullptr && box->isVisible())
                        add (std::string ("value of ") + FxParams[row].id, *box, 0.5f);
        }
        return texts;
    }
}

TEST (WindowContrast, EveryTextReadsInBothThemes)
{
    VELLORO_REQUIRE_DISPLAY();
    for (bool dark : { true, false })
    {
        SCOPED_TRACE (dark ? "dark theme" : "light theme");
        RenderedWindow shot (dark);
        for (const auto& t : textsOf (shot))
        {
            ASSERT_FALSE (t.area.isEmpty()) << t.name;
            const auto m = shot.text (t.area);
            EXPECT_GE (m.ratio, readable) << "\"" << t.name << "\": " << m.ink.toDisplayString (false) << " on "
                                          << m.background.toDisplayString (false);
        }
    }
}

TEST (WindowContrast, ThePadsThumbStandsOutFromThePad)
{
    VELLORO_REQUIRE_DISPLAY();
    for (bool dark : { true, false })
    {
        SCOPED_TRACE (dark ? "dark theme" : "light theme");
        RenderedWindow shot (dark);
        auto& pad = shot.window().pad;
        ASSERT_TRUE (pad.isShowing());
        const auto origin = pad.getPosition().toFloat();
        // The thumb's middle, inside its outline; the pad at the middle of its left
        // edge, clear of its guide lines.
        const auto thumb = RenderedWindow::pixelsOf (pad.getThumb().translated (origin.x, origin.y)).getCentre();
        const auto back = RenderedWindow::pixelsOf ({ origin.x + 4.0f, origin.y + 0.5f * (float) pad.getHeight(), 1.0f, 1.0f }).getCentre();
        const auto thumbColour = shot.image.getPixelAt (thumb.x, thumb.y), backColour = shot.image.getPixelAt (back.x, back.y);
        EXPECT_GE (velloro::test::contrastRatio (thumbColour, backColour), readable)
            << thumbColour.toDisplayString (false) << " on " << backColour.toDisplayString (false);
    }
}
