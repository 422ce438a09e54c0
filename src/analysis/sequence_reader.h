// The sequences of one depth of the sorted name set, read one name or span at a time: the gap
// scan that the report (and any other writer of sequences) is built from.
#pragma once

#include <cstddef>
#include <string_view>

#include "analysis/depth_names.h"
#include "analysis/found.h"

class SequenceReader {
 public:
  // `names` is a depth of a name set (buildNameSet): every run of a depth has that depth's
  // width. It must outlive the reader.
  explicit SequenceReader(const DepthNames& names) : SequenceReader(names, 0, names.size()) {}

  // A reader of the entries [begin, end) alone: a sequence that goes on past `end` ends its
  // last span there, and its totals are those of its names in the range.
  SequenceReader(const DepthNames& names, std::size_t begin, std::size_t end)
      : names_(names), index_(begin), end_(end) {}

  enum class Step {
    sequence,        // the first name of a sequence: its head is filled in
    nameWithoutRun,  // a name without a run at this depth, passed over
  };

  bool atEnd() const { return index_ >= end_; }

  // Takes the next name, not at the end. After `sequence`, nextSpan() reads the sequence.
  Step next(SeriesHead& head);

  // Takes the range's first name, which goes on with the sequence of the name before it, past
  // a gap: its number is above the one before it and not next to it. `head` gets its width.
  // nextSpan() then reads that gap first and then the rest of the sequence; the totals count
  // the gap and the names from here on.
  void goOnAfterGap(SeriesHead& head);

  // The next span of the sequence begun by next(): present numbers and gaps alternate, the
  // first and the last are present. False after the last, when totals() is complete.
  bool nextSpan(NumberSpan& span);

  const SeriesTotals& totals() const { return totals_; }

 private:
  // Takes `name` as the first of the present span being read, and its head.
  void startAt(const NameAtDepth& name, SeriesHead& head);

  const DepthNames& names_;
  std::size_t index_;  // the next entry to read
  const std::size_t end_;

  // The sequence being read.
  std::string_view prefix_;
  std::string_view lastRest_;
  Number shown_;     // the first number of the present span being read
  Number expected_;  // the number that would go on with it
  NumberSpan pendingGap_;
  bool gapPending_ = false;
  bool ended_ = true;
  SeriesTotals totals_;
};
