#include <plat/Processors.h>

#include <cerrno>
#include <cstddef>

#include <sched.h>
#include <unistd.h>

namespace plat::proc {

unsigned AllowedProcessorCount()
{
    // A mask too small for the kernel's processor numbers fails with EINVAL:
    // tried again twice as large.
    for (size_t processors = CPU_SETSIZE; processors <= (size_t(1) << 20); processors *= 2) {
        cpu_set_t* set = CPU_ALLOC(processors);
        if (!set)
            break;
        const size_t size = CPU_ALLOC_SIZE(processors);
        CPU_ZERO_S(size, set);
        const int read = ::sched_getaffinity(0, size, set);
        const int error = errno;
        const int count = read == 0 ? CPU_COUNT_S(size, set) : 0;
        CPU_FREE(set);
        if (read == 0)
            return count > 0 ? unsigned(count) : 1u;
        if (error != EINVAL)
            break;
    }
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? unsigned(online) : 1u;
}

} // namespace plat::proc
