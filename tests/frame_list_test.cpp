/*
 * Checks the text of frame lists in both directions: terms such as 1-10x3 are read into ranges or
 * refused with a problem text, and spans of numbers are written in a short form. The writer takes
 * one span at a time and a run may go on into the next span, so finish has to follow the last add.
 * The last test joins both directions by reading back what was written for pseudo-random spans.
 */
#include "analysis/frame_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The list's ranges as "first-last/step", joined with spaces.
std::string rangesOf(const FrameList& frames) {
  std::string shown;
  for (const FrameRange& range : frames) {
    if (!shown.empty()) shown += ' ';
    // The ends can have more digits than a built-in integer holds, so numberText writes them; the
    // step fits std::to_string.
    shown +=
        numberText(range.first) + "-" + numberText(range.last) + "/" + std::to_string(range.step);
  }
  return shown;
}

// The numbers added one span at a time, as the answers add their gaps.
std::string listOf(const std::vector<FrameRange>& spans) {
  std::string text;
  FrameListText list;
  // One list object and one text serve all the spans, which lets a run cross calls: 1-5x2, then 7,
  // then 9-13x2 come out as 1-13x2.
  for (const FrameRange& span : spans) list.add(span.first, span.last, span.step, text);
  list.finish(text);
  return text;
}

std::vector<FrameRange> singles(const std::vector<std::int64_t>& numbers) {
  std::vector<FrameRange> spans;
  // The step of 1 says nothing about the distance to the next number, so the writer has to find
  // the step of 1, 3, 5 itself.
  for (const std::int64_t n : numbers) spans.push_back({n, n, 1});
  return spans;
}

const std::string big = "123456789012345678901234567890";  // 30 digits

}  // namespace

