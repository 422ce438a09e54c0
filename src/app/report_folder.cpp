#include "app/report_folder.h"

#include "analysis/analysis.h"
#include "app/answers.h"
#include "app/run_tool.h"
#include "console/console.h"
#include "listing/listing.h"
#include "report/html_page.h"
#include "report/html_text.h"

std::string quoted(std::string_view text) {
  std::string shown;
  shown.reserve(text.size() + 2);
  shown += '"';
  shown += text;
  shown += '"';
  return shown;
}

namespace {

// Before the first byte of the first folder's report.
void startReport(Run& run) {
  if (!run.options.htmlPage || run.pageStarted) return;
  writePageStart(run.pageTitle);
  run.pageStarted = true;
}

}  // namespace

void writeMessage(const Run& run, std::string_view before, std::string_view folder,
                  std::string_view after) {
  if (run.host.messagesOnStandardError || run.answers.form != Answers::Form::report) {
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
  useStream(OutputStream::messages);
  writeText(host.programName);
  writeText(": ");
  writeText(before);
  writeText(folder);
  writeText(after);
  writeLineEnd();
  useStream(OutputStream::report);
}

std::string shownPath(const HostStyle& host, std::string_view path) {
  return host.masksControlBytes ? maskControlBytes(path) : std::string(path);
}

// The end of a run that output can't go on with: quiet when its reader went away, a message
// and a failure when the system refused the bytes.
FolderOutcome outcomeOfStop(const Run& run) {
  const OutputFault fault = outputFault();
  if (fault.kind == OutputFault::Kind::failed) {
    writeFailure(run.host, "Error: can't write the report: ", fault.reason, "");
    return {EXIT_FAILED, true};
  }
  return {EXIT_DONE, true};
}

FolderOutcome outcomeOfKey(const Run& run) {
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

FolderOutcome reportNames(Run& run, NameList& names, std::string_view folderPart,
                          const std::vector<std::size_t>& emptyNames) {
  const std::string shownFolder = shownPath(run.host, folderPart);
  if (names.size() > mostNames) {
    writeFailure(run.host, "Error: can't report folder ", quoted(shownFolder),
                 ": more than " + std::to_string(mostNames) + " files");
    return {EXIT_FAILED, false};
  }
  if (run.answers.form != Answers::Form::report) {
    return answerNames(run, names, folderPart, emptyNames);
  }
  // The series are read before the name set pads the numbers.
  const std::string unchecked =
      run.answers.check ? checkSeries(run, names, emptyNames) : std::string();
  const int maxDepth = buildNameSet(names, run.host.folding);
  if (maxDepth == 0) {
    writeMessage(run, "Files do not belong to any sequence", "", "");
    return {EXIT_NOTHING_TO_REPORT, false};
  }
  startReport(run);
  writeTotalsLine(names.size(), maxDepth, run.options);
  const DepthContext context{maxDepth, shownFolder, run.options, run.host.folding};
  for (int depth = 1; depth <= maxDepth; ++depth) {
    if (reportDepth(names, depth, context) == DepthOutcome::stopped) return outcomeOfStop(run);
  }
  if (run.options.htmlOutput) {
    writeText("</span>");
  } else {
    setTextColour(COLOUR_LIGHT_GREY);
  }
  if (outputStopped()) return outcomeOfStop(run);
  if (!unchecked.empty()) {
    writeMessage(run, unchecked, "", "");
    return {EXIT_NOTHING_TO_REPORT, false};
  }
  return {};
}

FolderOutcome reportFolder(Run& run, const FolderJob& job) {
  const std::string shownFolder = shownPath(run.host, job.folderPart);
  // The answers name files as they are; the report masks control bytes where the host does.
  ListingDetail detail;
  detail.exactNames = run.answers.form != Answers::Form::report;
  detail.sizes = run.answers.emptyMissing;
  NameList names;
  if (job.namedFiles) {
    for (const std::string& name : job.names) {
      names.add(detail.exactNames ? name : shownPath(run.host, name));
      if (detail.sizes && isEmptyFile(job.folderPart + name)) {
        detail.emptyNames.push_back(names.size() - 1);
      }
    }
    return reportNames(run, names, job.folderPart, detail.emptyNames);
  }

  const FolderCheck check = checkFolder(job.folderPart);
  switch (check.kind) {
    case FolderCheck::Kind::exists:
      break;
    case FolderCheck::Kind::missing:
      writeMessage(run, "Error: folder ", quoted(shownFolder), " doesn't exist");
      return {EXIT_NOTHING_TO_REPORT, false};
    case FolderCheck::Kind::notAFolder:
      writeMessage(run, "Error: ", quoted(shownFolder), " is not a folder");
      return {EXIT_NOTHING_TO_REPORT, false};
    case FolderCheck::Kind::unreadable:
      writeFailure(run.host, "Error: can't read folder ", quoted(shownFolder), ": " + check.reason);
      return {EXIT_FAILED, false};
  }

  const ListingStatus listing = listFolder(job.searchPath, names, &detail);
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
