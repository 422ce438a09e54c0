// Linux: the physical memory sysconf reports, or the memory limit of the process's control
// group where it is lower: a container (a Kubernetes pod, a Slurm job's cgroup) is killed when
// it passes its limit, whatever the machine has.
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <string>
#include <vector>

#include "listing/machine_memory.h"

namespace {

// The number a control group file holds; 0 for "max" (no limit) or no file.
std::uint64_t limitIn(const std::string& file) {
  std::ifstream in(file);
  std::string text;
  if (!std::getline(in, text)) return 0;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() ? value : 0;
}

// The memory limit files of the process's groups: cgroup v2's memory.max, v1's
// memory.limit_in_bytes, at the group's path and at the root a container sees as its own.
std::vector<std::string> limitFiles() {
  std::vector<std::string> files = {"/sys/fs/cgroup/memory.max",
                                    "/sys/fs/cgroup/memory/memory.limit_in_bytes"};
  std::ifstream groups("/proc/self/cgroup");
  for (std::string line; std::getline(groups, line);) {
    // "0::/path" (v2) or "4:memory:/path" (v1, the controllers separated by commas).
    const std::size_t first = line.find(':');
    const std::size_t second = line.find(':', first + 1);
    if (first == std::string::npos || second == std::string::npos) continue;
    const std::string controllers = line.substr(first + 1, second - first - 1);
    const std::string path = line.substr(second + 1);
    if (path.empty() || path == "/") continue;
    if (controllers.empty()) {
      files.push_back("/sys/fs/cgroup" + path + "/memory.max");
    } else if (("," + controllers + ",").find(",memory,") != std::string::npos) {
      files.push_back("/sys/fs/cgroup/memory" + path + "/memory.limit_in_bytes");
    }
  }
  return files;
}

}  // namespace

std::uint64_t usableMemory() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return 0;
  std::uint64_t memory = static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
  for (const std::string& file : limitFiles()) {
    const std::uint64_t limit = limitIn(file);
    if (limit != 0) memory = std::min(memory, limit);
  }
  return memory;
}
