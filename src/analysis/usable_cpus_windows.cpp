#include <windows.h>

#include <algorithm>
#include <bit>
#include <thread>

#include "analysis/usable_cpus.h"

namespace {

unsigned workOutCpus() {
  // A process spread over several processor groups (Windows 11 and Server 2022 do that by
  // default on machines of more than 64 logical processors) may run on all of their CPUs; its
  // affinity mask then says nothing of the others.
  USHORT groups[4];
  USHORT groupCount = 4;
  const bool answered = GetProcessGroupAffinity(GetCurrentProcess(), &groupCount, groups) != 0;
  const bool spansGroups =
      answered ? groupCount > 1 : GetLastError() == ERROR_INSUFFICIENT_BUFFER;
  if (spansGroups) {
    const DWORD all = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
    if (all != 0) return static_cast<unsigned>(all);
  }
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
    return static_cast<unsigned>(std::popcount(static_cast<unsigned long long>(process)));
  }
  return std::max(std::thread::hardware_concurrency(), 1u);
}

}  // namespace

unsigned usableCpus() {
  static const unsigned cpus = workOutCpus();
  return cpus;
}
