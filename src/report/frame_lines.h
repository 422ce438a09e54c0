// The answer of --frames: a line per series, its pattern (the frame number written as the
// sequence tools of the field write it: "shot.####.exr", "shot.%04d.exr", "shot.@@@@.exr"), a
// space and its missing frames as a frame list: "/renders/shot.####.exr 1017,1042,1091-1100".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "analysis/found.h"
#include "analysis/frame_list.h"
#include "report/going.h"

enum class PatternStyle { hash, printf, at };

// The pattern of a series: the folder part, the text before the number, the frame number at
// the series' width (one "#" or "@" per digit, or "%04d"; "#", "@" and "%d" for a width of 1),
// the text after it. In the printf style a "%" of the names is written "%%"; the other styles
// have no escape for their "#" or "@".
std::string seriesPattern(std::string_view folderPart, const SeriesHead& head, PatternStyle style);

class FrameLineWriter {
 public:
  // Every series gets a line when `everySeries`, a complete one with an empty list; else only
  // those that miss a number.
  FrameLineWriter(std::string_view folderPart, PatternStyle style, bool everySeries)
      : folderPart_(folderPart), style_(style), everySeries_(everySeries) {}

  void begin(const SeriesHead& head);
  // Adds a gap to the line, which goes out in pieces: a million gaps are never held.
  Going add(const NumberSpan& span);
  void end(const SeriesTotals& totals);

 private:
  void startLine();

  std::string_view folderPart_;
  PatternStyle style_;
  bool everySeries_;
  SeriesHead head_;
  bool started_ = false;
  std::string piece_;
  FrameListText frames_;
};
