/*
 * Writes one line per missing number, reusing a single buffer: begin puts the unchanging prefix
 * into it, and add swaps the number and ending behind that prefix.
 */
#include "report/missing_names.h"

void MissingNameWriter::begin(const SeriesHead& head) {
  line_.assign(folderPart_);
  line_.append(head.before);
  prefixLength_ = line_.size();
  after_ = head.after;
  width_ = head.width;
}

Going MissingNameWriter::add(const NumberSpan& span) {
  if (span.present) return Going::on;
  for (Number number = span.first; number <= span.last; number += span.step) {
    // Cuts off the number and ending of the name before, keeping the folder part and prefix from
    // begin.
    line_.resize(prefixLength_);
    number.appendDigits(line_, width_);
    line_.append(after_);
    writeText(mask_ != nullptr ? mask_(line_) : line_);
    writeLineEnd();
    const Going going = goingOn();
    if (going != Going::on) return going;
  }
  return Going::on;
}
