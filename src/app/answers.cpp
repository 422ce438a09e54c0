#include "app/answers.h"

#include "analysis/series.h"
#include "app/run_tool.h"
#include "console/console.h"
#include "listing/listing.h"
#include "report/json_lines.h"
#include "report/missing_names.h"

namespace {

// Notes one series' totals in the counts.
void countIn(FolderCounts& counts, const SeriesTotals& totals) {
  ++counts.series;
  if (totals.missing > 0) {
    ++counts.incomplete;
    counts.missing += totals.missing;
  }
}

FolderCounts countSeries(const SeriesSet& set, const Answers& answers) {
  FolderCounts counts;
  SeriesReader reader(set, answers.expect);
  SeriesHead head;
  NumberSpan span;
  while (reader.nextSeries(head)) {
    while (reader.nextSpan(span)) {
    }
    countIn(counts, reader.totals());
  }
  return counts;
}

// Hands every series of the set to the writer, counting them. A gap is noted in the run as
// soon as it is handed over, so that an answer stopped inside it still tells --check of it.
template <class Writer>
Going writeSeries(Run& run, const SeriesSet& set, Writer& writer, FolderCounts& counts) {
  SeriesReader reader(set, run.answers.expect);
  SeriesHead head;
  NumberSpan span;
  while (reader.nextSeries(head)) {
    writer.begin(head);
    while (reader.nextSpan(span)) {
      if (!span.present) run.foundGap = true;
      const Going going = writer.add(span);
      if (going != Going::on) return going;
    }
    writer.end(reader.totals());
    countIn(counts, reader.totals());
    const Going going = goingOn();
    if (going != Going::on) return going;
  }
  return Going::on;
}

// The message for names that make no series to answer, or the empty text.
std::string nothingToAnswer(const SeriesSet& set, const FolderCounts& counts,
                            const Answers& answers) {
  // Names without a digit get the report's message: they make no sequence either.
  if (set.fileCount() == 0) {
    return set.digitsSeen() ? "Files do not belong to any series"
                            : "Files do not belong to any sequence";
  }
  if (counts.series > 0 || !answers.expect) return {};
  return "No series has a number in " + numberText(answers.expect->first) + "-" +
         numberText(answers.expect->last);
}

FolderOutcome stoppedBy(Run& run, Going going) {
  return going == Going::stoppedByOutput ? outcomeOfStop(run) : outcomeOfKey(run);
}

}  // namespace

FolderOutcome answerNames(Run& run, NameList& names, std::string_view folderPart,
                          const std::vector<std::size_t>& emptyNames) {
  const std::size_t listed = names.size();
  // The set holds all the answers need.
  const SeriesSet set(names, SeriesSet::Names::freed, emptyNames, run.host.folding);
  FolderCounts counts;
  Going going = Going::on;
  if (run.answers.form == Answers::Form::json) {
    // The folder's object comes first, with the counts of all its series.
    counts = countSeries(set, run.answers);
    counts.files = listed;
    if (counts.incomplete > 0) run.foundGap = true;
    if (counts.series > 0) {
      writeJsonFolder(folderPart, counts, run.answers.expect, run.answers.emptyMissing);
      JsonSeriesWriter writer(folderPart);
      FolderCounts written;
      going = writeSeries(run, set, writer, written);
    }
  } else {
    // On a terminal a name's control characters could send it commands: they are shown as
    // in the report. Into a pipe or a file the names keep their bytes.
    MissingNameWriter writer(folderPart, reportOnTerminal() ? maskControlBytes : nullptr);
    going = writeSeries(run, set, writer, counts);
  }
  if (counts.incomplete > 0) run.foundGap = true;
  if (going != Going::on) return stoppedBy(run, going);
  const std::string message = nothingToAnswer(set, counts, run.answers);
  if (!message.empty()) return nothingToReport(run, message);
  return {};
}

std::string checkSeries(Run& run, NameList& names, const std::vector<std::size_t>& emptyNames) {
  const SeriesSet set(names, SeriesSet::Names::kept, emptyNames, run.host.folding);
  const FolderCounts counts = countSeries(set, run.answers);
  if (counts.incomplete > 0) run.foundGap = true;
  return nothingToAnswer(set, counts, run.answers);
}
