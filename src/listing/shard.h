// The share of a run's folders that one of several runs answers (--shard K/N), so that N runs
// over the same list or the same trees answer every folder exactly once between them.
// Platform-free: the same folder path gives the same shard on every machine.
#pragma once

#include <cstdint>
#include <string_view>

// FNV-1a (64 bits) of the path's bytes, its bits then mixed (the finalizer of MurmurHash3's
// 64-bit hash), so that the low bits that choose the shard depend on every byte.
std::uint64_t folderPathHash(std::string_view path);

struct Shard {
  std::uint64_t index = 0;  // from 0 to count - 1
  std::uint64_t count = 1;  // 1: every folder

  // Whether the folder, by its path as listed (with its last separator), is this shard's.
  bool holds(std::string_view folderPath) const {
    return count == 1 || folderPathHash(folderPath) % count == index;
  }
  bool isWhole() const { return count == 1; }
};
