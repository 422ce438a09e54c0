// The report's writer of a sequence: its line of marked-up text, from what the gap scan found.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "analysis/found.h"
#include "report/markers.h"

class SequenceLineWriter {
 public:
  // Lines go into `body`, each starting with the folder part.
  SequenceLineWriter(DepthReport& body, std::string_view folderPart)
      : body_(body), folderPart_(folderPart) {}

  void begin(const SeriesHead& head);
  // Goes on with a sequence whose beginning another writer wrote: its spans follow, with the
  // width of its numbers.
  void goOn(const SeriesHead& head) { width_ = head.width; }
  void add(const NumberSpan& span);
  // The rest of the last name, the count, and the line break.
  void end(const SeriesTotals& totals);

 private:
  DepthReport& body_;
  std::string_view folderPart_;
  std::size_t width_ = 1;
};

// The line in front of a depth's sequence lines: how many there are, and the colour of a gap.
// It takes at most depthHeaderRoom bytes.
inline constexpr std::size_t depthHeaderRoom = 96;
void addDepthHeader(DepthReport& report, std::uint64_t sequences, int depth, int maxDepth);
