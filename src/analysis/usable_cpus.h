// The number of CPUs this process may run on: its affinity mask (a `taskset`, a container's or a
// batch system's CPU set) and, on Linux, its cgroup's CPU quota, not the machine's core count.
// Thread counts for CPU work start from it.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// Worked out once, at the first call; at least 1.
unsigned usableCpus();

// The CPUs that a cgroup v2 `cpu.max` text allows ("QUOTA PERIOD" in microseconds, or "max
// PERIOD"): the quota over the period, rounded up; 0 where there is no limit or the text can't
// be read.
unsigned cpusOfQuota(std::string_view cpuMax);

// The CPUs set in the affinity masks of the processor groups a process may run on (Windows:
// 64 CPUs to a group, and a process on a machine of more may span several), each mask counted
// in all its 64 bits; 0 where none is set.
unsigned cpusOfGroupMasks(std::span<const std::uint64_t> groupMasks);
