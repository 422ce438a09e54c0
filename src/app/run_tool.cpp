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
#include "listing/listing.h"
#include "report/html_page.h"

namespace {

std::string pageSubjectFor(const HostStyle& host, const std::vector<FolderJob>& jobs) {
  std::vector<std::string_view> folders;
  for (const FolderJob& job : jobs) {
    folders.push_back(job.folderPart.empty() ? job.searchPath : job.folderPart);
  }
  return pageSubjectOf(host, folders);
}

int refuse(const HostStyle& host, std::string_view error) {
  useStream(OutputStream::messages);
  writeText(host.programName);
  writeText(": ");
  writeText(error);
  writeLineEnd();
  useStream(OutputStream::report);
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
  if (walksTrees) {
    const std::string refusal = fileInTree(request.paths, host);
    if (!refusal.empty()) return refuse(host, refusal);
  }
  if (request.answers.form == Answers::Form::report) setTextColour(COLOUR_LIGHT_GREY);
  Run run{request.options, host, {}, false, request.answers, false, {}, request.quiet};
  if (host.htmlIsPage && run.options.htmlOutput) run.options.htmlPage = true;
  if (run.options.htmlOutput) chooseOutputForm(OutputForm::html);
  int exitCode = EXIT_DONE;
  if (request.list.given) {
    const FolderOutcome outcome = reportList(run, request.list, walksTrees);
    exitCode = outcome.exitCode;
    if (outcome.stopsRun) return exitCode;
  } else {
    const std::vector<FolderJob> jobs = planFolders(request.paths, host);
    run.pageSubject = pageSubjectFor(host, jobs);
    if (request.watch.given) {
      const FolderOutcome outcome = watchFolders(run, jobs, request.watch, request.tree);
      exitCode = outcome.exitCode;
      if (run.answers.check && run.foundGap) exitCode = std::max(exitCode, EXIT_GAPS);
      if (outcome.stopsRun) return exitCode;
    } else if (walksTrees) {
      const FolderOutcome outcome = reportTrees(run, jobs, request.tree);
      exitCode = outcome.exitCode;
      if (run.answers.check && run.foundGap) exitCode = std::max(exitCode, EXIT_GAPS);
      if (outcome.stopsRun) return exitCode;
    } else {
      for (const FolderJob& job : jobs) {
        const FolderOutcome outcome = reportFolder(run, job);
        exitCode = std::max(exitCode, outcome.exitCode);
        if (run.answers.check && run.foundGap) exitCode = std::max(exitCode, EXIT_GAPS);
        if (outcome.stopsRun) return exitCode;
      }
    }
  }
  if (run.pageStarted) writePageEnd(run.summary);
  // The last bytes go out here, so that a failure to write them is still reported.
  useStream(OutputStream::messages);
  useStream(OutputStream::report);
  if (outputStopped()) exitCode = std::max(exitCode, outcomeOfStop(run).exitCode);
  return exitCode;
}

int runRequest(const Request& request, const HostStyle& host) {
  if (request.action != Request::Action::refuse) {
    // An answer is never coloured: standard output holds nothing but names or JSON.
    const bool answers = request.answers.form != Answers::Form::report;
    chooseColours(answers ? ColourChoice::never : request.colours);
    if (request.answers.form == Answers::Form::json) chooseOutputForm(OutputForm::utf8);
  }
  switch (request.action) {
    case Request::Action::usage:
      if (host.messagesOnStandardError) useStream(OutputStream::messages);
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
  return unlessOutOfMemory(host,
                           [&] { return runRequest(readCommandTail(argumentText, host), host); });
}

int runTool(std::span<char* const> arguments, const HostStyle& host) {
  return unlessOutOfMemory(host, [&] {
    const std::vector<std::string> list(arguments.begin(), arguments.end());
    return runRequest(readArgumentList(list), host);
  });
}
