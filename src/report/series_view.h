// The series view (-s): the series of the answers written for a person to read, each on a
// line of the report's form with the names the files really have, after a line that counts a
// folder's series in words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "analysis/found.h"
#include "report/going.h"
#include "report/markers.h"
#include "report/options.h"

// What the view counts of a folder, or of every folder of a tree.
struct ViewCounts {
  std::uint64_t files = 0;       // the files in a series
  std::uint64_t series = 0;
  std::uint64_t incomplete = 0;  // the series with a gap
  Number missing;                // the numbers no file holds
  Number empty;                  // the numbers that only files of zero bytes hold

  // Counts in one series' totals, whose missing numbers include its empty ones.
  void add(const SeriesTotals& totals);
  void add(const ViewCounts& other);
};

// "80 files in 2 series, 2 incomplete, 3 missing, 1 empty", or "40 files in 2 series, all
// complete", with the counts' colours; `before` goes first, as it is.
void addViewCounts(DepthReport& text, std::string_view before, const ViewCounts& counts);

// Writes a line of marked-up text and its line end (in HTML a "<br>" first, except on a page).
void writeViewLine(const DepthReport& line, const Options& options);

// Writes the series of a folder, one line each, as they are read. A complete series is
// written with listAll only. A line is written in pieces once it is long, so that a series
// of a million gaps is never held.
class SeriesLineView {
 public:
  // `folderPart` (as shown) goes before each name.
  SeriesLineView(std::string_view folderPart, const Options& options)
      : folderPart_(folderPart), options_(options) {}

  void begin(const SeriesHead& head);
  // Looks at the keyboard and the output after each piece written.
  Going add(const NumberSpan& span);
  // The rest of the name and the count; true when the line was written.
  bool end(const SeriesTotals& totals);

 private:
  std::string_view folderPart_;
  const Options& options_;
  DepthReport piece_;
  std::size_t width_ = 1;
  bool shown_ = false;  // known to be written: with listAll, or once a gap is read
};
