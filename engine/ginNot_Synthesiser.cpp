/*
 * Turns plain channel MIDI into sounding voices in two stages. The tracker keeps the held and
 * pedalled notes in the order they were played, with the last bend, pressure and timbre of each
 * channel, and reports changes to its listener. The synthesiser is that listener: it starts,
 * retriggers, steals or stops voices, using a note stack in mono mode and a voice limit otherwise.
 * A block's events are filtered into a local buffer, and the framework then renders the stretches
 * between them. Callbacks run with the tracker's lock held and take the voice lock inside it, so
 * code holding the voice lock must not call the tracker.
 */
#include "engine/ginNot_Synthesiser.h"

namespace ginNot
{
    namespace
    {
        // MIDI data bytes end at 127, so 0xff cannot be mistaken for a low byte that really
        // arrived.
        constexpr juce::uint8 noLsbReceived = 0xff;
        // The release velocity for endings that carry none of their own: a note-on with velocity
        // 0, a repeated key, or a sweep that releases many notes.
        const juce::MPEValue releaseVelocity = juce::MPEValue::from7BitInt (64);

        // True while the key itself is down, with or without the pedal. A note that sounds on the
        // pedal alone does not count.
        bool hasFingerOn (const juce::MPENote& n) noexcept
        {
            return n.keyState == juce::MPENote::keyDown || n.keyState == juce::MPENote::keyDownAndSustained;
        }
    }

    //==============================================================================
    LegacyNoteTracker::LegacyNoteTracker()
    {
        resetTracking();
    }

    // Drops the notes without reporting them to the listener, unlike releaseAllTrackedNotes. Bend
    // and timbre rest at their centre and pressure at its minimum, which is what the next note on
    // a channel starts from.
    void LegacyNoteTracker::resetTracking() noexcept
    {
        numNotes = 0;
        lastValueOnChannel[pitchbendDim].fill (juce::MPEValue::centreValue());
        lastValueOnChannel[pressureDim].fill (juce::MPEValue::minValue());
        lastValueOnChannel[timbreDim].fill (juce::MPEValue::centreValue());
        pressureLsb.fill (noLsbReceived);
        timbreLsb.fill (noLsbReceived);
        channelSustained.fill (false);
    }

    // The legacy range excludes its end, so a range of 1 to 17 accepts channels 1 to 16.
    bool LegacyNoteTracker::usesChannel (int midiChannel) const noexcept
    {
        if (isLegacyModeEnabled())
            return getLegacyModeChannelRange().contains (midiChannel);

        return midiChannel >= 1 && midiChannel <= 16;
    }

    // At most one entry can match, because noteOn releases an earlier note of the same channel and
    // key before it stores the new one. Returns -1 when there is none.
    int LegacyNoteTracker::indexOf (int midiChannel, int midiNoteNumber) const noexcept
    {
        for (int i = 0; i < numNotes; ++i)
            if (notes[(size_t) i].midiChannel == midiChannel && notes[(size_t) i].initialNote == midiNoteNumber)
                return i;

        return -1;
    }

    void LegacyNoteTracker::removeAt (int index) noexcept
    {
        // Keeps the order of the others: "last note played" depends on it.
        for (int i = index; i + 1 < numNotes; ++i)
            notes[(size_t) i] = notes[(size_t) i + 1];

        --numNotes;
    }

