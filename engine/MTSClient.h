#pragma once

#include <array>
#include <atomic>

// Client of the outside MTS-ESP microtuning service. The service library is
// loaded at run time; when it is missing, or lacks a function, every query that
// depends on that function answers as if no master were present.
struct MTSClient
{
    explicit MTSClient (const char* libraryPath);
    ~MTSClient();

    // Polls the service's master flag and tuning table; cheap, safe on any thread.
    void refresh() noexcept;

    bool isLoaded() const noexcept { return library != nullptr; }

    using VoidFn = void (*) (void*);
    using BoolFn = bool (*)();
    using TableFn = const double* (*)();
    using TextFn = const char* (*)();

    void* library = nullptr;
    VoidFn registerClient = nullptr, deregisterClient = nullptr;
    BoolFn hasMaster = nullptr;
    TableFn getTuningTable = nullptr;
    TextFn getScaleName = nullptr;

    // The master's 128 note frequencies while a master publishes them, else null.
    std::atomic<const double*> activeTable { nullptr };

    // 1 / (440 * 2^((note - 69) / 12)), so a ratio is one multiplication.
    std::array<double, 128> inverseEqualTempered {};

    MTSClient (const MTSClient&) = delete;
    MTSClient& operator= (const MTSClient&) = delete;
};

// Where the service library lives on Linux.
inline constexpr const char* kDefaultMTSLibraryPath = "/usr/local/lib/libMTS.so";

// Creates a client; it exists even when the service is absent. Only absolute
// paths are loaded, so the loader's search path can never pick the library.
MTSClient* MTS_RegisterClient (const char* libraryPath = kDefaultMTSLibraryPath);
void MTS_DeregisterClient (MTSClient* client);
bool MTS_HasMaster (MTSClient* client);
const char* MTS_GetScaleName (MTSClient* client);
int MTS_GetRefKey (const MTSClient* client);
int MTS_GetMapStartKey (const MTSClient* client);

// Re-reads the master state; the per-voice push calls it once per block.
void MTS_RefreshTuning (MTSClient* client) noexcept;

// The master's frequency for the note over the equal-tempered one; 1 without a
// master. A table read: cheap enough for every sample of every voice. The note is
// taken modulo 128; the channel is accepted for any channel (-1) and not used.
inline double MTS_RetuningAsRatio (const MTSClient* client, int midiNote, int /*midiChannel*/) noexcept
{
    if (client == nullptr)
        return 1.0;
    const double* table = client->activeTable.load (std::memory_order_acquire);
    if (table == nullptr)
        return 1.0;
    const int note = midiNote & 127;
    const double ratio = table[note] * client->inverseEqualTempered[(size_t) note];
    // A master publishing nonsense must not silence or blow up a voice.
    return (ratio > 1.0e-3 && ratio < 1.0e3) ? ratio : 1.0;
}
