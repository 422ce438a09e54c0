#include "report/render.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "console/console.h"
#include "report/html_text.h"
#include "report/page_depth.h"

namespace {

struct MarkerStyle {
  int consoleColour;
  std::string_view htmlText;
};

constexpr MarkerStyle markerStyles[] = {
    {COLOUR_BRIGHT_WHITE, "</span><span style='color:black;font-weight:bold'>"},  // MARK_NUMBER
    {COLOUR_LIGHT_GREY, "</span><span style='color:black'>"},                      // MARK_PLAIN
    {COLOUR_BRIGHT_RED, "</span><span style='color:red'>"},                        // MARK_MISSING
    {COLOUR_BRIGHT_GREEN, "</span><span style='color:green'>"},                    // MARK_COMPLETE
    {COLOUR_YELLOW, "</span><span style='color:orange'>"},  // MARK_INCOMPLETE
    {COLOUR_BRIGHT_MAGENTA, "</span><span style='color:purple'>"},  // MARK_EMPTY
};

bool isMarkerByte(char c) { return static_cast<unsigned char>(c) == MARKER_BYTE; }

// Whether the byte at `at` is the code byte of a marker: the bytes 255 before it, a marker's
// first byte or the pairs of a doubled one, are odd in number.
bool isMarkerCode(std::string_view text, std::size_t start, std::size_t at) {
  std::size_t before = at;
  while (before > start && isMarkerByte(text[before - 1])) --before;
  return (at - before) % 2 == 1;
}

// Yields the lines of an encoded report, split at CR LF. A marker's code byte is never CR or
// LF, so a line break is any CR LF. Tells on the way whether the line carries MARK_COMPLETE,
// so that a long report is not read once more to find out. Both are found with memchr: a line
// can be millions of bytes long.
class LineScanner {
 public:
  explicit LineScanner(std::string_view text) : text_(text) {}

  bool next(std::string_view& line, bool& complete) {
    if (finished_) return false;
    const std::size_t end = lineEnd();
    line = text_.substr(start_, end - start_);
    complete = carriesComplete(line);
    if (end == text_.size()) {
      finished_ = true;
    } else {
      start_ = end + 2;
    }
    return true;
  }

  // Whether the line last yielded was the text after the last line break.
  bool finished() const { return finished_; }

 private:
  std::size_t lineEnd() const {
    for (std::size_t from = start_; from < text_.size();) {
      const void* found = std::memchr(text_.data() + from, '\r', text_.size() - from);
      if (found == nullptr) break;
      const auto at = static_cast<std::size_t>(static_cast<const char*>(found) - text_.data());
      if (at + 1 < text_.size() && text_[at + 1] == '\n' && !isMarkerCode(text_, start_, at)) {
        return at;
      }
      from = at + 1;
    }
    return text_.size();
  }

  static bool carriesComplete(std::string_view line) {
    for (std::size_t from = 0; from < line.size();) {
      const void* found = std::memchr(line.data() + from, MARK_COMPLETE, line.size() - from);
      if (found == nullptr) return false;
      const auto at = static_cast<std::size_t>(static_cast<const char*>(found) - line.data());
      if (isMarkerCode(line, 0, at)) return true;
      from = at + 1;
    }
    return false;
  }

  std::string_view text_;
  std::size_t start_ = 0;
  bool finished_ = false;
};

// A line's output gathered into larger pieces before it goes to the console: a line of a
// million entries is then not millions of writes. Text is added in whole pieces, so that a
// piece written never cuts a character.
class LineOutput {
 public:
  // Whether markers change colours: not in HTML, and only where the console shows them.
  bool showsColours() const { return colours_; }

  void add(std::string_view text) {
    text_.append(text);
    if (text_.size() >= pieceBytes) flush();
  }
  void addOutside(std::string_view text, bool htmlOutput) {
    if (htmlOutput) {
      appendHtmlEscaped(text_, text);
      if (text_.size() >= pieceBytes) flush();
    } else {
      add(text);
    }
  }
  void flush() {
    if (text_.empty()) return;
    writeText(text_);
    text_.clear();
  }

