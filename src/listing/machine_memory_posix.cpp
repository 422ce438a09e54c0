// POSIX: the physical memory sysconf reports.
#include <unistd.h>

#include "listing/machine_memory.h"

std::uint64_t usableMemory() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  // sysconf gives -1 on failure, which the casts below would turn into a huge count.
  if (pages <= 0 || pageSize <= 0) return 0;
  // Widened before multiplying: the product can overflow a 32-bit long.
  return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}
