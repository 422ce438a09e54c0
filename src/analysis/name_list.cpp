#include "analysis/name_list.h"

#include <algorithm>
#include <numeric>

#include "analysis/work_threads.h"

void NameList::reorder(const std::vector<std::uint32_t>& order) {
  // Copying into a fresh buffer keeps the names contiguous in their new order, which the
  // per-depth walks read front to back. A large list is copied in stripes of the new order on
  // several threads, each at the place the stripes before it end. The names are read in
  // scattered order; asking for the memory of names a few places ahead lets those reads
  // overlap instead of waiting one after the other.
  constexpr std::size_t lookAhead = 16;
  const unsigned threads = threadsFor(order.size());
  const Stripes stripes{order.size(), threads};
  std::vector<std::size_t> firstByte(threads + 1, 0);
  if (threads > 1) {
    runOnThreads(threads, threads, [&](std::size_t t) {
      std::size_t bytes = 0;
      for (std::size_t i = stripes.begin(t); i < stripes.end(t); ++i) {
        bytes += (*this)[order[i]].size();
      }
      firstByte[t + 1] = bytes;
    });
  } else {
    firstByte[1] = bytes_.size();
  }
  std::partial_sum(firstByte.begin(), firstByte.end(), firstByte.begin());
  NameList reordered;
  reordered.makeRoomForStripes(order.size(), firstByte.back());
  runOnThreads(threads, threads, [&](std::size_t t) {
    std::size_t byte = firstByte[t];
    const std::size_t end = stripes.end(t);
    for (std::size_t i = stripes.begin(t); i < end; ++i) {
      if (i + 2 * lookAhead < end) __builtin_prefetch(&ends_[order[i + 2 * lookAhead]]);
      if (i + lookAhead < end) __builtin_prefetch(namePointer(order[i + lookAhead]));
      const std::string_view name = (*this)[order[i]];
      std::copy(name.begin(), name.end(), reordered.bytes_.data() + byte);
      byte += name.size();
      reordered.ends_[i] = byte;
    }
  });
  swap(reordered);
}
