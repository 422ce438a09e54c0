// The answer of --json: JSON Lines, one object per line. Each folder gets an object with its
// counts, followed by one object per series, written span by span as the series is read, so
// that a series with millions of gaps is never held. doc/guide.md describes the objects.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "analysis/found.h"
#include "analysis/frame_list.h"
#include "analysis/series.h"
#include "report/going.h"

struct FolderCounts {
  std::size_t files = 0;       // the names listed
  std::size_t series = 0;      // the series answered
  std::size_t incomplete = 0;  // those with a missing number
  Number missing;              // their missing numbers
};

// The folder's object. Without expected frames its "expect" is null, else their first and last.
void writeJsonFolder(std::string_view folderPart, const FolderCounts& counts,
                     const FrameList& expect, bool emptyMissing);

// A series' object is written as its spans are read. Its missing frames, a frame list after
// the gaps, are held while they are short; a longer list is written from a second reading of
// the spans, so that a series of millions of gaps is never held.
class JsonSeriesWriter {
 public:
  explicit JsonSeriesWriter(std::string_view folderPart);

  void begin(const SeriesHead& head);
  Going add(const NumberSpan& span);
  void end(const SeriesTotals& totals);
  // Whether the series' frame list needs a second reading of its spans, through addFrames.
  bool readsFramesAgain() const { return framesTooLong_; }
  Going addFrames(const NumberSpan& span);
  // Ends the object, with the frame list held or read again.
  void endFrames();

 private:
  void appendNumber(const Number& value);

  std::string_view folderPart_;
  std::string pattern_;  // its field
  std::int64_t step_ = 1;
  FrameListText frames_;
  std::string heldFrames_;  // the frame list of the first reading, while it is short
  bool framesTooLong_ = false;

  std::string folderField_;  // the same in every series of the folder
  std::string piece_;
  std::size_t width_ = 1;
  bool firstGap_ = true;
  bool anyPresent_ = false;
  Number firstPresent_;
  Number lastPresent_;
};
