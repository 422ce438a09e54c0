/*
 * Turns one series at a time into a line of text, gathered in piece_ and written out whenever that
 * grows large. The calls run begin, then add for each span, then end; spans that are present are
 * passed over. The line's start is put off until the first gap, so a series without gaps leaves
 * nothing behind unless everySeries_ is set.
 */
#include "report/frame_lines.h"

#include "console/console.h"

namespace {

constexpr std::size_t pieceSize = 64 * 1024;

void appendEscaped(std::string& out, std::string_view text, PatternStyle style) {
  if (style != PatternStyle::printf) {
    out += text;
    return;
  }
  for (const char c : text) {
    if (c == '%') out += '%';
    out += c;
  }
}

}  // namespace

std::string seriesPattern(std::string_view folderPart, const SeriesHead& head, PatternStyle style) {
  std::string pattern;
  appendEscaped(pattern, folderPart, style);
  appendEscaped(pattern, head.before, style);
  switch (style) {
    case PatternStyle::hash:
      pattern.append(head.width, '#');
      break;
    case PatternStyle::at:
      pattern.append(head.width, '@');
      break;
    case PatternStyle::printf:
      // A width of 4 gives "%04d"; a width of 0 or 1 gives plain "%d".
      pattern += head.width > 1 ? "%0" + std::to_string(head.width) + "d" : std::string("%d");
      break;
  }
  appendEscaped(pattern, head.after, style);
  return pattern;
}

void FrameLineWriter::begin(const SeriesHead& head) {
  head_ = head;
  started_ = false;
}

void FrameLineWriter::startLine() {
  piece_ = seriesPattern(folderPart_, head_, style_);
  piece_ += ' ';
  started_ = true;
}

Going FrameLineWriter::add(const NumberSpan& span) {
  if (span.present) return Going::on;
  if (!started_) startLine();
  frames_.add(span.first, span.last, span.step, piece_);
  if (piece_.size() < pieceSize) return Going::on;
  writeText(piece_);
  // started_ stays true, so the next piece carries on the same line without a second pattern.
  piece_.clear();
  return goingOn();
}

void FrameLineWriter::end(const SeriesTotals&) {
  if (!started_ && !everySeries_) return;
  if (!started_) startLine();
  frames_.finish(piece_);
  writeText(piece_);
  writeLineEnd();
  piece_.clear();
}
