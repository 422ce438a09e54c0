// The number of CPUs this process may run on: its affinity mask (a `taskset`, a container's or a
// batch system's CPU set) and, on Linux, its cgroup's CPU quota, not the machine's core count.
// Thread counts for CPU work start from it.
#pragma once

#include <string_view>

// Worked out once, at the first call; at least 1.
unsigned usableCpus();

// The CPUs that a cgroup v2 `cpu.max` text allows ("QUOTA PERIOD" in microseconds, or "max
// PERIOD"): the quota over the period, rounded up; 0 where there is no limit or the text can't
// be read.
unsigned cpusOfQuota(std::string_view cpuMax);
