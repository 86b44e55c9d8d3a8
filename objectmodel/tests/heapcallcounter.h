// Counts this thread's heap calls and the sizes they ask for, while asked. It replaces the global
// operator new and delete: include it in one test file of a binary only. Every plain form forwards
// to malloc and free, so allocations and frees stay paired under AddressSanitizer too.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

namespace heapcalls
{

inline constexpr int kSizesKept = 256;
inline thread_local bool gCounting = false;
inline thread_local int gCalls = 0;
inline thread_local std::size_t gSizes[kSizesKept];

inline void* New(std::size_t size, bool nothrow)
{
    if (gCounting)
    {
        if (gCalls < kSizesKept) gSizes[gCalls] = size;
        ++gCalls;
    }
    if (void* memory = std::malloc(size ? size : 1)) return memory;
    if (nothrow) return nullptr;
    throw std::bad_alloc();
}

// Heap calls made by make().
template <class Make> int CallsOf(Make&& make)
{
    gCalls = 0;
    gCounting = true;
    make();
    gCounting = false;
    return gCalls;
}

// Of the calls the last CallsOf counted, those that asked for size bytes.
inline int CallsOfSize(std::size_t size)
{
    int found = 0;
    for (int i = 0; i < gCalls && i < kSizesKept; ++i)
        found += gSizes[i] == size;
    return found;
}

// Whether heap calls reach the counter (a memory checker may take operator new over).
inline bool CounterWorks()
{
    return CallsOf(
               []
               {
                   int* volatile probe = new int(1);
                   delete probe;
               }) == 1;
}

} // namespace heapcalls

void* operator new(std::size_t size) { return heapcalls::New(size, false); }
void* operator new[](std::size_t size) { return heapcalls::New(size, false); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return heapcalls::New(size, true); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return heapcalls::New(size, true); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
