// Decimal numbers written into and read back from the text of sort keys.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

// The digits `value` takes in decimal.
inline std::size_t decimalLength(std::size_t value) {
  std::size_t length = 1;
  for (; value >= 10; value /= 10) ++length;
  return length;
}

// Appends `value` in decimal, padded with zeros to `width` digits where it takes fewer.
inline void appendDecimal(std::string& out, std::size_t value, std::size_t width) {
  const std::size_t start = out.size();
  out.append(std::max(width, decimalLength(value)), '0');
  for (std::size_t i = out.size(); i > start; value /= 10) {
    out[--i] = static_cast<char>('0' + value % 10);
  }
}

// The value of a run of decimal digits.
inline std::size_t readDecimal(std::string_view digits) {
  std::size_t value = 0;
  for (const char c : digits) value = value * 10 + static_cast<std::size_t>(c - '0');
  return value;
}
