/*
 * Checks how a name is split into runs of ASCII digits: the run at a given depth, the text before
 * it, and the number of runs.
 */
#include <gtest/gtest.h>

#include "analysis/analysis.h"

TEST(DigitRuns, FindEachDepth) {
  struct Case {
    const char* name;
    int depth;
    const char* run;
    const char* before;
  };
  // Depth counts runs from the left, starting at 1, and the text before a run includes the earlier
  // runs. Leading zeros stay, and a depth past the last run gives two empty strings.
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
