#include "app/series_view.h"

#include "analysis/series.h"
#include "app/run_tool.h"
#include "console/console.h"
#include "report/series_view.h"

namespace {

ViewCounts countSeries(const SeriesSet& set, const Answers& answers) {
  ViewCounts counts;
  counts.files = set.fileCount();
  SeriesReader reader(set, answers.expect);
  SeriesHead head;
  NumberSpan span;
  while (reader.nextSeries(head)) {
    while (reader.nextSpan(span)) {
    }
    counts.add(reader.totals());
  }
  return counts;
}

// Writes every series of the set that the view shows, counting all of them.
Going writeSeries(const SeriesSet& set, const Run& run, std::string_view shownFolder,
                  ViewCounts& counts) {
  SeriesReader reader(set, run.answers.expect, SeriesReader::Empties::apart);
  SeriesLineView line(shownFolder, run.options);
  SeriesHead head;
  NumberSpan span;
  while (reader.nextSeries(head)) {
    line.begin(head);
    while (reader.nextSpan(span)) {
      const Going going = line.add(span);
      if (going != Going::on) return going;
    }
    const bool written = line.end(reader.totals());
    counts.add(reader.totals());
    if (written) {
      const Going going = goingOn();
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

std::string noSeriesIn(const ExpectedRange& expect) {
  return "No series has a number in " + numberText(expect.first) + "-" + numberText(expect.last);
}

}  // namespace

FolderOutcome viewSeries(Run& run, NameList& names, std::string_view folderPart,
                         const std::vector<std::size_t>& emptyNames) {
  const SeriesSet set(names, SeriesSet::Names::freed, emptyNames, run.host.folding);
  if (set.fileCount() == 0) return nothingToReport(run, "Files do not belong to any series");
  const std::string shownFolder = shownPath(run.host, folderPart);
  // A tree's folder shows its lines alone; the tree frames them and sets the colour back.
  const bool framed = !run.options.linesOnly;
  if (framed) {
    // The header counts every series before the first line.
    const ViewCounts counts = countSeries(set, run.answers);
    if (counts.series == 0) return nothingToReport(run, noSeriesIn(*run.answers.expect));
    startReport(run);
    if (run.options.htmlOutput) writeText("<span style='color:black'>");
    DepthReport header;
    addViewCounts(header, headerFolder(shownFolder, run.host.separator) + ": ", counts);
    writeViewLine(header, run.options);
  }
  ViewCounts counts;
  counts.files = set.fileCount();
  const Going going = writeSeries(set, run, shownFolder, counts);
  if (counts.incomplete > 0) run.foundGap = true;
  if (going == Going::stoppedByKey) return outcomeOfKey(run);
  if (going == Going::stoppedByOutput) return outcomeOfStop(run);
  if (framed) {
    if (run.options.htmlOutput) {
      writeText("</span>");
    } else {
      setTextColour(COLOUR_LIGHT_GREY);
    }
  } else {
    if (counts.series == 0) return nothingToReport(run, noSeriesIn(*run.answers.expect));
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
