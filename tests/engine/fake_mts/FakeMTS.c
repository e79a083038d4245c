/* A stand-in for the MTS-ESP service library, loaded by the microtuning tests.
   It publishes a chosen tuning table; the test switches the master on and off. */
#include <math.h>
#include <stdbool.h>

#define EXPORT __attribute__ ((visibility ("default")))

static double table[128];
static bool tableReady = false;
static bool master = true;
static int clients = 0;

static void fillTable (void)
{
    for (int note = 0; note < 128; ++note)
        table[note] = 440.0 * pow (2.0, (note - 69) / 12.0);
    table[69] = 452.0; /* A4 retuned */
    table[60] = 250.0; /* C4 retuned */
    tableReady = true;
}

EXPORT void MTS_RegisterClient (void* client) { (void) client; ++clients; }
EXPORT void MTS_DeregisterClient (void* client) { (void) client; --clients; }
EXPORT bool MTS_HasMaster (void) { return master; }
EXPORT const char* MTS_GetScaleName (void) { return "Fake Scale"; }

EXPORT const double* MTS_GetTuningTable (void)
{
    if (! tableReady)
        fillTable();
    return table;
}

/* Test controls. */
EXPORT void FakeMTS_SetMaster (bool on) { master = on; }
EXPORT int FakeMTS_ClientCount (void) { return clients; }
EXPORT void FakeMTS_SetFrequency (int note, double hz)
{
    if (! tableReady)
        fillTable();
    if (note >= 0 && note < 128)
        table[note] = hz;
}
