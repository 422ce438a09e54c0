/*
 * Checks, byte for byte, how a frame of lines with a status line below is redrawn in place. The
 * row count links the calls: each reads the height of the frame before from it and leaves its own
 * there, so their order matters.
 */
#include "console/live_frame.h"

#include <gtest/gtest.h>

TEST(LiveFrame, CountsTheRowsALineTakes) {
  struct Case {
    const char* line;
    std::size_t columns;
    std::size_t rows;
  };
  // Rows are columns divided and rounded up, 7 / 3 giving 3, but an empty line still takes one.
  const Case cases[] = {
      {"", 80, 1},
      {"abc", 3, 1},
      {"abcd", 3, 2},
      {"\x1b[1;31mab\x1b[0m", 2, 1},  // colours take no column
      {"\xc3\xa9t\xc3\xa9", 3, 1},    // "été": three characters in five bytes
      {"abcdefg", 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(rowsOfLine(c.line, c.columns), c.rows);
  }
}

TEST(LiveFrame, DrawsOverTheFrameBeforeAndClearsWhatItLeaves) {
  const WindowSize window{10, 20};
  // Zero stands for no frame before, so the first output moves no cursor up.
  std::size_t rows = 0;
  const std::string first = liveFrameBytes("one\ntwo\n", "status", window, rows);
  EXPECT_EQ(first, "\x1b[?2026h\rone\x1b[K\ntwo\x1b[K\nstatus\x1b[J\x1b[?2026l");
  EXPECT_EQ(rows, 3u);
  // Up from the status line to the frame's first row, over it, and the rest cleared.
  const std::string second =
      liveFrameBytes("three\n", "a status line too long for it", window, rows);
  // Three rows before mean two up; the status is cut to 19 of the 20 columns.
  EXPECT_EQ(second, "\x1b[?2026h\r\x1b[2Athree\x1b[K\na status line too l\x1b[J\x1b[?2026l");
  EXPECT_EQ(rows, 2u);
  EXPECT_EQ(statusLineBytes("later", window), "\rlater\x1b[K");
}

TEST(LiveFrame, StartsAtTheTopWhereTheFrameBeforeScrolledAway) {
  const WindowSize window{3, 20};
  std::size_t rows = 0;
  liveFrameBytes("1\n2\n3\n4\n", "s", window, rows);
  EXPECT_EQ(rows, 5u);
  // Five rows exceed the window's three, and the cursor can't climb to rows scrolled away, so the
  // screen is cleared from its top instead.
  EXPECT_EQ(liveFrameBytes("1\n", "s", window, rows),
            "\x1b[?2026h\x1b[H\x1b[2J1\x1b[K\ns\x1b[J\x1b[?2026l");
  EXPECT_EQ(rows, 2u);
}
