// Windows: the physical memory GlobalMemoryStatusEx reports.
#include <windows.h>

#include "listing/machine_memory.h"

std::uint64_t usableMemory() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  if (!GlobalMemoryStatusEx(&status)) return 0;
  return status.ullTotalPhys;
}