TEST(FrameList, ReadsEveryShapeOfTerm) {
  struct Case {
    std::string text;
    std::string ranges;
  };
  // The last number of a range is brought down to one its step reaches: 1001-1100x2 ends at 1099,
  // while 1-10x3 keeps its 10, which is 1 + 3 * 3.
  const Case cases[] = {
      {"1017", "1017-1017/1"},
      {"1001-1100", "1001-1100/1"},
      {"0001-0100", "1-100/1"},
      {"1001-1100x2", "1001-1099/2"},
      {"1-10x3", "1-10/3"},
      {"5-5x7", "5-5/7"},
      {"1017,1042,1091-1100", "1017-1017/1 1042-1042/1 1091-1100/1"},
      // Any order; the ranges come back rising.
      {"1060-1100,1001-1050x7", "1001-1050/7 1060-1100/1"},
      {big + "-" + big, big + "-" + big + "/1"},
      {"1-" + big + "x1000000000", "1-123456789012345678901000000001/1000000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    FrameList frames;
    // An empty problem text means the list was read.
    EXPECT_EQ(readFrameList(c.text, frames), "");
    EXPECT_EQ(rangesOf(frames), c.ranges);
  }
}

TEST(FrameList, RefusesWhatIsNoFrameList) {
  struct Case {
    const char* text;
    const char* problem;  // its start
  };
  // Ranges overlap by their ends, not by their numbers: 1-9x2 and 2-10x2 share no number and are
  // still refused. The message names the lower range first, so 5,1-9 gives 1-9 and 5.
  const Case cases[] = {
      {"", "an empty frame list"},
      {"abc", "not a frame"},
      {"1,", "not a frame"},
      {",1", "not a frame"},
      {"1-", "not a frame"},
      {"-5", "not a frame"},
      {"1-2-3", "not a frame"},
      {"1x2", "not a frame"},
      {"1-9x", "not a frame"},
      {"1-9x2x3", "not a frame"},
      {"1 - 9", "not a frame"},
      {"1-9x0", "the step of 1-9x0 is not from 1 to 1000000000"},
      {"1-9x1000000001", "the step of"},
      {"9-1", "in 9-1 the first number is larger than the last"},
      {"1-10,10-20", "1-10 and 10-20 overlap"},
      {"1-9x2,2-10x2", "1-9x2 and 2-10x2 overlap"},
      {"5,1-9", "1-9 and 5 overlap"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    FrameList frames;
    EXPECT_TRUE(readFrameList(c.text, frames).starts_with(c.problem))
        << readFrameList(c.text, frames);
    // A refusal leaves no ranges behind, even where a good term comes before the bad one, as in
    // "1,".
    EXPECT_TRUE(frames.empty());
  }
}

TEST(FrameList, WritesEachRunInItsShorterForm) {
  struct Case {
    const char* shape;
    std::vector<FrameRange> spans;
    std::string text;
  };
  const Case cases[] = {
      {"nothing", {}, ""},
      {"one frame", singles({1017}), "1017"},
      {"frames far apart", singles({1017, 1042}), "1017,1042"},
      {"a run of neighbours", {{1091, 1100, 1}}, "1091-1100"},
      {"two neighbours", {{5, 6, 1}}, "5-6"},
      {"the issue's list",
       {{1017, 1017, 1}, {1042, 1042, 1}, {1091, 1100, 1}},
       "1017,1042,1091-1100"},
      // Every other frame missing, one gap each: one run of a step.
      {"a run of a step", singles({1001, 1003, 1005, 1007}), "1001-1007x2"},
      {"three of a step", singles({1, 3, 5}), "1-5x2"},
      // Two numbers a step apart are shorter one by one, and the second starts the next run.
      {"a frame before a run", singles({1, 5, 6, 7, 8}), "1,5-8"},
      {"a run, then frames", singles({2, 4, 6, 9, 20}), "2-6x2,9,20"},
      {"gaps of a step", {{1091, 1099, 2}}, "1091-1099x2"},
      {"two of a step", {{1091, 1093, 2}}, "1091,1093"},
      {"gaps of a step that continue", {{1, 5, 2}, {7, 7, 1}, {9, 13, 2}}, "1-13x2"},
      {"a frame, then gaps of its step", {{1, 1, 1}, {3, 9, 2}}, "1-9x2"},
      {"steps that change", {{1, 9, 2}, {10, 20, 5}}, "1-9x2,10-20x5"},
      {"ranges that don't join", {{1, 3, 1}, {5, 7, 1}}, "1-3,5-7"},
      {"30-digit frames",
       {{Number::fromDigits(big), Number::fromDigits(big), 1},
        {Number::fromDigits(big) + 2, Number::fromDigits(big) + 2, 1},
        {Number::fromDigits(big) + 4, Number::fromDigits(big) + 4, 1}},
       big + "-123456789012345678901234567894x2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shape);
    EXPECT_EQ(listOf(c.spans), c.text);
  }
  // A step between two frames that is larger than any range's step.
  EXPECT_EQ(listOf({{0, 0, 1},
                    {Number::fromDigits(big), Number::fromDigits(big), 1},
                    {Number::fromDigits(big) + Number::fromDigits(big),
                     Number::fromDigits(big) + Number::fromDigits(big), 1}}),
            "0-246913578024691357802469135780x" + big);
}

// What is written reads back as the same numbers, whatever the runs.
TEST(FrameList, ReadsBackWhatItWrites) {
  std::uint32_t seed = 7;
  const auto random = [&seed](std::uint32_t below) {
    // Unsigned arithmetic wraps at 2^32, so the fixed seed gives the same spans on every run and a
    // failure can be repeated.
    seed = seed * 1664525u + 1013904223u;
    // The low bits of such a generator repeat after short cycles, so the lowest eight are dropped.
    return (seed >> 8) % below;
  };
  for (int round = 0; round < 200; ++round) {
    std::vector<FrameRange> spans;
    std::vector<Number> numbers;
    Number next = random(5);
    for (int n = static_cast<int>(random(12)); n > 0; --n) {
      const std::int64_t step = 1 + random(3);
      // A whole number of steps, so last is itself one of the numbers: from 3 with step 2 and a
      // draw of 3, the span is 3, 5, 7, 9.
      const Number last = next + step * random(4);
      spans.push_back({next, last, step});
      for (Number v = next; v <= last; v += step) numbers.push_back(v);
      // At least one past last, so the spans rise and never overlap, yet may touch and have to be
      // joined.
      next = last + 1 + random(6);
    }
    const std::string text = listOf(spans);
    SCOPED_TRACE(text);
    FrameList frames;
    // No spans give an empty text, which the reader refuses as an empty frame list.
    if (numbers.empty()) continue;
    ASSERT_EQ(readFrameList(text, frames), "");
    std::vector<Number> read;
    for (const FrameRange& range : frames) {
      // Numbers are compared, not ranges, because the writer may group them in other runs than the
      // spans they came from.
      for (Number v = range.first; v <= range.last; v += range.step) read.push_back(v);
    }
    EXPECT_EQ(read, numbers);
  }
}
