// Builds a name set piece by piece: the widths of each depth and the order of the names are
// found in each piece of the list on its own, so that the pieces of a folder can be taken while
// the folder is still being listed; the numbers are padded once every piece is in.
#pragma once

#include <cstddef>
#include <mutex>
#include <string_view>
#include <vector>

#include "analysis/name_list.h"
#include "analysis/name_sort.h"
#include "analysis/prefix_fold.h"

// What the runs of digits of some names are like, depth by depth.
struct DepthWidths {
  struct Depth {
    std::size_t width = 1;  // the most significant digits of its runs, at least 1
    std::size_t runs = 0;
    std::size_t shortestRun = 0;
    std::size_t longestRun = 0;
  };
  std::vector<Depth> depths;  // index 0 is depth 1
  std::size_t namesWithDigits = 0;
  std::size_t bytesOutsideRuns = 0;    // of the names with digits
  std::size_t bytesWithoutDigits = 0;  // of the names without

  void take(std::string_view name);
  void add(const DepthWidths& other);
};

class NameSetBuilder {
 public:
  explicit NameSetBuilder(PrefixFolding folding);

  // The widths and the order of one piece's names. Pieces come in any order, each at most
  // once, on any thread, several at once.
  void takePiece(const NamePiece& piece);

  // Takes the pieces not taken yet, then pads the numbers of every depth to its width and
  // shows the names with a digit in the name order (the others are left out), on several
  // threads for a list of several pieces. Answers the largest depth count; 0 when no name
  // holds a digit. The pieces taken must be the list's, as they were when taken.
  int finish(NameList& names);

 private:
  struct PieceWidths {
    std::size_t piece = 0;
    DepthWidths widths;
  };

  void padNumbers(NameList& names, const DepthWidths& all, unsigned threads);

  NameSetSort sort_;
  std::mutex mutex_;
  std::vector<PieceWidths> pieces_;
  std::vector<bool> taken_;  // by piece
};
