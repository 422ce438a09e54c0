#include "app/report_tree.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <new>
#include <string>
#include <thread>

#include "app/answers.h"
#include "app/progress_line.h"
#include "app/run_tool.h"
#include "app/series_view.h"
#include "console/console.h"
#include "listing/listing.h"
#include "listing/tree_walk.h"

namespace {

// How long the writer waits for the next folder before it looks at the keyboard again.
constexpr std::chrono::milliseconds keyPollWait{20};
// What the threads may hold listed ahead of the writer (names, and folders known): enough for
// every thread to stay busy while the writer reports a large folder, and a bound on the
// memory of any tree.
constexpr std::size_t heldAhead = std::size_t{32} << 20;
// What the threads note for a folder without a listed file, whose name set holds nothing
// either way, and for names left as they were listed, for the answers to read.
constexpr int noFiles = -2;
constexpr int namesAsListed = -3;
// Listing is the file system's work, which more threads than this don't make faster.
constexpr unsigned mostDefaultThreads = 16;

// What the run found below one root.
struct RootFindings {
  bool read = false;       // the root itself was read
  bool files = false;      // a folder held a matching file
  bool sequences = false;  // a folder held a name with a digit (for the answers: a series)
};

// What the summary counts.
struct TreeCounts {
  std::uint64_t foldersRead = 0;
  std::uint64_t foldersUnread = 0;
};

// Sends what the report has buffered on its way, so that what is ready is seen while the
// writer waits for the file system.
void sendBuffered() {
  useStream(OutputStream::messages);
  useStream(OutputStream::report);
}

std::string counted(std::uint64_t count, std::string_view one, std::string_view many) {
  return numberText(static_cast<std::int64_t>(count)) + ' ' + std::string(count == 1 ? one : many);
}

// "12 FOLDERS READ, 1 UNREADABLE, 40 SEQUENCES, 17 MISSING NUMBERS"
void writeSummary(const TreeCounts& counts, const SequenceTally& tally) {
  std::string line = counted(counts.foldersRead, "FOLDER READ", "FOLDERS READ");
  if (counts.foldersUnread > 0) {
    line += ", " + counted(counts.foldersUnread, "UNREADABLE", "UNREADABLE");
  }
  line += ", " + counted(tally.sequences, "SEQUENCE", "SEQUENCES");
  line += ", " + numberText(tally.missing);
  line += tally.missing == 1 ? " MISSING NUMBER" : " MISSING NUMBERS";
  writeText(line);
  writeLineEnd();
}

// The frame of a tree's lines: the page's start and one span around all of them in HTML. The
// page's summary has one table for the tree, named as the page is.
void startLines(Run& run) {
  startReport(run);
  if (run.options.htmlPage) {
    if (run.answers.seriesView) {
      run.viewSummary.startTable(run.pageSubject, true);
    } else {
      run.summary.startTable(run.pageSubject, true);
    }
  }
  if (run.options.htmlOutput) writeText("<span style='color:black'>");
}

void endLines(const Run& run) {
  if (run.options.htmlOutput) {
    writeText("</span>");
  } else {
    setTextColour(COLOUR_LIGHT_GREY);
  }
}

class TreeReport {
 public:
  TreeReport(Run& run, std::size_t roots) : run_(run), findings_(roots) {}

  // Reports one folder as the walk hands it over; stopsRun when the run can't go on.
  FolderOutcome report(WalkedFolder& folder) {
    // The walk caught it on its thread; the run ends as a single folder's would.
    if (folder.outOfMemory) throw std::bad_alloc();
    const std::string shownFolder = shownPath(run_.host, folder.path);
    if (folder.isLoop) {
      writeFailure(run_.host, "", quoted(shownFolder),
                   " leads back to " + quoted(shownPath(run_.host, folder.loopsTo)) +
                       ", a loop: not walked again");
      return {};
    }
    if (!folder.listed.status.complete) {
      ++counts_.foldersUnread;
      writeFailure(run_.host, "Error: can't read folder ", quoted(shownFolder),
                   ": " + folder.listed.status.reason);
      return {EXIT_FAILED, false};
    }
    ++counts_.foldersRead;
    RootFindings& found = findings_[folder.root];
    if (folder.level == 0) found.read = true;
    if (folder.prepared == noFiles) return {};
    found.files = true;
    if (folder.prepared == namesAsListed) return reportAsListed(folder, found);
    if (folder.prepared == 0) return {};
    found.sequences = true;
    return reportNameSet(run_, folder.listed.names, folder.prepared, folder.path);
  }

