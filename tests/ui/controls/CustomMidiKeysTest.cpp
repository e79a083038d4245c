// The on-screen keyboard: pressed and hovered key colours, the veil outside 36..95,
// the key-tracking mark and the note labels.
#include <gtest/gtest.h>

#include "support/DesktopHelpers.h"
#include "tests/ui/theme/GraphicsProbe.h"
#include "ui/controls/CustomMidiKeys.h"

#include <cmath>
#include <optional>

namespace
{
    // Holds one keyboard in a fixed geometry, so that tests can name a note and read back the
    // colour of its pixel. Tests change either the shared MIDI state or the keyboard itself, then
    // take a new snapshot; no message loop is needed between the two.
    struct KeysFixture : ::testing::Test
    {
        KeysFixture()
        {
            keys.setLookAndFeel (&look);
            // As the main window sets it up, at a size where every part of a key can be probed.
            keys.setColour (juce::KeyboardComponentBase::upDownButtonBackgroundColourId, juce::Colours::transparentBlack);
            keys.setColour (juce::MidiKeyboardComponent::blackNoteColourId, juce::Colour (0xff242424));
            keys.setColour (juce::MidiKeyboardComponent::whiteNoteColourId, juce::Colour (0xfff2f2f2));
            keys.setOpaque (true);
            keys.setScrollButtonsVisible (false);
            keys.setKeyPressBaseOctave (5);
            keys.setAvailableRange (24, 110);
            keys.setKeyWidth (30.0f);
            // Notes 24 to 110 contain 51 white keys: seven octaves of 7, then 108 and 110. At 30
            // pixels each they fill exactly 1530, so the whole range is on screen and any note can
            // be probed.
            keys.setSize (1530, 100);
            keys.setLowestVisibleKey (24);
            keys.setVisible (true);
        }

        ~KeysFixture() override { keys.setLookAndFeel (nullptr); }

        // A white key below the black keys and above its label; a black key in its middle.
        juce::Point<float> probePoint (int note) const
        {
            // The note modulo 12 gives the pitch class that tells black from white: 61 % 12 = 1 is
            // black, 60 % 12 = 0 is white.
            const auto r = keys.getRectangleForKey (note);
            const bool black = CustomMidiKeys::blackPitchClasses[(size_t) (note % 12)] != 0;
            return { r.getCentreX(), black ? r.getCentreY() : 75.0f };
        }

        juce::Colour colourOf (int note)
        {
            // Each call paints the keyboard anew, so the colour belongs to the notes, the hover
            // and the mark as they stand at that moment.
            const auto p = probePoint (note);
            return velloro::test::snapshot (keys).getPixelAt ((int) p.x, (int) p.y);
        }

        // An idle white key: the separator colour over the white-note background.
        juce::Colour idleWhite() const
        {
            // Blended here from the colours the keyboard holds, so the expected value follows the
            // colours set in the constructor.
            return keys.findColour (juce::MidiKeyboardComponent::whiteNoteColourId)
                .overlaidWith (keys.findColour (juce::MidiKeyboardComponent::keySeparatorLineColourId));
        }

        // Members are destroyed in reverse order: the keyboard goes first, then the MIDI state it
        // refers to, then the look-and-feel. Keep this order.
        kelvarine::OstrelLookAndFeel_V2 look;
        juce::MidiKeyboardState state;
        CustomMidiKeys keys { state };
    };

    // Taken from the keyboard class itself, so tests that blend them follow a change of these
    // colours, unlike the pressed and hovered colours, which are written out as literals.
    const juce::Colour veil { CustomMidiKeys::veilColour }, mark { CustomMidiKeys::keyTrackMarkColour };
}

TEST_F (KeysFixture, PressedKeysTakeTheirColours)
{
    // One white key (60) and one black key (61) are held together, since each kind has its own
    // pressed colour.
    state.noteOn (1, 60, 1.0f);
    state.noteOn (1, 61, 1.0f);
    EXPECT_EQ (colourOf (60), juce::Colour (0xff6242df));
    EXPECT_EQ (colourOf (61), juce::Colour (0xff462f9f));
    // Notes 66 and 67 are not held, so the answer depends on the kind of key alone: 66 % 12 = 6 is
    // black and 67 % 12 = 7 is white.
    EXPECT_EQ (keys.pressedColour (66), juce::Colour (0xff462f9f));
    EXPECT_EQ (keys.pressedColour (67), juce::Colour (0xff6242df));

    // The fill reaches close to the key's edge (inset by 0.4 of the corner size).
    const auto image = velloro::test::snapshot (keys);
    // One pixel inside the left edge lies on the fill's border, hence a tolerance of 2 where the
    // middle of the key must match exactly.
    const auto r = keys.getRectangleForKey (60);
    EXPECT_TRUE (velloro::test::near (image.getPixelAt ((int) r.getX() + 1, 75), juce::Colour (0xff6242df), 2));

    // Releasing the note must bring the blended idle colour back. The tolerance of 1 allows for
    // rounding in the blend; black key 63 was not pressed and shows its plain colour exactly.
    state.noteOff (1, 60, 0.0f);
    EXPECT_TRUE (velloro::test::near (colourOf (60), idleWhite(), 1));
    EXPECT_EQ (colourOf (63), juce::Colour (0xff242424));
}

