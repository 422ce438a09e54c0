// Work on a large name list split over a few threads: the sort, the widths of the numbers.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

// Threads pay off from about this many names; below, starting them costs more than they save
// (measured on the folder mix: at 100,000 names they take a quarter off the whole report, at
// 10,000 they add a quarter).
inline constexpr std::size_t threadedFrom = std::size_t{1} << 15;

// The threads for a list of `size` names: one below threadedFrom, else up to eight, since more
// share the memory's bandwidth without gain.
inline unsigned threadsFor(std::size_t size) {
  constexpr unsigned mostThreads = 8;
  if (size < threadedFrom) return 1;
  return std::clamp(std::thread::hardware_concurrency(), 1u, mostThreads);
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

// Runs work(i) for every i below `count` on up to `threads` threads, this one included.
// Where the system gives fewer threads than asked for, or no memory for them, the ones there
// are do all the work. The work must not throw.
template <class Work>
void runOnThreads(unsigned threads, std::size_t count, Work work) {
  std::atomic<std::size_t> next{0};
  const auto worker = [&] {
    for (std::size_t i = next++; i < count; i = next++) work(i);
  };
  std::vector<std::thread> helpers;
  const auto wanted = static_cast<unsigned>(std::clamp<std::size_t>(count, 1, threads));
  try {
    // Room first: a failure to grow the vector once threads run would leave them unjoined,
    // which ends the process.
    helpers.reserve(wanted - 1);
    for (unsigned t = 1; t < wanted; ++t) helpers.emplace_back(worker);
  } catch (const std::system_error&) {
  } catch (const std::bad_alloc&) {
  }
  worker();
  for (std::thread& helper : helpers) helper.join();
}
