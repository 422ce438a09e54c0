/*
 * Checks the pattern text of a series in three styles, and the lines a writer makes from spans of
 * present and missing numbers. The writer takes a series' spans between begin and end; its bytes
 * are read from a shared recording, so each round clears that first.
 */
#include "report/frame_lines.h"

#include <gtest/gtest.h>

#include <string>

#include "support/recording_console.h"

TEST(FrameLines, WriteThePatternInEachStyle) {
  struct Case {
    const char* before;
    const char* after;
    std::size_t width;
    const char* hash;
    const char* printf;
    const char* at;
  };
  const Case cases[] = {
      {"shot_010_v002.", ".exr", 4, "/r/shot_010_v002.####.exr", "/r/shot_010_v002.%04d.exr",
       "/r/shot_010_v002.@@@@.exr"},
      // No padding (img1 ... img12): its tools' unpadded forms.
      {"img", ".png", 1, "/r/img#.png", "/r/img%d.png", "/r/img@.png"},
      {"f_", "", 12, "/r/f_############", "/r/f_%012d", "/r/f_@@@@@@@@@@@@"},
      // Only printf has an escape for its own character.
      {"100%_", "_#@.exr", 2, "/r/100%_##_#@.exr", "/r/100%%_%02d_#@.exr", "/r/100%_@@_#@.exr"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hash);
    const SeriesHead head{c.before, c.after, c.width};
    EXPECT_EQ(seriesPattern("/r/", head, PatternStyle::hash), c.hash);
    EXPECT_EQ(seriesPattern("/r/", head, PatternStyle::printf), c.printf);
    EXPECT_EQ(seriesPattern("/r/", head, PatternStyle::at), c.at);
  }
  // The folder is escaped as well, since printf would read the whole path: /100%/ becomes /100%%/.
  EXPECT_EQ(seriesPattern("/100%/", {"a", ".b", 3}, PatternStyle::printf), "/100%%/a%03d.b");
}

TEST(FrameLines, WriteALineForEachIncompleteSeriesOrForEach) {
  for (const bool every : {false, true}) {
    SCOPED_TRACE(every);
    resetRecording();
    FrameLineWriter writer("/r/", PatternStyle::hash, every);
    writer.begin({"a.", ".exr", 4});
    // Nothing is missing here, so the series gets a line only when every is true, ending in a
    // space and an empty list.
    writer.add({1, 9, true});
    writer.end({});
    writer.begin({"b.", ".exr", 4});
    writer.add({1, 1, true});
    writer.add({2, 2, false});
    writer.add({3, 5, true});
    // Missing are 6, 8 and 10: the span's own step gives 6-10x2.
    writer.add({6, 10, false, 2});
    writer.end({});
    EXPECT_EQ(recording().report.bytes,
              std::string(every ? "/r/a.####.exr \r\n" : "") + "/r/b.####.exr 2,6-10x2\r\n");
  }
}