TEST_F (KeysFixture, HoveredKeyTakesItsColourUnlessPressed)
{
    // The keyboard finds the key under the mouse only in a window.
    if (! velloro::test::hasDisplay())
        GTEST_SKIP() << "no display";
    // The window has to exist before the first mouse move and stay until the last snapshot.
    velloro::test::DesktopWindow onScreen (keys);

    struct Case
    {
        int hovered, neighbour;
        juce::Colour neighbourColour;
    };
    // Each case pairs the hovered key with one of the same kind, 64 with 65 and 63 with 61, which
    // must keep its idle colour. The second case also moves the mouse on from the first.
    for (const auto& c : { Case { 64, 65, idleWhite() }, Case { 63, 61, juce::Colour (0xff242424) } })
    {
        SCOPED_TRACE (c.hovered);
        keys.mouseMove (velloro::test::mouseEventOn (keys, probePoint (c.hovered), {}));
        EXPECT_EQ (colourOf (c.hovered), juce::Colour (0xff44577d));
        EXPECT_TRUE (velloro::test::near (colourOf (c.neighbour), c.neighbourColour, 1));
    }

    // The mouse goes back to 64 and stays there while the note starts, so both states hold at once
    // and the pressed colour has to win.
    keys.mouseMove (velloro::test::mouseEventOn (keys, probePoint (64), {}));
    state.noteOn (1, 64, 1.0f);
    EXPECT_EQ (colourOf (64), juce::Colour (0xff6242df));
}

TEST_F (KeysFixture, VeilsTheKeysOutside36To95)
{
    // The mark starts on 96, one of the notes probed below, and would tint it. Note 60 is in
    // neither list, so the mark is out of the way there.
    keys.setKeyTrackKey (60.0f);
    const auto white = idleWhite(), veiled = white.overlaidWith (veil);
    // All notes in both lists are white keys, so one expected colour serves each list. The pairs
    // 35/36 and 95/96 pin both limits: 36 and 95 still belong to the open range.
    for (int note : { 24, 35, 96, 101, 110 })
        EXPECT_TRUE (velloro::test::near (colourOf (note), veiled, 1)) << note << " " << colourOf (note).toDisplayString (true);
    for (int note : { 36, 48, 95 })
        EXPECT_TRUE (velloro::test::near (colourOf (note), white, 1)) << note;

    // Black keys outside the range are veiled too.
    const auto blackVeiled = colourOf (97), blackOpen = colourOf (94);
    EXPECT_EQ (blackOpen, juce::Colour (0xff242424));
    EXPECT_LT (blackVeiled.getBrightness(), blackOpen.getBrightness());
}

TEST_F (KeysFixture, MarksTheKeyTrackingKeyInRed)
{
    // At start the mark lies on key 96, over the veil.
    const auto white = idleWhite();
    EXPECT_EQ (keys.keyTrackKey, 96);
    // The order of the overlays matters: the veil is blended first and the mark over it. Swapping
    // them gives another colour, because the later layer covers the earlier one.
    EXPECT_TRUE (velloro::test::near (colourOf (96), white.overlaidWith (veil).overlaidWith (mark), 2))
        << colourOf (96).toDisplayString (true) << " " << white.overlaidWith (veil).overlaidWith (mark).toDisplayString (true);

    // The fraction is dropped, not rounded: 60.9 marks key 60. The old key must lose the mark and
    // show only its veil again.
    EXPECT_TRUE (keys.setKeyTrackKey (60.9f));
    EXPECT_EQ (keys.keyTrackKey, 60);
    EXPECT_TRUE (velloro::test::near (colourOf (60), white.overlaidWith (mark), 1));
    EXPECT_TRUE (velloro::test::near (colourOf (96), white.overlaidWith (veil), 1));

    // Keys off the keyboard, and values that name no key, leave the mark where it was.
    for (float v : { 23.9f, 111.0f, 200.0f, -5.0f, std::nanf (""), INFINITY })
    {
        EXPECT_FALSE (keys.setKeyTrackKey (v)) << v;
        EXPECT_EQ (keys.keyTrackKey, 60);
    }
    // The result tells whether the mark moved: 60.2 names key 60, which already has it, so the
    // answer is false although the value is valid. The two calls below show that both ends of the
    // range are accepted.
    EXPECT_FALSE (keys.setKeyTrackKey (60.2f));
    EXPECT_TRUE (keys.setKeyTrackKey (110.0f));
    EXPECT_TRUE (keys.setKeyTrackKey (24.0f));
}

