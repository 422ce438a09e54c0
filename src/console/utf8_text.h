// Telling UTF-8 text from other bytes: the one test of the tool, for the masking of control
// characters, the wildcards' "?", the JSON answers' texts and the conversion to UTF-16 (which
// takes the three-byte form of a lone surrogate half too, on purpose: wide_text.h).
// Platform-free, header only.
#pragma once

#include <cstddef>
#include <string_view>

// The length of the well-formed UTF-8 sequence (one character) that starts at i, before the
// text's end, or 0 where the bytes there start none. Well-formed as the Unicode standard says
// (its table of well-formed byte sequences): no overlong form (C0, C1, E0 80-9F, F0 80-8F),
// no surrogate half (ED A0-BF), nothing past U+10FFFF (F4 90-BF, F5 to FF), no continuation
// byte alone and no sequence cut short.
inline std::size_t utf8SequenceLength(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) -> unsigned {
    return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0u;
  };
  const auto within = [](unsigned value, unsigned low, unsigned high) {
    return value >= low && value <= high;
  };
  const unsigned lead = byte(0);
  if (lead < 0x80) return 1;
  // The second byte's range depends on the lead.
  unsigned low = 0x80;
  unsigned high = 0xBF;
  std::size_t length = 0;
  if (within(lead, 0xC2, 0xDF)) {
    length = 2;
  } else if (within(lead, 0xE0, 0xEF)) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (within(lead, 0xF0, 0xF4)) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (!within(byte(1), low, high)) return 0;
  for (std::size_t k = 2; k < length; ++k) {
    if (!within(byte(k), 0x80, 0xBF)) return 0;
  }
  return length;
}

// Whether the whole text is well-formed UTF-8.
inline bool isWellFormedUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = utf8SequenceLength(text, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}
