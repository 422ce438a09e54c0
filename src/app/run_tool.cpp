#include "app/run_tool.h"

#include <algorithm>
#include <new>
#include <string>

#include "analysis/analysis.h"
#include "app/folder_jobs.h"
#include "console/console.h"
#include "listing/listing.h"
#include "report/html_page.h"
#include "report/html_text.h"

namespace {

// What the run shares between its folders: the options, the host, and whether the page's
// frame has been written.
struct Run {
  Options options;
  const HostStyle& host;
  std::string pageTitle;
  bool pageStarted = false;
};

// A message of the tool: on standard error with the program's name in front where the host
// says so, else (Windows) on standard output like the report, its folder HTML-escaped in HTML
// mode.
void writeMessage(const Run& run, std::string_view before, std::string_view folder,
                  std::string_view after) {
  if (run.host.messagesOnStandardError) {
    useStream(OutputStream::messages);
    writeText(run.host.programName);
    writeText(": ");
    writeText(before);
    writeText(folder);
    writeText(after);
    writeLineEnd();
    useStream(OutputStream::report);
    return;
  }
  writeText(before);
  writeOutsideText(folder, run.options.htmlOutput);
  writeText(after);
  writeLineEnd();
}

// A failure of the system, on standard error on every platform.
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

std::string quoted(std::string_view text) {
  std::string shown;
  shown.reserve(text.size() + 2);
  shown += '"';
  shown += text;
  shown += '"';
  return shown;
}

// Before the first byte of the first folder's report.
void startReport(Run& run) {
  if (!run.options.htmlPage || run.pageStarted) return;
  writePageStart(run.pageTitle);
  run.pageStarted = true;
}

struct FolderOutcome {
  int exitCode = EXIT_DONE;
  bool stopsRun = false;  // a key, or an output that can't go on: no further folder
};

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

FolderOutcome reportNames(Run& run, NameList& names, std::string_view shownFolder) {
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
  return {};
}

std::string shownPath(const HostStyle& host, std::string_view path) {
  return host.masksControlBytes ? maskControlBytes(path) : std::string(path);
}

FolderOutcome reportFolder(Run& run, const FolderJob& job) {
  const std::string shownFolder = shownPath(run.host, job.folderPart);
  NameList names;
  if (job.namedFiles) {
    for (const std::string& name : job.names) names.add(shownPath(run.host, name));
    return reportNames(run, names, shownFolder);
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

  const ListingStatus listing = listFolder(job.searchPath, names);
  if (!listing.complete) {
    // A listing cut short would report the files it didn't reach as missing.
    writeFailure(run.host, "Error: can't read folder ", quoted(shownFolder), ": " + listing.reason);
    return {EXIT_FAILED, false};
  }
  if (names.empty()) {
    writeMessage(run, "No files found in ", quoted(shownFolder), "");
    return {EXIT_NOTHING_TO_REPORT, false};
  }
  return reportNames(run, names, shownFolder);
}

std::string pageTitleFor(const HostStyle& host, const std::vector<FolderJob>& jobs) {
  std::string title(host.programName);
  title += ":";
  for (const FolderJob& job : jobs) {
    title += ' ';
    title += shownPath(host, job.folderPart.empty() ? job.searchPath : job.folderPart);
  }
  return title;
}

int reportPaths(const Request& request, const HostStyle& host) {
  setTextColour(COLOUR_LIGHT_GREY);
  Run run{request.options, host, {}, false};
  if (host.htmlIsPage && run.options.htmlOutput) run.options.htmlPage = true;
  const std::vector<FolderJob> jobs = planFolders(request.paths, host);
  run.pageTitle = pageTitleFor(host, jobs);
  int exitCode = EXIT_DONE;
  for (const FolderJob& job : jobs) {
    const FolderOutcome outcome = reportFolder(run, job);
    exitCode = std::max(exitCode, outcome.exitCode);
    if (outcome.stopsRun) return exitCode;
  }
  if (run.pageStarted) writePageEnd();
  // The last bytes go out here, so that a failure to write them is still reported.
  useStream(OutputStream::messages);
  useStream(OutputStream::report);
  if (outputStopped()) exitCode = std::max(exitCode, outcomeOfStop(run).exitCode);
  return exitCode;
}

int refuse(const Request& request, const HostStyle& host) {
  useStream(OutputStream::messages);
  writeText(host.programName);
  writeText(": ");
  writeText(request.error);
  writeLineEnd();
  useStream(OutputStream::report);
  return EXIT_USAGE;
}

int runRequest(const Request& request, const HostStyle& host) {
  if (request.action != Request::Action::refuse) chooseColours(request.colours);
  switch (request.action) {
    case Request::Action::usage:
      if (host.messagesOnStandardError) useStream(OutputStream::messages);
      setTextColour(COLOUR_LIGHT_GREY);
      writeUsage(host);
      useStream(OutputStream::report);
      return EXIT_USAGE;
    case Request::Action::refuse:
      return refuse(request, host);
    case Request::Action::help:
      writeHelp(host);
      return EXIT_DONE;
    case Request::Action::version:
      writeText(versionLine(host));
      writeLineEnd();
      return EXIT_DONE;
    case Request::Action::report:
      break;
  }
  return reportPaths(request, host);
}

}  // namespace

int runTool(const Request& request, const HostStyle& host) {
  try {
    return runRequest(request, host);
  } catch (const std::bad_alloc&) {
    // What was buffered goes out first; the message needs no memory of its own.
    useStream(OutputStream::messages);
    writeText(host.programName);
    writeText(": Error: out of memory");
    writeLineEnd();
    useStream(OutputStream::report);
    return EXIT_FAILED;
  }
}

int runTool(std::string_view argumentText, const HostStyle& host) {
  return runTool(readCommandTail(argumentText, host), host);
}
