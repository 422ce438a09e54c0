// A set of numbers from 0 to 2^64 - 1 that takes little memory both for the frame numbers of a
// series, which are dense (a bit each), and for scattered ones (two bytes each, beside a
// chunk's own cost): the numbers are kept by their high bits in chunks of 65,536, each a
// sorted list of its numbers' low 16 bits while it holds few, a bitmap once it holds many.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

class NumberBits {
 public:
  // Whether the number was not in the set before.
  bool insert(std::uint64_t value);
  // Whether the number was in the set.
  bool erase(std::uint64_t value);
  bool contains(std::uint64_t value) const;

  bool empty() const { return count_ == 0; }
  std::size_t size() const { return count_; }
  // The least and the greatest number, of a set that isn't empty.
  std::uint64_t first() const { return first_; }
  std::uint64_t last() const { return last_; }

  // Calls `visit(value)` for every number, rising.
  template <class Visit>
  void forEach(Visit visit) const {
    for (const auto& [high, chunk] : chunks_) {
      const std::uint64_t base = high << chunkBits;
      if (chunk.bits.empty()) {
        for (const std::uint16_t low : chunk.lows) visit(base | low);
        continue;
      }
      for (std::size_t w = 0; w < chunk.bits.size(); ++w) {
        for (std::uint64_t word = chunk.bits[w]; word != 0; word &= word - 1) {
          visit(base | (w * 64 + static_cast<std::uint64_t>(std::countr_zero(word))));
        }
      }
    }
  }

 private:
  static constexpr unsigned chunkBits = 16;
  static constexpr std::size_t chunkSize = std::size_t{1} << chunkBits;
  // A chunk turns into a bitmap at this many numbers (where the list would take the bitmap's
  // memory), and back into a list at half as many, so that a number that comes and goes at
  // the threshold doesn't turn it back and forth.
  static constexpr std::size_t denseAt = chunkSize / 16;

  struct Chunk {
    std::vector<std::uint16_t> lows;  // rising, while `bits` is empty
    std::vector<std::uint64_t> bits;  // chunkSize bits, once dense
    std::size_t count = 0;
    std::uint64_t least() const;  // of the low bits of a chunk that isn't empty
    std::uint64_t greatest() const;
  };

  std::map<std::uint64_t, Chunk> chunks_;  // by the numbers' high bits
  std::size_t count_ = 0;
  std::uint64_t first_ = 0;
  std::uint64_t last_ = 0;
};
