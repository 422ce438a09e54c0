// What the HTML page adds to the report of one depth, written from the same reading of its
// sequences as their lines: the frame strip under each line, the ids of the lines that the
// summary links to, and the depth's figures for the summary. A strip's columns depend on its
// sequence's last number, so the sequence's totals come from a second reader that goes
// through each sequence just ahead of the one that writes the line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/found.h"
#include "report/frame_strip.h"
#include "report/page_summary.h"

class PageDepth {
 public:
  // A depth of the folder whose place in the run is `folder` (PageSummary::addFolder), whose
  // figures go into `summary` at finish(). A complete sequence's strip has no rectangles.
  PageDepth(PageSummary& summary, int folder, int depth, std::string_view folderPart);

  // A sequence, with its totals read ahead of its spans.
  void begin(const SeriesHead& head, const SeriesTotals& whole);
  void add(const NumberSpan& span);
  void end();

  // The depth's figures into the summary's, once its report is written.
  void finish();

  // For the renderer, by the sequence's place in the depth (0: the line after the header).
  std::size_t sequences() const { return figures_.sequences; }
  // Before the line: the anchor of a line that the summary links to.
  void writeLineStart(std::size_t sequence) const;
  // After the line's end: its strip.
  void writeStripOf(std::size_t sequence) const;

 private:
  PageSummary& summary_;
  int folder_;
  std::string_view folderPart_;
  DepthFigures figures_;

  // The sequence being read.
  SeriesHead head_;
  SeriesTotals whole_;
  bool drawn_ = false;
  StripWriter strip_;

  // The rectangles of every strip drawn, one strip after the other, and where each ends, by
  // sequence: only sequences with gaps have rectangles.
  std::string rectangles_;
  std::vector<std::pair<std::size_t, std::size_t>> stripEnds_;
};
