// The list of file names a run works on, kept compact: all names in one byte buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/bulk_memory.h"

class NameList {
 public:
  void add(std::string_view name) {
    bytes_.insert(bytes_.end(), name.begin(), name.end());
    ends_.push_back(bytes_.size());
  }

  std::size_t size() const { return ends_.size(); }
  bool empty() const { return ends_.empty(); }

  // Names are numbered from 0 here.
  std::string_view operator[](std::size_t index) const {
    const std::size_t begin = index == 0 ? 0 : ends_[index - 1];
    return std::string_view(byteStart() + begin, ends_[index] - begin);
  }

  // Where the bytes of a name start, for reading them ahead of use.
  const char* namePointer(std::size_t index) const {
    return byteStart() + (index == 0 ? 0 : ends_[index - 1]);
  }

  void reserve(std::size_t names, std::size_t bytes) {
    ends_.reserve(names);
    bytes_.reserve(bytes);
  }

  std::size_t byteCount() const { return bytes_.size(); }

  // Puts the names in the order of the given indices (a permutation of 0 .. size - 1).
  void reorder(const std::vector<std::uint32_t>& order);

  // What a rewrite answers for a name that is to be dropped.
  static constexpr std::size_t dropped = static_cast<std::size_t>(-1);

  // Rewrites the names front to back, in place, into names no longer than they were:
  // `rewrite(name, out)` writes the new name at `out`, which lies at or before the name's
  // own bytes, and answers its length, or `dropped`.
  template <class Rewrite>
  void rewriteShorter(Rewrite rewrite);

  // Makes the list `names` names of `bytes` bytes in all, to be written by writeStripe. The
  // room is not cleared first: its pages are touched first by the threads that write it.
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
      ends_[name++] = byteAt;
    }
  }

  void swap(NameList& other) noexcept {
    bytes_.swap(other.bytes_);
    ends_.swap(other.ends_);
  }

 private:
  // Where the bytes start; never null, so that a name's view points somewhere even while
  // every name is empty.
  const char* byteStart() const { return bytes_.empty() ? "" : bytes_.data(); }

  std::vector<char, BulkAllocator<char>> bytes_;
  // Where each name ends in bytes_; it starts where the one before it ends. One number per
  // name keeps a list of millions of names small.
  std::vector<std::size_t, BulkAllocator<std::size_t>> ends_;
};

template <class Rewrite>
void NameList::rewriteShorter(Rewrite rewrite) {
  // The names before this one take no more room than they did, so each name is written at
  // or before the place it is read from, and never over a name still to be read.
  std::size_t kept = 0;
  std::size_t keptEnd = 0;
  std::size_t begin = 0;
  for (std::size_t n = 0; n < ends_.size(); ++n) {
    const std::size_t end = ends_[n];
    const std::size_t length =
        rewrite(std::string_view(byteStart() + begin, end - begin), bytes_.data() + keptEnd);
    begin = end;
    if (length == dropped) continue;
    keptEnd += length;
    ends_[kept++] = keptEnd;
  }
  ends_.resize(kept);
  bytes_.resize(keptEnd);
}
