#include "report/sequence_line.h"

void SequenceLineWriter::begin(const SeriesHead& head) {
  body_.addText(folderPart_);
  body_.addText(head.before);
  width_ = head.width;
}

void SequenceLineWriter::add(const NumberSpan& span) {
  if (span.present) {
    body_.addMarker(MARK_NUMBER);
    addPadded(span.first);
    if (span.last != span.first) {
      body_.addText("..");
      addPadded(span.last);
    }
    return;
  }
  body_.addMarker(MARK_MISSING);
  body_.addText("[");
  addPadded(span.first);
  if (span.last > span.first) {
    body_.addText("-");
    addPadded(span.last);
  }
  body_.addText("]");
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
  body_.addMarker(MARK_PLAIN);
}

void SequenceLineWriter::addPadded(const Number& value) {
  scratch_.clear();
  if (value.isNegative()) scratch_.push_back('-');
  value.appendDigits(scratch_, width_);
  body_.addText(scratch_);
}
