#include "engine/MTSClient.h"

MTSClient* MTS_RegisterClient() { return new MTSClient(); }
void MTS_DeregisterClient (MTSClient* client) { delete client; }
bool MTS_HasMaster (const MTSClient*) { return false; }
const char* MTS_GetScaleName (const MTSClient*) { return ""; }
int MTS_GetRefKey (const MTSClient*) { return 69; }
int MTS_GetMapStartKey (const MTSClient*) { return 60; }
double MTS_RetuningAsRatio (const MTSClient*, char, char) { return 1.0; }
