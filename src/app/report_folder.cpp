#include "app/report_folder.h"

#include <algorithm>
#include <chrono>

#include "analysis/analysis.h"
#include "app/answers.h"
#include "app/progress_line.h"
#include "app/run_tool.h"
#include "app/series_view.h"
#include "console/console.h"
#include "listing/leavable_call.h"
#include "listing/listing.h"
#include "listing/listing_thread.h"
#include "report/html_page.h"
#include "report/html_text.h"

namespace {

// How long the run waits for a folder's listing before it looks at the keyboard again.
constexpr std::chrono::milliseconds keyPollWait{20};

}  // namespace

std::string quoted(std::string_view text) {
  std::string shown;
  shown.reserve(text.size() + 2);
  shown += '"';
  shown += text;
  shown += '"';
  return shown;
}

void startReport(Run& run) {
  if (!run.options.htmlPage || run.pageStarted) return;
  writePageStart(std::string(run.host.programName) + ": " + run.pageSubject);
  run.pageStarted = true;
}

void writeMessage(const Run& run, std::string_view before, std::string_view folder,
                  std::string_view after) {
  if (run.host.messagesOnStandardError || run.answers.form != Answers::Form::report ||
      run.messagesOnStandardError) {
    writeFailure(run.host, before, folder, after);
    return;
  }
  writeText(before);
  writeOutsideText(folder, run.options.htmlOutput);
  writeText(after);
  writeLineEnd();
}

void writeFailure(const HostStyle& host, std::string_view before, std::string_view folder,
                  std::string_view after) {
  // A message echoes names and arguments: their control characters never reach a terminal.
  useStream(OutputStream::messages);
  writeText(host.programName);
  writeText(": ");
  writeText(maskControlBytes(before));
  writeText(maskControlBytes(folder));
  writeText(maskControlBytes(after));
  writeLineEnd();
  useStream(OutputStream::report);
}

std::string shownPath(const HostStyle& host, std::string_view path) {
  return host.masksControlBytes ? maskControlBytes(path) : std::string(path);
}

std::string pageSubjectOf(const HostStyle& host, const std::vector<std::string_view>& folders) {
  std::string subject;
  for (const std::string_view folder : folders) {
    if (!subject.empty()) subject += ' ';
    subject += shownPath(host, folder);
  }
  return subject;
}

// The end of a run that output can't go on with: quiet when its reader went away, a message
// and a failure when the system refused the bytes.
FolderOutcome outcomeOfStop(Run& run) {
  const OutputFault fault = outputFault();
  if (fault.kind == OutputFault::Kind::failed) {
    writeFailure(run.host, "Error: can't write the report: ", fault.reason, "");
    return {EXIT_FAILED, true};
  }
  run.stopped = true;
  return {EXIT_DONE, true};
}

FolderOutcome outcomeOfKey(Run& run) {
  run.stopped = true;
  const bool answers = run.answers.form != Answers::Form::report;
  if (answers) {
    useStream(OutputStream::messages);
  } else {
    setTextColour(COLOUR_LIGHT_GREY);
  }
  writeText("^C");
  writeLineEnd();
  useStream(OutputStream::report);
  return {EXIT_DONE, true};
}

int exitOfRun(const Run& run, int exitCode) {
  if (run.answers.check && run.foundGap) return std::max(exitCode, EXIT_GAPS);
  const bool answered = run.answers.form != Answers::Form::report || run.answers.check;
  if (run.stopped && answered && exitCode < EXIT_GAPS) return EXIT_STOPPED;
  return exitCode;
}

FolderOutcome nothingToReport(const Run& run, std::string_view message,
                              std::string_view folderPart) {
  // A tree's folders are many: the tree says what it found nothing of, once for each root.
  if (run.options.linesOnly) return {EXIT_NOTHING_TO_REPORT, false};
  if (run.severalPaths) {
    writeMessage(run, std::string(message) + " in ", quoted(shownPath(run.host, folderPart)), "");
  } else {
    writeMessage(run, message, "", "");
  }
  return {EXIT_NOTHING_TO_REPORT, false};
}

int prepareNameSet(NameList& names, const HostStyle& host) {
  if (names.size() > mostNames) return -1;
  return buildNameSet(names, host.folding);
}

FolderOutcome reportNameSet(Run& run, const NameList& names, int maxDepth,
                            std::string_view folderPart) {
  const std::string shownFolder = shownPath(run.host, folderPart);
  if (maxDepth < 0) {
    writeFailure(run.host, "Error: can't report folder ", quoted(shownFolder),
                 ": more than " + std::to_string(mostNames) + " files");
    return {EXIT_FAILED, false};
  }
  if (maxDepth == 0) {
    return nothingToReport(run, "Files do not belong to any sequence", folderPart);
  }
  startReport(run);
  // A tree's folder shows its lines alone; the tree frames them and sets the colour back.
  const bool framed = !run.options.linesOnly;
  if (framed) writeTotalsLine(names.size(), maxDepth, run.options);
  DepthContext context{maxDepth, shownFolder, run.options, run.host.folding, &run.tally};
  if (run.options.htmlPage) {
    // A tree's folders add up in the tree's table of the summary.
    if (framed) run.summary.startTable(shownFolder, false);
    context.page = &run.summary;
    context.pageFolder = run.summary.addFolder(names.size());
  }
  if (reportDepths(names, context) == DepthOutcome::stopped) return outcomeOfStop(run);
  if (framed) {
    if (run.options.htmlOutput) {
      writeText("</span>");
    } else {
      setTextColour(COLOUR_LIGHT_GREY);
    }
  }
  if (outputStopped()) return outcomeOfStop(run);
  return {};
}

