// The contrast of two colours as WCAG 2 defines it, for the tests that hold the terminal and
// the HTML colours to their backgrounds.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>

struct Rgb {
  int red;
  int green;
  int blue;
};

// "#rrggbb" or "rrggbb".
inline Rgb rgbFromHex(std::string_view hex) {
  if (hex.starts_with('#')) hex.remove_prefix(1);
  auto component = [&](std::size_t at) {
    int value = 0;
    for (char c : hex.substr(at, 2)) {
      value = value * 16 + (c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
    }
    return value;
  };
  return {component(0), component(2), component(4)};
}

inline double relativeLuminance(Rgb colour) {
  auto linear = [](int component) {
    const double c = component / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(colour.red) + 0.7152 * linear(colour.green) + 0.0722 * linear(colour.blue);
}

// From 1 (the same lightness) to 21 (black on white).
inline double contrastRatio(Rgb a, Rgb b) {
  const double la = relativeLuminance(a);
  const double lb = relativeLuminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
