// Arithmetic on decimal digit strings of any length, kept apart from the tool's own number
// type so that the fuzz checks do not share its faults.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace decimal {

inline std::string withoutLeadingZeros(std::string_view digits) {
  const std::size_t first = digits.find_first_not_of('0');
  return first == std::string_view::npos ? "0" : std::string(digits.substr(first));
}

// -1, 0 or 1 as a is less than, equal to or greater than b, by value.
inline int compare(std::string_view a, std::string_view b) {
  const std::string x = withoutLeadingZeros(a);
  const std::string y = withoutLeadingZeros(b);
  if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
  return x < y ? -1 : (x > y ? 1 : 0);
}

inline std::string add(std::string_view a, std::string_view b) {
  std::string sum;
  int carry = 0;
  for (std::size_t i = 0; i < a.size() || i < b.size() || carry != 0; ++i) {
    int digit = carry;
    if (i < a.size()) digit += a[a.size() - 1 - i] - '0';
    if (i < b.size()) digit += b[b.size() - 1 - i] - '0';
    sum.push_back(static_cast<char>('0' + digit % 10));
    carry = digit / 10;
  }
  std::reverse(sum.begin(), sum.end());
  return withoutLeadingZeros(sum);
}

// a - b, for a >= b.
inline std::string subtract(std::string_view a, std::string_view b) {
  std::string difference;
  int borrow = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    int digit = a[a.size() - 1 - i] - '0' - borrow;
    if (i < b.size()) digit -= b[b.size() - 1 - i] - '0';
    borrow = digit < 0 ? 1 : 0;
    difference.push_back(static_cast<char>('0' + digit + 10 * borrow));
  }
  std::reverse(difference.begin(), difference.end());
  return withoutLeadingZeros(difference);
}

// The value plus one, written with at least the width of the given digits.
inline std::string next(std::string_view digits) {
  std::string value = add(digits, "1");
  if (value.size() < digits.size()) value.insert(0, digits.size() - value.size(), '0');
  return value;
}

inline bool isDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return c >= '0' && c <= '9';
  });
}

}  // namespace decimal
