#include "app/answers.h"

#include <algorithm>
#include <optional>

#include "analysis/analysis.h"
#include "analysis/series.h"
#include "app/run_tool.h"
#include "console/console.h"
#include "listing/listing.h"
#include "report/frame_lines.h"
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
    // The spans are read only to get past them: the totals are complete, and the reader stands at
    // the next series, once nextSpan() answers false.
    while (reader.nextSpan(span)) {
    }
    countIn(counts, reader.totals());
  }
  return counts;
}

// Hands every series of the set to the writer, counting them. A writer that may read a series'
// spans twice gets them again after its end where it asks. A gap is noted in the run as soon
// as it is handed over, so that an answer stopped inside it still tells --check of it.
template <class Writer>
Going writeSeries(Run& run, const SeriesSet& set, Writer& writer, FolderCounts& counts) {
  SeriesReader reader(set, run.answers.expect);
  SeriesHead head;
  NumberSpan span;
  while (reader.nextSeries(head)) {
    writer.begin(head);
    constexpr bool readsTwice = requires { writer.addFrames(span); };
    std::optional<SeriesReader> again;
    if constexpr (readsTwice) again.emplace(reader);
    while (reader.nextSpan(span)) {
      if (!span.present) run.foundGap = true;
      const Going going = writer.add(span);
      if (going != Going::on) return going;
    }
    writer.end(reader.totals());
    if constexpr (readsTwice) {
      if (writer.readsFramesAgain()) {
        while (again->nextSpan(span)) {
          const Going going = writer.addFrames(span);
          if (going != Going::on) return going;
        }
      }
      writer.endFrames();
    }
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
  if (counts.series > 0 || answers.expect.frames.empty()) return {};
  return noSeriesExpected(answers.expect);
}

FolderOutcome stoppedBy(Run& run, Going going) {
  return going == Going::stoppedByOutput ? outcomeOfStop(run) : outcomeOfKey(run);
}

}  // namespace

std::string noSeriesExpected(const Expectation& expect) {
  const FrameList& frames = expect.frames;
  if (frames.size() == 1 && frames.front().step == 1) {
    return "No series has a number in " + numberText(frames.front().first) + "-" +
           numberText(frames.front().last);
  }
  std::string list;
  FrameListText text;
  for (const FrameRange& range : frames) text.add(range.first, range.last, range.step, list);
  text.finish(list);
  return "No series has a number in " + list;
}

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
      writeJsonFolder(folderPart, counts, run.answers.expect.frames, run.answers.emptyMissing);
      JsonSeriesWriter writer(folderPart);
      FolderCounts written;
      going = writeSeries(run, set, writer, written);
    }
  } else if (run.answers.form == Answers::Form::frames) {
    FrameLineWriter writer(folderPart, run.answers.patternStyle.value_or(PatternStyle::hash),
                           run.options.listAll);
    going = writeSeries(run, set, writer, counts);
  } else {
    // On a terminal a name's control characters could send it commands: they are shown as
    // in the report. Into a pipe or a file the names keep their bytes.
    MissingNameWriter writer(folderPart, reportOnTerminal() ? maskControlBytes : nullptr);
    going = writeSeries(run, set, writer, counts);
  }
  if (counts.incomplete > 0) run.foundGap = true;
  if (going != Going::on) return stoppedBy(run, going);
  const std::string message = nothingToAnswer(set, counts, run.answers);
  if (!message.empty()) return nothingToReport(run, message, folderPart);
  return {};
}

// Shares its counting and its message with answerNames(), but writes nothing itself and hands the
// message back.
std::string checkSeries(Run& run, NameList& names, const std::vector<std::size_t>& emptyNames) {
  const SeriesSet set(names, SeriesSet::Names::kept, emptyNames, run.host.folding);
  const FolderCounts counts = countSeries(set, run.answers);
  if (counts.incomplete > 0) run.foundGap = true;
  return nothingToAnswer(set, counts, run.answers);
}

bool givesSomething(std::string_view name, const Answers& answers) {
  if (!answers.readsSeries()) {
    return std::any_of(name.begin(), name.end(), isAsciiDigit);
  }
  const RunPosition run = frameRun(name);
  if (!run.found()) return false;
  // A series with no file between the expected frames' first and last is left out.
  const FrameList& frames = answers.expect.frames;
  if (frames.empty()) return true;
  const Number number = Number::fromDigits(name.substr(run.begin, run.end - run.begin));
  return !(number < frames.front().first) && !(frames.back().last < number);
}
