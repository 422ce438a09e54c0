// The report's writer of a sequence: its line of marked-up text, from what the gap scan found.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "analysis/found.h"
#include "report/markers.h"

// What a writer does with the line of a complete sequence (one without a gap), which the
// renderer leaves out without listAll: it leaves out every line that carries MARK_COMPLETE,
// whatever else the line holds.
enum class CompleteLines {
  written,     // in full
  markedEach,  // each as a line of MARK_COMPLETE alone: the lines still count the sequences
  marked,      // as such a line, one for those that follow each other
};

class SequenceLineWriter {
 public:
  // Lines go into `body`, each starting with the folder part. A sequence's beginning is
  // written once it is known to be shown: at its first gap, where complete lines are marked.
  SequenceLineWriter(DepthReport& body, std::string_view folderPart,
                     CompleteLines complete = CompleteLines::written)
      : body_(body), folderPart_(folderPart), complete_(complete) {}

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
  CompleteLines complete_;
  std::size_t width_ = 1;
  // Where complete lines are marked: a sequence begun and not written yet, and its first span
  // once read.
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
