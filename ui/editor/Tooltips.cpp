/*
 * Draws the small "?" button and puts tooltip texts on controls, taken from two constant tables.
 * One table is indexed by UiTipId for controls without a parameter, the other by parameter row and
 * built while compiling. Both setTip overloads check their index and hand the text to giveText,
 * which sets it on the component or on its direct children. The tree walk turns component IDs into
 * rows and goes through the same setTip, so the controls need their IDs before it runs.
 */
#include "ui/editor/Tooltips.h"

namespace kelvarine
{
    HelpWidget::HelpWidget() : juce::TextButton ({}, {})
    {
        setButtonText ("?");
        // Tells JUCE to skip clipping for this component. That is allowed because paint stays
        // inside the local bounds; drawing past them would spill over neighbouring controls.
        setPaintingIsUnclipped (true);
        // The painted button is kept as an image and reused until a repaint is asked for, which
        // suits a face that does not react to the mouse.
        setBufferedToImage (true);
        setColour (juce::TextButton::textColourOffId,
                   getLookAndFeel().findColour (juce::TextButton::buttonColourId).contrasting (0.9f));
       #if JUCE_MAC
        setMouseCursor (juce::MouseCursor::WaitCursor);   // shown there as the plain arrow
       #else
        setMouseCursor (juce::MouseCursor::NormalCursor);   // the wait cursor is a busy watch here
       #endif
    }

    HelpWidget::~HelpWidget() = default;

    // Replaces the whole button painting without calling the base class, so the hover and pressed
    // looks of TextButton are not drawn.
    void HelpWidget::paint (juce::Graphics& g)
    {
        // The colour is looked up at each paint rather than stored, so a changed look and feel
        // shows at the next repaint. The caption colour is derived from it and keeps its contrast
        // on light and dark themes alike.
        const auto fill = getLookAndFeel().findColour (juce::TextButton::buttonColourId);
        g.setColour (fill);
        g.fillRoundedRectangle (getLocalBounds().toFloat(), 2.0f);
        // The font height follows the component height, so the caption scales with the button: a
        // button 16 high gets a font of height 16.
        g.setFont ((float) getHeight());
        g.setColour (fill.contrasting (0.98f));
        g.drawFittedText (getButtonText(), getLocalBounds(), juce::Justification::centred, 1);
    }
}

namespace velloro_tips
{
    // setTip finds a text by its position and does not read the id member, so moving a line or
    // adding one out of enum order would pair texts with the wrong controls without any error.
    const std::array<UiTip, numUiTips> uiTips { {
        { oscHelpDwpm, "Knob Multi1 sets the harmonics range. Multi2 increases the power of Multi1 (if Multi1 > 0).\n"
                       "For more info see the cheatsheet, in the Help and Options menu." },
        { oscHelpAmfm, "The switch, on the right, sets the pitch tracking mode of the wave modulator. When it's 'off', "
                       "even with zero 'Width', there is still some modulation.\n"
                       "To get a pure sine wave please turn 'ST' on, value 0, and set 'Width' at zero.\n"
                       "For more info see the cheatsheet, in the Help and Options menu." },
        { warpHelp, "To use wave warp modulation envelope,\n"
                    "this start value must be different from the main WARP slider: the (hold value)" },
        { attackFast, "Helper to quickly set Attack time to the fast, but smooth, 4 ms value." },
        { hiCtrl, "Show more oscillators parameters" },
        { arpEdit, "Show other arp/retrig parameters" },
        { hostState, "The state of host sequencer" },
        { ownBpm, "Double click to edit the synth own BPM, used when host BPM is NONE" },
        { microtunerEdit, "" },
        { padView, "Show the XY pad" },
        { padTargetX, "" },
        { padTargetY, "" },
        { ccMapView, "" },
        { viewFlow, "" },
        { generatorOpen, "" },
        { helpOptions, "" },
    } };

