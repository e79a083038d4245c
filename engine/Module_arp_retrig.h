#pragma once

// The arpeggiator. Off for now; the block's notes pass unchanged.
class Module_arp_retrig
{
};
