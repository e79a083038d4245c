/*
 * Ties MIDI controllers to parameters through slots, a table of atomic entries with one row per
 * controller, and keeps that table in an XML file. handleMidi() reads a controller's row to move
 * its parameters, or completes a pending learn by binding the controller that just arrived.
 * Binding, forgetting and loading change the table while holding bindingInProgress through
 * BindingGuard; the audio side tries for it once and otherwise goes on. Changes set dirty, which
 * timerCallback() turns into a file write, preceded by a backup when the last read could not take
 * in everything the file held.
 */
#include "engine/MidiCCLearnManager.h"

#include "engine/StoredXmlReader.h"
#include "engine/TextNumbers.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace kelvarine
{
    namespace
    {
        const char* const mapRootName = "MIDICCMap";
        const char* const bindingName = "Binding";

        // The writer lists at most 512 bindings two deep.
        constexpr StoredXmlReader::Limits mapFileLimits { 1u << 20, 8, 4096 };

        // Ranges from files and dialogs are normalised values; anything else (NaN
        // included) falls back to the given edge.
        float clampNormalised (double value, float fallback) noexcept
        {
            // NaN needs its own test because it fails both of jlimit's comparisons and would pass
            // through unchanged. Other values go to the nearer edge: 1.7 becomes 1 and -3 becomes
            // 0.
            if (std::isnan (value))
                return fallback;
            return (float) juce::jlimit (0.0, 1.0, value);
        }
    }

    // Holds the flag for one scope. exchange() returns the previous value, so only the caller that
    // saw false owns it, and the acquire pairs with the destructor's release so that the next
    // owner sees the finished table. It is not recursive: taking it twice on one thread would spin
    // forever, which is why bindLocked() leaves it to its callers.
    class MidiCCLearnManager::BindingGuard
    {
    public:
        // Message thread: waits; the holder on the other side is one table scan long.
        explicit BindingGuard (std::atomic<bool>& flagToHold) noexcept : flag (flagToHold)
        {
            while (flag.exchange (true, std::memory_order_acquire))
                std::this_thread::yield();
            held = true;
        }

        // Audio thread: never waits.
        BindingGuard (std::atomic<bool>& flagToHold, std::try_to_lock_t) noexcept
            : flag (flagToHold), held (! flag.exchange (true, std::memory_order_acquire))
        {
        }

        ~BindingGuard()
        {
            // A failed try must not clear the flag, or it would open the table while the real
            // holder is still changing it.
            if (held)
                flag.store (false, std::memory_order_release);
        }

        bool isHeld() const noexcept { return held; }

    private:
        std::atomic<bool>& flag;
        bool held = false;

        JUCE_DECLARE_NON_COPYABLE (BindingGuard)
    };

    MidiCCLearnManager::~MidiCCLearnManager()
    {
        // Stopped first, so no tick starts another write around the final one. That write does not
        // depend on dirty.
        stopTimer();

        if (mapFile.getFullPathName().isNotEmpty())
            writeMapFile();
    }

    //==============================================================================
    bool MidiCCLearnManager::removeEverywhere (const juce::RangedAudioParameter* parameter) noexcept
    {
        bool removed = false;
        // Searches every row, since the parameter may sit under a controller other than the one
        // being bound.
        for (auto& row : slots)
        {
            for (auto& slot : row)
            {
                if (slot.parameter.load (std::memory_order_relaxed) == parameter)
                {
                    // A null pointer alone marks a slot as free; the old range stays in it until
                    // bindLocked() overwrites it.
                    slot.parameter.store (nullptr, std::memory_order_release);
                    removed = true;
                }
            }
        }
        return removed;
    }

    // Moves the parameter into a free slot of this controller and returns the slot, or null when
    // refused. The caller holds the guard and has checked cc, which indexes the table directly.
    // The order matters: the old range is read and the room checked before the old binding is
    // removed, because removal frees the slot that both steps look at.
    MidiCCLearnManager::Binding* MidiCCLearnManager::bindLocked (juce::RangedAudioParameter* parameter, int cc,
                                                                 std::optional<Range> range) noexcept
    {
        auto& row = slots[(size_t) cc];

        // A learn passes no range. Relearning the same controller keeps the one in place, say 0.2
        // to 0.8, while moving to another controller starts again at 0 to 1.
        if (! range.has_value())
        {
            range = Range { 0.0f, 1.0f };
            for (auto& slot : row)
            {
                if (slot.parameter.load (std::memory_order_relaxed) == parameter)
                {
                    range = Range { slot.min.load (std::memory_order_relaxed), slot.max.load (std::memory_order_relaxed) };
                    break;
                }
            }
        }

        // A controller full of other parameters takes no more, and the parameter keeps
        // the binding it had: a refused bind must not cost the user a mapping.
        const bool fullOfOthers = std::all_of (row.begin(), row.end(), [parameter] (const Binding& slot)
        {
            // A slot already held by this parameter counts as room, because the removal below
            // frees it.
            const auto* held = slot.parameter.load (std::memory_order_relaxed);
            return held != nullptr && held != parameter;
        });
        if (fullOfOthers)
            return nullptr;

        if (removeEverywhere (parameter))
            dirty.store (true);

        for (auto& slot : row)
        {
            if (slot.parameter.load (std::memory_order_relaxed) != nullptr)
                continue;

            // The range goes in before the pointer is published, so the audio thread
            // never applies a value through a newly claimed slot with its old range.
            slot.min.store (range->min, std::memory_order_relaxed);
            slot.max.store (range->max, std::memory_order_relaxed);

            // Reset for each slot, since a failed exchange overwrites it with the pointer it
            // found. The release on success pairs with the acquire load in handleMidi(), so
            // whoever sees the pointer also sees the range stored before it.
            juce::RangedAudioParameter* expected = nullptr;
            if (slot.parameter.compare_exchange_strong (expected, parameter, std::memory_order_release, std::memory_order_relaxed))
            {
                dirty.store (true);
                return &slot;
            }
        }

        return nullptr;
    }

    //==============================================================================
    void MidiCCLearnManager::handleMidi (const juce::MidiBuffer& midi) noexcept
    {
        for (const auto metadata : midi)
        {
            // A controller message has three bytes: status, controller and value. Anything shorter
            // would make the read of data[2] run past its end.
            if (metadata.numBytes < 3)
                continue;

            const auto* data = metadata.data;
            // The mask drops the channel, so 0xB0 and 0xB3 both pass and a binding responds to its
            // controller on every channel.
            if ((data[0] & 0xF0) != 0xB0 || data[1] >= 128)
                continue;

            const int cc = data[1];
            const int value = data[2] & 0x7F;

            if (auto* target = learnTarget.load (std::memory_order_acquire))
            {
                // The message thread is moving bindings right now: leave the learn
                // pending for the next controller message rather than wait.
                BindingGuard guard (bindingInProgress, std::try_to_lock);
                if (! guard.isHeld())
                    continue;

                // The result is not looked at: the learn also ends when the controller is full,
                // and the parameter then keeps its earlier binding.
                bindLocked (target, cc, std::nullopt);

                // A new target set meanwhile by the user interface stays.
                learnTarget.compare_exchange_strong (target, nullptr);
                // The message that completes a learn only binds; the parameter first moves with
                // the next message from that controller.
                continue;
            }

            for (auto& slot : slots[(size_t) cc])
            {
                if (auto* parameter = slot.parameter.load (std::memory_order_acquire))
                {
                    const float lo = slot.min.load (std::memory_order_relaxed);
                    const float hi = slot.max.load (std::memory_order_relaxed);
                    // With a range of 0.2 to 0.8, value 64 gives 0.2 + 0.6 * 64 / 127, about
                    // 0.502. A minimum above the maximum reverses the control: from 1 to 0, value
                    // 127 gives 0.
                    const float normalised = lo + (hi - lo) * ((float) value / 127.0f);
                    parameter->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, normalised));
                }
            }
        }
    }

    //==============================================================================
    void MidiCCLearnManager::startLearning (juce::RangedAudioParameter* parameter) noexcept
    {
        // One target waits at a time: a second call replaces the first, and the next controller
        // message picks up whichever is stored.
        learnTarget.store (parameter);
    }

    void MidiCCLearnManager::cancelLearning (juce::RangedAudioParameter* parameter) noexcept
    {
        // Clears the target only if it is still this parameter, so cancelling one control leaves a
        // learn started for another untouched.
        learnTarget.compare_exchange_strong (parameter, nullptr);
    }

    MidiCCLearnManager::BindResult MidiCCLearnManager::bindManually (juce::RangedAudioParameter* parameter,
                                                                     int cc, float min, float max)
    {
        // Checked before the guard is taken, because cc becomes an array index. A null parameter
        // gets the same answer, as null is what marks a free slot.
        if (cc < 0 || cc >= numControllers || parameter == nullptr)
            return BindResult::invalidController;

        BindingGuard guard (bindingInProgress);
        // A NaN minimum becomes 0 and a NaN maximum becomes 1. The two ends are not put in order,
        // so a reversed range stays reversed.
        const Range range { clampNormalised (min, 0.0f), clampNormalised (max, 1.0f) };

        if (bindLocked (parameter, cc, range) == nullptr)
            return BindResult::controllerFull;

        return BindResult::bound;
    }

    void MidiCCLearnManager::forget (juce::RangedAudioParameter* parameter)
    {
        BindingGuard guard (bindingInProgress);
        removeEverywhere (parameter);
        // Set even if the parameter had no binding; the cost is one rewrite of the same contents.
        dirty.store (true);
    }

    void MidiCCLearnManager::forgetAll()
    {
        // Held over the whole sweep, so a learn on the audio thread cannot bind into a
        // half-cleared table. A pending learn target is left waiting.
        BindingGuard guard (bindingInProgress);
        for (auto& row : slots)
            for (auto& slot : row)
                slot.parameter.store (nullptr, std::memory_order_release);
        dirty.store (true);
    }

    int MidiCCLearnManager::getControllerFor (const juce::RangedAudioParameter* parameter) const noexcept
    {
        // The first match is enough, because bindLocked() removes a parameter's other bindings
        // before adding a new one.
        for (int cc = 0; cc < numControllers; ++cc)
            for (auto& slot : slots[(size_t) cc])
                if (slot.parameter.load (std::memory_order_relaxed) == parameter)
                    return cc;
        return -1;
    }

    std::optional<MidiCCLearnManager::BindingInfo> MidiCCLearnManager::findBinding (const juce::RangedAudioParameter* parameter) const
    {
        // Free slots hold null, so a null parameter would match the first of them and then be
        // dereferenced for its ID.
        if (parameter == nullptr)
            return std::nullopt;

        for (int cc = 0; cc < numControllers; ++cc)
            for (auto& slot : slots[(size_t) cc])
                if (slot.parameter.load (std::memory_order_acquire) == parameter)
                    return BindingInfo { cc, parameter->paramID, slot.min.load(), slot.max.load() };

        return std::nullopt;
    }

    std::vector<MidiCCLearnManager::BindingInfo> MidiCCLearnManager::getAllBindings() const
    {
        std::vector<BindingInfo> rows;

        for (int cc = 0; cc < numControllers; ++cc)
            for (auto& slot : slots[(size_t) cc])
                if (auto* parameter = slot.parameter.load (std::memory_order_acquire))
                    rows.push_back ({ cc, parameter->paramID, slot.min.load(), slot.max.load() });

        // The scan already yields controllers in order. The sort settles the order within a
        // controller, where slot positions depend on the order of past binds and removals.
        std::stable_sort (rows.begin(), rows.end(), [] (const BindingInfo& a, const BindingInfo& b)
        {
            if (a.cc != b.cc)
                return a.cc < b.cc;
            return a.parameterID.compare (b.parameterID) < 0;
        });

        return rows;
    }

    //==============================================================================
    void MidiCCLearnManager::loadFromFile()
    {
        if (valueTreeState == nullptr || ! mapFile.existsAsFile())
            return;

        auto xml = StoredXmlReader::parseFile (mapFile, mapFileLimits);

        if (xml == nullptr)
        {
            // Unreadable: the table stays as it is, and the file is kept aside before
            // anything overwrites it.
            backUpReadFile = true;
            return;
        }

        // Taken only after parsing, so the audio thread's try cannot fail for as long as the disk
        // read lasts. It is then held to the end, so no learn can upset the counts compared below.
        BindingGuard guard (bindingInProgress);

        for (auto& row : slots)
            for (auto& slot : row)
                slot.parameter.store (nullptr, std::memory_order_release);

        // Anything the file lists that the table cannot hold as listed is kept in the
        // backup before the first rewrite would drop it.
        const bool foreignRoot = ! xml->getTagName().equalsIgnoreCase (mapRootName);
        // A readable document with another root still leaves the table empty; marking it here gets
        // it copied before the next write replaces it.
        bool dropsSomething = foreignRoot;
        int placed = 0;

        for (auto* element : xml->getChildIterator())
        {
            if (foreignRoot)
                break;   // nothing of another document is a binding

            if (! element->getTagName().equalsIgnoreCase (bindingName))
            {
                dropsSomething = true;
                continue;
            }

            // Counts recognised attributes to detect extra ones: an element with cc, paramID and a
            // third, unknown name has three attributes but only two known, so a rewrite would lose
            // something.
            int known = 0;
            for (const char* name : { "cc", "paramID", "min", "max" })
                known += element->hasAttribute (name) ? 1 : 0;
            if (element->getNumAttributes() > known)
                dropsSomething = true;

            // A missing cc becomes -1 so that the range test below rejects the entry, rather than
            // binding it to controller 0.
            const int cc = element->hasAttribute ("cc") ? parseIntSaturating (element->getStringAttribute ("cc")) : -1;
            auto* parameter = valueTreeState->getParameter (element->getStringAttribute ("paramID"));

            if (parameter == nullptr || cc < 0 || cc >= numControllers)
            {
                dropsSomething = true;
                continue;
            }

            // A missing end takes its default and loses nothing. Text that is not a number, or
            // whose value sanitising changes, marks the file for backup, since the next write
            // would store the altered value.
            const auto rangeEnd = [&] (const char* name, double fallback)
            {
                if (! element->hasAttribute (name))
                    return (float) fallback;
                const auto text = element->getStringAttribute (name);
                bool isNumber = false;
                const double read = parseDoubleSafely (text, isNumber);
                const double kept = sanitisedNumber (text, { 0.0, 1.0, fallback });
                if (! isNumber || kept != read)
                    dropsSomething = true;
                return (float) kept;
            };
            const Range range { rangeEnd ("min", 0.0), rangeEnd ("max", 1.0) };

            if (bindLocked (parameter, cc, range) != nullptr)
                ++placed;
            else
                dropsSomething = true;   // the controller is full
        }

        // A parameter listed twice keeps only its last binding.
        int occupied = 0;
        for (auto& row : slots)
            for (auto& slot : row)
                occupied += slot.parameter.load (std::memory_order_relaxed) != nullptr ? 1 : 0;
        // If one parameter is listed under controllers 1 and 7, placed reaches 2 but only one slot
        // is occupied, which reveals the dropped entry.
        if (occupied != placed)
            dropsSomething = true;

        // The table now holds what the file holds: reading it is no change to save.
        dirty.store (false);
        // Assigned outright, so a read that loses nothing also clears the mark left by an earlier
        // failed one.
        backUpReadFile = dropsSomething;
    }

    void MidiCCLearnManager::saveToFile (const juce::File& file) const
    {
        juce::XmlElement root (mapRootName);

        for (int cc = 0; cc < numControllers; ++cc)
        {
            // Slots are written in row order and free ones skipped, so loading the file fills each
            // row from its start and closes the gaps.
            for (auto& slot : slots[(size_t) cc])
            {
                if (auto* parameter = slot.parameter.load (std::memory_order_acquire))
                {
                    auto* element = root.createNewChildElement (bindingName);
                    element->setAttribute ("cc", cc);
                    element->setAttribute ("paramID", parameter->paramID);
                    element->setAttribute ("min", (double) slot.min.load());
                    element->setAttribute ("max", (double) slot.max.load());
                }
            }
        }

        root.writeTo (file);   // a failed write is not reported
    }

    // Returns false only when the backup copy fails, and then the existing file has not been
    // touched. True does not prove that the new contents reached the disk.
    bool MidiCCLearnManager::writeMapFile()
    {
        if (backUpReadFile && mapFile.existsAsFile())
        {
            // The backup of map.xml is map.xml.bak; if that name is taken, an unused one is
            // chosen, so earlier backups survive.
            auto backup = mapFile.getSiblingFile (mapFile.getFileName() + ".bak");
            if (backup.exists())
                backup = backup.getNonexistentSibling (true);

            if (! mapFile.copyFileTo (backup))
                return false;

            backupFile = backup;
        }

        // From here on the file holds only what the table holds, so later saves make no further
        // backups until another read sets the mark.
        backUpReadFile = false;
        saveToFile (mapFile);
        return true;
    }

    void MidiCCLearnManager::timerCallback()
    {
        // The flag is cleared before the write, so a binding made while the file is being written
        // sets it again and is saved at the next tick. Clearing it afterwards would lose that
        // change.
        if (dirty.exchange (false))
            if (! writeMapFile())
                dirty.store (true);   // try again at the next tick rather than lose the old file
    }
}
