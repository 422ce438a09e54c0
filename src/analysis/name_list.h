// The list of file names a run works on, kept compact: all names in one byte buffer.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "analysis/bulk_memory.h"

// An order of a list's names: their indices, the first name in the order first. Its memory
// becomes the end positions of the list put in that order (NameList::reorder).
using NameOrder = std::vector<std::uint32_t, BulkAllocator<std::uint32_t>>;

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
  // The memory the list has taken for its names and end positions, used or not.
  std::size_t reservedBytes() const {
    return bytes_.capacity() + ends_.capacity() * sizeof(ends_[0]);
  }
  // The memory the names and their end positions take.
  std::size_t heldBytes() const { return bytes_.size() + ends_.size() * sizeof(ends_[0]); }

  // Puts the names in the order of the given indices (a permutation of 0 .. size - 1). The
  // order's memory is taken for the end positions.
  void reorder(NameOrder&& order);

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

  // Copies the names of `source` whose indices this list's ends hold from `first` to before
  // `last` into the list at byte `byte`, writing each one's end over its index.
  void writeInOrder(const NameList& source, std::size_t first, std::size_t last, std::size_t byte);

  std::vector<char, BulkAllocator<char>> bytes_;
  // The low 32 bits of where each name ends in bytes_; it starts where the one before it
  // ends. Four bytes per name keep a list of millions of names small.
  NameOrder ends_;
  // The names, in rising order, whose end passes the next multiple of 4 GiB: almost always
  // none.
  std::vector<std::size_t> wraps_;
};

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
