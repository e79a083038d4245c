#include "support/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
    thread_local bool countingOnThisThread = false;
    thread_local size_t allocationsOnThisThread = 0;

    // Without AddressSanitizer malloc itself counts (below), so new must not count twice.
   #if defined(__SANITIZE_ADDRESS__)
    constexpr bool newCounts = true;
   #else
    constexpr bool newCounts = false;
   #endif

    void* allocate (std::size_t size)
    {
        if (newCounts && countingOnThisThread)
            ++allocationsOnThisThread;
        if (void* p = std::malloc (size == 0 ? 1 : size))
            return p;
        throw std::bad_alloc();
    }

    void* allocateAligned (std::size_t size, std::align_val_t align)
    {
        if (countingOnThisThread)
            ++allocationsOnThisThread;
        const auto a = (std::size_t) align;
        if (void* p = std::aligned_alloc (a, (size + a - 1) / a * a))
            return p;
        throw std::bad_alloc();
    }
}

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }

namespace velloro::test
{
    ScopedAllocationCounter::ScopedAllocationCounter()
        : startCount (allocationsOnThisThread), wasCounting (countingOnThisThread)
    {
        countingOnThisThread = true;
    }

    ScopedAllocationCounter::~ScopedAllocationCounter() { countingOnThisThread = wasCounting; }

    size_t ScopedAllocationCounter::count() const noexcept { return allocationsOnThisThread - startCount; }
}

// The C allocation functions too (the framework's heap blocks and MIDI buffers use
// them). Under AddressSanitizer the sanitizer owns these, so only operator new counts there.
#if ! defined(__SANITIZE_ADDRESS__)
extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);

    void* malloc (std::size_t size)
    {
        if (countingOnThisThread)
            ++allocationsOnThisThread;
        return __libc_malloc (size);
    }

    void* calloc (std::size_t n, std::size_t size)
    {
        if (countingOnThisThread)
            ++allocationsOnThisThread;
        return __libc_calloc (n, size);
    }

    void* realloc (void* p, std::size_t size)
    {
        if (countingOnThisThread)
            ++allocationsOnThisThread;
        return __libc_realloc (p, size);
    }
}
#endif
