#pragma once

// On/off crossfade of a master effect. At rest with mix 0 for now.
class FxSwitchFade
{
};
