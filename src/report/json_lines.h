// The answer of --json: JSON Lines, one object per line. Each folder gets an object with its
// counts, followed by one object per series, written span by span as the series is read, so
// that a series with millions of gaps is never held. doc/guide.md describes the objects.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "analysis/found.h"
#include "analysis/series.h"
#include "report/going.h"

struct FolderCounts {
  std::size_t files = 0;       // the names listed
  std::size_t series = 0;      // the series answered
  std::size_t incomplete = 0;  // those with a missing number
  Number missing;              // their missing numbers
};

// The folder's object. Without an expected range its "expect" is null.
void writeJsonFolder(std::string_view folderPart, const FolderCounts& counts,
                     const std::optional<ExpectedRange>& expect, bool emptyMissing);

class JsonSeriesWriter {
 public:
  explicit JsonSeriesWriter(std::string_view folderPart);

  void begin(const SeriesHead& head);
  Going add(const NumberSpan& span);
  void end(const SeriesTotals& totals);

 private:
  void appendNumber(const Number& value);

  std::string folderField_;  // the same in every series of the folder
  std::string piece_;
  std::size_t width_ = 1;
  bool firstGap_ = true;
  bool anyPresent_ = false;
  Number firstPresent_;
  Number lastPresent_;
};