    // Sorts a message into the tracker's calls. The order of the tests matters: a note-on with
    // velocity 0 has to be caught as a note-off, and the specific controller messages have to come
    // before the general controller branch.
    void LegacyNoteTracker::processNextMidiEvent (const juce::MidiMessage& m)
    {
        const auto channel = m.getChannel();

        if (m.isNoteOn (true))
        {
            if (m.getVelocity() == 0)
                noteOff (channel, m.getNoteNumber(), releaseVelocity);
            else
                noteOn (channel, m.getNoteNumber(), juce::MPEValue::from7BitInt (m.getVelocity()));
        }
        else if (m.isNoteOff (false))
        {
            noteOff (channel, m.getNoteNumber(), juce::MPEValue::from7BitInt (m.getVelocity()));
        }
        else if (m.isResetAllControllers() || m.isAllNotesOff())
        {
            // These two are controllers as well; left to the branch below they would be ignored,
            // since its switch has no case for them.
            releaseChannel (channel);
        }
        else if (m.isPitchWheel())
        {
            pitchbend (channel, juce::MPEValue::from14BitInt (m.getPitchWheelValue()));
        }
        else if (m.isChannelPressure())
        {
            pressure (channel, juce::MPEValue::from7BitInt (m.getChannelPressureValue()));
        }
        else if (m.isController())
        {
            const auto value = m.getControllerValue();
            // A controller message carries a channel from 1 to 16, so this index stays within 0 to
            // 15.
            const auto ch = (size_t) (channel - 1);

            switch (m.getControllerNumber())
            {
                case 64:  sustainPedal (channel, m.isSustainPedalOn()); break;
                case 66:  sostenutoPedal (channel, m.isSostenutoPedalOn()); break;
                // The high byte triggers the update. Once a low byte has come the value has 14
                // bits: low byte 5 and value 100 give 5 + 100 * 128 = 12805. The low byte is kept
                // and used again for later high bytes until the tracker is reset.
                case 70:  pressure (channel, pressureLsb[ch] == noLsbReceived ? juce::MPEValue::from7BitInt (value)
                                                                              : juce::MPEValue::from14BitInt (pressureLsb[ch] + (value << 7))); break;
                case 74:  timbre (channel, timbreLsb[ch] == noLsbReceived ? juce::MPEValue::from7BitInt (value)
                                                                          : juce::MPEValue::from14BitInt (timbreLsb[ch] + (value << 7))); break;
                // A low byte is only stored and moves nothing by itself, so it has to arrive
                // before the high byte it belongs to.
                case 102: pressureLsb[ch] = (juce::uint8) value; break;
                case 106: timbreLsb[ch] = (juce::uint8) value; break;
                default: break;
            }
        }
        // Polyphonic aftertouch belongs to an MPE master channel; plain MIDI has none.
    }

    void LegacyNoteTracker::noteOn (int midiChannel, int midiNoteNumber, juce::MPEValue velocity)
    {
        if (! usesChannel (midiChannel) || midiNoteNumber < 0 || midiNoteNumber > 127)
            return;

        const juce::ScopedLock sl (lock);
        const auto ch = (size_t) (midiChannel - 1);

        // The note starts from the channel's current bend, pressure and timbre, and already counts
        // as sustained if the pedal is down.
        juce::MPENote newNote (midiChannel, midiNoteNumber, velocity,
                               lastValueOnChannel[pitchbendDim][ch],
                               lastValueOnChannel[pressureDim][ch],
                               lastValueOnChannel[timbreDim][ch],
                               channelSustained[ch] ? juce::MPENote::keyDownAndSustained : juce::MPENote::keyDown);
        updateTotalPitchbend (newNote);

        // A second note-on for a sounding key ends the old note first.
        if (const auto i = indexOf (midiChannel, midiNoteNumber); i >= 0)
        {
            // The release has to be reported before the addition. Both notes have the same channel
            // and key and therefore the same noteID, so a release that came later would end the
            // new note.
            releaseAt (i);
        }

        if (numNotes >= maxNotes) // cannot happen: one entry per channel and key
            return;

        notes[(size_t) numNotes++] = newNote;

        if (noteListener != nullptr)
            noteListener->noteAdded (newNote);
    }

    // With the pedal down the note stays in the list as sustained and only its state is reported;
    // otherwise it is removed and reported as released. A note-off for a key that is not in the
    // list does nothing.
    void LegacyNoteTracker::noteOff (int midiChannel, int midiNoteNumber, juce::MPEValue velocity)
    {
        const juce::ScopedLock sl (lock);

        if (numNotes == 0 || ! usesChannel (midiChannel))
            return;

        const auto i = indexOf (midiChannel, midiNoteNumber);
        if (i < 0)
            return;

        auto& note = notes[(size_t) i];
        note.keyState = note.keyState == juce::MPENote::keyDownAndSustained ? juce::MPENote::sustained : juce::MPENote::off;
        note.noteOffVelocity = velocity;

        if (note.keyState == juce::MPENote::off)
        {
            // Copied before the removal, because removeAt moves the later notes down over the
            // entry that the reference points to.
            const auto finished = note;
            removeAt (i);

            if (noteListener != nullptr)
                noteListener->noteReleased (finished);
        }
        else if (noteListener != nullptr)
        {
            noteListener->noteKeyStateChanged (note);
        }
    }

    void LegacyNoteTracker::pitchbend (int midiChannel, juce::MPEValue value)
    {
        const juce::ScopedLock sl (lock);
        updateDimension (midiChannel, pitchbendDim, value);
    }

