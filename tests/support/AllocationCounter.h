#pragma once

#include <cstddef>

// Counts every heap allocation (malloc, new, JUCE's HeapBlock) made by this thread while a
// CountAllocations lives, through the sanitizer runtime's allocation hook. Without a sanitizer
// runtime the hook is absent and installAllocationHooks returns false; tests then skip.
extern "C" __attribute__ ((weak)) int
__sanitizer_install_malloc_and_free_hooks (void (*malloc_hook) (const volatile void*, size_t),
                                           void (*free_hook) (const volatile void*));

namespace allocationcount
{
    inline thread_local bool counting = false;
    inline thread_local int count = 0;

    inline void onAllocation (const volatile void*, size_t)
    {
        if (counting)
            ++count;
    }

    inline void onFree (const volatile void*) {}

    inline bool hooksAvailable()
    {
        return __sanitizer_install_malloc_and_free_hooks != nullptr;
    }

    /** Installs the hooks once per process; false without a sanitizer runtime. */
    inline bool installAllocationHooks()
    {
        if (!hooksAvailable())
            return false;

        static const bool installed = __sanitizer_install_malloc_and_free_hooks (onAllocation, onFree) != 0;
        return installed;
    }

    /** The hooks are present and installed. */
    inline bool isAvailable()
    {
        return hooksAvailable() && installAllocationHooks();
    }

    struct CountAllocations
    {
        CountAllocations()
        {
            count = 0;
            counting = true;
        }
        ~CountAllocations() { counting = false; }
        int allocations() const noexcept { return count; }
    };
} // namespace allocationcount