  // The messages of roots read, below which nothing was found, and the summary, which an
  // answer, alone on standard output, goes without. The roots as messages show them.
  int finish(const std::vector<std::string>& shownRoots) {
    // On a page the summary line fills the plain span that the last line opened, which would
    // be left empty.
    const bool page = run_.options.htmlPage;
    if (!page) endLines(run_);
    const bool answers = run_.answers.form != Answers::Form::report;
    const bool series = answers || run_.answers.seriesView;
    int exitCode = EXIT_DONE;
    for (std::size_t i = 0; i < shownRoots.size(); ++i) {
      const std::string& shownRoot = shownRoots[i];
      if (!findings_[i].read) {
        continue;  // named already
      } else if (!findings_[i].files) {
        writeMessage(run_, "No files found in ", shownRoot, "");
      } else if (!findings_[i].sequences) {
        writeMessage(run_, series ? "Files do not belong to any series in "
                                   : "Files do not belong to any sequence in ",
                     shownRoot, "");
      } else {
        continue;
      }
      exitCode = EXIT_NOTHING_TO_REPORT;
    }
    if (run_.answers.seriesView) {
      writeViewSummary(run_, counts_.foldersRead, counts_.foldersUnread);
    } else if (!answers) {
      writeSummary(counts_, run_.tally);
    }
    if (page) endLines(run_);
    return exitCode;
  }

 private:
  // The answers, and the check beside the report, read the names as they were listed, on this
  // thread, as for a single folder.
  FolderOutcome reportAsListed(WalkedFolder& folder, RootFindings& found) {
    NameList& names = folder.listed.names;
    const std::vector<std::size_t>& emptyNames = folder.listed.emptyNames;
    if (run_.answers.form != Answers::Form::report || run_.answers.seriesView) {
      const FolderOutcome outcome = reportNames(run_, names, folder.path, emptyNames);
      if (outcome.exitCode == EXIT_NOTHING_TO_REPORT) return {};  // no series here
      found.sequences = true;
      return outcome;
    }
    if (names.size() > mostNames) return reportNameSet(run_, names, -1, folder.path);
    // The series are read before the name set pads the numbers; a folder without a series
    // to check says nothing, as one without a sequence.
    checkSeries(run_, names, emptyNames);
    const int maxDepth = prepareNameSet(names, run_.host);
    if (maxDepth == 0) return {};
    found.sequences = true;
    return reportNameSet(run_, names, maxDepth, folder.path);
  }

  Run& run_;
  std::vector<RootFindings> findings_;
  TreeCounts counts_;
};

// Asks the listings of a walk to stop at their next directory read when the run leaves the
// walk early, so that its threads end at once and not when their folders are read.
class StopOnLeaving {
 public:
  explicit StopOnLeaving(ListingWatch& watch) : watch_(watch) {}
  ~StopOnLeaving() { watch_.stopAsked = true; }
  StopOnLeaving(const StopOnLeaving&) = delete;
  StopOnLeaving& operator=(const StopOnLeaving&) = delete;

 private:
  ListingWatch& watch_;
};

ReadingCounts countsOf(const TreeWalk& walk, const ListingWatch& watch) {
  const TreeWalk::Progress progress = walk.progress();
  ReadingCounts counts;
  counts.names = watch.entriesRead.load(std::memory_order_relaxed);
  counts.tree = true;
  counts.foldersRead = progress.foldersListed;
  counts.foldersWaiting = progress.foldersWaiting;
  return counts;
}

// What the writer needs of a folder's names, made ready on any thread: the name set built,
// or for the answers (and the check) the names left as they were listed.
void prepareFolder(WalkedFolder& folder, const HostStyle& host, bool asListed) {
  NameList& names = folder.listed.names;
  if (names.empty()) {
    folder.prepared = noFiles;
  } else {
    folder.prepared = asListed ? namesAsListed : prepareNameSet(names, host);
  }
}

}  // namespace

