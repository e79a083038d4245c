#pragma once

namespace kelvarine
{
    // Power equaliser of the master chain (FX1). Passes the signal through for now.
    class Autogain_Eq
    {
    };
}
