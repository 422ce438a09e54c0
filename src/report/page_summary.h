// The summary at the end of the HTML page: for each folder reported, the files counted and,
// for each depth, its sequences, those with gaps, the missing numbers and the largest gaps,
// each a link to its line.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/number.h"

inline constexpr std::size_t LARGEST_GAPS = 5;

struct LargeGap {
  Number size;       // the numbers it misses
  std::string text;  // as its line shows it: the folder, the prefix, "[first-last]", the rest
  int folder = 1;  // where its line is: the folder's place in the run, the sequence's in its depth
  std::size_t sequence = 0;
};

struct DepthFigures {
  int depth = 1;
  std::size_t sequences = 0;
  std::size_t withGaps = 0;
  Number missing = 0;
  std::vector<LargeGap> largest;  // at most LARGEST_GAPS, largest first, equal ones in line order
};

// Whether a gap of `size` numbers, found after those in `largest`, is among the largest.
bool isAmongLargest(const DepthFigures& figures, const Number& size);

// Puts the gap into the depth's largest, found after those there: isAmongLargest() holds.
void addLargeGap(DepthFigures& figures, LargeGap gap);

// The id of a sequence line that the summary links to: "f" folder "d" depth "s" sequence.
std::string lineId(int folder, int depth, std::size_t sequence);

// The pieces of the summary section that the report's page and the series view's page share:
// the section's start and end, and each table's caption ("NAME: 3 files in 2 folders", the
// folders for a tree only), head row (the cells of `headCells`) and end.
void writeSummaryStart();
void writeSummaryTableStart(std::string_view name, std::string_view files, bool tree,
                            std::string_view folders, std::string_view headCells);
void writeSummaryTableEnd();
void writeSummaryEnd();

// The cell of a row's largest gaps, each a link to the line of the id `idOf(gap)`.
void writeLargestGaps(const std::vector<LargeGap>& gaps,
                      const std::function<std::string(const LargeGap&)>& idOf);

// The figures of the summary, gathered as the folders are reported: a table for each folder
// reported on its own, one for each tree.
class PageSummary {
 public:
  // Starts the table of a folder reported on its own, or of a tree, whose folders' figures add
  // up: `name` as the report shows it.
  void startTable(std::string_view name, bool tree);

  // A folder reported into the current table, the files of its name set counted. Answers its
  // place in the run, from 1, which the ids of its lines carry.
  int addFolder(std::size_t files);

  // A depth of the folder added last; the figures of the same depth in a tree add up.
  void addDepth(const DepthFigures& depth);

  // The section, after the report; nothing when no folder was reported.
  void write() const;

 private:
  struct Table {
    std::string name;
    bool tree = false;
    std::size_t folders = 0;
    std::size_t files = 0;
    std::vector<DepthFigures> depths;  // by depth
  };
  std::vector<Table> tables_;
  int folders_ = 0;
};

// The id of the summary's section, which the top of the page links to.
inline constexpr std::string_view SUMMARY_ID = "summary";
