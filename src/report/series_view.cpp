/*
 * Writes the lines of the series view and the summary at the end of its page. SeriesLineView
 * gathers a line in piece_ through begin(), add() and end(), and drops it unless listAll is set or
 * a gap was found. Finished text goes straight to the output or, while holding_, into held_, until
 * release() writes it in the same order. SeriesPageSummary adds up counts and largest gaps in the
 * table started last, so startTable() must come before the folders and their figures.
 */
#include "report/series_view.h"

#include "console/console.h"
#include "report/html_text.h"
#include "report/render.h"

namespace {

// A long line goes out in pieces of about this size.
constexpr std::size_t pieceBytes = 64 * 1024;

// Only a count of exactly 1 takes the singular: "0 files", "1 file", "2 files".
std::string counted(const Number& count, std::string_view one, std::string_view many) {
  std::string text = numberText(count);
  text += ' ';
  text += count == 1 ? one : many;
  return text;
}

std::string counted(std::uint64_t count, std::string_view one, std::string_view many) {
  // The count passes through a signed 64-bit value, so it must stay below 2^63.
  return counted(Number(static_cast<std::int64_t>(count)), one, many);
}

}  // namespace

// totals.missing includes the empty ones, which are counted apart here: 5 missing of which 2 are
// empty add 3 to missing and 2 to empty. A series whose only gaps are empty files is still
// incomplete. The number of files isn't touched.
void ViewCounts::add(const SeriesTotals& totals) {
  ++series;
  if (totals.missing > 0) {
    ++incomplete;
    missing += totals.missing - totals.empty;
    empty += totals.empty;
  }
}

void ViewCounts::add(const ViewCounts& other) {
  files += other.files;
  series += other.series;
  incomplete += other.incomplete;
  missing += other.missing;
  empty += other.empty;
}

// A full text reads "7 files in 2 series, 1 incomplete, 3 missing, 2 empty", after `before`.
void addViewCounts(DepthReport& text, std::string_view before, const ViewCounts& counts) {
  text.addText(before);
  // No marker has been added yet, so there is no colour to set back to plain.
  if (counts.series == 0) {
    text.addOwnText("no series");
    return;
  }
  text.addOwnText(counted(counts.files, "file", "files"));
  text.addOwnText(" in ");
  text.addOwnText(counted(counts.series, "series", "series"));
  text.addOwnText(", ");
  if (counts.incomplete == 0) {
    text.addMarker(MARK_COMPLETE);
    text.addOwnText(counts.series == 1 ? "complete" : "all complete");
  } else {
    text.addMarker(MARK_INCOMPLETE);
    text.addOwnText(numberText(static_cast<std::int64_t>(counts.incomplete)));
    text.addOwnText(" incomplete, ");
    text.addOwnText(numberText(counts.missing));
    text.addOwnText(" missing");
    if (counts.empty > 0) {
      text.addOwnText(", ");
      text.addMarker(MARK_EMPTY);
      text.addOwnText(numberText(counts.empty));
      text.addOwnText(" empty");
    }
  }
  text.addMarker(MARK_PLAIN);
}

namespace {

void writeLineEndOf(const Options& options) {
  if (options.htmlOutput && !options.htmlPage) writeText("<br>");
  writeLineEnd();
}

}  // namespace

void writeViewLine(const DepthReport& line, const Options& options) {
  renderLinePiece(line.encoded(), options);
  writeLineEndOf(options);
}

// marked_ settles how piece_ is encoded, and addName() and emit() must both follow it: text with
// markers is decoded on its way out, text without them is written byte for byte.
SeriesLineView::SeriesLineView(std::string_view folderPart, const Options& options)
    : folderPart_(folderPart), options_(options), marked_(options.htmlOutput || coloursShown()) {}

void SeriesLineView::mark(ColourMarker marker) {
  if (marked_) piece_.addMarker(marker);
}

