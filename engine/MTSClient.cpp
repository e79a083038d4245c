/*
 * Loads the tuning service's library at run time and keeps the current master's note table in
 * activeTable, which the per-sample ratio lookup reads. The constructor loads the library, looks
 * up its functions, registers the client and polls once. After that refresh() polls again, and the
 * free functions wrap a client that may be null.
 */
#include "engine/MTSClient.h"

#include <cmath>
#include <dlfcn.h>

namespace
{
    template <typename Fn>
    Fn resolve (void* library, const char* name) noexcept
    {
        return library != nullptr ? reinterpret_cast<Fn> (dlsym (library, name)) : nullptr;
    }
}

MTSClient::MTSClient (const char* libraryPath)
{
    // Note 69 gives 1/440 and note 81 gives 1/880, so a master that puts 880 Hz on note 81 yields
    // a ratio of 1.
    for (int note = 0; note < 128; ++note)
        inverseEqualTempered[(size_t) note] = 1.0 / (440.0 * std::exp2 ((note - 69) / 12.0));

    if (libraryPath == nullptr || libraryPath[0] != '/')
        return;

    library = dlopen (libraryPath, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        return;

    registerClient = resolve<VoidFn> (library, "MTS_RegisterClient");
    deregisterClient = resolve<VoidFn> (library, "MTS_DeregisterClient");
    hasMaster = resolve<BoolFn> (library, "MTS_HasMaster");
    getTuningTable = resolve<TableFn> (library, "MTS_GetTuningTable");
    getScaleName = resolve<TextFn> (library, "MTS_GetScaleName");

    if (registerClient != nullptr)
        registerClient (this);

    refresh();
}

MTSClient::~MTSClient()
{
    // Withdrawn before the library is unloaded, so a later lookup falls back to ratio 1 instead of
    // reading the master's table.
    activeTable.store (nullptr, std::memory_order_release);
    if (library == nullptr)
        return;
    if (deregisterClient != nullptr)
        deregisterClient (this);
    dlclose (library);
}

void MTSClient::refresh() noexcept
{
    // Stays null unless both functions were found and a master answers, so a departed master's
    // table is dropped at the next poll.
    const double* table = nullptr;
    if (hasMaster != nullptr && getTuningTable != nullptr && hasMaster())
        table = getTuningTable();
    activeTable.store (table, std::memory_order_release);
}

MTSClient* MTS_RegisterClient (const char* libraryPath)
{
    return new MTSClient (libraryPath);
}

void MTS_DeregisterClient (MTSClient* client)
{
    delete client;
}

bool MTS_HasMaster (MTSClient* client)
{
    if (client == nullptr)
        return false;
    client->refresh();
    return client->activeTable.load (std::memory_order_acquire) != nullptr;
}

const char* MTS_GetScaleName (MTSClient* client)
{
    // MTS_HasMaster() also rejects a null client, which makes the dereference after it valid.
    if (! MTS_HasMaster (client) || client->getScaleName == nullptr)
        return "";
    const char* name = client->getScaleName();
    return name != nullptr ? name : "";
}

// The service publishes no keyboard map; the panel shows the usual reference A4
// and map start C4.
int MTS_GetRefKey (const MTSClient*) { return 69; }
int MTS_GetMapStartKey (const MTSClient*) { return 60; }

void MTS_RefreshTuning (MTSClient* client) noexcept
{
    if (client != nullptr)
        client->refresh();
}
