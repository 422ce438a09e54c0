/*
 * Counts the CPUs of the affinity mask, then lowers that to the smallest quota found from the
 * process's cgroup up to the mount. The first call's result is kept for later ones.
 */
#include "analysis/usable_cpus_linux.h"

#include <sched.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <thread>

#include "analysis/usable_cpus.h"

namespace {

// A file that can't be opened gives an empty text, which cpusOfQuota takes as no limit and
// cgroupPathOf as no path.
std::string fileText(const std::string& path) {
  std::ifstream file(path);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

unsigned affinityCpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return static_cast<unsigned>(count);
  }
  // A mask larger than cpu_set_t (over 1,024 CPUs), or no answer.
  return std::max(std::thread::hardware_concurrency(), 1u);
}

unsigned workOutCpus() {
  unsigned cpus = affinityCpus();
  const std::string path = cgroupPathOf(fileText("/proc/self/cgroup"));
  if (!path.empty()) {
    const unsigned limit = cgroupCpuLimit("/sys/fs/cgroup", path);
    if (limit != 0) cpus = std::min(cpus, limit);
  }
  return std::max(cpus, 1u);
}

}  // namespace

std::string cgroupPathOf(std::string_view procSelfCgroup) {
  std::size_t start = 0;
  while (start < procSelfCgroup.size()) {
    std::size_t end = procSelfCgroup.find('\n', start);
    if (end == std::string_view::npos) end = procSelfCgroup.size();
    const std::string_view line = procSelfCgroup.substr(start, end - start);
    if (line.starts_with("0::")) return std::string(line.substr(3));
    start = end + 1;
  }
  return {};
}

unsigned cgroupCpuLimit(const std::string& mount, std::string_view path) {
  unsigned limit = 0;
  std::string at(path);
  for (;;) {
    while (at.size() > 1 && at.back() == '/') at.pop_back();
    // For "/a/b" the rounds read /a/b/cpu.max, /a/cpu.max and /cpu.max under the mount.
    const unsigned here = cpusOfQuota(fileText(mount + (at == "/" ? "" : at) + "/cpu.max"));
    // 0 means no limit here, so it must not enter the minimum.
    if (here != 0) limit = limit == 0 ? here : std::min(limit, here);
    if (at.empty() || at == "/") return limit;
    const std::size_t slash = at.rfind('/');
    // Without a slash the next round is the top: cutting at npos would keep the text whole and the
    // loop would never end.
    at = slash == 0 || slash == std::string::npos ? "/" : at.substr(0, slash);
  }
}

unsigned usableCpus() {
  static const unsigned cpus = workOutCpus();
  return cpus;
}
