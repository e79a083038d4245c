// Replaces the test binary's global allocation functions once; they count only while a
// ScopedAllocationCounter is alive on the allocating thread.
#include "support/AllocationCounter.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
 // GCC signals AddressSanitizer with this macro, Clang through __has_feature, whose test is nested
 // so that compilers lacking it never evaluate the call.
 #define VELLORO_HOOK_MALLOC 0
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer)
  #define VELLORO_HOOK_MALLOC 0
 #endif
#endif
#ifndef VELLORO_HOOK_MALLOC
 #define VELLORO_HOOK_MALLOC 1
#endif

namespace
{
    // One flag and tally per thread, so no locking is needed and other threads' allocations stay
    // out of the count.
    thread_local bool countingOnThisThread = false;
    thread_local long allocationsOnThisThread = 0;

    // Runs inside malloc itself, so it must not allocate: that would re-enter the hook without end
    // while counting.
    inline void noteAllocation() noexcept
    {
        if (countingOnThisThread)
            ++allocationsOnThisThread;
    }

    void* allocateOrThrow (std::size_t n)
    {
        // Where malloc is replaced too, a plain new adds two, here and again in the hook, so
        // compare with zero or a minimum rather than an exact count.
        noteAllocation();
        // malloc (0) may return null, which would read as failure, while new must return a real
        // pointer even for zero bytes.
        if (void* p = std::malloc (n == 0 ? 1 : n))
            return p;
        throw std::bad_alloc();
    }

    void* allocateAlignedOrThrow (std::size_t n, std::align_val_t al)
    {
        noteAllocation();
        void* p = nullptr;
        // posix_memalign rejects alignments below a pointer's size: with 8-byte pointers, a
        // request for 4 becomes 8.
        const auto alignment = juce::jmax ((std::size_t) al, sizeof (void*));
        if (posix_memalign (&p, alignment, n == 0 ? 1 : n) == 0)
            return p;
        throw std::bad_alloc();
    }
}

#if VELLORO_HOOK_MALLOC
extern "C"
{
    // The C library's own entry points; calling malloc from its replacement would recurse.
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);

    void* malloc (std::size_t n)
    {
        noteAllocation();
        return __libc_malloc (n);
    }

    void* calloc (std::size_t count, std::size_t n)
    {
        noteAllocation();
        return __libc_calloc (count, n);
    }

    void* realloc (void* p, std::size_t n)
    {
        noteAllocation();
        return __libc_realloc (p, n);
    }
}
#endif

void* operator new (std::size_t n) { return allocateOrThrow (n); }
void* operator new[] (std::size_t n) { return allocateOrThrow (n); }
void* operator new (std::size_t n, const std::nothrow_t&) noexcept
{
    try { return allocateOrThrow (n); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t n, const std::nothrow_t&) noexcept
{
    try { return allocateOrThrow (n); } catch (...) { return nullptr; }
}
void* operator new (std::size_t n, std::align_val_t al) { return allocateAlignedOrThrow (n, al); }
void* operator new[] (std::size_t n, std::align_val_t al) { return allocateAlignedOrThrow (n, al); }
void* operator new (std::size_t n, std::align_val_t al, const std::nothrow_t&) noexcept
{
    try { return allocateAlignedOrThrow (n, al); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t n, std::align_val_t al, const std::nothrow_t&) noexcept
{
    try { return allocateAlignedOrThrow (n, al); } catch (...) { return nullptr; }
}

#if ! defined(__cpp_sized_deallocation)
// Without sized deallocation (clang's default) the library's <new> leaves these out.
void operator delete (void*, std::size_t) noexcept;
void operator delete[] (void*, std::size_t) noexcept;
void operator delete (void*, std::size_t, std::align_val_t) noexcept;
void operator delete[] (void*, std::size_t, std::align_val_t) noexcept;
#endif

// Every form can use free, because both malloc and posix_memalign memory may be released with it;
// size and alignment are not needed.
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }

namespace velloro::test
{
    // The tally is never reset; a counter remembers where it stood, so one made at 5 reports 2
    // once the tally reaches 7.
    ScopedAllocationCounter::ScopedAllocationCounter()
        : start (allocationsOnThisThread), wasCounting (countingOnThisThread)
    {
        countingOnThisThread = true;
    }

    // Restoring the earlier flag, not clearing it, keeps an enclosing counter running; nested
    // counters must therefore end in reverse order, on their own thread.
    ScopedAllocationCounter::~ScopedAllocationCounter() { countingOnThisThread = wasCounting; }

    long ScopedAllocationCounter::count() const noexcept { return allocationsOnThisThread - start; }

    bool allocationCounterSeesMalloc() noexcept { return VELLORO_HOOK_MALLOC != 0; }
}
