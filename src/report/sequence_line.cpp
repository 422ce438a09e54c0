/*
 * Builds the marked-up text of a depth's report: a header, and for each sequence a line made by
 * begin(), add() for its spans and end(). A marker goes before each span and each part of the
 * line's end to set its colour. MARK_COMPLETE, added when nothing is missing, is also what the
 * renderer goes by when it leaves complete sequences out.
 */
#include "report/sequence_line.h"

void SequenceLineWriter::begin(const SeriesHead& head) {
  body_.addText(folderPart_);
  body_.addText(head.before);
  width_ = head.width;
}

void SequenceLineWriter::add(const NumberSpan& span) {
  if (span.present) {
    body_.addMarker(MARK_NUMBER);
    body_.addNumber(span.first, width_);
    // A single number is written once, a run as its two ends, such as 0001..0005.
    if (span.last != span.first) {
      body_.addOwnText("..");
      body_.addNumber(span.last, width_);
    }
    return;
  }
  body_.addMarker(MARK_MISSING);
  body_.addOwnText("[");
  body_.addNumber(span.first, width_);
  if (span.last > span.first) {
    body_.addOwnText("-");
    body_.addNumber(span.last, width_);
  }
  body_.addOwnText("]");
}

void SequenceLineWriter::end(const SeriesTotals& totals) {
  body_.addMarker(MARK_PLAIN);
  body_.addText(totals.after);
  if (totals.missing > 0) {
    body_.addMarker(MARK_INCOMPLETE);
    body_.addText("  (");
    body_.addText(numberText(totals.missing));
    body_.addText("/");
    body_.addText(numberText(totals.span()));
    body_.addText(" missing)");
  } else {
    body_.addMarker(MARK_COMPLETE);
    body_.addText("  (");
    body_.addText(numberText(totals.span()));
    body_.addText(" elements)");
  }
  body_.addLineBreak();
  // Follows the line break because begin() writes the next line's folder and prefix without a
  // marker of their own: they show in the colour set here.
  body_.addMarker(MARK_PLAIN);
}

void addDepthHeader(DepthReport& report, std::uint64_t sequences, int depth, int maxDepth) {
  report.addText("- ");
  report.addText(numberText(static_cast<std::int64_t>(sequences)));
  report.addText(sequences > 1 ? " sequences" : " sequence");
  if (maxDepth > 1) {
    report.addText(" at depth ");
    report.addText(numberText(depth));
  }
  report.addText(":   ");
  report.addMarker(MARK_MISSING);
  report.addText("[red]");
  report.addMarker(MARK_PLAIN);
  report.addText("=missing");
  report.addLineBreak();
}
