// The list of file names a run works on, kept compact: all names in one byte buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class NameList {
 public:
  void add(std::string_view name) {
    entries_.push_back({bytes_.size(), name.size()});
    bytes_.append(name);
  }

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }

  // Names are numbered from 0 here.
  std::string_view operator[](std::size_t index) const {
    const Entry& entry = entries_[index];
    return std::string_view(bytes_.data() + entry.offset, entry.length);
  }

  void reserve(std::size_t names, std::size_t bytes) {
    entries_.reserve(names);
    bytes_.reserve(bytes);
  }

  std::size_t byteCount() const { return bytes_.size(); }

  // Puts the names in the order of the given indices (a permutation of 0 .. size - 1).
  void reorder(const std::vector<std::uint32_t>& order);

  void swap(NameList& other) noexcept {
    bytes_.swap(other.bytes_);
    entries_.swap(other.entries_);
  }

 private:
  struct Entry {
    std::size_t offset;
    std::size_t length;
  };
  std::string bytes_;
  std::vector<Entry> entries_;
};