    void LegacyNoteTracker::pressure (int midiChannel, juce::MPEValue value)
    {
        const juce::ScopedLock sl (lock);
        updateDimension (midiChannel, pressureDim, value);
    }

    void LegacyNoteTracker::timbre (int midiChannel, juce::MPEValue value)
    {
        const juce::ScopedLock sl (lock);
        updateDimension (midiChannel, timbreDim, value);
    }

    // Reaches the matching note even when only the pedal holds it. The channel's last pressure is
    // left alone, so later notes do not start from this value.
    void LegacyNoteTracker::polyAftertouch (int midiChannel, int midiNoteNumber, juce::MPEValue value)
    {
        const juce::ScopedLock sl (lock);

        for (int i = numNotes; --i >= 0;)
        {
            auto& note = notes[(size_t) i];
            if (note.midiChannel == midiChannel && note.initialNote == midiNoteNumber)
                setNoteDimension (note, pressureDim, value);
        }
    }

    void LegacyNoteTracker::sustainPedal (int midiChannel, bool isDown)
    {
        const juce::ScopedLock sl (lock);
        handlePedal (midiChannel, isDown, false);
    }

    void LegacyNoteTracker::sostenutoPedal (int midiChannel, bool isDown)
    {
        const juce::ScopedLock sl (lock);
        handlePedal (midiChannel, isDown, true);
    }

    // Notes are released oldest first, so that a mono note stack never falls back onto a
    // note that is released in the same sweep.
    void LegacyNoteTracker::handlePedal (int midiChannel, bool isDown, bool isSostenuto)
    {
        if (! usesChannel (midiChannel))
            return;

        // The index advances only past notes that stay. After a removal the next note has moved
        // into the same slot and must be looked at there.
        for (int i = 0; i < numNotes;)
        {
            auto& note = notes[(size_t) i];

            if (note.midiChannel != midiChannel)
            {
                ++i;
                continue;
            }

            // The else branches allow one change per sweep. On pedal up a key still held goes back
            // to keyDown and stays; without the else it could run through further states. Pedal
            // down leaves a note that is already sustained as it is.
            if (note.keyState == juce::MPENote::keyDown && isDown)
                note.keyState = juce::MPENote::keyDownAndSustained;
            else if (note.keyState == juce::MPENote::sustained && ! isDown)
                note.keyState = juce::MPENote::off;
            else if (note.keyState == juce::MPENote::keyDownAndSustained && ! isDown)
                note.keyState = juce::MPENote::keyDown;

            if (note.keyState == juce::MPENote::off)
            {
                const auto finished = note;
                removeAt (i);

                if (noteListener != nullptr)
                    noteListener->noteReleased (finished);
            }
            else
            {
                // Also reported when the state did not change, for instance on a second pedal-up.
                if (noteListener != nullptr)
                    noteListener->noteKeyStateChanged (note);
                ++i;
            }
        }

        // noteOn reads this flag, so the sustain pedal also catches notes played while it is down,
        // whereas sostenuto holds only those already sounding when it was pressed.
        if (! isSostenuto)
            channelSustained[(size_t) (midiChannel - 1)] = isDown;
    }

    // Ends the channel's notes whatever the pedal state. The pedal flag and the last controller
    // values stay, and later notes start from them.
    void LegacyNoteTracker::releaseChannel (int midiChannel)
    {
        const juce::ScopedLock sl (lock);

        if (! usesChannel (midiChannel))
            return;

        for (int i = 0; i < numNotes;)
        {
            if (notes[(size_t) i].midiChannel != midiChannel)
            {
                ++i;
                continue;
            }

            releaseAt (i);
        }
    }

    // The caller holds the lock and passes a valid index. The note leaves the list before the
    // listener hears of it, so the list no longer contains it during the callback.
    void LegacyNoteTracker::releaseAt (int index)
    {
        auto finished = notes[(size_t) index];
        finished.keyState = juce::MPENote::off;
        finished.noteOffVelocity = releaseVelocity;
        removeAt (index);

        if (noteListener != nullptr)
            noteListener->noteReleased (finished);
    }

    void LegacyNoteTracker::releaseAllTrackedNotes()
    {
        const juce::ScopedLock sl (lock);

        while (numNotes > 0)
        {
            releaseAt (0);
        }
    }

