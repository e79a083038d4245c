#pragma once

// Client of the outside MTS-ESP microtuning service. Until the service layer is
// loaded at run time, every query answers as if no master were present.
struct MTSClient
{
};

MTSClient* MTS_RegisterClient();
void MTS_DeregisterClient (MTSClient* client);
bool MTS_HasMaster (const MTSClient* client);
const char* MTS_GetScaleName (const MTSClient* client);
int MTS_GetRefKey (const MTSClient* client);
int MTS_GetMapStartKey (const MTSClient* client);

// The master's frequency for the note over the equal-tempered one; 1 without a master.
double MTS_RetuningAsRatio (const MTSClient* client, char midiNote, char midiChannel);
