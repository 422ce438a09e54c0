#include <algorithm>
#include <cstdint>
#include <cstring>

#include "console/utf8_text.h"
#include "listing/listing.h"

namespace {

bool isC0OrDelete(unsigned char byte) { return byte < 32 || byte == 127; }

constexpr std::uint64_t everyByte = 0x0101010101010101;
constexpr std::uint64_t highBits = 0x8080808080808080;

// Whether one of the eight bytes is below 32 or is 127 (bytes from 128 up don't count). Exact:
// a byte below n makes (w - n) borrow into its high bit while ~w keeps it; the borrow of such
// a byte can only mark the bytes above it, which changes no answer.
bool holdsC0OrDelete(std::uint64_t w) {
  const std::uint64_t below32 = (w - 32 * everyByte) & ~w & highBits;
  const std::uint64_t deletes = w ^ (127 * everyByte);
  return (below32 | ((deletes - everyByte) & ~deletes & highBits)) != 0;
}
bool isC1(unsigned char byte) { return byte >= 0x80 && byte <= 0x9F; }

// A UTF-8 C1 control: C2 followed by 80 to 9F.
bool isUtf8C1(std::string_view text, std::size_t i) {
  return static_cast<unsigned char>(text[i]) == 0xC2 && i + 1 < text.size() &&
         isC1(static_cast<unsigned char>(text[i + 1]));
}

}  // namespace

bool hasControlBytes(std::string_view text) {
  // Eight bytes at a time: a listing or a list asks this of every name. A name of eight bytes
  // or more ends with the eight bytes before its end, which may overlap the word before; a
  // shorter one is filled up with a letter.
  const auto word = [&text](std::size_t at) {
    std::uint64_t w = 0;
    std::memcpy(&w, text.data() + at, sizeof w);
    return w;
  };
  std::uint64_t seen = 0;  // the bytes looked at, or-ed together
  if (text.size() >= 8) {
    for (std::size_t i = 0; i + 8 <= text.size(); i += 8) {
      const std::uint64_t w = word(i);
      if (holdsC0OrDelete(w)) return true;
      seen |= w;
    }
    if (text.size() % 8 != 0) {
      const std::uint64_t w = word(text.size() - 8);
      if (holdsC0OrDelete(w)) return true;
      seen |= w;
    }
  } else {
    std::uint64_t w = 'a' * everyByte;
    std::memcpy(&w, text.data(), text.size());
    if (holdsC0OrDelete(w)) return true;
    seen = w;
  }
  const bool highBytes = (seen & highBits) != 0;
  if (!highBytes) return false;
  if (!isWellFormedUtf8(text)) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return isC1(static_cast<unsigned char>(c)); });
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (isUtf8C1(text, i)) return true;
  }
  return false;
}

std::string maskControlBytes(std::string_view text) {
  const bool utf8 = isWellFormedUtf8(text);
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (isC0OrDelete(byte) || (!utf8 && isC1(byte))) {
      shown += '?';
    } else if (utf8 && isUtf8C1(text, i)) {
      shown += '?';
      ++i;  // the control's second byte
    } else {
      shown += static_cast<char>(byte);
    }
  }
  return shown;
}
