#pragma once

#include <cstddef>
#include <cstring>
#include <new>
#include <utility>

namespace velloro::test
{
    // An object whose memory outlives it. bury() destroys it and clears its bytes, which
    // stay mapped until the tombstone goes: a call that still reaches the dead object
    // through a listener list goes through a null virtual table and ends the test
    // process in every build, not only under AddressSanitizer.
    template <typename T>
    class Tombstone
    {
    public:
        template <typename... Args>
        explicit Tombstone (Args&&... args) : object (new (storage) T (std::forward<Args> (args)...)) {}

        ~Tombstone() { bury(); }

        T& operator*() const noexcept { return *object; }
        T* operator->() const noexcept { return object; }

        void bury()
        {
            if (object == nullptr)
                return;
            object->~T();
            object = nullptr;
            std::memset (storage, 0, sizeof (storage));
        }

        Tombstone (const Tombstone&) = delete;
        Tombstone& operator= (const Tombstone&) = delete;

    private:
        alignas (T) std::byte storage[sizeof (T)];
        T* object;
    };
}
