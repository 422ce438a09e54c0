#include "app/run_tool.h"

#include <algorithm>
#include <new>
#include <string>

#include "app/folder_jobs.h"
#include "app/report_folder.h"
#include "app/report_list.h"
#include "app/report_tree.h"
#include "app/watch_folders.h"
#include "console/console.h"
#include "listing/leavable_call.h"
#include "listing/listing.h"
#include "report/html_page.h"

namespace {

// The views point into the strings of `jobs`, so `jobs` must stay unchanged until pageSubjectOf
// returns. A job with an empty folder part is represented by its whole search path.
std::string pageSubjectFor(const HostStyle& host, const std::vector<FolderJob>& jobs) {
  std::vector<std::string_view> folders;
  for (const FolderJob& job : jobs) {
    folders.push_back(job.folderPart.empty() ? job.searchPath : job.folderPart);
  }
  return pageSubjectOf(host, folders);
}

int refuse(const HostStyle& host, std::string_view error) {
  writeFailure(host, error, "", "");  // masked: it may echo an argument
  return EXIT_USAGE;
}

// A tree is walked below folders: a path that names a file (as the shell's own glob gives)
// is refused before anything is read. Answers the refusal, or the empty text.
std::string fileInTree(const std::vector<std::string>& paths, const HostStyle& host) {
  for (const std::string& path : paths) {
    const std::size_t lastSeparator = path.rfind(host.separator);
    const std::size_t nameStart = lastSeparator == std::string::npos ? 0 : lastSeparator + 1;
    if (path.find_first_of("*?", nameStart) != std::string::npos) continue;
    if (pathKind(path) != PathKind::file) continue;
    std::string refusal = "--recursive takes folders, not files: " + quoted(shownPath(host, path));
    if (host.takesFileArguments) {
      refusal += " (quote a pattern so that the tool applies it in every folder)";
    }
    return refusal;
  }
  return {};
}

int reportPaths(const Request& request, const HostStyle& host) {
  const bool walksTrees = request.tree.recursive;
  Run run{request.options, host, {}, false, request.answers, false, {}, request.quiet};
  run.messagesOnStandardError = request.otherOptions;
  run.shard = request.shard;
  if (walksTrees) {
    // Asked where this thread can leave the asking at a key, as the paths' kinds below.
    LeavableCall<std::string> asking(
        [paths = request.paths, &host] { return fileInTree(paths, host); });
    if (!waitUnlessKey(asking)) return outcomeOfKey(run).exitCode;
    const std::string refusal = asking.take();
    if (!refusal.empty()) return refuse(host, refusal);
  }
  if (request.answers.form == Answers::Form::report) setTextColour(COLOUR_LIGHT_GREY);
  if (host.htmlIsPage && run.options.htmlOutput) run.options.htmlPage = true;
  // A complete page declares UTF-8 and is written so wherever it goes; -h's HTML text alone
  // keeps the bytes of the ANSI code page, with character references for what it lacks.
  if (run.options.htmlOutput) {
    chooseOutputForm(run.options.htmlPage ? OutputForm::utf8 : OutputForm::html);
  }
  int exitCode = EXIT_DONE;
  if (request.list.given) {
    const FolderOutcome outcome = reportList(run, request.list, walksTrees);
    exitCode = outcome.exitCode;
    if (outcome.stopsRun) return exitOfRun(run, exitCode);
  } else {
    // The paths are asked what they name where this thread can leave the asking at a key: a
    // stat may wait on a mount that hangs.
    LeavableCall<std::vector<FolderJob>> planning(
        [paths = request.paths, &host] { return planFolders(paths, host); });
    if (!waitUnlessKey(planning)) return outcomeOfKey(run).exitCode;
    const std::vector<FolderJob> jobs = planning.take();
    run.pageSubject = pageSubjectFor(host, jobs);
    run.severalPaths = jobs.size() > 1;
    if (request.watch.given) {
      const FolderOutcome outcome = watchFolders(run, jobs, request.watch, request.tree);
      exitCode = outcome.exitCode;
      if (outcome.stopsRun) return exitOfRun(run, exitCode);
    } else if (walksTrees) {
      const FolderOutcome outcome = reportTrees(run, jobs, request.tree);
      exitCode = outcome.exitCode;
      if (outcome.stopsRun) return exitOfRun(run, exitCode);
    } else {
      for (const FolderJob& job : jobs) {
        const FolderOutcome outcome = reportFolder(run, job);
        exitCode = std::max(exitCode, outcome.exitCode);
        if (outcome.stopsRun) return exitOfRun(run, exitCode);
      }
    }
  }
  if (run.pageStarted) {
    if (run.answers.seriesView) {
      writePageEnd(run.viewSummary);
    } else {
      writePageEnd(run.summary);
    }
  }
  // The last bytes go out here, so that a failure to write them is still reported.
  useStream(OutputStream::messages);
  useStream(OutputStream::report);
  if (outputStopped()) exitCode = std::max(exitCode, outcomeOfStop(run).exitCode);
  return exitOfRun(run, exitCode);
}

int runRequest(const Request& request, const HostStyle& host) {
  if (request.action != Request::Action::refuse) {
    // An answer is never coloured: standard output holds nothing but names or JSON.
    const bool answers = request.answers.form != Answers::Form::report;
    // Must come before the first write, because colour changes go out with the text. A refusal
    // skips this and keeps the automatic choice.
    chooseColours(answers ? ColourChoice::never : request.colours);
    if (request.answers.form == Answers::Form::json) chooseOutputForm(OutputForm::utf8);
  }
  switch (request.action) {
    case Request::Action::usage:
      if (host.messagesOnStandardError) useStream(OutputStream::messages);
      // UsageWriter assumes light grey is in force when it starts and sends no colour for a first
      // piece in it.
      setTextColour(COLOUR_LIGHT_GREY);
      writeUsage(host);
      useStream(OutputStream::report);
      return EXIT_USAGE;
    case Request::Action::refuse:
      return refuse(host, request.error);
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

// Runs the action and ends a run that runs out of memory, wherever it does, with a message.
template <class Action>
int unlessOutOfMemory(const HostStyle& host, Action action) {
  try {
    return action();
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

}  // namespace

int runTool(const Request& request, const HostStyle& host) {
  return unlessOutOfMemory(host, [&] { return runRequest(request, host); });
}

int runTool(std::string_view argumentText, const HostStyle& host) {
  // The command tail is parsed inside the guarded action, so running out of memory while reading
  // it also ends in the message.
  return unlessOutOfMemory(host,
                           [&] { return runRequest(readCommandTail(argumentText, host), host); });
}

int runTool(std::span<char* const> arguments, const HostStyle& host) {
  return unlessOutOfMemory(host, [&] {
    const std::vector<std::string> list(arguments.begin(), arguments.end());
    return runRequest(readArgumentList(list), host);
  });
}
