/*
 * Gathers the page's extras while the sequences of a depth are read: the rectangles of their
 * strips, in one string, and the depth's figures. Each sequence takes begin(), add() for its spans
 * and end(), which moves the count on to the next place; finish() then hands the figures to the
 * summary. The renderer afterwards asks by place for the anchor before a line and the strip after
 * it.
 */
#include "report/page_depth.h"

#include <algorithm>

#include "console/console.h"

PageDepth::PageDepth(PageSummary& summary, int folder, int depth, std::string_view folderPart)
    : summary_(summary), folder_(folder), folderPart_(folderPart) {
  figures_.depth = depth;
}

void PageDepth::begin(const SeriesHead& head, const SeriesTotals& whole) {
  head_ = head;
  whole_ = whole;
  drawn_ = whole.missing > 0;
  if (drawn_) strip_.begin(head, whole, rectangles_);
}

void PageDepth::add(const NumberSpan& span) {
  if (!drawn_) return;
  strip_.add(span);
  if (span.present) return;
  const Number size = span.last - span.first + 1;
  // Asked before the text is built, so that a gap too small for the list costs no string.
  if (!isAmongLargest(figures_, size)) return;
  LargeGap gap;
  gap.size = size;
  gap.folder = folder_;
  // end() counts this sequence later, so the count is still its place, from 0.
  gap.sequence = figures_.sequences;
  gap.text.append(folderPart_);
  gap.text.append(head_.before);
  gap.text += '[';
  span.first.appendDigits(gap.text, head_.width);
  if (span.last != span.first) {
    gap.text += '-';
    span.last.appendDigits(gap.text, head_.width);
  }
  gap.text += ']';
  gap.text.append(whole_.after);
  addLargeGap(figures_, std::move(gap));
}

void PageDepth::end() {
  if (drawn_) {
    strip_.end();
    // Places are added in rising order, which the binary search in writeStripOf() needs.
    stripEnds_.emplace_back(figures_.sequences, rectangles_.size());
    ++figures_.withGaps;
    figures_.missing += whole_.missing;
  }
  ++figures_.sequences;
}

void PageDepth::finish() { summary_.addDepth(figures_); }

void PageDepth::writeLineStart(std::size_t sequence) const {
  // Right only once the whole depth is read, as a later gap can push one out of the list. A tree's
  // summary picks from these same gaps, so its links find their anchors.
  const bool linked = std::any_of(figures_.largest.begin(), figures_.largest.end(),
                                  [&](const LargeGap& gap) { return gap.sequence == sequence; });
  if (!linked) return;
  writeText("<a id=\"");
  writeText(lineId(folder_, figures_.depth, sequence));
  writeText("\"></a>");
}

void PageDepth::writeStripOf(std::size_t sequence) const {
  const auto found = std::lower_bound(stripEnds_.begin(), stripEnds_.end(), sequence,
                                      [](const std::pair<std::size_t, std::size_t>& strip,
                                         std::size_t s) { return strip.first < s; });
  if (found == stripEnds_.end() || found->first != sequence) {
    writeStrip({});
    return;
  }
  // With the ends (0, 300) and (2, 500), sequence 2 takes bytes 300 to 499; sequence 1 has no
  // entry and got an empty strip above.
  const std::size_t start = found == stripEnds_.begin() ? 0 : std::prev(found)->second;
  writeStrip(std::string_view(rectangles_).substr(start, found->second - start));
}
