// Work on a large name list split over a few threads: the sort, the widths of the numbers.
#pragma once

#include <algorithm>
#include <cstddef>
#include <thread>

#include "analysis/usable_cpus.h"

// Threads pay off from about this many names; below, starting them costs more than they save
// (measured on the folder mix: at 100,000 names they take a quarter off the whole report, at
// 10,000 they add a quarter).
inline constexpr std::size_t threadedFrom = std::size_t{1} << 15;

// The threads for a list of `size` names: one below threadedFrom, else one per CPU the process
// may use, up to eight, and beyond half a million names one more for each 65,536 names, up to
// sixteen. 100,000 names gain nothing from more than eight; a million gain about a fifth of
// their time from fifteen (the fresh pages that the padding, the sort and the sorted copy
// first touch are backed on more cores at once).
inline unsigned threadsFor(std::size_t size) {
  constexpr std::size_t mostForSmallLists = 8;
  constexpr std::size_t mostForLargeLists = 16;
  if (size < threadedFrom) return 1;
  const auto wanted =
      static_cast<unsigned>(std::clamp(size >> 16, mostForSmallLists, mostForLargeLists));
  return std::clamp(usableCpus(), 1u, wanted);
}

// A list of `size` items cut into `count` stripes of nearly the same length, one after the
// other, for one thread each.
struct Stripes {
  std::size_t size;
  std::size_t count;  // at least 1

  std::size_t begin(std::size_t t) const { return std::min(size, t * length()); }
  std::size_t end(std::size_t t) const { return std::min(size, (t + 1) * length()); }

 private:
  std::size_t length() const { return (size + count - 1) / count; }
};

// Runs run(context, i) for every i below `count`, on this thread and on up to `helpers` of
// the kept threads (work_threads.cpp); throws the first exception an item threw.
void runShared(unsigned helpers, std::size_t count, void (*run)(void* context, std::size_t i),
               void* context);

// Runs work(i) for every i below `count` on up to `threads` threads, this one included.
// The threads besides this one are kept from one call to the next: a report starts work on
// threads a hundred times and more, and starting a thread each time took several
// milliseconds of a run of a few dozen. This thread works too and never waits for a kept
// thread to become free: where the system gives fewer threads, or all are busy, the ones
// there are do all the work. Work that throws on any thread (std::bad_alloc, say) ends the
// call: no thread takes another item, and once none is left in the work the exception is
// thrown here, on the caller's thread.
template <class Work>
void runOnThreads(unsigned threads, std::size_t count, Work work) {
  const auto wanted = static_cast<unsigned>(std::clamp<std::size_t>(count, 1, threads));
  if (wanted == 1) {
    for (std::size_t i = 0; i < count; ++i) work(i);
    return;
  }
  runShared(
      wanted - 1, count, [](void* context, std::size_t i) { (*static_cast<Work*>(context))(i); },
      &work);
}
