// The answer of --missing: the name of each missing file of a series, on a line of its own,
// its whole path as the file would be named.
#pragma once

#include <string>
#include <string_view>

#include "analysis/found.h"
#include "report/going.h"

// What becomes of a name before it is written: its control characters shown as "?", where
// the names go to a terminal.
using NameMask = std::string (*)(std::string_view);

class MissingNameWriter {
 public:
  // `folderPart` is written before each name, as it is; each name goes through `mask` where
  // one is given, else it is written exactly.
  explicit MissingNameWriter(std::string_view folderPart, NameMask mask = nullptr)
      : folderPart_(folderPart), mask_(mask) {}

  void begin(const SeriesHead& head);
  // Writes the names of a gap's numbers, with a look at the keyboard and the output after each.
  Going add(const NumberSpan& span);
  void end(const SeriesTotals&) {}

 private:
  std::string_view folderPart_;
  NameMask mask_;
  std::string line_;  // the folder part and the text before the number, then one name at a time
  std::size_t prefixLength_ = 0;
  std::string_view after_;
  std::size_t width_ = 1;
};