FolderOutcome reportNames(Run& run, NameList& names, std::string_view folderPart,
                          const std::vector<std::size_t>& emptyNames) {
  if (names.size() > mostNames) return reportNameSet(run, names, -1, folderPart);
  if (run.answers.form != Answers::Form::report) {
    return answerNames(run, names, folderPart, emptyNames);
  }
  if (run.answers.seriesView) return viewSeries(run, names, folderPart, emptyNames);
  // The series are read before the name set pads the numbers.
  const std::string unchecked =
      run.answers.check ? checkSeries(run, names, emptyNames) : std::string();
  const FolderOutcome outcome =
      reportNameSet(run, names, buildNameSet(names, run.host.folding), folderPart);
  if (outcome.exitCode != EXIT_DONE || outcome.stopsRun || unchecked.empty()) return outcome;
  return nothingToReport(run, unchecked, folderPart);
}

bool testFolder(Run& run, std::string_view folderPart, FolderOutcome& outcome) {
  const std::string shownFolder = shownPath(run.host, folderPart);
  LeavableCall<FolderCheck> test([folder = std::string(folderPart)] { return checkFolder(folder); });
  if (!waitUnlessKey(test)) {
    outcome = outcomeOfKey(run);
    return false;
  }
  const FolderCheck check = test.take();
  switch (check.kind) {
    case FolderCheck::Kind::exists:
      return true;
    case FolderCheck::Kind::missing:
      writeMessage(run, "Error: folder ", quoted(shownFolder), " doesn't exist");
      outcome = {EXIT_NOTHING_TO_REPORT, false};
      break;
    case FolderCheck::Kind::notAFolder:
      writeMessage(run, "Error: ", quoted(shownFolder), " is not a folder");
      outcome = {EXIT_NOTHING_TO_REPORT, false};
      break;
    case FolderCheck::Kind::unreadable:
      writeFailure(run.host, "Error: can't read folder ", quoted(shownFolder), ": " + check.reason);
      outcome = {EXIT_FAILED, false};
      break;
  }
  return false;
}

FolderOutcome reportFolder(Run& run, const FolderJob& job) {
  const std::string shownFolder = shownPath(run.host, job.folderPart);
  // The answers name files as they are; the report masks control bytes where the host does.
  ListingDetail detail;
  detail.exactNames = run.answers.form != Answers::Form::report;
  detail.sizes = run.answers.emptyMissing;
  NameList names;
  if (!job.missingFile.empty()) {
    // Said as ls and cat say it: the name alone, with the system's words. A file that couldn't
    // be asked may be there: that is a failure, not a file that is missing.
    const bool failed = !job.fileFailure.empty();
    writeFailure(run.host, "", shownPath(run.host, job.missingFile),
                 ": " + (failed ? job.fileFailure : std::string("No such file or directory")));
    return {failed ? EXIT_FAILED : EXIT_NOTHING_TO_REPORT, false};
  }
  if (job.namedFiles) {
    for (const std::string& name : job.names) {
      names.add(detail.exactNames ? name : shownPath(run.host, name));
      if (!detail.sizes) continue;
      const EmptyFileAnswer size = askEmptyFile(job.folderPart + name);
      if (!size.failure.empty()) {
        // A file whose size can't be asked may be empty: counted present, it could hide a gap.
        writeFailure(run.host, "Error: can't read folder ", quoted(shownFolder),
                     ": \"" + shownPath(run.host, name) + "\": " + size.failure);
        return {EXIT_FAILED, false};
      }
      if (size.empty) detail.emptyNames.push_back(names.size() - 1);
    }
    return reportNames(run, names, job.folderPart, detail.emptyNames);
  }

  FolderOutcome outcome;
  if (!testFolder(run, job.folderPart, outcome)) return outcome;

  // The folder is read on a thread of its own, while this one looks at the keyboard and shows
  // how far the reading has got.
  ListingThread reading(job.searchPath, detail);
  ProgressLine progress(shownFolder, run.quiet);
  while (!reading.wait(keyPollWait)) {
    if (pollKeyNow()) return outcomeOfKey(run);
    ReadingCounts counts;
    counts.names = reading.entriesRead();
    progress.update(counts);
  }
  progress.clear();
  const ListingStatus listing = reading.take(names, detail);
  if (!listing.complete) {
    // A listing cut short would report the files it didn't reach as missing.
    writeFailure(run.host, "Error: can't read folder ", quoted(shownFolder), ": " + listing.reason);
    return {EXIT_FAILED, false};
  }
  if (names.empty()) {
    writeMessage(run, "No files found in ", quoted(shownFolder), "");
    return {EXIT_NOTHING_TO_REPORT, false};
  }
  return reportNames(run, names, job.folderPart, detail.emptyNames);
}
