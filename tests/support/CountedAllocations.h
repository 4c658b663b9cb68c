#pragma once

// Every heap allocation of the test program, counted by its own malloc,
// which hands on to the C library's: the count is a fact of the code, not
// of the machine. Include it in one source file of a test program only.

#include <atomic>
#include <cstdlib>

#if defined(__GLIBC__)
#define PROBEX_COUNTS_ALLOCATIONS 1

namespace CountedAllocations {
inline std::atomic<bool> counting{false};
inline std::atomic<long> allocations{0};

inline void note()
{
    if (counting.load(std::memory_order_relaxed))
        allocations.fetch_add(1, std::memory_order_relaxed);
}
} // namespace CountedAllocations

extern "C" {
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *pointer, size_t size);
void __libc_free(void *pointer);

// Qt's strings and lists and operator new all come here.
void *malloc(size_t size)
{
    CountedAllocations::note();
    return __libc_malloc(size);
}

void *calloc(size_t count, size_t size)
{
    CountedAllocations::note();
    return __libc_calloc(count, size);
}

void *realloc(void *pointer, size_t size)
{
    CountedAllocations::note();
    return __libc_realloc(pointer, size);
}

void free(void *pointer)
{
    __libc_free(pointer);
}
}
#endif

// Allocations made while `work` runs; -1 where they cannot be counted.
template <typename Work>
long allocationsDuring(Work &&work)
{
#ifdef PROBEX_COUNTS_ALLOCATIONS
    CountedAllocations::allocations = 0;
    CountedAllocations::counting = true;
    work();
    CountedAllocations::counting = false;
    return CountedAllocations::allocations;
#else
    work();
    return -1;
#endif
}
