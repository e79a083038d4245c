#pragma once

// The envelope of the voices and of the display envelope. Idle for now.
class BestADSR
{
};
