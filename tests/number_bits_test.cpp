#include "analysis/number_bits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <vector>

// Numbers come and go at random, densely in one chunk (so that it turns into a bitmap and
// back into a list), sparsely in others and at the top of the range; the set holds what a
// std::set holds after every change.
TEST(NumberBits, HoldsWhatAnOrderedSetHolds) {
  std::mt19937_64 random(7);
  NumberBits bits;
  std::set<std::uint64_t> model;
  const auto expectSame = [&] {
    ASSERT_EQ(bits.size(), model.size());
    ASSERT_EQ(bits.empty(), model.empty());
    if (model.empty()) return;
    EXPECT_EQ(bits.first(), *model.begin());
    EXPECT_EQ(bits.last(), *model.rbegin());
    std::vector<std::uint64_t> seen;
    bits.forEach([&](std::uint64_t value) { seen.push_back(value); });
    EXPECT_EQ(seen, std::vector<std::uint64_t>(model.begin(), model.end()));
  };
  // Filling the dense chunk far past the bitmap's threshold, then emptying it below the list's.
  for (const int phase : {0, 1}) {
    for (int n = 0; n < 20000; ++n) {
      const auto kind = random() % 10;
      std::uint64_t value = 0;
      if (kind < 7) {
        value = 70000 + random() % 8000;  // one chunk, up to dense
      } else if (kind < 9) {
        value = random() % (std::uint64_t{1} << 40);
      } else {
        value = ~std::uint64_t{0} - random() % 3;
      }
      const bool adds = phase == 0 ? random() % 4 != 0 : random() % 4 == 0;
      if (adds) {
        EXPECT_EQ(bits.insert(value), model.insert(value).second);
      } else {
        EXPECT_EQ(bits.erase(value), model.erase(value) == 1);
      }
      EXPECT_EQ(bits.contains(value), model.contains(value));
      if (n % 500 == 0) expectSame();
      if (HasFailure()) return;
    }
    expectSame();
  }
  for (const std::uint64_t value : std::set<std::uint64_t>(model)) {
    EXPECT_TRUE(bits.erase(value));
    model.erase(value);
  }
  expectSame();
}