unsigned defaultTreeThreads() {
  return std::clamp(std::thread::hardware_concurrency(), 1u, mostDefaultThreads);
}

FolderOutcome reportTrees(Run& run, const std::vector<FolderJob>& jobs, const TreeRequest& tree) {
  int exitCode = EXIT_DONE;
  std::vector<std::string> roots;
  std::vector<TreeListing> listings;
  // The walk's threads may be left in a listing when the run ends at a key: what their
  // listings use is theirs too.
  const auto watch = std::make_shared<ListingWatch>();
  for (const FolderJob& job : jobs) {
    FolderOutcome outcome;
    if (!testFolder(run, job.folderPart, outcome)) {
      exitCode = std::max(exitCode, outcome.exitCode);
      continue;
    }
    roots.push_back(job.folderPart);
    // The answers name files as they are; the report masks control bytes where the host does.
    listings.push_back({job.searchPath.substr(job.folderPart.size()), tree.followLinks,
                        run.answers.form != Answers::Form::report, run.answers.emptyMissing,
                        watch.get()});
  }
  if (roots.empty()) return {exitCode, false};

  TreeWalkSetup setup;
  setup.lister = [listings, watch](const std::string& folder, std::size_t root,
                                   ListedFolder& listed) {
    listTreeFolder(folder, listings[root], listed);
  };
  // The host is one of the run-wide styles, which outlive every thread.
  const HostStyle& host = run.host;
  // The threads build the name sets, so that the writer only scans and writes.
  const bool asListed = run.answers.readsSeries();
  setup.prepare = [&host, asListed](WalkedFolder& folder) {
    prepareFolder(folder, host, asListed);
  };
  setup.threads = tree.threads != 0 ? tree.threads : defaultTreeThreads();
  setup.maxLevel = tree.maxDepth;
  setup.heldBytes = heldAhead;
  setup.separator = host.separator;
  setup.folding = host.folding;
  TreeWalk walk(std::move(setup), roots);
  const StopOnLeaving stopOnLeaving(*watch);

  run.options.linesOnly = true;
  TreeReport report(run, roots.size());
  startLines(run);
  ProgressLine progress(shownPath(host, roots.front()), run.quiet);
  WalkedFolder folder;
  for (;;) {
    const TreeWalk::Next next = walk.next(folder, keyPollWait);
    if (next == TreeWalk::Next::finished) break;
    if (pollKeyNow()) {
      walk.leave();
      return {std::max(exitCode, outcomeOfKey(run).exitCode), true};
    }
    progress.update(countsOf(walk, *watch));
    if (next == TreeWalk::Next::notYet) {
      sendBuffered();
      if (outputStopped()) return {std::max(exitCode, outcomeOfStop(run).exitCode), true};
      continue;
    }
    const FolderOutcome outcome = report.report(folder);
    exitCode = std::max(exitCode, outcome.exitCode);
    if (outcome.stopsRun) return {exitCode, true};
    folder = WalkedFolder{};
  }
  progress.clear();
  std::vector<std::string> shownRoots;
  for (const std::string& root : roots) shownRoots.push_back(quoted(shownPath(host, root)));
  exitCode = std::max(exitCode, report.finish(shownRoots));
  return {exitCode, false};
}

FolderOutcome reportFoldersAsTree(Run& run, const std::function<bool(WalkedFolder&)>& nextFolder,
                                  const std::string& shownOrigin) {
  run.options.linesOnly = true;
  TreeReport report(run, 1);
  startLines(run);
  int exitCode = EXIT_DONE;
  const bool asListed = run.answers.readsSeries();
  WalkedFolder folder;
  while (nextFolder(folder)) {
    if (pollKey()) return {std::max(exitCode, outcomeOfKey(run).exitCode), true};
    // Every folder comes as its own root: none was walked into from another.
    folder.level = 0;
    folder.root = 0;
    prepareFolder(folder, run.host, asListed);
    const FolderOutcome outcome = report.report(folder);
    exitCode = std::max(exitCode, outcome.exitCode);
    if (outcome.stopsRun) return {exitCode, true};
    folder = WalkedFolder{};
  }
  exitCode = std::max(exitCode, report.finish({shownOrigin}));
  return {exitCode, false};
}
