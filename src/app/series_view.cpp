#include "app/series_view.h"

#include "analysis/series.h"
#include "app/answers.h"
#include "app/run_tool.h"
#include "console/console.h"
#include "report/frame_strip.h"
#include "report/series_view.h"

namespace {

// What a first reading of the series finds, before the first line is written: the counts of
// the header, and on a page the largest gaps, which the summary links to.
struct FirstReading {
  ViewCounts counts;
  DepthFigures gaps;  // `largest` alone
};

// The text of a gap as its line shows it, for the page's summary.
std::string gapText(std::string_view shownFolder, const SeriesHead& head, const NumberSpan& span) {
  std::string text(shownFolder);
  text += head.before;
  text += '[';
  span.first.appendDigits(text, head.width);
  if (span.last > span.first) {
    text += '-';
    span.last.appendDigits(text, head.width);
  }
  text += ']';
  text += head.after;
  return text;
}

FirstReading readFirst(const SeriesSet& set, const Run& run, std::string_view shownFolder) {
  FirstReading reading;
  reading.counts.files = set.fileCount();
  const bool page = run.options.htmlPage;
  SeriesReader reader(set, run.answers.expect, SeriesReader::Empties::apart);
  SeriesHead head;
  NumberSpan span;
  for (std::size_t series = 0; reader.nextSeries(head); ++series) {
    while (reader.nextSpan(span)) {
      if (!page || span.present) continue;
      const Number size = span.last - span.first + 1;
      if (!isAmongLargest(reading.gaps, size)) continue;
      addLargeGap(reading.gaps, {size, gapText(shownFolder, head, span), 0, series});
    }
    reading.counts.add(reader.totals());
  }
  return reading;
}

// On a page: the anchors of the lines the summary links to, and a strip under each line,
// from a reader that goes through each series just ahead (a strip's columns depend on the
// series' last number).
class PageLines {
 public:
  PageLines(const SeriesSet& set, const Run& run, const FirstReading& first, int folder)
      : ahead_(set, run.answers.expect, SeriesReader::Empties::apart),
        first_(first),
        folder_(folder) {}

  void begin(std::size_t series, const SeriesHead& head) {
    for (const LargeGap& gap : first_.gaps.largest) {
      if (gap.sequence != series) continue;
      writeText("<a id=\"");
      writeText(seriesLineId(folder_, series));
      writeText("\"></a>");
      break;
    }
    SeriesHead aheadHead;
    NumberSpan span;
    ahead_.nextSeries(aheadHead);
    while (ahead_.nextSpan(span)) {
    }
    rectangles_.clear();
    strip_.begin(head, ahead_.totals(), rectangles_);
  }
  void add(const NumberSpan& span) { strip_.add(span); }
  void end(bool written) {
    strip_.end();
    if (written) writeStrip(rectangles_);
  }

 private:
  SeriesReader ahead_;
  const FirstReading& first_;
  int folder_;
  StripWriter strip_;
  std::string rectangles_;
};

// Writes every series of the set that the view shows through `line`, counting all of them.
// When the line view holds too much, `releaseHeld` writes what comes before the lines and
// releases them.
template <class Release>
Going writeSeries(const SeriesSet& set, const Run& run, SeriesLineView& line, PageLines* page,
                  ViewCounts& counts, Release releaseHeld) {
  SeriesReader reader(set, run.answers.expect, SeriesReader::Empties::apart);
  // Frames present that the series doesn't expect (off its step, between its ranges) are
  // shown in their places; a page's strip pictures the expected numbers alone.
  reader.handOffStep();
  SeriesHead head;
  NumberSpan span;
  for (std::size_t series = 0; reader.nextSeries(head); ++series) {
    if (page != nullptr) page->begin(series, head);
    line.begin(head);
    while (reader.nextSpan(span)) {
      if (page != nullptr && !span.offStep) page->add(span);
      Going going = line.add(span);
      if (going == Going::on && line.holdsTooMuch()) going = releaseHeld();
      if (going != Going::on) return going;
    }
    const bool written = line.end(reader.totals());
    if (page != nullptr) page->end(written);
    counts.add(reader.totals());
    if (written) {
      Going going = goingOn();
      if (going == Going::on && line.holdsTooMuch()) going = releaseHeld();
      if (going != Going::on) return going;
    }
  }
  return Going::on;
}

// The folder as the header names it: without the separator at its end, "." for none.
std::string headerFolder(std::string_view shownFolder, char separator) {
  if (shownFolder.empty()) return ".";
  if (shownFolder.size() > 1 && shownFolder.back() == separator) shownFolder.remove_suffix(1);
  return std::string(shownFolder);
}

// The line of a folder's counts, before its first series line.
void writeHeader(Run& run, std::string_view shownFolder, const ViewCounts& counts) {
  startReport(run);
  if (run.options.htmlOutput) writeText("<span style='color:black'>");
  DepthReport header;
  addViewCounts(header, headerFolder(shownFolder, run.host.separator) + ": ", counts);
  writeViewLine(header, run.options);
}

}  // namespace

