// The list of file names a run works on, kept compact: all names in one byte buffer.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "analysis/bulk_memory.h"
#include "analysis/work_threads.h"

// An order of a list's names: their indices, the first name in the order first. Its memory
// becomes the end positions of the list put in that order (NameList::reorder).
using NameOrder = std::vector<std::uint32_t, BulkAllocator<std::uint32_t>>;

// How reorder copies each name: as it is.
struct CopyName {
  std::size_t length(std::string_view name) const { return name.size(); }
  std::size_t write(std::string_view name, char* out) const {
    std::copy(name.begin(), name.end(), out);
    return name.size();
  }
};

class NameList {
 public:
  void add(std::string_view name) {
    bytes_.insert(bytes_.end(), name.begin(), name.end());
    noteEnd(ends_.size(), bytes_.size());
    ends_.push_back(static_cast<std::uint32_t>(bytes_.size()));
  }

  std::size_t size() const { return ends_.size(); }
  bool empty() const { return ends_.empty(); }

  // Names are numbered from 0 here.
  std::string_view operator[](std::size_t index) const {
    const std::size_t begin = beginOf(index);
    // The low 32 bits of the ends differ by the length: a name is shorter than 4 GiB.
    const std::uint32_t length = ends_[index] - (index == 0 ? 0 : ends_[index - 1]);
    return std::string_view(byteStart() + begin, length);
  }

  // Where the bytes of a name start, for reading them ahead of use.
  const char* namePointer(std::size_t index) const { return byteStart() + beginOf(index); }

  void reserve(std::size_t names, std::size_t bytes) {
    ends_.reserve(names);
    bytes_.reserve(bytes);
  }

  std::size_t byteCount() const { return bytes_.size(); }
  // The memory the names and their end positions take.
  std::size_t heldBytes() const { return bytes_.size() + ends_.size() * sizeof(ends_[0]); }

  // Puts the names in the given order, which may leave names out: the list becomes
  // `copy.write(name, out)` of each name of the order in turn, a name that takes
  // `copy.length(name)` bytes (at least 1). The order's memory is taken for the end positions.
  template <class Copy = CopyName>
  void reorder(NameOrder&& order, const Copy& copy = {});

  // What a rewrite answers for a name that is to be dropped.
  static constexpr std::size_t dropped = static_cast<std::size_t>(-1);

  // Rewrites the names front to back, in place, into names no longer than they were:
  // `rewrite(name, out)` writes the new name at `out`, which lies at or before the name's
  // own bytes, and answers its length, or `dropped`.
  template <class Rewrite>
  void rewriteShorter(Rewrite rewrite);

  // Makes the list `names` names of `bytes` bytes in all, to be written by writeStripe and
  // then finished by finishStripes. The room is not cleared first: its pages are touched
  // first by the threads that write it.
  void makeRoomForStripes(std::size_t names, std::size_t bytes) {
    ends_.resize(names);
    bytes_.resize(bytes);
  }

  // Writes the names of `source` from `first` to before `last` into this list, as its names
  // from `name` on and its bytes from `byteAt` on: `rewrite(name, out)` writes the new name at
  // `out` and answers its length, or `dropped`. Each stripe must be given exactly the room
  // its names take; stripes that don't overlap may be written at once on several threads.
  template <class Rewrite>
  void writeStripe(const NameList& source, std::size_t first, std::size_t last, std::size_t name,
                   std::size_t byteAt, Rewrite rewrite) {
    for (std::size_t n = first; n < last; ++n) {
      const std::size_t length = rewrite(source[n], bytes_.data() + byteAt);
      if (length == dropped) continue;
      byteAt += length;
      ends_[name++] = static_cast<std::uint32_t>(byteAt);
    }
  }

  // Once every stripe is written.
  void finishStripes() { findWraps(); }

  void swap(NameList& other) noexcept {
    bytes_.swap(other.bytes_);
    ends_.swap(other.ends_);
    wraps_.swap(other.wraps_);
  }

 private:
  // Where the bytes start; never null, so that a name's view points somewhere even while
  // every name is empty.
  const char* byteStart() const { return bytes_.empty() ? "" : bytes_.data(); }

  std::size_t endOf(std::size_t index) const {
    std::size_t end = ends_[index];
    if (!wraps_.empty()) {
      const auto passed = std::upper_bound(wraps_.begin(), wraps_.end(), index) - wraps_.begin();
      end += static_cast<std::size_t>(passed) << 32;
    }
    return end;
  }
  std::size_t beginOf(std::size_t index) const { return index == 0 ? 0 : endOf(index - 1); }

