#include "engine/Module_arp_retrig.h"

#include "engine/MusicalTables.h"

#include <cmath>

namespace
{
    constexpr int noteOnStatus = 0x90, noteOffStatus = 0x80, controllerStatus = 0xB0;
    constexpr int allNotesOff = 123;
    constexpr int maxVelocity = 127;

    // Parameter values are plain floats from atomics; a value that is not a number
    // must still give a defined integer.
    int truncatedInt (float value) noexcept
    {
        if (! std::isfinite (value))
            return 0;
        return (int) juce::jlimit (-1.0e6f, 1.0e6f, value);
    }

    juce::int64 floorDiv (juce::int64 a, juce::int64 b) noexcept
    {
        const auto q = a / b;
        return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
    }

    int floorMod (int a, int b) noexcept
    {
        const int r = a % b;
        return r < 0 ? r + b : r;
    }

    void addShortMessage (juce::MidiBuffer& out, int status, int data1, int data2, int position) noexcept
    {
        const juce::uint8 bytes[3] = { (juce::uint8) status, (juce::uint8) (data1 & 0x7F), (juce::uint8) (data2 & 0x7F) };
        out.addEvent (bytes, 3, position);
    }
}

//==============================================================================
void Module_arp_retrig::NoteSet::add (int note) noexcept
{
    int i = 0;
    while (i < count && notes[(size_t) i] < note)
        ++i;

    if (i < count && notes[(size_t) i] == note)
        return;
    if (count == (int) notes.size())
        return;

    for (int j = count; j > i; --j)
        notes[(size_t) j] = notes[(size_t) j - 1];
    notes[(size_t) i] = note;
    ++count;
}

void Module_arp_retrig::NoteSet::remove (int note) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        if (notes[(size_t) i] == note)
        {
            for (int j = i; j < count - 1; ++j)
                notes[(size_t) j] = notes[(size_t) j + 1];
            --count;
            return;
        }
    }
}

//==============================================================================
Module_arp_retrig::Module_arp_retrig()
{
    // Room for a few thousand short events, so a busy block does not make the
    // audio thread grow the buffer.
    events.ensureSize (32768);
}


void Module_arp_retrig::reset (double newSampleRate) noexcept
{
    heldNotes.clear();
    stepIndex = 0;
    currentNote = -1;
    freeRunCounter = 0;
    if (newSampleRate > 0.0 && std::isfinite (newSampleRate))
        sampleRate = newSampleRate;
    started = false;
    pendingStop = false;
    jumpToggle = false;
    stepCounter = 0;
    jumpOffset = 0;
    wasPlaying = false;
    lastHostTime = -1;
    events.clear();
}

void Module_arp_retrig::addHeldKeys (const juce::MidiKeyboardState& keyboardState) noexcept
{
    for (int note = 0; note < 128; ++note)
        if (keyboardState.isNoteOnForChannels (0xFFFF, note))
            heldNotes.add (note);
}

