// Work split over a few threads, for the large lists of a run: the sort of a folder's names,
// the padding of their numbers.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

// The threads a large list is worked on with: threads pay off from a few tens of thousands of
// names on, and more than this many share the memory's bandwidth without gain.
inline unsigned workThreads() {
  constexpr unsigned most = 8;
  return std::clamp(std::thread::hardware_concurrency(), 1u, most);
}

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
  const unsigned wanted = static_cast<unsigned>(std::min<std::size_t>(threads, count));
  try {
    // Room first: a failure to grow the vector once threads run would leave them unjoined,
    // which ends the process.
    if (wanted > 1) helpers.reserve(wanted - 1);
    for (unsigned t = 1; t < wanted; ++t) helpers.emplace_back(worker);
  } catch (const std::system_error&) {
  } catch (const std::bad_alloc&) {
  }
  worker();
  for (std::thread& helper : helpers) helper.join();
}
