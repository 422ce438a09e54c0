// The series view (-s): the series of the answers written for a person to read, each on a
// line of the report's form with the names the files really have, after a line that counts a
// folder's series in words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/found.h"
#include "report/going.h"
#include "report/markers.h"
#include "report/options.h"
#include "report/page_summary.h"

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
// complete", with the counts' colours ("no series" for none); `before` goes first, as it is.
void addViewCounts(DepthReport& text, std::string_view before, const ViewCounts& counts);

// Writes a line of marked-up text and its line end (in HTML a "<br>" first, except on a page).
void writeViewLine(const DepthReport& line, const Options& options);

// Writes the series of a folder, one line each, as they are read. A complete series is
// written with listAll only. A line is written in pieces once it is long, so that a series
// of a million gaps is never held.
//
// It can hold what it writes, up to a bound, until release(): the line that counts a
// folder's series can then go first without a reading of the series of its own, unless the
// lines are many.
class SeriesLineView {
 public:
  // `folderPart` (as shown) goes before each name.
  SeriesLineView(std::string_view folderPart, const Options& options);

  // From now on, holds what it writes until release().
  void hold() { holding_ = true; }
  // Whether what it holds has grown beyond the bound: release() it soon.
  bool holdsTooMuch() const { return holding_ && held_.encoded().size() > heldBytes; }
  // Writes what it holds and goes on writing as it goes. Answers whether output goes on.
  Going release();

  void begin(const SeriesHead& head);
  // Looks at the keyboard and the output after each piece written.
  Going add(const NumberSpan& span);
  // The rest of the name and the count; true when the line was written (or held).
  bool end(const SeriesTotals& totals);

 private:
  static constexpr std::size_t heldBytes = std::size_t{1} << 20;

  void mark(ColourMarker marker);
  void markEntry(ColourMarker marker);
  void addName(std::string_view text);
  void emit(std::string_view text) const;
  void writePiece();
  void writeLine();

  std::string_view folderPart_;
  const Options& options_;
  // Whether the text carries colour markers: in HTML, and where the console shows colours.
  // Plain text goes out as it is built.
  const bool marked_;
  DepthReport piece_;
  std::size_t width_ = 1;
  bool shown_ = false;  // known to be written: with listAll, or once a gap is read
  // On a page: the entries of the line so far, and whether its box has begun.
  std::size_t entries_ = 0;
  bool boxed_ = false;
  bool holding_ = false;
  DepthReport held_;                    // the pieces and lines held, one after the other
  std::vector<std::size_t> heldLines_;  // where each held line ends in held_
};

// The id of a series line on a page that the summary links to: "f" folder "s" series, both
// counted from the run's first folder and the folder's first series.
std::string seriesLineId(int folder, std::size_t series);

// The summary at the end of a page of the series view: for each folder reported on its own,
// or each tree, its counts and its largest gaps, each a link to its line.
class SeriesPageSummary {
 public:
  // Starts the table of a folder, or of a tree whose folders add up; `name` as shown.
  void startTable(std::string_view name, bool tree);
  // A folder of the current table; answers its place in the run, from 1.
  int addFolder();
  // The figures of the folder added last: its counts, and the gaps that are among its
  // largest (the figures' `largest`).
  void addFigures(const ViewCounts& counts, const DepthFigures& gaps);
  // The section; nothing when no folder was reported.
  void write() const;

 private:
  struct Table {
    std::string name;
    bool tree = false;
    std::size_t folders = 0;
    ViewCounts counts;
    DepthFigures gaps;
  };
  std::vector<Table> tables_;
  int folders_ = 0;
};

