#include "analysis/series.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::string padded(const Number& value, std::size_t width) {
  std::string digits;
  value.appendDigits(digits, width);
  return digits;
}

// The expectation of a frame list, or of a step.
Expectation expecting(const char* frames, std::int64_t step = 1) {
  Expectation expect;
  EXPECT_EQ(readFrameList(frames, expect.frames), "") << frames;
  expect.step = step;
  return expect;
}

Expectation stepping(std::int64_t step) { return {{}, step}; }

// Every series of the names in one line each: "before|after|width: spans (missing/expected)",
// a present span as 1..3, a gap as [4] or [5-7], with "x2" after a span of a step. With
// `offStep` the numbers off the step are shown too, as {6}, and their count after the totals;
// with the empty files apart, a gap of them as <4> or <5-7>, and the count of their numbers
// in the totals.
std::string seriesOf(const std::vector<std::string>& listed,
                     const std::vector<std::size_t>& emptyNames = {},
                     const Expectation& expect = {}, bool offStep = false,
                     SeriesReader::Empties empties = SeriesReader::Empties::inGaps) {
  NameList names;
  for (const std::string& name : listed) names.add(name);
  const SeriesSet set(names, SeriesSet::Names::freed, emptyNames, PrefixFolding::utf8);
  SeriesReader reader(set, expect, empties);
  if (offStep) reader.handOffStep();
  const bool apart = empties == SeriesReader::Empties::apart;
  std::string shown;
  SeriesHead head;
  while (reader.nextSeries(head)) {
    shown += std::string(head.before) + "|" + std::string(head.after) + "|" +
             std::to_string(head.width) + (head.step != 1 ? "x" + std::to_string(head.step) : "") +
             ":";
    int kindBefore = -1;  // none at the start, nor after a number off the step
    Number expected = 0;
    Number after = -1;
    for (NumberSpan span; reader.nextSpan(span);) {
      // Spans rise; present spans and gaps of a range alternate, a gap of empty files being
      // a kind of its own.
      EXPECT_GT(span.first, after) << shown;
      after = span.last;
      if (span.offStep) {
        EXPECT_TRUE(offStep);
        shown += " {" + padded(span.first, head.width) + "}";
        kindBefore = -1;
        continue;
      }
      EXPECT_FALSE(span.empty && (span.present || !apart)) << shown;
      const int kind = span.present ? 0 : span.empty ? 2 : 1;
      if (expect.frames.size() < 2) {
        EXPECT_NE(kind, kindBefore) << shown;
      }
      kindBefore = kind;
      std::string text = padded(span.first, head.width);
      if (span.last != span.first) {
        text += (span.present ? ".." : "-") + padded(span.last, head.width);
        if (span.step != 1) text += "x" + std::to_string(span.step);
        expected += frameCount({span.first, span.last, span.step});
      } else {
        expected += 1;
      }
      shown += span.present ? " " + text : span.empty ? " <" + text + ">" : " [" + text + "]";
    }
    const SeriesTotals& totals = reader.totals();
    EXPECT_EQ(totals.after, head.after);
    EXPECT_EQ(totals.expected, expected) << shown;
    EXPECT_LE(totals.empty, totals.missing);
    shown += " (" + numberText(totals.missing) + "/" + numberText(totals.expected);
    if (apart) shown += ", " + numberText(totals.empty) + " empty";
    shown += ")";
    if (totals.offStep > 0) shown += " " + numberText(totals.offStep) + " off";
    shown += "\n";
  }
  return shown;
}

}  // namespace

