#pragma once

#include <atomic>
#include <cstddef>

namespace velloro::test
{
    // Counts heap allocations made on the calling thread while a scope is open.
    // The global allocation functions of the test binary are replaced once (in
    // AllocationCounter.cpp); every test that needs to prove a path allocation-free uses this.
    class ScopedAllocationCounter
    {
    public:
        ScopedAllocationCounter();
        ~ScopedAllocationCounter();

        size_t count() const noexcept;

        ScopedAllocationCounter (const ScopedAllocationCounter&) = delete;
        ScopedAllocationCounter& operator= (const ScopedAllocationCounter&) = delete;

    private:
        size_t startCount;
        bool wasCounting;
    };
}
