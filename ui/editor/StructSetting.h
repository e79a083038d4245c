#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

// One user-interface setting: its identifier and name in the settings file, its
// meaningful range and initial value. The range and description are reference
// data; nothing clamps a stored value to them.
struct SettingDefault
{
    char id[16];
    char name[64];
    int32_t min;
    int32_t max;
    int32_t defaultValue;
    char description[256];
};

inline constexpr int kNumSettings = 8;

// Index = position in StructSetting::value.
inline constexpr SettingDefault SettingDefaultsList[kNumSettings] = {
    { "glb_stt", "Show Tool Tips", 0, 1, 1, "Show tooltips like this on all UI controls" },
    { "glb_wsz", "Window Width", 600, 1920, 1238, "Change the UI size" },
    { "glb_col", "Set Colours", 0, 1, 1, "Switch the appearance" },
    { "glb_snp", "Set Snap", 0, 1, 1, "Switch the snap" },
    { "glb_arp", "Set ArpView", 0, 1, 0, "Switch the arp edit" },
    { "glb_xdo", "Set X Pad Target", 1, 7, 1, "Set Parameter linked to X in 2D Pad" },
    { "glb_ydo", "Set Y Pad Target", 1, 7, 2, "Set Parameter linked to Y in 2D Pad" },
    { "glb_rnd", "Randomizers", 0, 1, 0, "Always Show Randomizers" },
};

// The user-interface settings of this installation (not of a sound): the editor
// owns the record, fills it from the settings file and lends it to the main
// window, which writes it back when it is destroyed.
struct StructSetting
{
    enum Index
    {
        showTooltips = 0,
        windowWidth,
        colours,
        snap,
        arpView,
        padTargetX,
        padTargetY,
        randomizers
    };

    StructSetting() { setDefaults(); }

    void setDefaults() noexcept
    {
        for (int i = 0; i < kNumSettings; ++i)
            value[i] = SettingDefaultsList[i].defaultValue;
    }

    // The settings file: the data-folder path with "Settings.xml" appended directly,
    // so it lies beside the data folder with the folder's name as its prefix.
    juce::File getFile() const { return juce::File (folder + "Settings.xml"); }

    juce::String folder;   // the processor's data-folder path
    int value[kNumSettings];
};

// Fills `setting` from its settings file (defaults first); nothing when the folder is
// empty. A missing, unreadable or foreign file leaves the defaults; values are not
// clamped to the table's ranges.
void readSettings (StructSetting& setting);

// Writes `setting` to its settings file, replacing it; tells the user ("Saving
// Settings", "Failed!") when there is no folder or the file cannot be written.
void writeSettings (const StructSetting& setting);
