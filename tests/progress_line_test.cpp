/*
 * Checks the text of the progress line and the moments at which it appears. progressText is tested
 * alone, with counts, elapsed time and width given. ProgressLine is then driven by made-up time
 * points instead of a running clock, so no test has to wait, and the recording console keeps each
 * line shown and notes when it was erased.
 */
#include "app/progress_line.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "support/recording_console.h"

namespace {

using namespace std::chrono_literals;

ReadingCounts folderCounts(std::uint64_t names) {
  ReadingCounts counts;
  counts.names = names;
  return counts;
}

// The tree flag brings the folder counts into the text; with folderCounts alone the line gives
// just names and rate.
ReadingCounts treeCounts(std::uint64_t names, std::uint64_t read, std::uint64_t waiting) {
  ReadingCounts counts = folderCounts(names);
  counts.tree = true;
  counts.foldersRead = read;
  counts.foldersWaiting = waiting;
  return counts;
}

}  // namespace

TEST(ProgressLine, SaysHowFarTheReadingHasGot) {
  struct Case {
    const char* folder;
    ReadingCounts counts;
    std::chrono::milliseconds elapsed;
    std::size_t columns;
    std::string text;
  };
  const std::string longFolder = "/mnt/renders/show/sequence_010/shot_0420/comp/v012/exr/";
  // Rates are rounded down: 412,000 names in 4.79 s are 86,012.5 a second, shown as 86,012. An
  // elapsed time of 0 ms gives 0/s rather than a division by zero. At 60 columns the long folder
  // keeps 13 bytes on each side of the dots, which fills the width exactly.
  const Case cases[] = {
      {"/mnt/renders/", folderCounts(412000), 4790ms, 79,
       "reading /mnt/renders/: 412,000 names (86,012/s)"},
      {"shots/", treeCounts(1234567, 1200, 35), 10000ms, 79,
       "reading shots/: 1,234,567 names, 1,200 folders read, 35 waiting (123,456/s)"},
      {"x/", folderCounts(0), 0ms, 79, "reading x/: 0 names (0/s)"},
      {"x/", treeCounts(1, 1, 0), 1000ms, 79, "reading x/: 1 name, 1 folder read, 0 waiting (1/s)"},
      {"x/", folderCounts(999), 1000ms, 79, "reading x/: 999 names (999/s)"},
      // Too long: the folder loses its middle, then the whole of it.
      {longFolder.c_str(), folderCounts(1000), 1000ms, 60,
       "reading /mnt/renders/...omp/v012/exr/: 1,000 names (1,000/s)"},
      {longFolder.c_str(), folderCounts(1000), 1000ms, 40, "reading: 1,000 names (1,000/s)"},
      {longFolder.c_str(), folderCounts(1000), 1000ms, 10, "reading: 1"},
      // A character is not cut apart, and control characters are not shown as they are.
      {"/\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9/", folderCounts(1), 1000ms,
       37, "reading /\xc3\xa9\xc3\xa9...\xc3\xa9\xc3\xa9\xc3\xa9/: 1 name (1/s)"},
      {"a\x1b[2Jb/", folderCounts(1), 1000ms, 79, "reading a?[2Jb/: 1 name (1/s)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string text = progressText(c.folder, c.counts, c.elapsed, c.columns);
    EXPECT_EQ(text, c.text);
    // size() counts bytes, so an é takes two of the columns; the shortened é folder comes to
    // exactly 37.
    EXPECT_LE(text.size(), c.columns);
  }
}

TEST(ProgressLine, ComesAfterASecondAtMostTenTimesASecond) {
  resetRecording();
  recording().progressColumns = 79;
  const ProgressLine::Clock::time_point start{};
  ProgressLine progress("f/", false, start);
  // Updates come every 10 ms, but nothing shows before 1.0 s, and after that a line needs 100 ms
  // since the last. The loop ends before 1.6 s, when a seventh would be due.
  for (auto at = 0ms; at <= 1550ms; at += 10ms) progress.update(folderCounts(7), start + at);
  // At 1.0, 1.1, 1.2, 1.3, 1.4 and 1.5 s.
  ASSERT_EQ(recording().progress.size(), 6u);
  EXPECT_EQ(recording().progress.front().line, "reading f/: 7 names (7/s)");
  EXPECT_EQ(recording().progress.back().reportBytesAtErase, SIZE_MAX);  // still shown
  progress.clear();
  // Erased while the report was still empty, hence 0 bytes.
  EXPECT_EQ(recording().progress.back().reportBytesAtErase, 0u);

  // Either condition alone must silence the line: quiet on a 79-column terminal, or not quiet with
  // no columns. Three seconds of updates go well past the first second's delay, so that cannot be
  // the cause.
  for (const bool quiet : {true, false}) {
    resetRecording();
    recording().progressColumns = quiet ? 79 : 0;  // not quiet: standard error is no terminal
    ProgressLine silent("f/", quiet, start);
    for (auto at = 0ms; at <= 3000ms; at += 10ms) silent.update(folderCounts(7), start + at);
    EXPECT_TRUE(recording().progress.empty());
  }
}
