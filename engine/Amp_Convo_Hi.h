#pragma once

namespace kelvarine
{
    // Amplifier simulation of the master chain (FX2). Passes the signal through for now.
    class Amp_Convo_Hi
    {
    };
}
