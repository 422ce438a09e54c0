#include "app/report_list.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "app/answers.h"
#include "app/report_folder.h"
#include "app/report_tree.h"
#include "app/request.h"
#include "app/run_tool.h"
#include "console/console.h"
#include "listing/leavable_call.h"
#include "listing/list_input.h"
#include "listing/listing.h"
#include "listing/machine_memory.h"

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
      return "it holds a NUL byte: use -0 (--null) for paths that end with NUL";
    case LineProblem::notInFormat:
      break;
  }
  switch (format) {
    case ListFormat::url:
      return "not a URL";
    case ListFormat::s3inventory:
      return "not a line of an S3 Inventory report";
    case ListFormat::s3ls:
    case ListFormat::plain:
      break;
  }
  return "not a line of aws s3 ls";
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
std::string commonFolder(const std::vector<std::string>& folders, std::string_view separators) {
  std::string_view common = folders.front();
  for (const std::string& folder : folders) {
    const std::string_view path = folder;
    std::size_t shared = 0;
    while (shared < common.size() && shared < path.size() && common[shared] == path[shared]) {
      ++shared;
    }
    common = common.substr(0, shared);
  }
  const std::size_t end = common.find_last_of(separators);
  return end == std::string_view::npos ? std::string() : std::string(common.substr(0, end + 1));
}

// What the list's names may take in memory: as asked, else a quarter of the machine's memory
// (or of its container's), and at least 64 MiB.
std::size_t memoryBudget(const ListRequest& list) {
  if (list.memory != 0) return static_cast<std::size_t>(list.memory);
  constexpr std::uint64_t least = std::uint64_t{64} << 20;
  return static_cast<std::size_t>(std::max(usableMemory() / 4, least));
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
  setup.notesEmptyFiles = run.answers.emptyMissing;
  setup.conversion = input.conversion();
  setup.shard = run.shard;
  setup.memoryBudget = memoryBudget(list);
  setup.folding = run.host.folding;
  setup.keepsFolderPaths = run.options.htmlPage;
  if (asTree) {
    setup.givesSomething = [&answers = run.answers](std::string_view name) {
      return givesSomething(name, answers);
    };
  }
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
    if (reader.failed()) {
      writeFailure(run.host, "Error: can't write a temporary file in ",
                   quoted(shownPath(run.host, reader.temporaryFolder())), ": " + reader.failure());
      return {EXIT_FAILED, false};
    }
    if (read.kind == ListInput::Read::Kind::end) break;
    if (pollKey()) return outcomeOfKey(run);
  }
  badLines.writeCount();
  if (list.format == ListFormat::plain && reader.formatOfMostLines() == ListFormat::s3ls) {
    // Its dates and sizes would be read as parts of the names: one message, no report.
    writeFailure(run.host, "Error: ", title,
                 " looks like a listing of aws s3 ls: read it with --from-format s3ls");
    return {EXIT_FAILED, false};
  }

  const int listCode = badLines.any() ? EXIT_FAILED : EXIT_DONE;
  if (reader.empty()) {
    writeMessage(run, "No files found in ", title, "");
    return {std::max(listCode, EXIT_NOTHING_TO_REPORT), false};
  }
  // Only the page names its folders.
  const std::vector<std::string> folderPaths =
      run.options.htmlPage ? reader.folderPaths() : std::vector<std::string>();
  PathListFolder folder;
  // The next folder, or false at the end and where a temporary file can't be read.
  const auto nextListFolder = [&] {
    const PathListReader::Next next = reader.nextFolder(folder);
    if (next == PathListReader::Next::failed) {
      writeFailure(run.host, "Error: can't read a temporary file in ",
                   quoted(shownPath(run.host, reader.temporaryFolder())), ": " + reader.failure());
    }
    return next == PathListReader::Next::folder;
  };
  if (asTree) {
    // The page is named as a tree run's page is named after its root.
    const std::string root =
        folderPaths.empty() ? std::string() : commonFolder(folderPaths, run.host.lists.separators);
    run.pageSubject = root.empty() ? title : shownPath(run.host, root);
    const auto nextFolder = [&](WalkedFolder& walked) {
      if (!nextListFolder()) return false;
      walked.path = std::move(folder.path);
      walked.listed.names = std::move(folder.names);
      walked.listed.emptyNames = std::move(folder.emptyNames);
      return true;
    };
    // The list held files: in other shards' folders where none came to this one.
    const FoundElsewhere elsewhere{!run.shard.isWhole(), reader.otherShardsGaveSomething()};
    const FolderOutcome outcome = reportFoldersAsTree(run, nextFolder, title, elsewhere);
    int exitCode = std::max(listCode, outcome.exitCode);
    if (reader.failed()) exitCode = EXIT_FAILED;
    return {exitCode, outcome.stopsRun};
  }
  const std::vector<std::string_view> paths(folderPaths.begin(), folderPaths.end());
  run.pageSubject = pageSubjectOf(run.host, paths);
  run.severalPaths = reader.severalFolders();
  int exitCode = listCode;
  while (nextListFolder()) {
    const FolderOutcome outcome = reportNames(run, folder.names, folder.path, folder.emptyNames);
    folder.names = NameList();  // its memory is not needed any more
    folder.emptyNames = {};
    exitCode = std::max(exitCode, outcome.exitCode);
    if (outcome.stopsRun) return {exitCode, true};
  }
  if (reader.failed()) return {EXIT_FAILED, true};
  return {exitCode, false};
}
