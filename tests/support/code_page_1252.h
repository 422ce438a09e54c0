// The characters of Windows code page 1252, the ANSI code page of Western systems, for the
// tests and fuzz targets of the code page order.
#pragma once

#include <cstddef>

#include "analysis/prefix_fold.h"

// From byte 128 on; 0 for the five bytes that stand for no character.
inline CodePageCharacters codePage1252() {
  constexpr char32_t from128[32] = {
      0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  CodePageCharacters characters{};
  for (std::size_t b = 0; b < 32; ++b) characters[b] = from128[b];
  for (std::size_t b = 32; b < 128; ++b) characters[b] = static_cast<char32_t>(128 + b);
  return characters;
}
