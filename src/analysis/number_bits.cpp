/*
 * Adds, removes and looks up numbers in chunks picked by the bits above the low 16. An empty
 * `bits` marks a chunk as a list, and the methods branch on that. Inserting and erasing switch a
 * chunk between its two forms and keep the counts and the cached ends in step. A chunk that loses
 * its last number leaves the map, because the unbounded scans for its ends need one to find.
 */
#include "analysis/number_bits.h"

#include <algorithm>

std::uint64_t NumberBits::Chunk::least() const {
  if (bits.empty()) return lows.front();
  std::size_t w = 0;
  while (bits[w] == 0) ++w;
  return w * 64 + static_cast<std::uint64_t>(std::countr_zero(bits[w]));
}

std::uint64_t NumberBits::Chunk::greatest() const {
  if (bits.empty()) return lows.back();
  std::size_t w = bits.size() - 1;
  while (bits[w] == 0) --w;
  // With bit 5 the highest set in word 2, countl_zero gives 58 and the result is 128 + 63 - 58 =
  // 133.
  return w * 64 + 63 - static_cast<std::uint64_t>(std::countl_zero(bits[w]));
}

bool NumberBits::insert(std::uint64_t value) {
  Chunk& chunk = chunks_[value >> chunkBits];
  const auto low = static_cast<std::uint16_t>(value & (chunkSize - 1));
  if (chunk.bits.empty()) {
    // Numbers mostly come rising: the end of the list is looked at first.
    auto at = chunk.lows.end();
    // The last entry is at least `low` here, so lower_bound can't return the end and `at` can be
    // read.
    if (!chunk.lows.empty() && chunk.lows.back() >= low) {
      at = std::lower_bound(chunk.lows.begin(), chunk.lows.end(), low);
      if (*at == low) return false;
    }
    chunk.lows.insert(at, low);
    if (chunk.lows.size() >= denseAt) {
      chunk.bits.assign(chunkSize / 64, 0);
      for (const std::uint16_t l : chunk.lows) chunk.bits[l / 64] |= std::uint64_t{1} << (l % 64);
      chunk.lows = {};
    }
  } else {
    std::uint64_t& word = chunk.bits[low / 64];
    const std::uint64_t bit = std::uint64_t{1} << (low % 64);
    if ((word & bit) != 0) return false;
    word |= bit;
  }
  ++chunk.count;
  if (count_ == 0 || value < first_) first_ = value;
  if (count_ == 0 || value > last_) last_ = value;
  ++count_;
  return true;
}

bool NumberBits::erase(std::uint64_t value) {
  const auto found = chunks_.find(value >> chunkBits);
  if (found == chunks_.end()) return false;
  Chunk& chunk = found->second;
  const auto low = static_cast<std::uint16_t>(value & (chunkSize - 1));
  if (chunk.bits.empty()) {
    const auto at = std::lower_bound(chunk.lows.begin(), chunk.lows.end(), low);
    if (at == chunk.lows.end() || *at != low) return false;
    chunk.lows.erase(at);
  } else {
    std::uint64_t& word = chunk.bits[low / 64];
    const std::uint64_t bit = std::uint64_t{1} << (low % 64);
    if ((word & bit) == 0) return false;
    word &= ~bit;
    // The count still includes the number just removed: at 2,049 the chunk is left with 2,048 and
    // becomes a list.
    if (chunk.count - 1 <= denseAt / 2) {
      chunk.lows.clear();
      chunk.lows.reserve(denseAt / 2);
      for (std::size_t w = 0; w < chunk.bits.size(); ++w) {
        // Each step clears the lowest set bit, so the list comes out rising, as the binary
        // searches need.
        for (std::uint64_t rest = chunk.bits[w]; rest != 0; rest &= rest - 1) {
          const auto position = static_cast<std::size_t>(std::countr_zero(rest));
          chunk.lows.push_back(static_cast<std::uint16_t>(w * 64 + position));
        }
      }
      chunk.bits = {};
    }
  }
  --count_;
  if (--chunk.count == 0) chunks_.erase(found);
  if (count_ > 0 && value == first_) {
    first_ = (chunks_.begin()->first << chunkBits) | chunks_.begin()->second.least();
  }
  // Removing 70,000 from {5, 70,000} drops chunk 1, and the last becomes 5. An emptied set keeps
  // its old ends, which insert replaces when count_ is 0.
  if (count_ > 0 && value == last_) {
    last_ = (chunks_.rbegin()->first << chunkBits) | chunks_.rbegin()->second.greatest();
  }
  return true;
}

bool NumberBits::contains(std::uint64_t value) const {
  const auto found = chunks_.find(value >> chunkBits);
  if (found == chunks_.end()) return false;
  const Chunk& chunk = found->second;
  const auto low = static_cast<std::uint16_t>(value & (chunkSize - 1));
  if (chunk.bits.empty()) return std::binary_search(chunk.lows.begin(), chunk.lows.end(), low);
  return (chunk.bits[low / 64] >> (low % 64) & 1) != 0;
}
