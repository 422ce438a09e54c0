// The report's writer of a sequence: its line of marked-up text, from what the gap scan found.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "analysis/found.h"
#include "report/markers.h"

class SequenceLineWriter {
 public:
  // Lines go into `body`, each starting with the folder part. With `dropsComplete`, for the
  // renderer without listAll, the line of a sequence without a gap is written as a line that
  // carries MARK_COMPLETE and nothing else, which it leaves out as it leaves out the full one;
  // a sequence's beginning waits for its first gap.
  SequenceLineWriter(DepthReport& body, std::string_view folderPart, bool dropsComplete = false)
      : body_(body), folderPart_(folderPart), dropsComplete_(dropsComplete) {}

  void begin(const SeriesHead& head);
  // Goes on with a sequence whose beginning another writer wrote: its spans follow, with the
  // width of its numbers.
  void goOn(const SeriesHead& head) {
    width_ = head.width;
    waiting_ = false;
  }
  void add(const NumberSpan& span);
  // The rest of the last name, the count, and the line break.
  void end(const SeriesTotals& totals);
  // The sequence begun goes on in another writer's text, which ends its line: what it has
  // so far is written now.
  void handOn() { writeWaiting(); }

 private:
  void writeBeginning();
  void writeSpan(const NumberSpan& span);
  void writeWaiting();
  void writeLeftOut();

  DepthReport& body_;
  std::string_view folderPart_;
  bool dropsComplete_;
  std::size_t width_ = 1;
  // With dropsComplete: a sequence begun and not written yet, and its first span once read.
  bool waiting_ = false;
  std::string_view before_;
  NumberSpan firstSpan_;
  bool firstSpanRead_ = false;
  bool leftOutLast_ = false;  // the last line written is one left out
};

// The line in front of a depth's sequence lines: how many there are, and the colour of a gap.
// It takes at most depthHeaderRoom bytes.
inline constexpr std::size_t depthHeaderRoom = 96;
void addDepthHeader(DepthReport& report, std::uint64_t sequences, int depth, int maxDepth);
