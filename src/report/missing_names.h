// The answer of --missing: the name of each missing file of a series, on a line of its own,
// its whole path as the file would be named.
#pragma once

#include <string>
#include <string_view>

#include "analysis/found.h"
#include "report/going.h"

class MissingNameWriter {
 public:
  // `folderPart` is written before each name, as it is.
  explicit MissingNameWriter(std::string_view folderPart) : folderPart_(folderPart) {}

  void begin(const SeriesHead& head);
  // Writes the names of a gap's numbers, with a look at the keyboard and the output after each.
  Going add(const NumberSpan& span);
  void end(const SeriesTotals&) {}

 private:
  std::string_view folderPart_;
  std::string line_;  // the folder part and the text before the number, then one name at a time
  std::size_t prefixLength_ = 0;
  std::string_view after_;
  std::size_t width_ = 1;
};
