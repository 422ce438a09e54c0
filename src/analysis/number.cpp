/*
 * Does exact decimal arithmetic on integers of any length. A value is held as 64 bits where it
 * fits and otherwise as a sign with a string of digits; sums work on magnitudes and leave the sign
 * to the caller, then pass through fromMagnitude, which picks the form. Order, padding and
 * division read either form.
 */
#include "analysis/number.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace {

using Limits = std::numeric_limits<std::int64_t>;

// Magnitudes are decimal digit strings without leading zeros ("0" for zero).

int compareMagnitudes(std::string_view a, std::string_view b) {
  // With no leading zeros the longer string is the larger, so "99" is below "100" though it sorts
  // after it as text.
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  const int order = a.compare(b);
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

std::string addMagnitudes(std::string_view a, std::string_view b) {
  std::string sum;
  sum.reserve(std::max(a.size(), b.size()) + 1);
  int carry = 0;
  // Digits are built from the lowest up and reversed at the end. 95 + 7 gives 2, 0 and then the
  // last carry, 1: "102".
  for (std::size_t i = 0; i < a.size() || i < b.size() || carry != 0; ++i) {
    int digit = carry;
    if (i < a.size()) digit += a[a.size() - 1 - i] - '0';
    if (i < b.size()) digit += b[b.size() - 1 - i] - '0';
    sum.push_back(static_cast<char>('0' + digit % 10));
    carry = digit / 10;
  }
  std::reverse(sum.begin(), sum.end());
  return sum;
}

// a - b for a >= b.
std::string subtractMagnitudes(std::string_view a, std::string_view b) {
  std::string difference;
  difference.reserve(a.size());
  int borrow = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    int digit = (a[a.size() - 1 - i] - '0') - borrow;
    if (i < b.size()) digit -= b[b.size() - 1 - i] - '0';
    // 100 - 1 yields 9, 9, 0 from the lowest digit up; the top zero is then stripped to keep the
    // form without leading zeros. With a < b the last borrow would be lost.
    borrow = digit < 0 ? 1 : 0;
    difference.push_back(static_cast<char>('0' + digit + 10 * borrow));
  }
  while (difference.size() > 1 && difference.back() == '0') difference.pop_back();
  std::reverse(difference.begin(), difference.end());
  return difference;
}

}  // namespace

// The digits must have no leading zeros, since the range check compares lengths first.
Number Number::fromLongDigits(std::string_view significant) {
  return fromMagnitude(false, std::string(significant));
}

Number Number::fromMagnitude(bool negative, std::string magnitude) {
  // Zero has no sign, so that -5 + 5 gives the same value as 5 - 5.
  if (magnitude == "0") negative = false;
  // Back to 64 bits where the value fits, so that each value has one form.
  constexpr std::string_view maxMagnitude = "9223372036854775807";
  constexpr std::string_view minMagnitude = "9223372036854775808";
  const std::string_view limit = negative ? minMagnitude : maxMagnitude;
  if (compareMagnitudes(magnitude, limit) <= 0) {
    std::uint64_t value = 0;
    for (char c : magnitude) value = value * 10 + static_cast<std::uint64_t>(c - '0');
    // Negating while unsigned lets 9223372036854775808 become the lowest 64-bit value without
    // signed overflow.
    return Number(negative ? static_cast<std::int64_t>(0 - value) : static_cast<std::int64_t>(value));
  }
  Number number;
  number.big_ = true;
  number.negative_ = negative;
  number.digits_ = std::move(magnitude);
  return number;
}

std::string Number::magnitude() const {
  if (big_) return digits_;
  // The lowest 64-bit value has no positive signed counterpart, so the negation is done unsigned.
  const std::uint64_t value = small_ < 0 ? 0 - static_cast<std::uint64_t>(small_)
                                         : static_cast<std::uint64_t>(small_);
  char buffer[24];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  return std::string(buffer, end);
}

Number Number::exactSum(const Number& a, const Number& b) {
  const bool aNegative = a.isNegative();
  const bool bNegative = b.isNegative();
  const std::string aMagnitude = a.magnitude();
  const std::string bMagnitude = b.magnitude();
  if (aNegative == bNegative) {
    return Number::fromMagnitude(aNegative, addMagnitudes(aMagnitude, bMagnitude));
  }
  // Signs differ, so the smaller magnitude is taken from the larger, whose sign wins: 3 + -8 is
  // -(8 - 3) = -5.
  if (compareMagnitudes(aMagnitude, bMagnitude) >= 0) {
    return Number::fromMagnitude(aNegative, subtractMagnitudes(aMagnitude, bMagnitude));
  }
  return Number::fromMagnitude(bNegative, subtractMagnitudes(bMagnitude, aMagnitude));
}

Number Number::exactDifference(const Number& a, const Number& b) {
  // The sign is flipped through fromMagnitude because the lowest 64-bit value, negated, needs the
  // long form, and a zero must stay unsigned.
  return a + Number::fromMagnitude(!b.isNegative(), b.magnitude());
}

std::strong_ordering Number::exactOrder(const Number& a, const Number& b) {
  const bool aNegative = a.isNegative();
  const bool bNegative = b.isNegative();
  if (aNegative != bNegative) return aNegative ? std::strong_ordering::less : std::strong_ordering::greater;
  int order = compareMagnitudes(a.magnitude(), b.magnitude());
  // Among negatives the larger magnitude is the lesser: 3 < 5, but -3 > -5.
  if (aNegative) order = -order;
  return order < 0 ? std::strong_ordering::less
                   : (order > 0 ? std::strong_ordering::greater : std::strong_ordering::equal);
}

void Number::appendDigits(std::string& out, std::size_t width) const {
  char buffer[24];
  std::string_view digits;
  if (big_) {
    digits = digits_;
  } else {
    const std::uint64_t value = small_ < 0 ? 0 - static_cast<std::uint64_t>(small_)
                                           : static_cast<std::uint64_t>(small_);
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    digits = std::string_view(buffer, static_cast<std::size_t>(end - buffer));
  }
  // The width counts digits only and never truncates; -5 at width 3 becomes "-005" once
  // paddedNumber has put the sign in front.
  if (digits.size() < width) out.append(width - digits.size(), '0');
  out.append(digits);
}

Number Number::dividedBy(std::int64_t divisor, std::int64_t& remainder) const {
  if (!big_) {
    remainder = small_ % divisor;
    return Number(small_ / divisor);
  }
  std::string quotient;
  quotient.reserve(digits_.size());
  std::int64_t rest = 0;
  for (const char c : digits_) {
    // Long division, digit by digit: 105 by 7 takes 1 (no digit yet), 10 (digit 1, rest 3), 35
    // (digit 5, rest 0), giving 15. The divisor must be positive and small enough that ten times
    // the rest, plus a digit, fits 64 bits.
    rest = rest * 10 + (c - '0');
    if (!quotient.empty() || rest >= divisor) quotient.push_back(static_cast<char>('0' + rest / divisor));
    rest %= divisor;
  }
  remainder = rest;
  if (quotient.empty()) quotient.push_back('0');
  return fromMagnitude(false, std::move(quotient));
}

std::string numberText(const Number& v) { return paddedNumber(v, 0); }

std::string paddedNumber(const Number& v, std::size_t w) {
  std::string text;
  if (v.isNegative()) text.push_back('-');
  v.appendDigits(text, w);
  return text;
}
