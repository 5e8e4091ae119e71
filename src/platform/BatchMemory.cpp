#include "BatchMemory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace BatchMemory {

void keepFreedMemory()
{
#if defined(__GLIBC__)
    // Blocks below 32 MB come from the heap, not from a mapping of their own, and a heap
    // keeps up to 256 MB free at its top before it gives any back.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    // A few heaps shared by the threads, not one kept for each: what one thread frees, another
    // takes, where one heap a thread held its own high-water mark apart. Eight, not fewer: with
    // four, the painting threads spent much of their time waiting for each other's heap (the
    // labels of 32,767 books: 3.6 s against 2.9 s, for 10 MB more).
    mallopt(M_ARENA_MAX, 8);
#endif
}

void handBackFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace BatchMemory