    namespace
    {
        // Being consteval, this runs in the compiler alone: the search over the parameter table
        // costs nothing at run time, and a mistake in it stops the build.
        consteval std::array<ParamTip, kNumParams> makeParamTips()
        {
            std::array<ParamTip, kNumParams> tips {};
            // The rows must be numbered before the first lookup, because the lookup reads tip.row
            // to index FxParams; left at zero, they would all be compared with row 0. This also
            // replaces the null text pointers with empty strings.
            for (int row = 0; row < kNumParams; ++row)
                tips[(size_t) row] = { row, "" };

            // An ID that names no row does not compile.
            auto text = [&tips] (std::string_view id, const char* t)
            {
                // Compares characters through string_view rather than pointers, and stops at the
                // first match. A second call with the same ID would overwrite the earlier text.
                for (auto& tip : tips)
                    if (std::string_view (FxParams[tip.row].id) == id)
                    {
                        tip.text = t;
                        return;
                    }
                // Reached when the loop found no match. A throw cannot be part of a constant
                // expression, so the compiler rejects the call.
                throw "unknown parameter id";
            };
            // Parameters that get no call below keep the empty text and therefore no tooltip from
            // this table.
            text ("ps1", "Pitch at Note On");
            text ("pt1", "Time to target pitch");
            text ("pe1", "Pitch of the synth voice");
            text ("md1", "Set pitch tracking mode of the modulator");
            text ("oscfix", "Tuning offset of modulator Pitch");
            text ("plv", "MIDI velocity sensitivity MACRO for tone change,\n"
                         "affects many oscillators parameters and the resonance of the filters");
            text ("wr1", "Target Warp amount");
            text ("wr2", "Warp at note one");
            text ("wr3", "Time to target Warp");
            text ("oscchoice", "Swap oscillators type");
            text ("ss1", "Noise on/off. Right-click to choose where the noise goes:\n"
                         "Noise+ = before the main filters, +Noise = after them (default)");
            text ("sf1", "Set 'Noise' HP filter frequency");
            text ("keyxtrack", "Reference key for gain reduction curve");
            text ("gainatkey", "Gain reduction per key");
            text ("crap", "Make sound more bright to harsh");
            text ("drymix", "Amount of oscillator signal bypassing the filters");
            text ("monoretrig1", "Retrigger envelope in mono (voices = 1)");
            text ("squaredenv", "To increase the slopes of Decay and Release curves");
            text ("arpmode", "Up: rises through the held keys.\n"
                             "Down: Velloro's own falling order, from the 3rd-lowest key down to the lowest,\n"
                             "then from the top key down (C E G C' plays G E C C').\n"
                             "Up&Down, Down&Up: one pass of each, in turn.\n"
                             "The pattern restarts on DAW play, on loops and after all keys are released.");
            text ("arpjump", "Transposes every second pass of the pattern, in semitones (0 = off)");
            text ("sweeptrgt1", "Modulation depth of notch filter frequency");
            text ("sweeptrgt2", "Modulation depth of high-shelf filter frequency");
            text ("lim", "Boost and dinamically clip the audio output");
            text ("gliderate", "Active only when voices = 1, mono");
            text ("masterpitch", "Master Tuning, drag mouse or right-click to enter a precise value");
            text ("microtuner", "Microtuner can be disabled, per patch.\n"
                                "# Transposed Root key is saved only in host project");
            text ("msphaseap", "Time to resonance effect");
            return tips;
        }

        void giveText (juce::Component& c, const juce::String& text)
        {
            // Leaves before touching the component, so an empty table entry does not erase a
            // tooltip that was set elsewhere.
            if (text.isEmpty())
                return;

            // Component and SettableTooltipClient are unrelated base classes, so a run-time cast
            // is needed to learn whether this control has both.
            if (auto* client = dynamic_cast<juce::SettableTooltipClient*> (&c))
            {
                client->setTooltip (text);
                return;
            }
            // A container: its own children carry the text, one level down only.
            for (auto* child : c.getChildren())
                if (auto* client = dynamic_cast<juce::SettableTooltipClient*> (child))
                    client->setTooltip (text);
        }
    }

    // The value is already computed when the program starts, so it can be read from other static
    // initialisers without an ordering problem.
    const std::array<ParamTip, kNumParams> paramTips = makeParamTips();

    void setTip (juce::Component& c, UiTipId id)
    {
        // Compared as int, so that an enum value forced from an arbitrary number is also stopped
        // before it indexes the array.
        if ((int) id >= 0 && (int) id < numUiTips)
            giveText (c, juce::String::fromUTF8 (uiTips[(size_t) id].text));
    }

    // The argument type picks the table: setTip (c, padView) reads uiTips[9], while setTip (c, 9)
    // reads paramTips[9].
    void setTip (juce::Component& c, int row)
    {
        if (row >= 0 && row < kNumParams)
            giveText (c, juce::String::fromUTF8 (paramTips[(size_t) row].text));
    }

    void applyParamTooltipsByComponentID (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            const auto id = child->getComponentID();
            if (id.isNotEmpty())
            {
                // A negative row means the ID belongs to no parameter; such components are left as
                // they are.
                const int row = findParamRow (id.toRawUTF8());
                if (row >= 0)
                    setTip (*child, row);
            }
            // Runs after the component's own text is set. A matched container first passes its
            // text to its children, then a child with a parameter ID and text of its own replaces
            // it here.
            applyParamTooltipsByComponentID (*child);
        }
    }
}