    // Pitch bend reaches every note of its channel; pressure and timbre the last note
    // played on it (the framework's default tracking).
    void LegacyNoteTracker::updateDimension (int midiChannel, Dimension dim, juce::MPEValue value)
    {
        if (midiChannel < 1 || midiChannel > 16)
            return;

        // Stored before the early return below, so a bend or pressure sent ahead of a note still
        // applies when that note starts.
        lastValueOnChannel[(size_t) dim][(size_t) (midiChannel - 1)] = value;

        if (numNotes == 0 || ! usesChannel (midiChannel))
            return;

        if (dim == pitchbendDim)
        {
            for (int i = numNotes; --i >= 0;)
                if (notes[(size_t) i].midiChannel == midiChannel)
                    setNoteDimension (notes[(size_t) i], dim, value);
            return;
        }

        // Searched from the newest note back, skipping those on the pedal alone. With keys 60 and
        // 64 held and a later 67 only sustained, the value goes to 64.
        for (int i = numNotes; --i >= 0;)
        {
            auto& note = notes[(size_t) i];
            if (note.midiChannel == midiChannel && hasFingerOn (note))
            {
                setNoteDimension (note, dim, value);
                return;
            }
        }
    }

    // A repeated value is dropped here, so the listener hears only of real changes.
    void LegacyNoteTracker::setNoteDimension (juce::MPENote& note, Dimension dim, juce::MPEValue value)
    {
        auto& field = dim == pitchbendDim ? note.pitchbend : dim == pressureDim ? note.pressure : note.timbre;
        if (field == value)
            return;

        field = value;

        if (noteListener == nullptr)
            return;

        if (dim == pitchbendDim)
        {
            // Brought up to date before the callback, so the note handed over carries a total that
            // matches its new bend.
            updateTotalPitchbend (note);
            noteListener->notePitchbendChanged (note);
        }
        else if (dim == pressureDim)
        {
            noteListener->notePressureChanged (note);
        }
        else
        {
            noteListener->noteTimbreChanged (note);
        }
    }

    void LegacyNoteTracker::updateTotalPitchbend (juce::MPENote& note) const noexcept
    {
        // The bend runs from -1 to 1 and is scaled by the legacy range. With a range of 2
        // semitones, the 14-bit value 4096 is -0.5 and gives -1 semitone.
        note.totalPitchbendInSemitones = note.pitchbend.asSignedFloat() * (float) getLegacyModePitchbendRange();
    }

    //==============================================================================
    Synthesiser::Synthesiser()
        : juce::MPESynthesiser (noteTracker)
    {
        // The framework's synthesiser registered itself with the instrument's own listener
        // list, which the tracker does not use; it reports to the synthesiser directly.
        noteTracker.setNoteListener (this);

        enableLegacyMode (2, juce::Range<int> (1, 17));
        setPitchbendTrackingMode (juce::MPEInstrument::allNotesOnChannel);

        // Reserved once so that pushing a note does not allocate during rendering; noteAdded keeps
        // the stack within this capacity.
        noteStack.reserve ((size_t) noteStackCapacity);
        eventBuffer.ensureSize (eventBufferBytes);
    }

    Synthesiser::~Synthesiser()
    {
        // Detached first, so the tracker cannot call into a synthesiser that is being torn down.
        noteTracker.setNoteListener (nullptr);
    }

    // Sets the limit without adding or removing voices; a count of 1 selects mono mode and counts
    // below 1 are ignored.
    void Synthesiser::applyVoiceCount (int n) noexcept
    {
        if (n < 1)
            return;

        voiceLimit = n;
        setMonoMode (n == 1);
    }

    void Synthesiser::setMonoMode (bool shouldBeMono) noexcept
    {
        // The stack is filled only in mono mode, so its contents mean nothing across a switch.
        // Setting the same mode again must leave it alone, or held notes could no longer be fallen
        // back on.
        if (shouldBeMono != monoMode)
            noteStack.clear();

        monoMode = shouldBeMono;
    }

    // The unchecked cast requires every voice added to this synthesiser to be a SynthesiserVoice.
    bool Synthesiser::isStolen (const juce::MPESynthesiserVoice* v) noexcept
    {
        return static_cast<const SynthesiserVoice*> (v)->stolen;
    }

    SynthesiserVoice* Synthesiser::firstVoice() const noexcept
    {
        return voices.isEmpty() ? nullptr : asOwnVoice (voices.getUnchecked (0));
    }

    // A stolen voice may still be fading out but no longer uses up the limit, so more voices can
    // sound for a moment than the limit names.
    int Synthesiser::countVoicesInUse() const noexcept
    {
        const juce::ScopedLock sl (voicesLock);
        int count = 0;

        for (auto* v : voices)
            if (v->isActive() && ! isStolen (v))
                ++count;

        return count;
    }

