#pragma once

// The test's own handle on the fake microtuning service library: the same loaded
// copy a client of VELLORO_FAKE_MTS_PATH uses, so the test can switch its master.
#include <dlfcn.h>

namespace velloro::test
{
    struct FakeMTSService
    {
        FakeMTSService() : handle (dlopen (VELLORO_FAKE_MTS_PATH, RTLD_NOW | RTLD_LOCAL))
        {
            if (handle != nullptr)
            {
                setMaster = reinterpret_cast<void (*) (bool)> (dlsym (handle, "FakeMTS_SetMaster"));
                clientCount = reinterpret_cast<int (*)()> (dlsym (handle, "FakeMTS_ClientCount"));
            }
        }
        ~FakeMTSService()
        {
            if (handle != nullptr)
            {
                setMaster (true);
                dlclose (handle);
            }
        }
        FakeMTSService (const FakeMTSService&) = delete;
        FakeMTSService& operator= (const FakeMTSService&) = delete;

        void* handle;
        void (*setMaster) (bool) = nullptr;
        int (*clientCount)() = nullptr;
    };
}
