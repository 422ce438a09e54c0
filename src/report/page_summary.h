// The summary at the end of the HTML page: for each folder reported, the files counted and,
// for each depth, its sequences, those with gaps, the missing numbers and the largest gaps,
// each a link to its line.
#pragma once

#include <cstddef>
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

struct FolderFigures {
  std::string folder;  // as the report shows it
  std::size_t files = 0;
  int number = 1;  // its place in the run, from 1
  std::vector<DepthFigures> depths;
};

// The id of a sequence line that the summary links to: "f" folder "d" depth "s" sequence.
std::string lineId(int folder, int depth, std::size_t sequence);

class PageSummary {
 public:
  // A folder that is reported, the files of its totals line counted: its figures follow.
  // Valid until the next call.
  FolderFigures& addFolder(std::string_view folder, std::size_t files);

  // The section, after the report; nothing when no folder was reported.
  void write() const;

 private:
  std::vector<FolderFigures> folders_;
};

// The id of the summary's section, which the top of the page links to.
inline constexpr std::string_view SUMMARY_ID = "summary";
