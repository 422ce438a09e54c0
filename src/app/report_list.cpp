#include "app/report_list.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "app/report_folder.h"
#include "app/report_tree.h"
#include "app/request.h"
#include "app/run_tool.h"
#include "console/console.h"
#include "listing/leavable_call.h"
#include "listing/list_input.h"
#include "listing/listing.h"

namespace {

// How long a read waits for a slow writer before the keyboard is looked at again.
constexpr std::chrono::milliseconds keyPollWait{20};
// A list in the wrong format is bad on every line: the first few are named, the rest counted.
constexpr std::size_t namedBadLines = 10;

// The list as messages name it.
std::string listTitle(const Run& run, const ListRequest& list) {
  if (list.file == "-") return "standard input";
  return "list " + quoted(shownPath(run.host, list.file));
}

std::string problemText(LineProblem problem, ListFormat format) {
  switch (problem) {
    case LineProblem::tooLong:
      return "longer than " + std::to_string(longestListLine) + " bytes";
    case LineProblem::holdsNul:
      return "it holds a NUL byte (--null reads paths that end with NUL)";
    case LineProblem::notInFormat:
      break;
  }
  return format == ListFormat::url ? "not a URL" : "not a line of aws s3 ls";
}

class BadLineMessages {
 public:
  BadLineMessages(const Run& run, const ListRequest& list, std::string title)
      : run_(run), list_(list), title_(std::move(title)) {}

  void write(const std::vector<BadLine>& lines) {
    for (const BadLine& line : lines) {
      if (++count_ > namedBadLines) continue;
      writeFailure(run_.host, "Error: line " + std::to_string(line.number) + " of ", title_,
                   " skipped: " + problemText(line.problem, list_.format));
    }
  }

  // After the list's end.
  void writeCount() const {
    if (count_ <= namedBadLines) return;
    writeFailure(run_.host, "Error: " + std::to_string(count_ - namedBadLines) + " more lines of ",
                 title_, " skipped");
  }

  bool any() const { return count_ > 0; }

 private:
  const Run& run_;
  const ListRequest& list_;
  std::string title_;
  std::uint64_t count_ = 0;
};

// The folder that holds every folder of the list, as the root of a tree run would: the longest
// start their paths share that ends with a separator; empty where they share none.
std::string commonFolder(const std::vector<PathListFolder*>& folders, std::string_view separators) {
  std::string_view common = folders.front()->path;
  for (const PathListFolder* folder : folders) {
    const std::string_view path = folder->path;
    std::size_t shared = 0;
    while (shared < common.size() && shared < path.size() && common[shared] == path[shared]) {
      ++shared;
    }
    common = common.substr(0, shared);
  }
  const std::size_t end = common.find_last_of(separators);
  return end == std::string_view::npos ? std::string() : std::string(common.substr(0, end + 1));
}

}  // namespace

FolderOutcome reportList(Run& run, const ListRequest& list, bool asTree) {
  const std::string title = listTitle(run, list);
  // Opened where this thread can leave it: a named pipe's open waits for a writer.
  struct Opened {
    ListInput::Opening opening = ListInput::Opening::failed;
    std::string reason;
  };
  const auto shared = std::make_shared<ListInput>();
  LeavableCall<Opened> opening([shared, file = list.file] {
    Opened opened;
    opened.opening = shared->open(file, opened.reason);
    return opened;
  });
  if (!waitUnlessKey(opening)) return outcomeOfKey(run);
  const auto [opened, reason] = opening.take();
  ListInput& input = *shared;
  switch (opened) {
    case ListInput::Opening::opened:
      break;
    case ListInput::Opening::missing:
      writeMessage(run, "Error: ", title, " doesn't exist");
      return {EXIT_NOTHING_TO_REPORT, false};
    case ListInput::Opening::failed:
      writeFailure(run.host, "Error: can't read ", title, ": " + reason);
      return {EXIT_FAILED, false};
    case ListInput::Opening::terminal:
      writeFailure(run.host,
                   "Error: standard input is a terminal: --from - reads a list piped or "
                   "redirected into it",
                   "", "");
      return {EXIT_USAGE, false};
  }

  PathListSetup setup;
  setup.lineEnd = list.nullSeparated ? '\0' : '\n';
  setup.format = list.format;
  setup.rules = run.host.lists;
  setup.pattern = list.pattern;
  // The answers name files as they are; the report masks control bytes where the host does.
  setup.masksControlBytes = run.host.masksControlBytes && run.answers.form == Answers::Form::report;
  setup.conversion = input.conversion();
  PathListReader reader(std::move(setup));
  BadLineMessages badLines(run, list, title);
  for (;;) {
    const ListInput::Read read = input.read(reader.room(), keyPollWait);
    if (read.kind == ListInput::Read::Kind::failed) {
      // The paths the read didn't reach would show as gaps.
      badLines.write(reader.takeBadLines());
      writeFailure(run.host, "Error: can't read ", title, ": " + read.reason);
      return {EXIT_FAILED, false};
    }
    if (read.kind == ListInput::Read::Kind::bytes) reader.add(read.count);
    if (read.kind == ListInput::Read::Kind::end) reader.finish();
    badLines.write(reader.takeBadLines());
    if (read.kind == ListInput::Read::Kind::end) break;
    if (pollKey()) return outcomeOfKey(run);
  }
  badLines.writeCount();

  const int listCode = badLines.any() ? EXIT_FAILED : EXIT_DONE;
  if (reader.empty()) {
    writeMessage(run, "No files found in ", title, "");
    return {std::max(listCode, EXIT_NOTHING_TO_REPORT), false};
  }
  const std::vector<PathListFolder*> folders = reader.foldersInPathOrder(run.host.folding);
  if (asTree) {
    // The page is named as a tree run's page is named after its root.
    const std::string root = commonFolder(folders, run.host.lists.separators);
    run.pageSubject = root.empty() ? title : shownPath(run.host, root);
    std::size_t next = 0;
    const auto nextFolder = [&folders, &next](WalkedFolder& walked) {
      if (next == folders.size()) return false;
      PathListFolder& folder = *folders[next++];
      walked.path = folder.path;
      walked.listed.names = std::move(folder.names);
      return true;
    };
    const FolderOutcome outcome = reportFoldersAsTree(run, nextFolder, title);
    int exitCode = std::max(listCode, outcome.exitCode);
    if (run.answers.check && run.foundGap) exitCode = std::max(exitCode, EXIT_GAPS);
    return {exitCode, outcome.stopsRun};
  }
  std::vector<std::string_view> paths;
  for (const PathListFolder* folder : folders) paths.push_back(folder->path);
  run.pageSubject = pageSubjectOf(run.host, paths);
  int exitCode = listCode;
  for (PathListFolder* folder : folders) {
    const FolderOutcome outcome = reportNames(run, folder->names, folder->path);
    folder->names = NameList();  // its memory is not needed any more
    exitCode = std::max(exitCode, outcome.exitCode);
    if (run.answers.check && run.foundGap) exitCode = std::max(exitCode, EXIT_GAPS);
    if (outcome.stopsRun) return {exitCode, true};
  }
  return {exitCode, false};
}
