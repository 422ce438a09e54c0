// Memory for the few large buffers of a run: the names and the sort items of a folder of
// millions of files take tens of megabytes, and filling them page by page costs a fault for
// every 4 KiB. Large blocks come straight from the platform, with the hint that they are
// worth backing with large pages where the platform has them; small ones from the heap.
#pragma once

#include <cstddef>
#include <new>
#include <utility>

// Platform memory of at least `bytes` (zero-filled), or std::bad_alloc.
void* allocateBulk(std::size_t bytes);
// Gives back memory from allocateBulk; `bytes` as asked for.
void releaseBulk(void* memory, std::size_t bytes);

// Blocks from this size on are bulk memory: below it the heap is as fast and wastes less.
constexpr std::size_t bulkThreshold = std::size_t{1} << 20;

// An allocator for the standard containers that holds large buffers in bulk memory.
template <class T>
struct BulkAllocator {
  using value_type = T;

  BulkAllocator() = default;
  template <class U>
  BulkAllocator(const BulkAllocator<U>&) noexcept {}

  T* allocate(std::size_t count) {
    const std::size_t bytes = count * sizeof(T);
    if (bytes >= bulkThreshold) return static_cast<T*>(allocateBulk(bytes));
    return static_cast<T*>(::operator new(bytes));
  }

  void deallocate(T* memory, std::size_t count) noexcept {
    const std::size_t bytes = count * sizeof(T);
    if (bytes >= bulkThreshold) {
      releaseBulk(memory, bytes);
    } else {
      ::operator delete(memory);
    }
  }

  // Elements made without a value are left as they are, not cleared: a large buffer is then
  // first written, and its fresh pages first touched, by whoever fills it, on as many threads
  // as fill it, instead of by one thread clearing it beforehand.
  template <class U>
  void construct(U* place) noexcept {
    ::new (static_cast<void*>(place)) U;
  }
  template <class U, class... Arguments>
  void construct(U* place, Arguments&&... arguments) {
    ::new (static_cast<void*>(place)) U(std::forward<Arguments>(arguments)...);
  }

  template <class U>
  bool operator==(const BulkAllocator<U>&) const noexcept {
    return true;
  }
};
