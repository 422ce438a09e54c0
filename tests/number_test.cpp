/*
 * Checks the arithmetic, ordering and text of Number on values inside 64 bits and far beyond them.
 * Long operands come from decimal strings through fromDigits, since no integer literal could hold
 * them, and sums and differences are compared as text. Several cases step over
 * 9223372036854775807, the largest signed 64-bit value, in both directions.
 */
#include "analysis/number.h"

#include <gtest/gtest.h>

TEST(Number, ShowsAndPadsValues) {
  struct Case {
    Number value;
    std::size_t width;
    const char* text;
    const char* padded;
  };
  // The width counts digits without the minus sign, so -5 at width 3 gives "-005". It is a
  // minimum, so 1234 at width 2 stays whole. Zeros in front are dropped by fromDigits and come
  // back only through the width.
  const Case cases[] = {
      {7, 3, "7", "007"},
      {1234, 2, "1234", "1234"},
      {0, 1, "0", "0"},
      {-5, 3, "-5", "-005"},
      {Number::fromDigits("0042"), 4, "42", "0042"},
      {Number::fromDigits("000"), 1, "0", "0"},
      {Number::fromDigits("20231225143000"), 16, "20231225143000", "0020231225143000"},
      {Number::fromDigits("99999999999999999999999999999999999999991"), 42,
       "99999999999999999999999999999999999999991", "099999999999999999999999999999999999999991"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(numberText(c.value), c.text);
    EXPECT_EQ(paddedNumber(c.value, c.width), c.padded);
  }
}

TEST(Number, CountsExactlyAcrossSixtyFourBits) {
  struct Case {
    const char* a;
    const char* b;
    const char* sum;
    const char* difference;
  };
  const Case cases[] = {
      {"5", "3", "8", "2"},
      {"9223372036854775807", "1", "9223372036854775808", "9223372036854775806"},
      {"18446744073709551615", "18446744073709551615", "36893488147419103230", "0"},
      {"1", "10000000000000000000", "10000000000000000001", "-9999999999999999999"},
      {"100000000000000000000000000000000000000", "1", "100000000000000000000000000000000000001",
       "99999999999999999999999999999999999999"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " " + c.b);
    const Number a = Number::fromDigits(c.a);
    const Number b = Number::fromDigits(c.b);
    EXPECT_EQ(numberText(a + b), c.sum);
    EXPECT_EQ(numberText(a - b), c.difference);
    // Goes through the difference and back: 1 - 10000000000000000000 falls below the signed 64-bit
    // range, and adding b again must give exactly 1.
    EXPECT_EQ(a - b + b, a);
  }
}

TEST(Number, OrdersAndComparesOneValueOneWay) {
  const Number big = Number::fromDigits("9223372036854775808");
  const Number max = Number::fromDigits("9223372036854775807");
  EXPECT_LT(max, big);
  EXPECT_GT(big, max);
  EXPECT_EQ(big - 1, max);  // back to 64 bits compares equal to a value that always was
  EXPECT_LT(Number(-1) - big, Number(0));
  // The left side is -18446744073709551617 and the right -9223372036854775809: among negative
  // values the larger magnitude orders lower.
  EXPECT_LT(Number(-1) - big - big, Number(-1) - big);
  EXPECT_EQ(Number::fromDigits("000000000000000000000000000000000000000000000012"), Number(12));

  // A number that held a large value and is given a small one, by copy or by move, is that
  // small value; and the other way round.
  const Number small(42);
  Number copied = big;
  copied = small;
  EXPECT_EQ(copied, small);
  EXPECT_EQ(numberText(copied), "42");
  Number moved = big;
  moved = Number(42);
  EXPECT_EQ(moved, small);
  copied = big;
  EXPECT_EQ(copied, big);
  EXPECT_EQ(numberText(copied), "9223372036854775808");
  // The temporary makes this a move assignment, while big keeps its value for the comparison.
  moved = Number(big);
  EXPECT_EQ(moved, big);
  EXPECT_EQ(Number(moved) - 1, max);
}
