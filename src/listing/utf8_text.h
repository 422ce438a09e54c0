// Telling UTF-8 text from other bytes, for the units that read names as characters.
#pragma once

#include <cstddef>
#include <string_view>

inline bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Whether the text is UTF-8 as far as characters go: every byte from 0xC0 starts a character
// with exactly as many continuation bytes as it announces, and no continuation byte stands
// alone.
inline bool isWellFormedUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t continuations = 0;
    if (lead >= 0xF8 || isContinuationByte(text[i])) return false;
    if (lead >= 0xF0) {
      continuations = 3;
    } else if (lead >= 0xE0) {
      continuations = 2;
    } else if (lead >= 0xC0) {
      continuations = 1;
    }
    for (++i; continuations > 0; --continuations, ++i) {
      if (i >= text.size() || !isContinuationByte(text[i])) return false;
    }
  }
  return true;
}
