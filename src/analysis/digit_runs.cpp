#include <bit>
#include <cstdint>
#include <cstring>

#include "analysis/analysis.h"

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

constexpr std::uint64_t byteOnes = 0x0101010101010101ull;
constexpr std::uint64_t byteHighBits = 0x80 * byteOnes;

// Bit 7 of each byte of the result is set where that byte of the word is a digit. Adding to
// the low seven bits of a byte never carries into the next byte; bit 7 of the sum tells
// whether those bits reached '0', and whether they went past '9'.
std::uint64_t digitBytes(std::uint64_t word) {
  const std::uint64_t low7 = word & ~byteHighBits;
  const std::uint64_t fromZero = (low7 + (0x80 - '0') * byteOnes) & byteHighBits;
  const std::uint64_t pastNine = (low7 + (0x80 - '9' - 1) * byteOnes) & byteHighBits;
  return fromZero & ~pastNine & ~word;
}

// The place in the word of the first byte whose bit 7 is set in `marks` (not 0).
std::size_t firstMarkedByte(std::uint64_t marks) {
  if constexpr (std::endian::native == std::endian::little) {
    return static_cast<std::size_t>(std::countr_zero(marks)) / 8;
  } else {
    return static_cast<std::size_t>(std::countl_zero(marks)) / 8;
  }
}

// The first position at or after `from` that holds a digit (or, with wantDigit false, a
// non-digit); the name's size when there is none. Reports walk every name once per depth,
// so this looks at eight bytes at a time.
std::size_t findFirst(std::string_view name, std::size_t from, bool wantDigit) {
  std::size_t i = from;
  for (; i + 8 <= name.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, name.data() + i, sizeof word);
    const std::uint64_t digits = digitBytes(word);
    const std::uint64_t marks = wantDigit ? digits : ~digits & byteHighBits;
    if (marks != 0) return i + firstMarkedByte(marks);
  }
  for (; i < name.size(); ++i) {
    if (isDigit(name[i]) == wantDigit) return i;
  }
  return name.size();
}

}  // namespace

RunPosition nextRun(std::string_view name, std::size_t from) {
  const std::size_t begin = findFirst(name, from, true);
  if (begin == name.size()) return {};
  return {begin, findFirst(name, begin + 1, false)};
}

RunPosition findRun(std::string_view name, int n) {
  std::size_t from = 0;
  for (int counter = 1;; ++counter) {
    const RunPosition run = nextRun(name, from);
    if (!run.found() || counter == n) return run;
    from = run.end;
  }
}

std::string_view digitRun(std::string_view name, int n) {
  const RunPosition run = findRun(name, n);
  return name.substr(run.begin, run.end - run.begin);
}

std::string_view textBeforeRun(std::string_view name, int n) {
  const RunPosition run = findRun(name, n);
  return run.found() ? name.substr(0, run.begin) : std::string_view();
}

int depthCount(std::string_view name) {
  int count = 0;
  bool inRun = false;
  for (char c : name) {
    const bool digit = isDigit(c);
    if (digit && !inRun) ++count;
    inRun = digit;
  }
  return count;
}
