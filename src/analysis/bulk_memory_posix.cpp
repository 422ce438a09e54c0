// Bulk memory on POSIX systems: anonymous mappings, aligned to the large page size and
// advised as worth large pages where the system has them (Linux: transparent huge pages).
#include <sys/mman.h>

#include <cstdint>

#include "analysis/bulk_memory.h"

namespace {

constexpr std::size_t largePage = std::size_t{2} << 20;

std::size_t roundUp(std::size_t bytes, std::size_t unit) { return (bytes + unit - 1) / unit * unit; }

}  // namespace

void* allocateBulk(std::size_t bytes) {
  // One large page more than needed, so that an aligned block fits; the rest is unmapped.
  const std::size_t length = roundUp(bytes, largePage);
  void* mapped =
      mmap(nullptr, length + largePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = roundUp(start, largePage);
  if (aligned > start) munmap(mapped, aligned - start);
  const std::size_t tail = largePage - (aligned - start);
  if (tail > 0) munmap(reinterpret_cast<void*>(aligned + length), tail);
  void* memory = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
  // Only a hint: without large pages nothing changes. The last large page that the block only
  // partly fills keeps small pages, else touching its first byte would take all of it.
  const std::size_t whole = bytes / largePage * largePage;
  if (whole > 0) madvise(memory, whole, MADV_HUGEPAGE);
#endif
  return memory;
}

void releaseBulk(void* memory, std::size_t bytes) { munmap(memory, roundUp(bytes, largePage)); }