// On a page, a line of many entries keeps its first ones in the flow and the rest in a box
// that scrolls, as the report's long lines do: a browser lays out a million spans in minutes.
void SeriesLineView::markEntry(ColourMarker marker) {
  if (!marked_) return;
  // Without listAll, the entries before the first gap aren't counted towards the box: the line may
  // still be dropped, and a box's HTML can't be taken back once written.
  if (!options_.htmlPage || !shown_) {
    piece_.addMarker(marker);
    return;
  }
  ++entries_;
  // Entries 1 to 100 flow with the line, entry 101 opens the box, 102 to 1000 are coloured inside
  // it, and 1001 starts the first plain part.
  if (entries_ <= flowingMarkers) {
    piece_.addMarker(marker);
  } else if (entries_ == flowingMarkers + 1) {
    // The text so far is handed on first, because the box's HTML bypasses piece_.
    writePiece();
    writeText("</span><span class=\"box\">");
    writeText(htmlSpanOpening(marker));
    boxed_ = true;
  } else if (entries_ <= colouredMarkers) {
    piece_.addMarker(marker);
  } else if (entries_ == colouredMarkers + 1 || piece_.encoded().size() >= partBytes) {
    // Beyond, plain text in parts that the browser lays out as they come into view.
    writePiece();
    // piece_ is empty again here, so its size measures the new part: the first entry that finds
    // partBytes or more in it opens the next part, and those between add no marker.
    writeText("</span><span class=\"part\">");
  }
}

void SeriesLineView::addName(std::string_view text) {
  // Without markers, no byte of a name can be taken for one: it is written as it is.
  if (marked_) {
    piece_.addText(text);
  } else {
    piece_.addOwnText(text);
  }
}

void SeriesLineView::emit(std::string_view text) const {
  if (marked_) {
    // Only marked text may take this way: in plain text, a byte 255 of a name would be read as the
    // start of a marker.
    renderLinePiece(text, options_);
  } else {
    writeText(text);
  }
}

void SeriesLineView::writePiece() {
  if (holding_) {
    held_.addEncoded(piece_.encoded());
  } else {
    emit(piece_.encoded());
  }
  piece_.clear();
}

void SeriesLineView::writeLine() {
  if (holding_) {
    held_.addEncoded(piece_.encoded());
    // The offset in held_ where the line ends, without its line end, which release() writes: lines
    // of 40 and 25 bytes are kept as 40 and 65.
    heldLines_.push_back(held_.encoded().size());
  } else {
    emit(piece_.encoded());
    writeLineEndOf(options_);
  }
  piece_.clear();
}

Going SeriesLineView::release() {
  // Whatever is added from now on goes straight out, after the held text.
  holding_ = false;
  const std::string_view held = held_.encoded();
  std::size_t start = 0;
  for (const std::size_t end : heldLines_) {
    emit(held.substr(start, end - start));
    writeLineEndOf(options_);
    start = end;
    const Going going = goingOn();
    // Stops after a whole line; those that follow it stay unwritten.
    if (going != Going::on) return going;
  }
  // The start of a line still being read.
  emit(held.substr(start));
  // `held` is a view of this text, so it is cleared only after the last emit().
  held_ = DepthReport();
  heldLines_ = {};
  return goingOn();
}

void SeriesLineView::begin(const SeriesHead& head) {
  // end() leaves a line that isn't shown in piece_; it is dropped here.
  piece_.clear();
  addName(folderPart_);
  addName(head.before);
  width_ = head.width;
  shown_ = options_.listAll;
  entries_ = 0;
  boxed_ = false;
}

Going SeriesLineView::add(const NumberSpan& span) {
  // A run of a step other than 1 says so, as a frame list does: 1001..1099x2.
  const auto addStep = [&] {
    if (span.step != 1 && span.last != span.first) {
      piece_.addOwnText("x");
      piece_.addOwnText(std::to_string(span.step));
    }
  };
  // Tested before `present`. Such a frame doesn't set shown_, so without listAll a series with no
  // gap stays left out even when it has some.
  if (span.offStep) {
    // A frame present that the series doesn't expect: shown in braces, in the plain colour.
    markEntry(MARK_PLAIN);
    piece_.addOwnText("{");
    piece_.addNumber(span.first, width_);
    piece_.addOwnText("}");
  } else if (span.present) {
    markEntry(MARK_NUMBER);
    piece_.addNumber(span.first, width_);
    if (span.last != span.first) {
      piece_.addOwnText("..");
      piece_.addNumber(span.last, width_);
    }
    addStep();
  } else {
    // Set before markEntry(), which counts entries only for a line that is shown. An empty file
    // counts as a gap here, as a missing one does.
    shown_ = true;
    markEntry(span.empty ? MARK_EMPTY : MARK_MISSING);
    piece_.addOwnText("[");
    piece_.addNumber(span.first, width_);
    if (span.last > span.first) {
      piece_.addOwnText("-");
      piece_.addNumber(span.last, width_);
    }
    // A gap from 1003 to 1007 in steps of 2 reads "[1003-1007x2]".
    addStep();
    piece_.addOwnText("]");
  }
  // Only a line with a gap grows long: it is written, whatever follows.
  if (!shown_ || piece_.encoded().size() < pieceBytes) return Going::on;
  writePiece();
  // While lines are held nothing has gone out, so there is no need to ask whether to go on.
  return holding_ ? Going::on : goingOn();
}

