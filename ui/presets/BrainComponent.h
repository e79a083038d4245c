#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

#include "presets/Brain.h"
#include "presets/Kelvarine_Presets.h"
#include "ui/theme/Ostrel_LookAndFeel_V2.h"

namespace kelvarine
{
    // A label that tells right clicks from other clicks.
    class ClickableLabel : public juce::Label
    {
    public:
        using juce::Label::Label;

        void mouseDown (const juce::MouseEvent&) override;

        std::function<void()> onRightClick = [] {};
        std::function<void()> onClick = [] {};
    };

    // One known tag of the generator panel: its name and its blend weight.
    class TagBlendRow : public juce::Component
    {
    public:
        explicit TagBlendRow (const juce::String& tagName);
        ~TagBlendRow() override;

        void resized() override;

        const juce::String tag;
        juce::Slider slider;
        ClickableLabel label;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TagBlendRow)
    };

    // "Tindrel", the preset generator's panel, an overlay of the main window. TRAIN
    // rates the current sound (Avoid, OK, Best) under a tag and adds it to the
    // generator's database, evaluates the current sound and clears training data;
    // CREATE blends the known tags by weight and generates a new sound, applied as
    // one undoable step. Every result is reported in the status line.
    //
    // The panel always draws in the dark palette, with a look-and-feel of its own,
    // so it never recolours the rest of the window in the light theme.
    class BrainComponent : public juce::Component
    {
    public:
        BrainComponent (Brain&, PresetManager&, juce::AudioProcessorValueTreeState&, juce::UndoManager*);
        ~BrainComponent() override;

        void lookAndFeelChanged() override;
        void paint (juce::Graphics&) override;
        void resized() override;

        // Fades the panel out, or refreshes it and fades it in.
        void toggleVisibility();
        // Rebuilds one weight row per known tag (all weights 0) and the status.
        void refreshTagRows();
        // The training-set summary.
        void updateStatus();

        //==============================================================================
        // What the buttons and menus do.
        void addCurrent();
        void evaluateCurrent();
        void generate();
        void showClearMenu();
        void handleClearMenuResult (int result);   // 1 clears Avoid entries, 2 everything (after a backup)
        void showRemoveTagMenu (const juce::String& tag);
        void removeTag (const juce::String& tag);

        enum ClearMenuItem
        {
            clearAvoidItem = 1,
            clearAllItem
        };

        int getRating() const noexcept { return rating; }
        const std::vector<std::unique_ptr<TagBlendRow>>& getTagRows() const noexcept { return tagRows; }
        const juce::ValueTree& getLastGeneratedState() const noexcept { return lastGeneratedState; }

        // The children, found by these component IDs.
        static constexpr const char* closeButtonId = "close";
        static constexpr const char* statusLineId = "status";
        static constexpr const char* avoidButtonId = "avoid";
        static constexpr const char* okButtonId = "ok";
        static constexpr const char* bestButtonId = "best";
        static constexpr const char* tagEditorId = "tag";
        static constexpr const char* addButtonId = "add";
        static constexpr const char* evaluateButtonId = "evaluate";
        static constexpr const char* clearButtonId = "clear";
        static constexpr const char* helpLabelId = "help";
        static constexpr const char* randomnessSliderId = "randomness";
        static constexpr const char* generateButtonId = "generate";

        static constexpr int maxTags = 10;
        static constexpr int fadeMs = 120;

        static const juce::String helpText;
        static const juce::String saveFailedText;
        static const juce::String backupFailedText;
        // Followed by the backup's full path.
        static const juce::String backupText;

    private:
        void chooseRating (juce::TextButton& clicked, int value);
        void normaliseWeights();
        void setStatus (const juce::String& text);
        int distinctRatedTagCount() const;

        // Drawn in the dark palette whatever the theme; declared first so it
        // outlives every child.
        OstrelLookAndFeel_V2 ownLook;

        Brain& brain;
        PresetManager& presetManager;
        juce::AudioProcessorValueTreeState& apvts;
        juce::UndoManager* undoManager;

        juce::Label title;
        juce::TextButton closeButton { "X" };
        juce::Label statusLine;
        juce::Label trainHeading;
        int rating = 1;
        juce::TextButton avoidButton, okButton, bestButton;
        juce::TextEditor tagEditor;
        juce::TextButton addButton { "Add current" };
        juce::TextButton evaluateButton { "Evaluate current" };
        juce::TextButton clearButton { "Clear..." };
        juce::Label helpLabel;
        juce::Label createHeading;
        juce::Label randomnessLabel;
        juce::Slider randomnessSlider;
        juce::TextButton generateButton { "Generate" };
        std::vector<std::unique_ptr<TagBlendRow>> tagRows;
        juce::ValueTree lastGeneratedState;

        // The preset-change handler found at construction: called first, and put
        // back when the panel goes.
        std::function<void (const Preset*)> previousPresetChange;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrainComponent)
    };
}
