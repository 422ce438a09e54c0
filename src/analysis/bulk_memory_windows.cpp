// Bulk memory on Windows: committed pages from VirtualAlloc. Large pages need a privilege that
// ordinary accounts lack, so the ordinary page size is used.
#include <windows.h>

#include "analysis/bulk_memory.h"

void* allocateBulk(std::size_t bytes) {
  void* memory = VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (memory == nullptr) throw std::bad_alloc();
  return memory;
}

void releaseBulk(void* memory, std::size_t) { VirtualFree(memory, 0, MEM_RELEASE); }