//==============================================================================
void Module_arp_retrig::process (juce::MidiBuffer& midi, int numSamples, const Settings& settings, const Clock& clock) noexcept
{
    const int n = juce::jmax (0, numSamples);

    mode = truncatedInt (settings.mode);
    velocityPattern = truncatedInt (settings.velocityPattern);
    jumpSemitones = std::isfinite (settings.jump)
                        ? (int) std::lround (juce::jlimit (-127.0, 127.0, (double) settings.jump + 1.5e-8))
                        : 0;
    swing = (double) (juce::jlimit (-1.0f, 1.0f, std::isfinite (settings.shift) ? settings.shift : 0.0f) * 0.9f);
    rateMultiplier = std::isfinite (settings.multiplier) ? juce::jlimit (1.0, 12.0, (double) settings.multiplier) : 1.0;

    if (clock.sampleRate > 0.0 && std::isfinite (clock.sampleRate))
        sampleRate = clock.sampleRate;
    stepLength16 = (1.0 / rateMultiplier) * tempoRateFraction (settings.rate) * 16.0;

    // Host grid lengths, from the same sanitised tempo rule as the rest of the block:
    // a host reporting 0, negative or NaN BPM must not make a step infinitely long.
    hostTempo = sanitisedTempo (clock.hostBpm);
    const double hostStep = stepLength16 * sampleRate * 60.0 / (hostTempo * 4.0);
    hostStepSamples = juce::jmax ((juce::int64) 1, (juce::int64) std::ceil (hostStep));
    hostSwingSamples = (juce::int64) std::ceil (hostStep * swing);

    tempo = sanitisedTempo (clock.internalBpm);
    events.clear();

    // Transport: a start or a jump backwards restarts the pattern untransposed.
    const bool playing = clock.hostIsPlaying;
    const auto hostTime = juce::jlimit ((juce::int64) -(1LL << 60), (juce::int64) (1LL << 60), clock.hostTimeInSamples);

    if (playing)
    {
        if (! wasPlaying || (lastHostTime >= 0 && hostTime < lastHostTime))
        {
            stepIndex = 0;
            jumpToggle = false;
            jumpOffset = 0;
        }
        lastHostTime = hostTime;
    }
    else
    {
        lastHostTime = -1;
    }
    wasPlaying = playing;

    // Held notes and stop requests (all sound off, reset controllers, all notes off).
    bool stopSeen = false;
    for (const auto metadata : midi)
    {
        if (metadata.numBytes < 3)
            continue;

        const auto* data = metadata.data;
        const int status = data[0] & 0xF0;
        const int note = data[1] & 0x7F;

        if (status == noteOnStatus && data[2] != 0)
            heldNotes.add (note);
        else if (status == noteOffStatus || status == noteOnStatus)
            heldNotes.remove (note);
        else if (status == controllerStatus && (data[1] == 120 || data[1] == 121 || data[1] == allNotesOff))
            stopSeen = true;
    }

    if (n > 0)
    {
        if (playing)
            runHostClock (hostTime, n);
        else
            runInternalClock (n);
    }

    if (stopSeen || (heldNotes.isEmpty() && pendingStop))
    {
        heldNotes.clear();
        stepIndex = 0;
        jumpToggle = false;
        jumpOffset = 0;

        // A block without samples cannot carry the messages: they go out with the next one.
        if (n > 0)
        {
            for (int channel = 0; channel < 16; ++channel)
                addShortMessage (events, controllerStatus | channel, allNotesOff, 0, 0);
            pendingStop = false;
        }
        else
        {
            pendingStop = true;
        }
    }
    else if (! heldNotes.isEmpty())
    {
        pendingStop = true;
    }

    // The synthesiser hears only what the arpeggiator made; the incoming events are dropped.
    // Copied rather than swapped, so that the reserve of `events` stays with it; the
    // host's buffer grows only when a block carries more events than ever before.
    midi.clear();
    midi.addEvents (events, 0, -1, 0);
    events.clear();

    stepIndicator.exchange ((stepCounter & 3) + 1);
}

// Every grid step inside [T, T + n): on-beats at multiples of two steps, off-beats
// one step plus the swing later. Each plays at its own sample position.
void Module_arp_retrig::runHostClock (juce::int64 hostTime, int numSamples) noexcept
{
    const auto stepSamples = hostStepSamples;
    const auto pairSamples = 2 * stepSamples;
    const auto offBeatDelay = stepSamples + hostSwingSamples;   // 1 .. pairSamples, as |swing| < 1
    const auto blockEnd = hostTime + numSamples;

    for (auto pair = floorDiv (hostTime, pairSamples) - 1;; ++pair)
    {
        const auto onBeat = pair * pairSamples;
        if (onBeat >= blockEnd)
            break;

        const int pairParity = (int) (pair & 1);   // two's complement: also right for negative pairs

        if (onBeat >= hostTime)
        {
            makeArpEvents ((int) (onBeat - hostTime), events);
            stepCounter = 2 * pairParity;
        }

        const auto offBeat = onBeat + offBeatDelay;
        if (offBeat >= hostTime && offBeat < blockEnd)
        {
            makeArpEvents ((int) (offBeat - hostTime), events);
            stepCounter = 2 * pairParity + 1;
        }
    }
}

