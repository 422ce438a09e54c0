#include "analysis/report_order.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "analysis/name_sort.h"

namespace {

constexpr PrefixFolding foldings[] = {PrefixFolding::codePage437, PrefixFolding::utf8};

int sign(int value) { return (value > 0) - (value < 0); }

}  // namespace

TEST(ReportOrder, ComparesRunsOfDigitsByTheirValue) {
  struct Case {
    const char* a;
    const char* b;
    int order;
  };
  const Case cases[] = {
      {"s9", "s10", -1},
      {"s10", "s100", -1},
      {"take_5_", "take_10_", -1},
      {"seq199_frame_", "seq00200_frame_", -1},
      {"s9", "s009", -1},  // one value: the fewer zeros first
      {"s0", "s00", -1},
      {"s00", "s1", -1},
      {"s9", "S9", 0},  // letters without regard to case
      {"s9a", "S9A", 0},
      {"s9", "s9a", -1},  // the shorter first
      {"s9", "s_", -1},   // a digit against another byte, as in the name order
      {"s100", "s_", -1},
      {"a1b2", "a1b10", -1},
      {"a2b1", "a10b0", -1},
      {"x12345678901234567890", "x12345678901234567891", -1},  // runs of any length
      {"", "0", -1},
      {"", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " " + c.b);
    for (const PrefixFolding folding : foldings) {
      EXPECT_EQ(sign(compareInReportOrder(c.a, c.b, folding)), c.order);
      EXPECT_EQ(sign(compareInReportOrder(c.b, c.a, folding)), -c.order);
    }
  }
  // Texts equal in the order still have one by their bytes.
  EXPECT_TRUE(reportOrderLess("S9", "s9", PrefixFolding::utf8));
  EXPECT_FALSE(reportOrderLess("s9", "S9", PrefixFolding::utf8));
}

// The series' keys hold their texts coded: the name sort of the coded texts must be the report
// order of the texts, and the texts must come back from their codes.
TEST(ReportOrder, CodedTextsSortInTheReportOrderAndComeBack) {
  const std::string alphabet = "0000123456789aAbB_.\xc3\xbc\xc3\x9c\x81\xfc";
  std::mt19937 random(25);
  for (const PrefixFolding folding : foldings) {
    for (int round = 0; round < 200; ++round) {
      std::vector<std::string> texts(40);
      RunCoding coding;
      for (std::string& text : texts) {
        const std::size_t length = random() % 12;
        for (std::size_t i = 0; i < length; ++i) text += alphabet[random() % alphabet.size()];
        coding.fit(text);
      }
      NameList coded;
      for (const std::string& text : texts) {
        std::string code;
        coding.appendCoded(code, text);
        coded.add(code);
        std::string back;
        coding.appendDecoded(back, code);
        ASSERT_EQ(back, text);
      }
      const NameOrder order = nameOrder(coded, folding);
      for (std::size_t i = 1; i < order.size(); ++i) {
        const std::string& before = texts[order[i - 1]];
        const std::string& after = texts[order[i]];
        ASSERT_LE(compareInReportOrder(before, after, folding), 0) << before << " | " << after;
      }
    }
  }
}