// Answers whether the line is shown. If not, nothing of it has been written, since add() passes on
// pieces only of a shown line.
bool SeriesLineView::end(const SeriesTotals& totals) {
  if (!shown_) return false;
  if (boxed_) {
    // Closes the box's own span; the line's rest closes the box.
    writePiece();
    writeText("</span>");
  }
  mark(MARK_PLAIN);
  addName(totals.after);
  piece_.addOwnText("  (");
  if (totals.missing > 0) {
    mark(MARK_INCOMPLETE);
    // With 5 missing, 2 of them empty, and 100 expected, the line ends in "  (3/100 missing, 2
    // empty)".
    piece_.addOwnText(numberText(totals.missing - totals.empty));
    piece_.addOwnText("/");
    piece_.addOwnText(numberText(totals.expected));
    piece_.addOwnText(" missing");
    if (totals.empty > 0) {
      piece_.addOwnText(", ");
      mark(MARK_EMPTY);
      piece_.addOwnText(numberText(totals.empty));
      piece_.addOwnText(" empty");
    }
  } else {
    mark(MARK_COMPLETE);
    piece_.addOwnText("all ");
    piece_.addOwnText(numberText(totals.expected));
  }
  // These stand outside the count of expected ones: "  (all 100, 4 off the step)".
  if (totals.offStep > 0) {
    mark(MARK_PLAIN);
    piece_.addOwnText(", ");
    piece_.addOwnText(numberText(totals.offStep));
    piece_.addOwnText(" off the step");
  }
  mark(MARK_PLAIN);
  piece_.addOwnText(")");
  writeLine();
  return true;
}

// Folder 2 and series 15 give "f2s15". The summary's links use this id, so the line's anchor must
// be made from the same two numbers.
std::string seriesLineId(int folder, std::size_t series) {
  std::string id = "f";
  id += std::to_string(folder);
  id += 's';
  id += std::to_string(series);
  return id;
}

void SeriesPageSummary::startTable(std::string_view name, bool tree) {
  Table& table = tables_.emplace_back();
  table.name = name;
  table.tree = tree;
}

int SeriesPageSummary::addFolder() {
  ++tables_.back().folders;
  // The place runs on across tables, while the table counts its own folders: after a table of two
  // folders, the first of the next one gets 3.
  return ++folders_;
}

void SeriesPageSummary::addFigures(const ViewCounts& counts, const DepthFigures& gaps) {
  Table& table = tables_.back();
  table.counts.add(counts);
  // The folders come in the report's order: equal gaps stay in line order.
  for (const LargeGap& gap : gaps.largest) {
    // addLargeGap() relies on this test having passed.
    if (isAmongLargest(table.gaps, gap.size)) addLargeGap(table.gaps, gap);
  }
}

namespace {

// Goes straight to the output, unlike SeriesLineView::writeLine(), which may hold a line back.
void writeLine(std::string_view text) {
  writeText(text);
  writeLineEnd();
}

void writeCount(const Number& count) {
  writeText("<td class=\"n\">");
  writeText(numberText(count));
  writeText("</td>");
}

}  // namespace

// Each table has a single row, in which the figures of all its folders are added up.
void SeriesPageSummary::write() const {
  if (tables_.empty()) return;
  writeSummaryStart();
  for (const Table& table : tables_) {
    writeSummaryTableStart(table.name, counted(table.counts.files, "file", "files"), table.tree,
                           counted(table.folders, "folder", "folders"),
                           "<th>series</th><th>incomplete</th><th>missing numbers</th>"
                           "<th>empty</th><th>largest gaps</th>");
    writeText("<tr>");
    writeCount(static_cast<std::int64_t>(table.counts.series));
    writeCount(static_cast<std::int64_t>(table.counts.incomplete));
    writeCount(table.counts.missing);
    writeCount(table.counts.empty);
    writeLargestGaps(table.gaps.largest,
                     [](const LargeGap& gap) { return seriesLineId(gap.folder, gap.sequence); });
    writeLine("</tr>");
    writeSummaryTableEnd();
  }
  writeSummaryEnd();
}
