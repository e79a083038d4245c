#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <optional>
#include <vector>

namespace kelvarine
{
    // MIDI controller map: 128 controllers, each driving up to 4 parameters with
    // their own normalised range. The audio thread applies controller values and
    // completes a pending learn; the MIDI-learn panels edit the bindings on the
    // message thread. No locks block the audio thread: slots are claimed by
    // compare-and-exchange and every field of a slot is an atomic.
    //
    // The table lives in "midiCCMap.svd" (XML) and is saved by a 2 s timer when it
    // changed, and once more when the map is destroyed.
    class MidiCCLearnManager : public juce::Timer
    {
    public:
        static constexpr int numControllers = 128;
        static constexpr int slotsPerController = 4;

        struct Binding
        {
            std::atomic<juce::RangedAudioParameter*> parameter { nullptr };
            std::atomic<float> min { 0.0f };   // normalised value sent for controller value 0
            std::atomic<float> max { 1.0f };   // ... and for 127; min > max sweeps downwards
        };

        struct BindingInfo
        {
            int cc = -1;
            juce::String parameterID;
            float min = 0.0f, max = 1.0f;
        };

        enum class BindResult
        {
            bound,
            invalidController,
            controllerFull
        };

        MidiCCLearnManager() = default;
        ~MidiCCLearnManager() override;

        // Set by the processor before the timer starts and the file is read.
        juce::File mapFile;
        juce::AudioProcessorValueTreeState* valueTreeState = nullptr;

        //==============================================================================
        // Audio thread: applies the block's controller messages to the bound
        // parameters, or binds a pending learn target to the first one. The buffer
        // is left unchanged.
        void handleMidi (const juce::MidiBuffer& midi) noexcept;

        //==============================================================================
        // Message thread.
        void loadFromFile();
        void saveToFile (const juce::File& file) const;

        void startLearning (juce::RangedAudioParameter* parameter) noexcept;
        void cancelLearning (juce::RangedAudioParameter* parameter) noexcept;
        juce::RangedAudioParameter* getLearnTarget() const noexcept { return learnTarget.load(); }

        BindResult bindManually (juce::RangedAudioParameter* parameter, int cc, float min, float max);
        void forget (juce::RangedAudioParameter* parameter);
        void forgetAll();

        int getControllerFor (const juce::RangedAudioParameter* parameter) const noexcept;
        std::optional<BindingInfo> findBinding (const juce::RangedAudioParameter* parameter) const;

        // One row per occupied slot, sorted by controller, then by parameter ID.
        std::vector<BindingInfo> getAllBindings() const;

        bool isDirty() const noexcept { return dirty.load(); }

        // A map file that could not be read, or that lists anything the table could not
        // take as listed, is copied here before it is first overwritten, so a damaged or
        // foreign file never costs the user their bindings without a trace.
        juce::File getBackupFile() const { return backupFile; }

    private:
        void timerCallback() override;

        struct Range
        {
            float min, max;
        };

        // Binds `parameter` to controller `cc`: it leaves every other slot, then takes
        // the first free slot of the row with `range` (or, when none is given, the
        // range it had on this same controller, else 0..1). The caller holds the
        // binding guard. Returns the slot, or null when the controller is full of
        // other parameters; the table is then left as it was.
        Binding* bindLocked (juce::RangedAudioParameter* parameter, int cc, std::optional<Range> range) noexcept;
        bool removeEverywhere (const juce::RangedAudioParameter* parameter) noexcept;

        // Writes the table to mapFile, first keeping a copy of a file whose content the
        // table did not take whole. Returns false when the copy failed and nothing was written.
        bool writeMapFile();

        // Serialises the operations that move bindings, so a learn on the audio thread
        // racing a manual bind can never leave a parameter in two slots. The message
        // thread waits for it (the audio thread holds it for one scan of the table);
        // the audio thread only tries, and retries the learn on the next message.
        class BindingGuard;
        std::atomic<bool> bindingInProgress { false };

        std::array<std::array<Binding, slotsPerController>, numControllers> slots;
        std::atomic<juce::RangedAudioParameter*> learnTarget { nullptr };
        std::atomic<bool> dirty { false };

        bool backUpReadFile = false;
        juce::File backupFile;

        JUCE_DECLARE_NON_COPYABLE (MidiCCLearnManager)
    };
}
