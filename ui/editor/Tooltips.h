#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

#include "engine/FxParams.h"

// The main window's tooltip window, with the switch that turns every tooltip off.
class myToolTipWindow : public juce::TooltipWindow
{
public:
    myToolTipWindow (juce::Component* parent, int delayMs)
        : juce::TooltipWindow (parent, delayMs)
    {
    }

    juce::String getTipFor (juce::Component& c) override
    {
        return tipsEnabled ? juce::TooltipWindow::getTipFor (c) : juce::String();
    }

    bool tipsEnabled = true;
};

namespace kelvarine
{
    // A small "?" button that exists only to carry a longer tooltip: a filled
    // rounded square with the caption, the same whether hovered or pressed.
    class HelpWidget : public juce::TextButton
    {
    public:
        HelpWidget();
        ~HelpWidget() override;

        void paint (juce::Graphics&) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HelpWidget)
    };
}

// The tooltip texts and the setters that put them on the window's controls.
namespace velloro_tips
{
    // The controls that carry no parameter, in the order of their texts in `uiTips`.
    // Of a fixed type: setTip takes any number and sets nothing for one past the table.
    enum UiTipId : int
    {
        oscHelpDwpm,
        oscHelpAmfm,
        warpHelp,
        attackFast,
        hiCtrl,
        arpEdit,
        hostState,
        ownBpm,
        microtunerEdit,
        padView,
        padTargetX,
        padTargetY,
        ccMapView,
        viewFlow,
        generatorOpen,
        helpOptions
    };

    inline constexpr int numUiTips = 16;

    struct UiTip
    {
        UiTipId id;
        const char* text;
    };

    // Position n holds the text of id n; an empty text sets nothing.
    extern const std::array<UiTip, numUiTips> uiTips;

    struct ParamTip
    {
        int row;
        const char* text;
    };

    // One row per parameter row, in table order; an empty text means no tooltip.
    extern const std::array<ParamTip, kNumParams> paramTips;

    // Gives `c` the text, or, when `c` takes no tooltip itself, every direct child
    // of it that does. An empty text, an id past the table or a row outside it
    // sets nothing.
    void setTip (juce::Component& c, UiTipId id);
    void setTip (juce::Component& c, int row);

    // Every component under `parent` (not `parent` itself) whose component ID is a
    // parameter ID receives that parameter's text; the walk goes through the whole
    // tree, matched or not.
    void applyParamTooltipsByComponentID (juce::Component& parent);
}
