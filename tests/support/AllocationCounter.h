#pragma once

// Counts heap allocations made on the calling thread while a counter is alive. The global
// operator new (and, outside AddressSanitizer builds, malloc, calloc and realloc) are
// replaced once for the whole test binary, in AllocationCounter.cpp;
// they count only while a counter is alive on the allocating thread.
namespace velloro::test
{
    class ScopedAllocationCounter
    {
    public:
        ScopedAllocationCounter();
        ~ScopedAllocationCounter();

        ScopedAllocationCounter (const ScopedAllocationCounter&) = delete;
        ScopedAllocationCounter& operator= (const ScopedAllocationCounter&) = delete;

        long count() const noexcept;

    private:
        long start;
        bool wasCounting;
    };

    // False where the C allocation functions cannot be replaced (sanitizer builds own them);
    // operator new is counted everywhere.
    bool allocationCounterSeesMalloc() noexcept;
}