 private:
  static constexpr std::size_t pieceBytes = 64 * 1024;
  bool colours_ = coloursShown();
  std::string text_;
};

void applyMarker(unsigned char code, const Options& options, LineOutput& out) {
  if (code < MARK_NUMBER || code > MARK_EMPTY) return;
  const MarkerStyle& style = markerStyles[code - MARK_NUMBER];
  if (options.htmlOutput) {
    out.add(style.htmlText);
  } else if (out.showsColours()) {
    out.flush();  // the text before the change shows in the colour in force before it
    setTextColour(style.consoleColour);
  }
}

// The HTML that opens a marker's span, without the end of the span before it; plain text's
// for a code that is no colour.
std::string_view spanOpening(unsigned char code) {
  const bool colour = code >= MARK_NUMBER && code <= MARK_EMPTY;
  const unsigned char shown = colour ? code : static_cast<unsigned char>(MARK_PLAIN);
  const std::string_view html = markerStyles[shown - MARK_NUMBER].htmlText;
  return html.substr(html.find('<', 1));
}

// Walks a line of text and markers: each piece of text between markers goes to `text`, each
// marker's code, with the position of its first byte, to `marker`. A doubled byte 255 is one
// byte of text. Entries are short: a loop finds their ends sooner than memchr calls.
template <class Text, class Marker>
void walkMarkedLine(std::string_view line, Text text, Marker marker) {
  size_t pieceStart = 0;
  size_t i = 0;
  while (i < line.size()) {
    if (!isMarkerByte(line[i])) {
      ++i;
      continue;
    }
    text(line.substr(pieceStart, i - pieceStart));
    if (i + 1 >= line.size()) {
      pieceStart = line.size();
      break;
    }
    const auto code = static_cast<unsigned char>(line[i + 1]);
    if (code == LITERAL_MARKER_BYTE) {
      pieceStart = i + 1;  // the second byte 255 is the text's own
    } else {
      marker(code, i);
      pieceStart = i + 2;
    }
    i += 2;
  }
  text(line.substr(pieceStart));
}

// Writes one line's text pieces and markers.
void writeMarkedLine(std::string_view line, const Options& options, LineOutput& out) {
  walkMarkedLine(
      line, [&](std::string_view piece) { out.addOutside(piece, options.htmlOutput); },
      [&](unsigned char code, std::size_t) { applyMarker(code, options, out); });
  out.flush();
}

// A browser takes seconds to lay out a line of ten thousand spans, and minutes for a million,
// but next to nothing for plain text in parts that it lays out only as they come into view.
// On a page, a line of more entries than it colours keeps its first ones in the flow of the
// report; the rest go into a box of a few rows that scrolls, coloured up to the limit, then as
// plain text in parts. The line's rest and count follow the box, so that its strip shows on
// the same screen as its beginning.

struct LineShape {
  std::size_t markers = 0;
  std::size_t boxStart = std::string_view::npos;  // the first marker after the flowing ones
  std::size_t boxEnd = std::string_view::npos;    // the last MARK_PLAIN: the line's rest
  bool boxed() const {
    return markers > colouredMarkers && boxEnd != std::string_view::npos && boxStart < boxEnd;
  }
};

LineShape shapeOf(std::string_view line) {
  LineShape shape;
  walkMarkedLine(
      line, [](std::string_view) {},
      [&shape](unsigned char code, std::size_t at) {
        if (++shape.markers == flowingMarkers + 1) shape.boxStart = at;
        if (code == MARK_PLAIN) shape.boxEnd = at;
      });
  return shape;
}

void writeBoxedLine(std::string_view line, const LineShape& shape, const Options& options,
                    LineOutput& out) {
  std::size_t markers = 0;
  bool inParts = false;
  std::size_t partBytesSoFar = 0;  // the text of the part being written, before escaping
  const auto text = [&](std::string_view piece) {
    if (inParts) partBytesSoFar += piece.size();
    out.addOutside(piece, true);
  };
  const auto marker = [&](unsigned char code, std::size_t at) {
    ++markers;
    if (at == shape.boxStart) {
      // The box holds spans of its own, which the markers inside it close and open.
      out.add("</span><span class=\"box\">");
      out.add(spanOpening(code));
    } else if (at == shape.boxEnd) {
      inParts = false;
      out.add("</span>");  // the marker closes the box
      applyMarker(code, options, out);
    } else if (markers > colouredMarkers && at < shape.boxEnd) {
      if (inParts && partBytesSoFar >= partBytes) inParts = false;
      if (!inParts) {
        out.add("</span><span class=\"part\">");
        partBytesSoFar = 0;
      }
      inParts = true;
    } else {
      applyMarker(code, options, out);
    }
  };
  walkMarkedLine(line, text, marker);
  out.flush();
}

// Writes one line, on a page a long one with its box. A marker takes two bytes: a shorter line
// can't hold enough of them for a box.
void writeReportLine(std::string_view line, const Options& options, LineOutput& out) {
  if (options.htmlPage && line.size() > 2 * colouredMarkers) {
    const LineShape shape = shapeOf(line);
    if (shape.boxed()) {
      writeBoxedLine(line, shape, options, out);
      return;
    }
  }
  writeMarkedLine(line, options, out);
}

bool keepsLine(bool complete, const Options& options) { return options.listAll || !complete; }

// The page's sequence of the report's line `index`: the lines of its sequences follow the
// header. noSequence for any other line, and without a page.
constexpr std::size_t noSequence = SIZE_MAX;
std::size_t sequenceAt(const PageDepth* page, std::size_t index) {
  if (page == nullptr || index < 1 || index > page->sequences()) return noSequence;
  return index - 1;
}

// The sequence lines without the header, each with its line end; nothing at all when no line
// is kept.
void renderLinesOnly(std::string_view text, const Options& options, const PageDepth* page) {
  LineScanner lines(text);
  LineOutput out;
  std::string_view line;
  bool complete = false;
  if (!lines.next(line, complete)) return;  // the header
  bool written = false;
  for (std::size_t index = 1; lines.next(line, complete); ++index) {
    if (lines.finished()) {
      if (written) writeMarkedLine(line, options, out);  // the colour markers after the last line
      return;
    }
    if (!keepsLine(complete, options)) continue;
    if (outputStopped()) return;
    const std::size_t sequence = sequenceAt(page, index);
    if (sequence != noSequence) page->writeLineStart(sequence);
    writeReportLine(line, options, out);
    if (options.htmlOutput && !options.htmlPage) writeText("<br>");
    writeLineEnd();
    if (sequence != noSequence) page->writeStripOf(sequence);
    written = true;
  }
}

}  // namespace

