// The sequences of one depth of the sorted name set, read one name or span at a time: the gap
// scan that the report (and any other writer of sequences) is built from.
#pragma once

#include <cstddef>
#include <string_view>

#include "analysis/found.h"
#include "analysis/name_list.h"
#include "analysis/prefix_fold.h"

class SequenceReader {
 public:
  // `names` is a name set (buildNameSet): every run of a depth has that depth's width.
  SequenceReader(const NameList& names, int depth, PrefixFolding folding)
      : names_(names), depth_(depth), folding_(folding) {}

  enum class Step {
    sequence,        // the first name of a sequence: its head is filled in
    nameWithoutRun,  // a name without a run at this depth, passed over
  };

  bool atEnd() const { return index_ >= names_.size(); }

  // Takes the next name, not at the end. After `sequence`, nextSpan() reads the sequence.
  Step next(SeriesHead& head);

  // The next span of the sequence begun by next(): present numbers and gaps alternate, the
  // first and the last are present. False after the last, when totals() is complete.
  bool nextSpan(NumberSpan& span);

  const SeriesTotals& totals() const { return totals_; }

 private:
  const NameList& names_;
  const int depth_;
  const PrefixFolding folding_;
  std::size_t index_ = 0;  // the next name to read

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