FolderOutcome viewSeries(Run& run, NameList& names, std::string_view folderPart,
                         const std::vector<std::size_t>& emptyNames) {
  const SeriesSet set(names, SeriesSet::Names::freed, emptyNames, run.host.folding);
  if (set.fileCount() == 0) {
    // Names without a digit get the report's message: they make no sequence either.
    return nothingToReport(run,
                           set.digitsSeen() ? "Files do not belong to any series"
                                            : "Files do not belong to any sequence",
                           folderPart);
  }
  const std::string shownFolder = shownPath(run.host, folderPart);
  // A tree's folder shows its lines alone; the tree frames them and sets the colour back.
  const bool framed = !run.options.linesOnly;
  const bool page = run.options.htmlPage;
  // A page's summary needs the largest gaps before the first line, and its header the counts.
  FirstReading first;
  int pageFolder = 0;
  if (page) {
    first = readFirst(set, run, shownFolder);
    if (first.counts.series == 0) return nothingToReport(run, noSeriesExpected(run.answers.expect), folderPart);
    // A tree's folders add up in the tree's table of the summary.
    if (framed) run.viewSummary.startTable(headerFolder(shownFolder, run.host.separator), false);
    pageFolder = run.viewSummary.addFolder();
    for (LargeGap& gap : first.gaps.largest) gap.folder = pageFolder;
    if (framed) writeHeader(run, shownFolder, first.counts);
  }
  SeriesLineView line(shownFolder, run.options);
  // Elsewhere the header counts the series as the lines are read, and the lines wait for it,
  // unless they are too many: the series are then counted first.
  bool headerWaits = framed && !page;
  if (headerWaits) line.hold();
  const auto releaseHeld = [&] {
    headerWaits = false;
    writeHeader(run, shownFolder, readFirst(set, run, shownFolder).counts);
    return line.release();
  };
  ViewCounts counts;
  counts.files = set.fileCount();
  PageLines pageLines(set, run, first, pageFolder);
  Going going =
      writeSeries(set, run, line, page ? &pageLines : nullptr, counts, releaseHeld);
  if (going == Going::on && headerWaits) {
    if (counts.series == 0) return nothingToReport(run, noSeriesExpected(run.answers.expect), folderPart);
    writeHeader(run, shownFolder, counts);
    going = line.release();
  }
  if (counts.incomplete > 0) run.foundGap = true;
  if (page) run.viewSummary.addFigures(counts, first.gaps);
  if (going == Going::stoppedByKey) return outcomeOfKey(run);
  if (going == Going::stoppedByOutput) return outcomeOfStop(run);
  if (framed) {
    if (run.options.htmlOutput) {
      writeText("</span>");
    } else {
      setTextColour(COLOUR_LIGHT_GREY);
    }
  } else {
    if (counts.series == 0) return nothingToReport(run, noSeriesExpected(run.answers.expect), folderPart);
    run.viewTally.add(counts);
  }
  if (outputStopped()) return outcomeOfStop(run);
  return {};
}

void writeViewSummary(const Run& run, std::uint64_t foldersRead, std::uint64_t foldersUnread) {
  std::string before = numberText(static_cast<std::int64_t>(foldersRead));
  before += foldersRead == 1 ? " folder read" : " folders read";
  if (foldersUnread > 0) {
    before += ", ";
    before += numberText(static_cast<std::int64_t>(foldersUnread));
    before += " unreadable";
  }
  before += ": ";
  DepthReport line;
  addViewCounts(line, before, run.viewTally);
  writeViewLine(line, run.options);
}
