/*
 * Asks the kernel to make the whole pages inside a buffer present and writable ahead of use, where
 * the platform offers this; the outcome is ignored, so it is merely a hint.
 */
#include <vc/FreshPages.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace vc {

void MakePagesPresent(const void* begin, size_t bytes)
{
#ifdef MADV_POPULATE_WRITE
    static const uintptr_t page = [] {
        const long size = sysconf(_SC_PAGESIZE);
        return size > 0 ? static_cast<uintptr_t>(size) : uintptr_t{4096};
    }();
    // Rounds inwards, leaving partly covered pages alone: with 4096-byte pages, 10000 bytes from
    // 5000 give 8192..12288, one page.
    const uintptr_t from = (reinterpret_cast<uintptr_t>(begin) + page - 1) & ~(page - 1);
    const uintptr_t to = (reinterpret_cast<uintptr_t>(begin) + bytes) & ~(page - 1);
    if (to > from)
        madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
#else
    (void)begin;
    (void)bytes;
#endif
}

} // namespace vc
