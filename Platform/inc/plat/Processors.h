// How many processors this process may run on: the processors of its
// affinity mask (sched_getaffinity), which taskset, cgroup cpusets and a
// parent's mask narrow, rather than the processors the machine has. Pools
// and sets of worker threads are sized by it.
#pragma once

namespace plat::proc {

// At least 1. The mask of the calling thread, which a new thread and a child
// process inherit; when it cannot be read, the processors online.
unsigned AllowedProcessorCount();

} // namespace plat::proc
