#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/analysis.h"

TEST(DigitRuns, FindEachDepth) {
  struct Case {
    const char* name;
    int depth;
    const char* run;
    const char* before;
  };
  const Case cases[] = {
      {"a1b22c333.jpg", 1, "1", "a"},
      {"a1b22c333.jpg", 2, "22", "a1b"},
      {"a1b22c333.jpg", 3, "333", "a1b22c"},
      {"a1b22c333.jpg", 4, "", ""},
      {"0042.png", 1, "0042", ""},
      {"scan.txt", 1, "", ""},
      {"rev2.10.3", 2, "10", "rev2."},
      {"rev2.10.3", 3, "3", "rev2.10."},
      {"file99", 1, "99", "file"},
      {"x-5", 1, "5", "x-"},
      {"123", 1, "123", ""},
      {"123", 2, "", ""},
      {"", 1, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " at depth " + std::to_string(c.depth));
    EXPECT_EQ(digitRun(c.name, c.depth), c.run);
    EXPECT_EQ(textBeforeRun(c.name, c.depth), c.before);
  }
}

TEST(DigitRuns, CountDepths) {
  EXPECT_EQ(depthCount("a1b22c333.jpg"), 3);
  EXPECT_EQ(depthCount("0042.png"), 1);
  EXPECT_EQ(depthCount("scan.txt"), 0);
  EXPECT_EQ(depthCount("rev2.10.3"), 3);
  EXPECT_EQ(depthCount("\xd9\xa1\xef\xbc\x91.jpg"), 0);  // other scripts' digits are not digits
}

namespace {

// Every run of the name, found one byte at a time.
std::vector<std::string> runsOneByOne(const std::string& name) {
  std::vector<std::string> runs;
  std::string run;
  for (char c : name) {
    if (c >= '0' && c <= '9') {
      run.push_back(c);
    } else if (!run.empty()) {
      runs.push_back(run);
      run.clear();
    }
  }
  if (!run.empty()) runs.push_back(run);
  return runs;
}

void expectEveryRun(const std::string& name) {
  SCOPED_TRACE(name);
  const std::vector<std::string> runs = runsOneByOne(name);
  for (int depth = 1; depth <= static_cast<int>(runs.size()) + 1; ++depth) {
    const std::string expected = depth <= static_cast<int>(runs.size()) ? runs[static_cast<std::size_t>(depth - 1)] : "";
    EXPECT_EQ(digitRun(name, depth), expected) << "depth " << depth;
  }
  EXPECT_EQ(depthCount(name), static_cast<int>(runs.size()));
}

}  // namespace

// Long names are read several bytes at a time: runs that cross those steps, and the bytes
// next to the digits ("/" and ":", and high bytes whose low seven bits are digits).
TEST(DigitRuns, FindRunsInLongNames) {
  const char* const names[] = {
      "render_final_shot_0001234.exr",
      "12345678901234567890",
      "abcdefg1hijklmn2opqrstu3",
      "/:/:/:/:9/:/:/:/:0",
      "\xb0\xb9\xb5\xb0\xb9\xb5\xb0\xb9" "7\xb0\xb9\xb5\xb0\xb9\xb5\xb0\xb9",
      "\xaf\xba\xaf\xba\xaf\xba\xaf\xba\xaf\xba" "01234567" "\xaf\xba",
  };
  for (const char* name : names) expectEveryRun(name);

  const std::string alphabet = "0123456789/:a\xb0\xb9\xba\xaf";
  std::uint64_t state = 99;
  for (int i = 0; i < 2000; ++i) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    std::string name;
    for (std::size_t length = (state >> 33) % 41; name.size() < length;) {
      state = state * 6364136223846793005ull + 1442695040888963407ull;
      name.push_back(alphabet[(state >> 40) % alphabet.size()]);
    }
    expectEveryRun(name);
  }
}
