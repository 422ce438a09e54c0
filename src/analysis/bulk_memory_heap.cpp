// Bulk memory from the heap, for builds with AddressSanitizer: it watches the heap's blocks,
// not the platform's pages, and so catches a name list or a sort read or written past its end
// only here.
#include <cstdlib>

#include "analysis/bulk_memory.h"

void* allocateBulk(std::size_t bytes) {
  void* memory = std::calloc(bytes, 1);
  if (memory == nullptr) throw std::bad_alloc();
  return memory;
}

void releaseBulk(void* memory, std::size_t) { std::free(memory); }
