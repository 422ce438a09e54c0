#include "report/frame_strip.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Positions count from 0 at the sequence's first number, and last is part of the gap: in img01 to
// img11, {6, 7} means 07 and 08.
struct Gap {
  std::uint64_t first;
  std::uint64_t last;
};

// Gaps go in by ascending position without overlap, between reset and finish; the segments are
// read only after finish.
std::vector<StripSegment> segmentsOf(std::uint64_t count, const std::vector<Gap>& gaps) {
  StripGeometry geometry;
  geometry.reset(count);
  for (const Gap& gap : gaps) geometry.addGap(gap.first, gap.last);
  geometry.finish();
  return geometry.segments();
}

// One line a segment: its columns with the right one excluded, then its missing numbers with the
// last one included.
std::string shown(const std::vector<StripSegment>& segments) {
  std::ostringstream text;
  for (const StripSegment& s : segments) {
    text << '[' << s.left << ',' << s.right << ") shade " << s.shade << ": " << s.firstMissing
         << '-' << s.lastMissing << ' ' << s.missing << '\n';
  }
  return text.str();
}

}  // namespace

TEST(FrameStrip, DrawsEachGapOfAShortSequenceAtItsColumns) {
  struct Case {
    const char* what;
    std::uint64_t count;
    std::vector<Gap> gaps;
    std::string segments;
  };
  // Both edges round down: gap {3, 3} of 11 runs from 3 * 720 / 11 = 196.4 to 4 * 720 / 11 =
  // 261.8, so [196,261).
  const Case cases[] = {
      // img01..03[04]05..06[07-08]09..11: each number 720 / 11 columns wide.
      {"the worked example",
       11,
       {{3, 3}, {6, 7}},
       "[196,261) shade 0: 3-3 1\n[392,523) shade 0: 6-7 2\n"},
      {"one column per number",
       720,
       {{0, 0}, {2, 5}, {719, 719}},
       "[0,1) shade 0: 0-0 1\n[2,6) shade 0: 2-5 4\n[719,720) shade 0: 719-719 1\n"},
      {"a complete sequence", 1, {}, ""},
      {"one present number at each end", 3, {{1, 1}}, "[240,480) shade 0: 1-1 1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(shown(segmentsOf(c.count, c.gaps)), c.segments);
  }
}

TEST(FrameStrip, ShadesTheColumnsOfAMillionNumbersByTheShareMissing) {
  // A column stands for 1388 or 1389 numbers: column c from ceil(c * 1000000 / 720) on.
  const std::vector<Gap> gaps = {
      {1000, 2000},      // 389 of column 0's 1389 and 612 of column 1's 1389: both over 1/4
      {100000, 199999},  // columns 72 to 143 exactly
      {200000, 200000},  // one number in a million, in column 144
      {499999, 500001},  // three across columns 359 and 360
  };
  // Neighbouring columns of one gap and shade join, as 0 and 1 do; column 144 touches the segment
  // before it but stays apart, since its shade differs.
  EXPECT_EQ(shown(segmentsOf(1000000, gaps)),
            "[0,2) shade 5: 1000-2000 1001\n"
            "[72,144) shade 0: 100000-199999 100000\n"
            "[144,145) shade 1: 200000-200000 1\n"
            "[359,361) shade 1: 499999-500001 3\n");
}

TEST(FrameStrip, NeverDrawsTwoSegmentsInAColumn) {
  // Gaps of every size at irregular places, over as many numbers as the million-gap folder.
  const std::uint64_t count = 1999999;
  std::vector<Gap> gaps;
  std::uint64_t missing = 0;
  std::uint64_t seed = 12345;
  for (std::uint64_t at = 1; at < count - 1;) {
    // Unsigned arithmetic wraps modulo 2^64, and the fixed seed gives the same gaps on each run.
    seed = seed * 6364136223846793005u + 1442695040888963407u;
    // About one gap in seven can reach 40000 numbers, some 14 columns; the others have 1 to 3, so
    // many share a column.
    const std::uint64_t length = 1 + (seed >> 33) % ((seed >> 20) % 7 == 0 ? 40000 : 3);
    // The cap keeps the sequence's last number, at count - 1, present.
    const std::uint64_t last = std::min(at + length - 1, count - 2);
    gaps.push_back({at, last});
    missing += last - at + 1;
    // At least one present number stays between two gaps, so they never merge into one.
    at = last + 2 + (seed >> 45) % 5;
  }
  const std::vector<StripSegment> segments = segmentsOf(count, gaps);
  int column = 0;
  std::uint64_t drawn = 0;
  for (const StripSegment& s : segments) {
    // Starting no earlier than the previous segment's right edge rules out both overlap and
    // disorder.
    EXPECT_GE(s.left, column);
    EXPECT_LT(s.left, s.right);
    EXPECT_GE(s.shade, 0);
    EXPECT_LE(s.shade, STRIP_SHADES);
    column = s.right;
    drawn += s.missing;
  }
  EXPECT_LE(column, STRIP_WIDTH);
  // Equal sums show that no missing number is dropped or counted twice when gaps share a column.
  EXPECT_EQ(drawn, missing);
}

// 2,006 numbers missing of 2,000,000, spread evenly: every column misses a number or more, and
// every one is shaded as the sparsest share, none left as a full column.
TEST(FrameStrip, ShadesEveryColumnOfASparselyMissingSequence) {
  StripGeometry geometry;
  const std::uint64_t count = 2'000'000;
  geometry.reset(count);
  const std::uint64_t step = count / 2'006;
  for (std::uint64_t i = 0; i < 2'006; ++i) geometry.addGap(i * step + 500, i * step + 500);
  geometry.finish();
  int covered = 0;
  for (const StripSegment& s : geometry.segments()) {
    EXPECT_EQ(s.shade, 1);
    covered += s.right - s.left;
  }
  EXPECT_EQ(covered, STRIP_WIDTH);
}

TEST(FrameStrip, ShadesShares) {
  struct Case {
    std::uint64_t missing;
    std::uint64_t size;
    int shade;
  };
  // An exact quarter is still shade 4; the 389 of 1389 in the million-number test, 28%, is already
  // 5.
  const Case cases[] = {{1, 1000000, 1}, {1, 100, 1}, {2, 100, 2}, {1, 30, 2}, {1, 10, 3},
                        {1, 4, 4},       {1, 2, 5},   {3, 5, 5},   {2, 3, 6},  {99, 100, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.missing << " of " << c.size);
    EXPECT_EQ(shareShade(c.missing, c.size), c.shade);
  }
}

TEST(FrameStrip, WritesARectangleWithTheNumbersOfEachSegment) {
  const auto strip = [](const SeriesTotals& whole, const std::vector<NumberSpan>& spans,
                        std::size_t width) {
    StripWriter writer;
    std::string rectangles;
    SeriesHead head;
    head.width = width;
    writer.begin(head, whole, rectangles);
    for (const NumberSpan& span : spans) writer.add(span);
    writer.end();
    return rectangles;
  };
  // 1001 to 1100: 7.2 columns a number.
  EXPECT_EQ(
      strip({{}, 1001, 1100, 7}, {{1001, 1012, true}, {1013, 1019, false}, {1020, 1100, true}}, 4),
      "<rect x=\"86\" width=\"50\"><title>1013-1019</title></rect>");
  // A million numbers: a column of several gaps says how many of its numbers are missing.
  EXPECT_EQ(
      strip({{}, 1, 1000000, 2},
            {{1, 9, true}, {10, 10, false}, {11, 19, true}, {20, 20, false}, {21, 1000000, true}},
            7),
      "<rect x=\"0\" width=\"1\" class=\"p1\"><title>0000010-0000020: 2 missing</title>"
      "</rect>");
  // Numbers beyond 64 bits, and more of them than 2^53: drawn in units of many numbers.
  const Number first = Number::fromDigits("100000000000000000000000000000");
  const Number last = Number::fromDigits("900000000000000000000000000000");
  const std::string huge =
      strip({{}, first, last, last - first - 1},
            {{first, first, true}, {first + 1, last - 1, false}, {last, last, true}}, 30);
  EXPECT_EQ(huge,
            "<rect x=\"0\" width=\"719\"><title>100000000000000000000000000001-"
            "898888888888889999999999999999</title></rect><rect x=\"719\" width=\"1\" "
            "class=\"p7\"><title>898888888888890000000000000000-899999999999999999999999999999"
            "</title></rect>");
  // Drawn in units, the titles still name the numbers exactly: not the first number of a unit,
  // nor the count of whole units.
  const Number end = first + Number::fromDigits("1152921504606846976");  // 2^60 on
  const std::string exact = strip({{}, first, end, 4},
                                  {{first, first + 4, true},
                                   {first + 5, first + 5, false},
                                   {first + 6, first + 6, true},
                                   {first + 7, first + 9, false},
                                   {first + 10, end, true}},
                                  30);
  EXPECT_EQ(exact,
            "<rect x=\"0\" width=\"1\" class=\"p1\"><title>100000000000000000000000000005-"
            "100000000000000000000000000009: 4 missing</title></rect>");
}
