// The Linux parts of usableCpus, apart so that the tests can hand them a cgroup tree of their
// own.
#pragma once

#include <string>
#include <string_view>

// The CPUs that the cgroup quotas allow a process of cgroup `path` (as /proc/self/cgroup's
// "0::" line gives it), the smallest quota on the way from that cgroup up to the top of the
// cgroup v2 tree mounted at `mount`; 0 where none is set.
unsigned cgroupCpuLimit(const std::string& mount, std::string_view path);

// The cgroup v2 path in the text of /proc/self/cgroup (its "0::" line); empty where there is
// none (cgroup v1 only).
std::string cgroupPathOf(std::string_view procSelfCgroup);
