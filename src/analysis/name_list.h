// The list of file names a run works on, kept compact: all names in one byte buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/bulk_memory.h"

class NameList {
 public:
  void add(std::string_view name) {
    bytes_.append(name);
    ends_.push_back(bytes_.size());
  }

  std::size_t size() const { return ends_.size(); }
  bool empty() const { return ends_.empty(); }

  // Names are numbered from 0 here.
  std::string_view operator[](std::size_t index) const {
    const std::size_t begin = index == 0 ? 0 : ends_[index - 1];
    return std::string_view(bytes_.data() + begin, ends_[index] - begin);
  }

  // Where the bytes of a name start, for reading them ahead of use.
  const char* namePointer(std::size_t index) const {
    return bytes_.data() + (index == 0 ? 0 : ends_[index - 1]);
  }

  void reserve(std::size_t names, std::size_t bytes) {
    ends_.reserve(names);
    bytes_.reserve(bytes);
  }

  std::size_t byteCount() const { return bytes_.size(); }

  // Puts the names in the order of the given indices (a permutation of 0 .. size - 1).
  void reorder(const std::vector<std::uint32_t>& order);

  // Drops the names `keep` answers false for, in place, keeping the others in order.
  template <class Keep>
  void keepOnly(Keep keep);

  void swap(NameList& other) noexcept {
    bytes_.swap(other.bytes_);
    ends_.swap(other.ends_);
  }

 private:
  std::basic_string<char, std::char_traits<char>, BulkAllocator<char>> bytes_;
  // Where each name ends in bytes_; it starts where the one before it ends. One number per
  // name keeps a list of millions of names small.
  std::vector<std::size_t, BulkAllocator<std::size_t>> ends_;
};

template <class Keep>
void NameList::keepOnly(Keep keep) {
  // Names only move towards the front, so each one is read before anything is written over it.
  std::size_t kept = 0;
  std::size_t keptEnd = 0;
  std::size_t begin = 0;
  for (std::size_t n = 0; n < ends_.size(); ++n) {
    const std::size_t end = ends_[n];
    const std::string_view name(bytes_.data() + begin, end - begin);
    begin = end;
    if (!keep(name)) continue;
    std::memmove(bytes_.data() + keptEnd, name.data(), name.size());
    keptEnd += name.size();
    ends_[kept++] = keptEnd;
  }
  ends_.resize(kept);
  bytes_.resize(keptEnd);
}
