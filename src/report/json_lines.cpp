/*
 * Builds each JSON object as text and writes it in pieces. For a series the calls run begin, add
 * for each span, end, then addFrames for each span again where readsFramesAgain asks for it, and
 * last endFrames, which closes the object. Gaps are written as they arrive, while the list of
 * missing frames, which comes after them in the object, gathers in heldFrames_ until it passes its
 * limit. begin resets what the series before left behind.
 */
#include "report/json_lines.h"

#include "console/console.h"
#include "report/frame_lines.h"
#include "report/json_text.h"

namespace {

void appendDigitString(std::string& out, const Number& value, std::size_t width) {
  out += '"';
  value.appendDigits(out, width);
  out += '"';
}

// The frame list of a series held for its object, at most: 64 KiB.
constexpr std::size_t longestHeldFrames = 64 * 1024;

}  // namespace

void writeJsonFolder(std::string_view folderPart, const FolderCounts& counts,
                     const FrameList& expect, bool emptyMissing) {
  std::string line = "{\"type\":\"folder\",";
  appendJsonName(line, "folder", folderPart);
  line += ",\"files\":" + std::to_string(counts.files);
  line += ",\"series\":" + std::to_string(counts.series);
  line += ",\"incomplete\":" + std::to_string(counts.incomplete);
  line += ",\"missing\":";
  appendDigitString(line, counts.missing, 1);
  line += ",\"expect\":";
  // Only the outer bounds are written: ranges 1 to 5 and 8 to 10 give ["1","10"]. front and back
  // need a list that isn't empty.
  if (!expect.empty()) {
    line += '[';
    appendDigitString(line, expect.front().first, 1);
    line += ',';
    appendDigitString(line, expect.back().last, 1);
    line += ']';
  } else {
    line += "null";
  }
  line += ",\"empty_missing\":";
  line += emptyMissing ? "true" : "false";
  line += '}';
  writeText(line);
  writeLineEnd();
}

JsonSeriesWriter::JsonSeriesWriter(std::string_view folderPart) : folderPart_(folderPart) {
  appendJsonName(folderField_, "folder", folderPart);
}

void JsonSeriesWriter::begin(const SeriesHead& head) {
  piece_ = "{\"type\":\"series\",";
  piece_ += folderField_;
  piece_ += ',';
  appendJsonName(piece_, "before", head.before);
  piece_ += ',';
  appendJsonName(piece_, "after", head.after);
  piece_ += ",\"width\":" + std::to_string(head.width) + ",\"gaps\":[";
  writeText(piece_);
  width_ = head.width;
  step_ = head.step;
  pattern_.clear();
  // Built here, where the head is at hand, and kept as a finished field until end writes it.
  appendJsonName(pattern_, "pattern", seriesPattern(folderPart_, head, PatternStyle::hash));
  firstGap_ = true;
  anyPresent_ = false;
  heldFrames_.clear();
  framesTooLong_ = false;
  frames_ = FrameListText();
}

Going JsonSeriesWriter::add(const NumberSpan& span) {
  if (span.present) {
    if (!anyPresent_) firstPresent_ = span.first;
    lastPresent_ = span.last;
    anyPresent_ = true;
    return Going::on;
  }
  // The comma goes before each gap but the first. At width 4 a gap from 5 to 9 in steps of 2
  // becomes ["0005","0009",2]; a step of 1 is left out.
  piece_.assign(firstGap_ ? "[" : ",[");
  firstGap_ = false;
  appendNumber(span.first);
  piece_ += ',';
  appendNumber(span.last);
  if (span.step != 1) {
    piece_ += ',';
    piece_ += std::to_string(span.step);
  }
  piece_ += ']';
  writeText(piece_);
  if (!framesTooLong_) {
    frames_.add(span.first, span.last, span.step, heldFrames_);
    // Measured after the append, so the held text can pass the limit by what one span adds. From
    // then on it no longer grows and is not written; the gaps themselves still are.
    framesTooLong_ = heldFrames_.size() > longestHeldFrames;
  }
  return goingOn();
}

Going JsonSeriesWriter::addFrames(const NumberSpan& span) {
  if (span.present) return Going::on;
  piece_.clear();
  frames_.add(span.first, span.last, span.step, piece_);
  // A span that yields no text yet costs neither a write nor a look at the keyboard and the
  // output.
  if (piece_.empty()) return Going::on;
  writeText(piece_);
  return goingOn();
}

void JsonSeriesWriter::endFrames() {
  piece_.clear();
  if (framesTooLong_) {
    frames_.finish(piece_);
  } else {
    // The list is finished in place, and the swap hands it over without a copy.
    frames_.finish(heldFrames_);
    piece_.swap(heldFrames_);
  }
  piece_ += "\"}";
  writeText(piece_);
  writeLineEnd();
}

void JsonSeriesWriter::end(const SeriesTotals& totals) {
  piece_.assign("],\"first\":");
  if (anyPresent_) {
    appendNumber(firstPresent_);
  } else {
    piece_ += "null";
  }
  piece_ += ",\"last\":";
  if (anyPresent_) {
    appendNumber(lastPresent_);
  } else {
    piece_ += "null";
  }
  piece_ += ",\"present\":" + numberText(totals.expected - totals.missing);
  piece_ += ",\"missing\":";
  appendDigitString(piece_, totals.missing, 1);
  piece_ += ",\"complete\":";
  piece_ += totals.missing > 0 ? "false" : "true";
  piece_ += ",\"step\":";
  piece_ += step_ == 0 ? std::string("null") : std::to_string(step_);
  piece_ += ',';
  piece_ += pattern_;
  // The string stays open: the frames follow, and endFrames writes its closing quote.
  piece_ += ",\"missing_frames\":\"";
  writeText(piece_);
  if (framesTooLong_) frames_ = FrameListText();  // to begin again with the second reading
}

void JsonSeriesWriter::appendNumber(const Number& value) {
  appendDigitString(piece_, value, width_);
}
