#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

#include "analysis/usable_cpus.h"

namespace {

// The masks of the active processors of the given groups; empty where the system doesn't tell.
std::vector<std::uint64_t> activeMasksOf(const USHORT* groups, USHORT groupCount) {
  DWORD length = 0;
  if (GetLogicalProcessorInformationEx(RelationGroup, nullptr, &length) ||
      GetLastError() != ERROR_INSUFFICIENT_BUFFER || length == 0) {
    return {};
  }
  std::vector<std::uint64_t> room((length + sizeof(std::uint64_t) - 1) / sizeof(std::uint64_t));
  auto* information = reinterpret_cast<SYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX*>(room.data());
  if (!GetLogicalProcessorInformationEx(RelationGroup, information, &length) ||
      information->Relationship != RelationGroup) {
    return {};
  }
  // The groups' records follow one another past the declared one-element array.
  const PROCESSOR_GROUP_INFO* const groupInfo = information->Group.GroupInfo;
  const USHORT activeGroups = information->Group.ActiveGroupCount;
  std::vector<std::uint64_t> masks;
  for (USHORT g = 0; g < groupCount; ++g) {
    if (groups[g] >= activeGroups) continue;
    masks.push_back(static_cast<std::uint64_t>(groupInfo[groups[g]].ActiveProcessorMask));
  }
  return masks;
}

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
    // The CPUs of the groups it spans, where it names them all; else of every group.
    if (answered) {
      const unsigned cpus = cpusOfGroupMasks(activeMasksOf(groups, groupCount));
      if (cpus != 0) return cpus;
    }
    const DWORD all = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
    if (all != 0) return static_cast<unsigned>(all);
  }
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
    const std::uint64_t mask = process;
    return cpusOfGroupMasks({&mask, 1});
  }
  return std::max(std::thread::hardware_concurrency(), 1u);
}

}  // namespace

unsigned usableCpus() {
  static const unsigned cpus = workOutCpus();
  return cpus;
}
