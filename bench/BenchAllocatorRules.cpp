// The allocator's rules fixed for the whole benchmark program, before any
// benchmark runs. Left to itself, glibc's malloc moves the size above which
// a block is mapped on its own to the largest mapped block freed so far, and
// gives the free top of the main heap back to the system once it passes
// twice that: so whether a benchmark's frees give pages back (and its next
// iteration faults them in again) depended on what the benchmarks before it
// freed and where their kept data ended up. After the updater install,
// GDAL's read of NZ61401 (6,966 row blocks of 10.5 KB each, flushed each
// time) filled the 23 MB of holes that install left around its kept data,
// grew the heap past it and gave the top 52 MB back at each flush: 13,394
// page faults and 45 ms more a read than alone. With both sizes fixed (the
// mapping size at its default, the top kept) every benchmark meets the same
// rules whatever ran before it.
#include <malloc.h>

namespace {

const bool kBenchAllocatorRulesFixed = [] {
    ::mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    ::mallopt(M_TRIM_THRESHOLD, 1 << 30);
    return true;
}();

} // namespace
