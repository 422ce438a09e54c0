#include "analysis/name_list.h"

#include <algorithm>

#include "analysis/work_threads.h"

void NameList::reorder(NameOrder&& order) {
  // Copying into a fresh buffer keeps the names contiguous in their new order, which the
  // per-depth walks read front to back. A large list is copied in stripes of the new order on
  // several threads, each at the place the stripes before it end, which it learns from a first
  // pass over its stripe. The names are read in scattered order; asking for the memory of
  // names a few places ahead lets those reads overlap instead of waiting one after the other.
  constexpr std::size_t lookAhead = 16;
  const unsigned threads = threadsFor(order.size());
  const Stripes stripes{order.size(), threads};
  std::vector<std::size_t> firstByte(threads + 1, 0);
  if (threads > 1) {
    runOnThreads(threads, threads, [&](std::size_t t) {
      std::size_t bytes = 0;
      const std::size_t end = stripes.end(t);
      for (std::size_t i = stripes.begin(t); i < end; ++i) {
        if (i + lookAhead < end) __builtin_prefetch(&ends_[order[i + lookAhead]]);
        bytes += (*this)[order[i]].size();
      }
      firstByte[t + 1] = bytes;
    });
    for (std::size_t t = 0; t < threads; ++t) firstByte[t + 1] += firstByte[t];
  } else {
    firstByte[1] = bytes_.size();
  }

  NameList reordered;
  reordered.bytes_.resize(firstByte.back());  // not cleared: the threads touch its pages first
  reordered.ends_.swap(order);
  runOnThreads(threads, threads, [&](std::size_t t) {
    reordered.writeInOrder(*this, stripes.begin(t), stripes.end(t), firstByte[t]);
  });
  reordered.findWraps();
  swap(reordered);
}

void NameList::writeInOrder(const NameList& source, std::size_t first, std::size_t last,
                            std::size_t byte) {
  constexpr std::size_t lookAhead = 16;
  for (std::size_t i = first; i < last; ++i) {
    if (i + 2 * lookAhead < last) __builtin_prefetch(&source.ends_[ends_[i + 2 * lookAhead]]);
    if (i + lookAhead < last) __builtin_prefetch(source.namePointer(ends_[i + lookAhead]));
    const std::string_view name = source[ends_[i]];
    std::copy(name.begin(), name.end(), bytes_.data() + byte);
    byte += name.size();
    ends_[i] = static_cast<std::uint32_t>(byte);
  }
}