  // Where an end passes a multiple of 4 GiB its low bits fall below the end before it (a name
  // is at least 0 and less than 4 GiB long).
  void findWraps() {
    wraps_.clear();
    if (bytes_.size() >> 32 == 0) return;
    for (std::size_t n = 1; n < ends_.size(); ++n) {
      if (ends_[n] < ends_[n - 1]) wraps_.push_back(n);
    }
  }

  // Notes where the end of the name at `index`, at byte `end`, passes a multiple of 4 GiB.
  void noteEnd(std::size_t index, std::size_t end) {
    while ((end >> 32) > wraps_.size()) wraps_.push_back(index);
  }

  // Copies the names of `order` from `first` to before `last` into the list at byte `byte`,
  // writing each one's end over its place in the order.
  template <class Copy>
  void writeInOrder(const NameList& source, std::size_t first, std::size_t last, std::size_t byte,
                    const Copy& copy);

  std::vector<char, BulkAllocator<char>> bytes_;
  // The low 32 bits of where each name ends in bytes_; it starts where the one before it
  // ends. Four bytes per name keep a list of millions of names small.
  NameOrder ends_;
  // The names, in rising order, whose end passes the next multiple of 4 GiB: almost always
  // none.
  std::vector<std::size_t> wraps_;
};

template <class Copy>
void NameList::reorder(NameOrder&& order, const Copy& copy) {
  // Copying into a fresh buffer keeps the names contiguous in their new order, which the
  // per-depth walks read front to back. A large list is copied in stripes of the new order on
  // several threads, each at the place the stripes before it end, which it learns from a first
  // pass over its stripe. The names are read in scattered order; asking for the memory of
  // names a few places ahead lets those reads overlap instead of waiting one after the other.
  constexpr std::size_t lookAhead = 16;
  const unsigned threads = threadsFor(order.size());
  const Stripes stripes{order.size(), threads};
  std::vector<std::size_t> firstByte(threads + 1, 0);
  runOnThreads(threads, threads, [&](std::size_t t) {
    std::size_t bytes = 0;
    const std::size_t end = stripes.end(t);
    for (std::size_t i = stripes.begin(t); i < end; ++i) {
      if (i + lookAhead < end) __builtin_prefetch(&ends_[order[i + lookAhead]]);
      bytes += copy.length((*this)[order[i]]);
    }
    firstByte[t + 1] = bytes;
  });
  for (std::size_t t = 0; t < threads; ++t) firstByte[t + 1] += firstByte[t];

  NameList reordered;
  reordered.bytes_.resize(firstByte.back());  // not cleared: the threads touch its pages first
  reordered.ends_.swap(order);
  runOnThreads(threads, threads, [&](std::size_t t) {
    reordered.writeInOrder(*this, stripes.begin(t), stripes.end(t), firstByte[t], copy);
  });
  reordered.findWraps();
  swap(reordered);
}

template <class Rewrite>
void NameList::rewriteShorter(Rewrite rewrite) {
  // The names before this one take no more room than they did, so each name is written at
  // or before the place it is read from, and never over a name still to be read.
  std::size_t kept = 0;
  std::size_t keptEnd = 0;
  std::size_t begin = 0;
  for (std::size_t n = 0; n < ends_.size(); ++n) {
    const std::size_t end = endOf(n);
    const std::size_t length =
        rewrite(std::string_view(byteStart() + begin, end - begin), bytes_.data() + keptEnd);
    begin = end;
    if (length == dropped) continue;
    keptEnd += length;
    ends_[kept++] = static_cast<std::uint32_t>(keptEnd);
  }
  ends_.resize(kept);
  bytes_.resize(keptEnd);
  findWraps();
}

template <class Copy>
void NameList::writeInOrder(const NameList& source, std::size_t first, std::size_t last,
                            std::size_t byte, const Copy& copy) {
  constexpr std::size_t lookAhead = 16;
  for (std::size_t i = first; i < last; ++i) {
    if (i + 2 * lookAhead < last) __builtin_prefetch(&source.ends_[ends_[i + 2 * lookAhead]]);
    if (i + lookAhead < last) __builtin_prefetch(source.namePointer(ends_[i + lookAhead]));
    byte += copy.write(source[ends_[i]], bytes_.data() + byte);
    ends_[i] = static_cast<std::uint32_t>(byte);
  }
}
