// An exact signed integer for the numbers of digit runs and the counts built from them.
// Values that fit in 64 bits are held as such; larger ones as decimal digits, so that a
// run of any length is compared, counted and shown exactly.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

class Number {
 public:
  Number() = default;
  Number(std::int64_t value) : small_(value) {}  // NOLINT: numbers mix freely with integers

  // Copies touch the digits only for a large value: the gap scan copies numbers for every
  // span, nearly all of them small.
  Number(const Number& other) : big_(other.big_), small_(other.small_), negative_(other.negative_) {
    if (big_) digits_ = other.digits_;
  }
  Number(Number&& other) noexcept
      : big_(other.big_), small_(other.small_), negative_(other.negative_) {
    if (big_) digits_ = std::move(other.digits_);
  }
  Number& operator=(const Number& other) {
    if (this != &other) assign(other, other.digits_);
    return *this;
  }
  Number& operator=(Number&& other) noexcept {
    if (this != &other) assign(other, std::move(other.digits_));
    return *this;
  }
  ~Number() = default;

  // The 64-bit cases are inline: the gap scan reads, adds and compares numbers for every
  // name of every depth.

  // The value of a run of decimal digits; leading zeros are ignored.
  static Number fromDigits(std::string_view digits) {
    std::size_t first = 0;
    while (first + 1 < digits.size() && digits[first] == '0') ++first;
    if (digits.size() - first >= 19) return fromLongDigits(digits.substr(first));
    std::int64_t value = 0;
    for (std::size_t i = first; i < digits.size(); ++i) value = value * 10 + (digits[i] - '0');
    return Number(value);
  }

  friend Number operator+(const Number& a, const Number& b) {
    std::int64_t sum;
    if (!a.big_ && !b.big_ && !__builtin_add_overflow(a.small_, b.small_, &sum)) return Number(sum);
    return exactSum(a, b);
  }
  friend Number operator-(const Number& a, const Number& b) {
    std::int64_t difference;
    if (!a.big_ && !b.big_ && !__builtin_sub_overflow(a.small_, b.small_, &difference)) {
      return Number(difference);
    }
    return exactDifference(a, b);
  }
  Number& operator+=(const Number& other) { return *this = *this + other; }

  friend bool operator==(const Number& a, const Number& b) {
    if (!a.big_ && !b.big_) return a.small_ == b.small_;
    return a.big_ == b.big_ && a.negative_ == b.negative_ && a.digits_ == b.digits_;
  }
  friend std::strong_ordering operator<=>(const Number& a, const Number& b) {
    if (!a.big_ && !b.big_) return a.small_ <=> b.small_;
    return exactOrder(a, b);
  }

  bool isNegative() const { return big_ ? negative_ : small_ < 0; }

  // The value, when it fits in 64 bits.
  std::optional<std::int64_t> smallValue() const {
    if (big_) return std::nullopt;
    return small_;
  }

  // Appends the decimal digits of the magnitude, with leading zeros up to `width` digits.
  void appendDigits(std::string& out, std::size_t width = 0) const;

  // The quotient of a value of at least 0 by a divisor from 1 to 10^9, rounded down, and the
  // remainder: the steps of frame ranges.
  Number dividedBy(std::int64_t divisor, std::int64_t& remainder) const;

 private:
  template <class Digits>
  void assign(const Number& other, Digits&& digits) {
    big_ = other.big_;
    small_ = other.small_;
    negative_ = other.negative_;
    if (big_) {
      digits_ = std::forward<Digits>(digits);
    } else {
      digits_.clear();
    }
  }

  static Number fromLongDigits(std::string_view significant);
  static Number exactSum(const Number& a, const Number& b);
  static Number exactDifference(const Number& a, const Number& b);
  static std::strong_ordering exactOrder(const Number& a, const Number& b);
  static Number fromMagnitude(bool negative, std::string magnitude);
  std::string magnitude() const;

  // Exactly one form is in use: big_ is set only when the value does not fit in 64 bits.
  bool big_ = false;
  std::int64_t small_ = 0;
  bool negative_ = false;
  std::string digits_;  // magnitude without leading zeros, when big_
};

// The decimal text of v: no leading zeros ("0" for zero), "-" first when negative.
std::string numberText(const Number& v);

// The digits of v's magnitude with leading zeros up to w digits (never cut), "-" first when
// v is negative.
std::string paddedNumber(const Number& v, std::size_t w);
