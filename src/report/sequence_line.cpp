/*
 * Appends a sequence to a DepthReport as one line of marked-up text: begin(), add() for each span
 * in order, then end(). Unless complete lines are written in full, the beginning and a first
 * present span are held back until the sequence proves to have a gap. If none comes, end() puts a
 * line of MARK_COMPLETE in their place, which the renderer drops without listAll.
 */
#include "report/sequence_line.h"

void SequenceLineWriter::begin(const SeriesHead& head) {
  // before_ is only a view: where complete lines are marked, the text behind it must last until
  // the first gap or end().
  width_ = head.width;
  before_ = head.before;
  firstSpanRead_ = false;
  waiting_ = complete_ != CompleteLines::written;
  if (!waiting_) writeBeginning();
}

void SequenceLineWriter::writeBeginning() {
  leftOutLast_ = false;
  body_.addText(folderPart_);
  body_.addText(before_);
}

void SequenceLineWriter::writeWaiting() {
  if (!waiting_) return;
  // Cleared first, so that a later call adds nothing twice. handOn() may come before any span was
  // read; then only the beginning is written.
  waiting_ = false;
  writeBeginning();
  if (firstSpanRead_) writeSpan(firstSpan_);
}

void SequenceLineWriter::writeLeftOut() {
  // The line after it begins with the plain marker of the line end before it, as after a line
  // written in full; lines left out one after the other leave the same as one.
  if (leftOutLast_ && complete_ == CompleteLines::marked) return;
  leftOutLast_ = true;
  body_.addMarker(MARK_COMPLETE);
  body_.addLineBreak();
  body_.addMarker(MARK_PLAIN);
}

void SequenceLineWriter::add(const NumberSpan& span) {
  if (waiting_) {
    // A sequence's spans begin with numbers present: a gap after them makes it one to show.
    if (!firstSpanRead_ && span.present) {
      firstSpan_ = span;
      firstSpanRead_ = true;
      return;
    }
    // Reached by a gap or by any second span; the span held back goes out before this one.
    writeWaiting();
  }
  writeSpan(span);
}

void SequenceLineWriter::writeSpan(const NumberSpan& span) {
  if (span.present) {
    body_.addMarker(MARK_NUMBER);
    body_.addNumber(span.first, width_);
    if (span.last != span.first) {
      body_.addOwnText("..");
      body_.addNumber(span.last, width_);
    }
    return;
  }
  body_.addMarker(MARK_MISSING);
  body_.addOwnText("[");
  body_.addNumber(span.first, width_);
  // A gap from 4 to 6 reads "[4-6]", one of 4 alone "[4]".
  if (span.last > span.first) {
    body_.addOwnText("-");
    body_.addNumber(span.last, width_);
  }
  body_.addOwnText("]");
}

void SequenceLineWriter::end(const SeriesTotals& totals) {
  if (waiting_) {
    if (totals.missing == 0) {
      waiting_ = false;
      writeLeftOut();
      return;
    }
    writeWaiting();
  }
  body_.addMarker(MARK_PLAIN);
  body_.addText(totals.after);
  // With 2 missing and a span() of 10 the line ends in "  (2/10 missing)".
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
  body_.addMarker(MARK_PLAIN);
}

// For 3 sequences at depth 2 of several: "- 3 sequences at depth 2:   [red]=missing". The depth is
// named only when maxDepth is above 1.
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