TEST(Series, FindsTheFrameNumberBeforeTheExtension) {
  struct Case {
    const char* name;
    const char* frame;  // empty when the name has none
  };
  const Case cases[] = {
      {"IMG_0017.CR2", "0017"},
      {"IMG_0017.JPG", "0017"},
      {"clip12.mp4", "12"},
      {"backup_2024.tar.gz", "2024"},
      {"shot_010_v002.1013.exr", "1013"},
      {"frame.0017", "0017"},  // digits alone after the dot are no extension
      {"rev2.10.3", "3"},
      {"scan12.final", "12"},   // five letters are an extension
      {"scan12.finals", "12"},  // six are not, and hold no digit
      {"take.v2final", "2"},    // not an extension: the 2 is the frame number
      {"sheet2.h264", "2"},
      {"file.mp4", ""},  // its only digit is the extension's
      {"0042", "0042"},
      {".5", "5"},  // a dot that starts the name starts no extension
      {"a.b-1", "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string_view name = c.name;
    const RunPosition run = frameRun(name);
    EXPECT_EQ(name.substr(run.begin, run.end - run.begin), c.frame);
  }
  // No file system allows a zero byte in a name; the series' keys use it as a separator.
  EXPECT_FALSE(frameRun(std::string("x1\0y", 4)).found());
}

TEST(Series, GroupsNamesByTheTextAroundTheFrameNumber) {
  // A RAW+JPEG shoot is two series; the CR2 files don't fill the JPEGs' gaps.
  EXPECT_EQ(seriesOf({"IMG_0001.JPG", "IMG_0002.JPG", "IMG_0004.JPG", "IMG_0001.CR2",
                      "IMG_0002.CR2", "IMG_0003.CR2", "IMG_0004.CR2", "notes.txt"}),
            "IMG_|.CR2|4: 0001..0004 (0/4)\n"
            "IMG_|.JPG|4: 0001..0002 [0003] 0004 (1/4)\n");
  EXPECT_EQ(seriesOf({"a_1.jpg", "a_2.jpg", "a_3.png", "a_4.jpg"}),
            "a_|.jpg|1: 1..2 [3] 4 (1/4)\n"
            "a_|.png|1: 3 (0/1)\n");
  // Names that are all empty (a list read from a file can hold them) take no memory of their
  // own, and still hand their readers a place to look at.
  EXPECT_EQ(seriesOf({"", ""}), "");
  // Letters compare without regard to case; the first file's text names the series.
  EXPECT_EQ(seriesOf({"Img_3.JPG", "img_1.jpg", "IMG_2.jpg"}), "img_|.jpg|1: 1..3 (0/3)\n");
  // A wider series elsewhere in the folder doesn't widen this one's numbers.
  EXPECT_EQ(seriesOf({"seq199_frame_00008.dpx", "seq199_frame_00010.dpx", "seq00200_frame_0001.dpx",
                      "seq00200_frame_0003.dpx"}),
            "seq199_frame_|.dpx|5: 00008 [00009] 00010 (1/3)\n"
            "seq00200_frame_|.dpx|4: 0001 [0002] 0003 (1/3)\n");
}

TEST(Series, ComeInTheReportsNameOrderWhateverTheOrderOfTheNames) {
  struct Case {
    std::vector<std::string> names;
    const char* series;
  };
  const Case cases[] = {
      // Runs of digits in the text before the frame number count by their value.
      {{"take_10_2.jpg", "take_5_2.jpg", "take_5_1.jpg", "take_10_1.jpg", "take_9_1.jpg"},
       "take_5_|.jpg|1: 1..2 (0/2)\n"
       "take_9_|.jpg|1: 1 (0/1)\n"
       "take_10_|.jpg|1: 1..2 (0/2)\n"},
      {{"s100_1.exr", "s10_1.exr", "s9_1.exr", "s009_1.exr", "s_1.exr", "s0_1.exr"},
       "s0_|.exr|1: 1 (0/1)\n"
       "s9_|.exr|1: 1 (0/1)\n"
       "s009_|.exr|1: 1 (0/1)\n"
       "s10_|.exr|1: 1 (0/1)\n"
       "s100_|.exr|1: 1 (0/1)\n"
       "s_|.exr|1: 1 (0/1)\n"},
      // And so do the texts after it.
      {{"clip1.mp10", "clip2.mp9", "clip1.mp9"},
       "clip|.mp9|1: 1..2 (0/2)\n"
       "clip|.mp10|1: 1 (0/1)\n"},
      // Where the files of a series differ in case, the text is that of its lowest number,
      // of the least bytes among the files of that number: the same in any order.
      {{"A_2.JPG", "a_2.jpg", "a_3.jpg"}, "A_|.JPG|1: 2..3 (0/2)\n"},
      {{"a_1.jpg", "A_1.JPG", "a_2.JPG"}, "A_|.JPG|1: 1..2 (0/2)\n"},
      {{"x_1.Tif", "x_2.TIF", "x_3.tif"}, "x_|.Tif|1: 1..3 (0/3)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.series);
    std::vector<std::string> names = c.names;
    std::sort(names.begin(), names.end());
    do {
      EXPECT_EQ(seriesOf(names), c.series);
    } while (std::next_permutation(names.begin(), names.end()));
  }
}

TEST(Series, TakesTheShortestNumberAsTheWidthWhenTheFilesDisagree) {
  struct Case {
    std::vector<std::string> names;
    const char* series;
  };
  const Case cases[] = {
      {{"f1.png", "f2.png", "f10.png", "f12.png"}, "f|.png|1: 1..2 [3-9] 10 [11] 12 (8/12)\n"},
      {{"f_0998.exr", "f_1000.exr", "f_10001.exr"},
       "f_|.exr|4: 0998 [0999] 1000 [1001-10000] 10001 (9001/9004)\n"},
      // The same number written twice is one number present.
      {{"f_7.tif", "f_007.tif", "f_9.tif"}, "f_|.tif|1: 7 [8] 9 (1/3)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.series);
    EXPECT_EQ(seriesOf(c.names), c.series);
  }
}

TEST(Series, SpansTheExpectedRange) {
  const std::vector<std::string> render = {"r.1001.exr", "r.1002.exr",  "r.1004.exr",
                                           "r.1090.exr", "thumb_1.jpg", "thumb_2.jpg"};
  struct Case {
    const char* range;
    const char* series;
  };
  const Case cases[] = {
      // The render stopped at 1090: the frames after it are missing too; the thumbnails
      // hold no number of the range and are left out.
      {"1001-1100",
       "r.|.exr|4: 1001..1002 [1003] 1004 [1005-1089] 1090 [1091-1100] (96/100)\n"},
      {"995-1002", "r.|.exr|4: [0995-1000] 1001..1002 (6/8)\n"},
      {"1003-1004", "r.|.exr|4: [1003] 1004 (1/2)\n"},
      {"1-2", "thumb_|.jpg|1: 1..2 (0/2)\n"},
      {"3-1000", ""},
      {"1090-1090", "r.|.exr|4: 1090 (0/1)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.range);
    EXPECT_EQ(seriesOf(render, {}, expecting(c.range)), c.series);
  }
  // Numbers of any length.
  const std::string big = "123456789012345678901234567890";
  EXPECT_EQ(seriesOf({"n" + big + ".x"}, {}, expecting(("123456789012345678901234567889-" + big).c_str())),
            "n|.x|30: [123456789012345678901234567889] " + big + " (1/2)\n");
}

TEST(Series, CountsEmptyFilesAsMissing) {
  const std::vector<std::string> names = {"f_1.dpx", "f_2.dpx", "f_3.dpx",
                                          "f_4.dpx", "f_5.dpx", "F_3.DPX"};
  struct Case {
    std::vector<std::size_t> empty;  // indices of the names of zero bytes
    const char* series;
  };
  const Case cases[] = {
      {{}, "f_|.dpx|1: 1..5 (0/5)\n"},
      {{1}, "f_|.dpx|1: 1 [2] 3..5 (1/5)\n"},
      // An empty file at either end still spans its number.
      {{0, 4}, "f_|.dpx|1: [1] 2..4 [5] (2/5)\n"},
      // A number present in any of its files is present.
      {{2}, "f_|.dpx|1: 1..5 (0/5)\n"},
      {{2, 5}, "f_|.dpx|1: 1..2 [3] 4..5 (1/5)\n"},
      {{0, 1, 2, 3, 4, 5}, "f_|.dpx|1: [1-5] (5/5)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.series);
    EXPECT_EQ(seriesOf(names, c.empty), c.series);
  }
  EXPECT_EQ(seriesOf(names, {0, 1}, expecting("0-6")), "f_|.dpx|1: [0-2] 3..5 [6] (4/7)\n");
}

TEST(Series, ExpectTheNumbersOfAStep) {
  const auto frames = [](std::initializer_list<int> numbers) {
    std::vector<std::string> names;
    for (const int n : numbers) names.push_back("f." + std::to_string(n) + ".exr");
    return names;
  };
  struct Case {
    const char* shape;
    std::vector<std::string> names;
    Expectation expect;
    const char* series;
    const char* withOffStep;  // the same read with the numbers off the step handed over
  };
  const Case cases[] = {
      {"a render on twos, complete", frames({1001, 1003, 1005, 1007, 1009}), stepping(2),
       "f.|.exr|4x2: 1001..1009x2 (0/5)\n", nullptr},
      {"a render on twos that misses a frame", frames({1001, 1003, 1007, 1009}), stepping(2),
       "f.|.exr|4x2: 1001..1003x2 [1005] 1007..1009x2 (1/5)\n", nullptr},
      {"the same, expected as a range of a step", frames({1001, 1003, 1007, 1009}),
       expecting("1001-1010x2"), "f.|.exr|4x2: 1001..1003x2 [1005] 1007..1009x2 (1/5)\n", nullptr},
      // The frame after the last on the step is off it, and so is one inside.
      {"frames off the step", frames({1, 3, 4, 5, 6}), stepping(2), "f.|.exr|1x2: 1..5x2 (0/3) 2 off\n",
       "f.|.exr|1x2: 1..3x2 {4} 5 {6} (0/3) 2 off\n"},
      {"a frame off the step in a gap", frames({1, 2, 7}), stepping(2),
       "f.|.exr|1x2: 1 [3-5x2] 7 (2/4) 1 off\n", "f.|.exr|1x2: 1 {2} [3-5x2] 7 (2/4) 1 off\n"},
      {"a render on ones expected on twos", frames({1002, 1003, 1004, 1005, 1006, 1007, 1008}),
       expecting("1001-1009x2"), "f.|.exr|4x2: [1001] 1003..1007x2 [1009] (2/5) 4 off\n",
       "f.|.exr|4x2: [1001] {1002} 1003 {1004} 1005 {1006} 1007 {1008} [1009] (2/5) 4 off\n"},
      {"a cut in the expected frames", frames({1001, 1002, 1003, 1006, 1007, 1009}),
       expecting("1001-1003,1007-1009"), "f.|.exr|4: 1001..1003 1007 [1008] 1009 (1/6) 1 off\n",
       "f.|.exr|4: 1001..1003 {1006} 1007 [1008] 1009 (1/6) 1 off\n"},
      {"a hold in the middle, rendered on twos", frames({1, 3, 5, 6, 7}),
       expecting("1-5x2,6-7"), "f.|.exr|1x0: 1..5x2 6..7 (0/5)\n", nullptr},
      {"ranges with no file", frames({20}), expecting("1-3,10-12x2,20"),
       "f.|.exr|2x0: [01-03] [10-12x2] 20 (5/6)\n", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shape);
    EXPECT_EQ(seriesOf(c.names, {}, c.expect), c.series);
    EXPECT_EQ(seriesOf(c.names, {}, c.expect, true), c.withOffStep ? c.withOffStep : c.series);
  }
  // Numbers of any length, and empty files on the step missing.
  const std::string big = "123456789012345678901234567890";
  EXPECT_EQ(seriesOf({"n" + big + ".x", "n123456789012345678901234567894.x",
                      "n123456789012345678901234567891.x"},
                     {2}, stepping(2)),
            "n|.x|30x2: " + big + " [123456789012345678901234567892] 123456789012345678901234567894 (1/3)\n");
}

TEST(Series, KeepsEmptyFilesApartWhenAsked) {
  const std::vector<std::string> names = {"f_1.dpx", "f_2.dpx", "f_4.dpx", "f_5.dpx",
                                          "f_6.dpx", "f_8.dpx", "F_5.DPX"};
  struct Case {
    std::vector<std::size_t> empty;  // indices of the names of zero bytes
    const char* series;
  };
  const Case cases[] = {
      {{}, "f_|.dpx|1: 1..2 [3] 4..6 [7] 8 (2/8, 0 empty)\n"},
      // After a gap, and before one.
      {{2}, "f_|.dpx|1: 1..2 [3] <4> 5..6 [7] 8 (3/8, 1 empty)\n"},
      {{4}, "f_|.dpx|1: 1..2 [3] 4..5 <6> [7] 8 (3/8, 1 empty)\n"},
      // Side by side they are one gap; at the ends they still span their numbers.
      {{2, 3, 6}, "f_|.dpx|1: 1..2 [3] <4-5> 6 [7] 8 (4/8, 2 empty)\n"},
      {{0, 5}, "f_|.dpx|1: <1> 2 [3] 4..6 [7] <8> (4/8, 2 empty)\n"},
      // A number present in any of its files is present.
      {{3}, "f_|.dpx|1: 1..2 [3] 4..6 [7] 8 (2/8, 0 empty)\n"},
      {{0, 1, 2, 3, 4, 5, 6}, "f_|.dpx|1: <1-2> [3] <4-6> [7] <8> (8/8, 6 empty)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.series);
    EXPECT_EQ(seriesOf(names, c.empty, {}, false, SeriesReader::Empties::apart), c.series);
  }
  // The expected range's ends are gaps, and an empty file beyond it is left alone.
  EXPECT_EQ(seriesOf(names, {0, 5}, expecting("0-7"), false, SeriesReader::Empties::apart),
            "f_|.dpx|1: [0] <1> 2 [3] 4..6 [7] (4/8, 1 empty)\n");
}