TEST_F (KeysFixture, LabelsTheCKeys)
{
    const auto image = velloro::test::snapshot (keys);
    auto darkPixelsAtTheBottomOf = [&] (int note)
    {
        const auto r = keys.getRectangleForKey (note).toNearestInt();
        // The strip stays 2 pixels clear of the separators at either side and covers rows 82 to
        // 98. On a 30 pixel key that is 26 by 17 pixels, in which only text can be darker than
        // 0.3.
        return velloro::test::countPixels (image, { r.getX() + 2, 82, r.getWidth() - 4, 17 },
                                           [] (juce::Colour c) { return c.getBrightness() < 0.3f; });
    };
    EXPECT_GT (darkPixelsAtTheBottomOf (60), 10);   // "C3"
    // Note 62 is a white key without a label, so it proves that the count for 60 comes from the
    // text and not from the key's own drawing.
    EXPECT_EQ (darkPixelsAtTheBottomOf (62), 0);
    EXPECT_EQ (keys.getWhiteNoteText (60), "C3");
}

TEST_F (KeysFixture, KeepsTheFrameworkKeyboardDefaults)
{
    EXPECT_EQ (keys.getMidiChannel(), 1);
    EXPECT_TRUE (keys.getWantsKeyboardFocus());
    EXPECT_EQ (keys.getOrientation(), juce::KeyboardComponentBase::horizontalKeyboard);
}

TEST_F (KeysFixture, DrawsAChordInBothThemes)
{
    // On the design grid, as the main window places it.
    keys.setKeyWidth (15.22f);
    // 51 white keys of 15.22 pixels make 776.22, so the range from 24 to 110 fills the width here
    // as well.
    keys.setSize (776, 28);
    keys.setLowestVisibleKey (24);
    keys.setKeyTrackKey (72.0f);
    // Three white keys and one black key (70), so both pressed colours appear in the picture.
    for (int note : { 62, 65, 69, 70 })
        state.noteOn (1, note, 1.0f);
    const bool hover = velloro::test::hasDisplay();
    // Made only where there is a display, but declared out here so that the window, and with it
    // the hover, lasts through both themes.
    std::optional<velloro::test::DesktopWindow> onScreen;
    if (hover)
    {
        onScreen.emplace (keys);
        keys.mouseMove (velloro::test::mouseEventOn (keys, { keys.getRectangleForKey (76).getCentreX(), 24.0f }, {}));
    }

    for (bool dark : { true, false })
    {
        // The theme goes into the look-and-feel first and the keyboard is told afterwards, so that
        // it already finds the new colours when it reacts.
        velloro::test::applyTheme (look, dark);
        keys.sendLookAndFeelChange();
        const auto image = velloro::test::snapshot (keys, 2.0f);
        velloro::test::savePicture (image, juce::String ("keyboard-") + (dark ? "dark" : "light"));

        // Takes positions in the keyboard's own units and doubles them, since the snapshot is made
        // at scale 2: y = 24 is read from row 48. The expected colours are the same in both
        // themes.
        const auto at = [&] (int note, float y) { return image.getPixelAt ((int) (2.0f * keys.getRectangleForKey (note).getCentreX()), (int) (2.0f * y)); };
        EXPECT_TRUE (velloro::test::near (at (62, 24.0f), juce::Colour (0xff6242df), 2));
        EXPECT_TRUE (velloro::test::near (at (70, 8.0f), juce::Colour (0xff462f9f), 2));
        if (hover)
        {
            EXPECT_TRUE (velloro::test::near (at (76, 24.0f), juce::Colour (0xff44577d), 2));
        }
    }
    // The loop ends in the light theme, and the panel colours are shared by the whole program.
    // Going back to dark keeps later tests independent of this one.
    kelvarine::rewritePanelColours (true);
}