// Free-running clock at the internal tempo. freeRunCounter holds the samples since
// the last step at the end of the previous block, so it stays below one step, and
// every step due inside the block is played at its own position.
void Module_arp_retrig::runInternalClock (int numSamples) noexcept
{
    if (heldNotes.isEmpty())
    {
        started = false;
        freeRunCounter = 0;
        stepCounter = 0;
        return;
    }

    // Samples from the last step to the block start (negative once a step sounded inside the block).
    juce::int64 sinceLastStep = freeRunCounter;

    if (! started)
    {
        // The first step sounds at the start of the block in which the first key arrives.
        started = true;
        makeArpEvents (0, events);
        stepCounter = 1;
        sinceLastStep = 0;
    }

    const double length = stepLength16 * sampleRate * 60.0 / (tempo * 4.0);
    const auto stepSamples = juce::jmax ((juce::int64) 1, (juce::int64) std::ceil (length));
    const auto swingSamples = (juce::int64) std::ceil (length * swing);

    for (;;)
    {
        const auto target = juce::jmax ((juce::int64) 1, stepSamples + ((stepCounter & 1) != 0 ? swingSamples : -swingSamples));
        auto due = target - sinceLastStep;
        if (due >= numSamples)
            break;

        // After a tempo rise the step may already be overdue: it plays at once.
        due = juce::jmax ((juce::int64) 0, due);
        makeArpEvents ((int) due, events);
        stepCounter = (stepCounter + 1) & 3;
        sinceLastStep = -due;
    }

    freeRunCounter = sinceLastStep + numSamples;
}

//==============================================================================
int Module_arp_retrig::velocityForStep (int numHeld) noexcept
{
    switch (velocityPattern)
    {
        case 1: return stepIndex == 0 ? maxVelocity : softVelocity;
        case 2: return (stepIndex & 1) != 0 ? softVelocity : maxVelocity;
        case 3: return (stepIndex & 1) != 0 ? maxVelocity : softVelocity;
        case 4:
        {
            // Seeded once at construction: reseeding asks the system clock, not for the audio thread.
            return stepIndex == velocityRandom.nextInt (numHeld) ? maxVelocity : softVelocity;
        }
        default: return maxVelocity;
    }
}

int Module_arp_retrig::noteUp (int numHeld) noexcept
{
    stepIndex = (stepIndex + 1) % numHeld;
    return heldNotes[stepIndex] + jumpOffset;
}

int Module_arp_retrig::noteDown (int numHeld) noexcept
{
    // Floor modulo: after keys are released the index may lie beyond the set, and
    // the step must still play a held note rather than note 0.
    const int note = heldNotes[floorMod (numHeld - stepIndex + 1, numHeld)] + jumpOffset;
    stepIndex = (stepIndex + 1) % numHeld;
    return note;
}

void Module_arp_retrig::makeArpEvents (int samplePosition, juce::MidiBuffer& out) noexcept
{
    if (currentNote >= 0)
    {
        addShortMessage (out, noteOffStatus, currentNote, 0, samplePosition);
        currentNote = -1;
    }

    const int numHeld = heldNotes.size();
    if (numHeld == 0)
    {
        addShortMessage (out, controllerStatus, allNotesOff, 0, samplePosition);
        return;
    }

    const int velocity = juce::jmin (velocityForStep (numHeld), maxVelocity);
    jumpOffset = jumpToggle ? jumpSemitones : 0;

    int note = 0;
    switch (mode)
    {
        case 1: note = noteDown (numHeld); break;
        case 2: note = jumpToggle ? noteDown (numHeld) : noteUp (numHeld); break;
        case 3: note = jumpToggle ? noteUp (numHeld) : noteDown (numHeld); break;
        case 4:
            stepIndex = modeRandom.nextInt (numHeld);
            note = heldNotes[stepIndex] + jumpOffset;
            break;
        default: note = noteUp (numHeld); break;
    }

    const bool inMidiRange = juce::isPositiveAndBelow (note, 128);
    currentNote = inMidiRange ? note : -1;

    if (mode == 5)
    {
        // The whole chord again; only the up-rule note is released by the next step.
        for (int i = 0; i < numHeld; ++i)
            addShortMessage (out, noteOnStatus, heldNotes[i], velocity, samplePosition);
        return;
    }

    if (stepIndex >= numHeld - 1)
        jumpToggle = ! jumpToggle;

    if (inMidiRange)
        addShortMessage (out, noteOnStatus, note, velocity, samplePosition);
}
