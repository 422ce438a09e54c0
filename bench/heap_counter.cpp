// Replaces the global operator new and delete with counting ones around malloc and free, and
// takes the core's bulk memory from the same counted heap: the benchmark then measures the
// work on the names, with memory that earlier iterations have already touched.
#include "heap_counter.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "analysis/bulk_memory.h"

namespace {

std::atomic<std::size_t> inUse{0};
std::atomic<std::size_t> peak{0};

void* allocate(std::size_t size) {
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  const std::size_t now = inUse += malloc_usable_size(block);
  std::size_t seen = peak.load(std::memory_order_relaxed);
  while (now > seen && !peak.compare_exchange_weak(seen, now)) {
  }
  return block;
}

void release(void* block) {
  if (block == nullptr) return;
  inUse -= malloc_usable_size(block);
  std::free(block);
}

}  // namespace

std::size_t heapInUse() { return inUse; }
void resetHeapPeak() { peak = inUse.load(); }
std::size_t heapPeak() { return peak; }

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* block) noexcept { release(block); }
void operator delete[](void* block) noexcept { release(block); }
void operator delete(void* block, std::size_t) noexcept { release(block); }
void operator delete[](void* block, std::size_t) noexcept { release(block); }

void* allocateBulk(std::size_t bytes) { return allocate(bytes); }
void releaseBulk(void* memory, std::size_t) { release(memory); }
