#include "report/render.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "console/console.h"
#include "report/html_text.h"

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
};

bool isMarkerByte(char c) { return static_cast<unsigned char>(c) == MARKER_BYTE; }

// Yields the lines of an encoded report, split at CR LF. A marker is read as one token, so
// its code byte never starts or ends a line break. Tells on the way whether the line
// carries MARK_COMPLETE, so that a long report is not read once more to find out.
class LineScanner {
 public:
  explicit LineScanner(std::string_view text) : text_(text) {}

  bool next(std::string_view& line, bool& complete) {
    if (finished_) return false;
    complete = false;
    const size_t size = text_.size();
    size_t i = start_;
    while (i < size) {
      const char c = text_[i];
      if (isMarkerByte(c)) {
        if (i + 1 < size && static_cast<unsigned char>(text_[i + 1]) == MARK_COMPLETE) {
          complete = true;
        }
        i += 2;
      } else if (c == '\r' && i + 1 < size && text_[i + 1] == '\n') {
        line = text_.substr(start_, i - start_);
        start_ = i + 2;
        return true;
      } else {
        ++i;
      }
    }
    line = text_.substr(start_);
    finished_ = true;
    return true;
  }

  // Whether the line last yielded was the text after the last line break.
  bool finished() const { return finished_; }

 private:
  std::string_view text_;
  size_t start_ = 0;
  bool finished_ = false;
};

void applyMarker(unsigned char code, const Options& options) {
  if (code < MARK_NUMBER || code > MARK_INCOMPLETE) return;
  const MarkerStyle& style = markerStyles[code - MARK_NUMBER];
  if (options.htmlOutput) {
    writeText(style.htmlText);
  } else {
    setTextColour(style.consoleColour);
  }
}

// Writes one line's text pieces and markers. A doubled byte 255 is one byte of text.
void writeMarkedLine(std::string_view line, const Options& options) {
  size_t pieceStart = 0;
  size_t i = 0;
  while (i < line.size()) {
    if (!isMarkerByte(line[i])) {
      ++i;
      continue;
    }
    writeOutsideText(line.substr(pieceStart, i - pieceStart), options.htmlOutput);
    if (i + 1 >= line.size()) {
      pieceStart = line.size();
      break;
    }
    const auto code = static_cast<unsigned char>(line[i + 1]);
    if (code == LITERAL_MARKER_BYTE) {
      pieceStart = i + 1;  // the second byte 255 is the text's own
    } else {
      applyMarker(code, options);
      pieceStart = i + 2;
    }
    i += 2;
  }
  writeOutsideText(line.substr(pieceStart), options.htmlOutput);
}

bool keepsLine(bool complete, const Options& options) { return options.listAll || !complete; }

// The sequence lines without the header, each with its line end; nothing at all when no line
// is kept.
void renderLinesOnly(std::string_view text, const Options& options) {
  LineScanner lines(text);
  std::string_view line;
  bool complete = false;
  if (!lines.next(line, complete)) return;  // the header
  bool written = false;
  while (lines.next(line, complete)) {
    if (lines.finished()) {
      if (written) writeMarkedLine(line, options);  // the colour markers after the last line
      return;
    }
    if (!keepsLine(complete, options)) continue;
    if (outputStopped()) return;
    writeMarkedLine(line, options);
    if (options.htmlOutput && !options.htmlPage) writeText("<br>");
    writeLineEnd();
    written = true;
  }
}

}  // namespace

void renderDepthReport(const DepthReport& report, const Options& options) {
  const std::string_view text = report.encoded();
  if (options.linesOnly) {
    renderLinesOnly(text, options);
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
  for (std::string_view line; written < shownLines && writer.next(line, complete);) {
    if (!keepsLine(complete, options)) continue;
    // A report that can't go on (a key, a closed output) is not written to its end.
    if (outputStopped()) return;
    writeMarkedLine(line, options);
    if (++written < shownLines) {
      if (options.htmlOutput && !options.htmlPage) writeText("<br>");
      writeLineEnd();
    }
  }
  writeLineEnd();
}