    // The new note is handed over before the retrigger call, and the two must stay in this order.
    void Synthesiser::retriggerVoice (SynthesiserVoice& voice, const juce::MPENote& note)
    {
        voice.takeNote (note);
        voice.noteRetriggered();
    }

    //==============================================================================
    void Synthesiser::renderBlock (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi, int numSamples)
    {
        eventBuffer.clear();

        // Only channel messages matter here; longer ones (system exclusive) would also
        // make the framework copy them onto the heap while it walks the events.
        for (const auto meta : midi)
            if (meta.samplePosition >= 0 && meta.samplePosition < numSamples && meta.numBytes <= 3)
                eventBuffer.addEvent (meta.data, meta.numBytes, meta.samplePosition);

        if (numSamples > 0)
            renderNextBlock (buffer, eventBuffer, 0, numSamples);
    }

    void Synthesiser::renderNextSubBlock (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
    {
        const juce::ScopedLock sl (voicesLock);

        // Falls back to rendering voice by voice when the list could outgrow its reserved storage,
        // since growing it here would allocate while rendering.
        if (groupRenderer == nullptr || (size_t) voices.size() > activeVoices.capacity())
        {
            for (auto* voice : voices)
                if (voice->isActive())
                    voice->renderNextBlock (buffer, startSample, numSamples);
            return;
        }

        activeVoices.clear();
        for (auto* voice : voices)
            if (voice->isActive())
                activeVoices.push_back (asOwnVoice (voice));

        if (! activeVoices.empty())
            groupRenderer (activeVoices.data(), (int) activeVoices.size(), buffer, startSample, numSamples);
    }

    void Synthesiser::handleMidiEvent (const juce::MidiMessage& m)
    {
        juce::MPESynthesiser::handleMidiEvent (m);

        // The tracker only releases the message's own channel for 123 and has no case for 120.
        // Here both stop the voices of all channels, with their release tails.
        if (m.isController() && (m.getControllerNumber() == 120 || m.getControllerNumber() == 123))
            turnOffAllVoices (true);
    }

    void Synthesiser::turnOffAllVoices (bool allowTailOff)
    {
        // No voice lock around the whole: the tracker reports under its own lock and the
        // note callbacks then take the voice lock, the order the render path uses too.
        // With the stack empty first, releasing the held notes cannot make the mono voice
        // fall back onto another note on its way out.
        noteStack.clear();
        juce::MPESynthesiser::turnOffAllVoices (allowTailOff);
        // The tracker has its own note list, which stopping the voices does not empty. Left in
        // place, those notes would still answer to later pedal and bend messages.
        noteTracker.releaseAllTrackedNotes();
        noteStack.clear();
    }

    //==============================================================================
    void Synthesiser::noteAdded (juce::MPENote newNote)
    {
        const juce::ScopedLock sl (voicesLock);

        if (monoMode)
        {
            // Fixed storage: when full, the oldest held note gives way.
            if ((int) noteStack.size() >= noteStackCapacity)
                noteStack.erase (noteStack.begin());

            noteStack.push_back (newNote);

            if (auto* voice = firstVoice())
            {
                if (voice->isActive())
                {
                    // The voice now plays a held note again; it no longer counts as stolen.
                    voice->stolen = false;
                    retriggerVoice (*voice, newNote);
                }
                else
                {
                    startVoice (voice, newNote);
                }
            }

            return;
        }

        // Compares the key alone, so a match on another channel or a voice already in its release
        // is retriggered too. Stolen voices are passed over and left to fade.
        if (sameNoteRetrigger)
        {
            for (auto* v : voices)
            {
                auto* voice = asOwnVoice (v);

                if (voice != nullptr && voice->isActive() && ! voice->stolen
                    && voice->getCurrentlyPlayingNote().initialNote == newNote.initialNote)
                {
                    retriggerVoice (*voice, newNote);
                    return;
                }
            }
        }

        // Chosen before anything is stolen, so the new note does not land on the voice about to be
        // stopped. The pool therefore needs more voices than the limit: with none free, the note
        // is not started.
        auto* freeVoice = findFreeVoice (newNote, false);

        // With a limit of 4 and 4 voices in use, one is marked stolen, the count drops to 3 and
        // the new note brings it back to 4.
        if (countVoicesInUse() >= voiceLimit)
        {
            if (auto* victim = findVoiceToSteal (newNote))
            {
                if (auto* own = asOwnVoice (victim))
                    own->stolen = true;

                victim->noteStopped (true);
            }
        }

        if (freeVoice != nullptr)
            startVoice (freeVoice, newNote);
    }

    void Synthesiser::noteReleased (juce::MPENote finishedNote)
    {
        const juce::ScopedLock sl (voicesLock);

        if (monoMode)
        {
            const auto it = std::find_if (noteStack.begin(), noteStack.end(),
                                          [&] (const juce::MPENote& n) { return n.noteID == finishedNote.noteID; });

            // Only a note of the stack moves the mono voice; others are handled below.
            if (it != noteStack.end())
            {
                // Worked out before the erase, which invalidates the iterator.
                const bool wasTop = (it + 1 == noteStack.end());
                noteStack.erase (it);

                if (auto* voice = firstVoice())
                {
                    if (noteStack.empty())
                    {
                        if (voice->isActive())
                            stopVoice (voice, finishedNote, true);
                    }
                    else if (wasTop)
                    {
                        // The latest note still held takes over. With 60, 64 and 67 held,
                        // releasing 64 changes nothing, and releasing 67 then returns the voice to
                        // 60.
                        const auto fallBack = noteStack.back();

                        if (voice->isActive())
                            retriggerVoice (*voice, fallBack);
                        else
                            startVoice (voice, fallBack);
                    }
                }
            }
        }

        // The usual path in poly mode. In mono mode it catches notes begun before the switch,
        // which are not on the stack; a voice that has just fallen back carries another noteID and
        // plays on.
        for (auto* voice : voices)
            if (voice->isActive() && voice->getCurrentlyPlayingNote().noteID == finishedNote.noteID)
                stopVoice (voice, finishedNote, true);
    }

    // Returns the voice to give up for the new note, or null when no voice is sounding that is not
    // already stolen. It only chooses; noteAdded marks and stops the voice.
    juce::MPESynthesiserVoice* Synthesiser::findVoiceToSteal (juce::MPENote noteToStealVoiceFor) const
    {
        const juce::ScopedLock sl (voicesLock);

        // The lowest and the highest key still held are spared where another voice will do.
        juce::MPESynthesiserVoice* low = nullptr;
        juce::MPESynthesiserVoice* top = nullptr;
        for (auto* voice : voices)
        {
            if (! voice->isActive() || isStolen (voice) || voice->isPlayingButReleased())
                continue;
            const auto key = voice->getCurrentlyPlayingNote().initialNote;
            if (low == nullptr || key < low->getCurrentlyPlayingNote().initialNote)
                low = voice;
            if (top == nullptr || key > top->getCurrentlyPlayingNote().initialNote)
                top = voice;
        }
        // A single held voice is both lowest and highest; it is then kept as the lowest only.
        if (top == low)
            top = nullptr;

        // In order of preference, the oldest voice (the first one on a tie) that plays the new
        // note's key, that is released, whose key is up, or any other; the candidates are the
        // first stealCandidateCapacity sounding voices.
        juce::MPESynthesiserVoice* oldest[4] = {};
        auto consider = [&oldest] (int rule, juce::MPESynthesiserVoice* voice)
        {
            if (oldest[rule] == nullptr || voice->noteOnTime < oldest[rule]->noteOnTime)
                oldest[rule] = voice;
        };
        int candidates = 0;
        for (auto* voice : voices)
        {
            // The counter is reached only for active voices that are not stolen, so silent ones do
            // not use up the capacity.
            if (! voice->isActive() || isStolen (voice) || candidates++ >= stealCandidateCapacity)
                continue;

            const auto note = voice->getCurrentlyPlayingNote();
            // Tested before the lowest and highest are skipped, so a repeated key takes over its
            // own voice even at either end.
            if (noteToStealVoiceFor.isValid() && note.initialNote == noteToStealVoiceFor.initialNote)
                consider (0, voice);
            if (voice == low || voice == top)
                continue;
            if (voice->isPlayingButReleased())
                consider (1, voice);
            if (note.keyState != juce::MPENote::keyDown && note.keyState != juce::MPENote::keyDownAndSustained)
                consider (2, voice);
            // A voice can stand under several rules; the loop below takes the first rule that has
            // one, so a released voice goes before an older one still held.
            consider (3, voice);
        }

        for (auto* voice : oldest)
            if (voice != nullptr)
                return voice;

        // Reached when only the spared voices are left. With 48 and 72 held and a limit of 2, a
        // new 60 takes the voice of 72 and the bass stays.
        return top != nullptr ? top : low;
    }
}