void renderDepthReport(const DepthReport& report, const Options& options, const PageDepth* page) {
  const std::string_view text = report.encoded();
  if (options.linesOnly) {
    renderLinesOnly(text, options, page);
    return;
  }

  // Empty lines at the end are dropped; a report left with exactly two lines (a header and
  // the empty line after it) has nothing to show.
  size_t keptLines = 0;
  size_t shownLines = 0;
  LineScanner counter(text);
  bool complete = false;
  for (std::string_view line; counter.next(line, complete);) {
    if (!keepsLine(complete, options)) continue;
    ++keptLines;
    if (!line.empty()) shownLines = keptLines;
  }
  if (shownLines == 2) return;

  size_t written = 0;
  LineScanner writer(text);
  LineOutput out;
  // A page's strip follows its line's end.
  std::size_t sequence = noSequence;
  std::size_t index = 0;
  for (std::string_view line; written < shownLines && writer.next(line, complete); ++index) {
    if (!keepsLine(complete, options)) continue;
    // A report that can't go on (a key, a closed output) is not written to its end.
    if (outputStopped()) return;
    sequence = sequenceAt(page, index);
    if (sequence != noSequence) page->writeLineStart(sequence);
    writeReportLine(line, options, out);
    if (++written < shownLines) {
      if (options.htmlOutput && !options.htmlPage) writeText("<br>");
      writeLineEnd();
      if (sequence != noSequence) page->writeStripOf(sequence);
      sequence = noSequence;
    }
  }
  writeLineEnd();
  if (sequence != noSequence) page->writeStripOf(sequence);
}

void renderLinePiece(std::string_view encoded, const Options& options) {
  LineOutput out;
  writeMarkedLine(encoded, options, out);
}

std::string_view htmlSpanOpening(ColourMarker marker) { return spanOpening(marker); }
