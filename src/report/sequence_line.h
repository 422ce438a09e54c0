// The report's writer of a sequence: its line of marked-up text, from what the gap scan found.
#pragma once

#include <string_view>

#include "analysis/found.h"
#include "report/markers.h"

class SequenceLineWriter {
 public:
  // Lines go into `body`, each starting with the folder part.
  SequenceLineWriter(DepthReport& body, std::string_view folderPart)
      : body_(body), folderPart_(folderPart) {}

  void begin(const SeriesHead& head);
  void add(const NumberSpan& span);
  // The rest of the last name, the count, and the line break.
  void end(const SeriesTotals& totals);

 private:
  DepthReport& body_;
  std::string_view folderPart_;
  std::size_t width_ = 1;
};
