#include "app/report_tree.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <new>
#include <string>
#include <thread>

#include "analysis/series.h"
#include "analysis/usable_cpus.h"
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
// What the threads note for a folder of another shard, whose names they let go: whether it
// held a matching file, and one that gives something to report or answer.
constexpr int otherShardsFiles = -4;
constexpr int otherShardsSomething = -5;
// On a local disk, listing is the file system's CPU work, which more threads than this don't
// make faster; where the reads wait on the storage, the walk starts more, up to
// mostPacedThreads.
constexpr unsigned mostDefaultThreads = 16;
constexpr unsigned mostPacedThreads = 256;

// What the run found below one root.
struct RootFindings {
  bool read = false;    // the root itself was read
  bool files = false;   // a folder held a matching file
  bool digits = false;  // a folder held a name with a digit
  bool series = false;  // for the answers and --check: a folder held a series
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
    // Another shard answers it, names it when it can't be read and counts it; what this one
    // notes of it is only what the roots' messages need, which every shard gives alike.
    if (!run_.shard.holds(folder.path)) {
      if (folder.listed.status.complete) noteElsewhere(folder.root, folder.level, folder.prepared);
      return {};
    }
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
    found.digits = true;
    return reportNameSet(run_, folder.listed.names, folder.prepared, folder.path);
  }

  // What a folder that another shard answers adds to the findings of its root.
  void noteElsewhere(std::size_t root, int level, int prepared) {
    RootFindings& found = findings_[root];
    if (level == 0) found.read = true;
    if (prepared == otherShardsFiles || prepared == otherShardsSomething) found.files = true;
    if (prepared == otherShardsSomething) {
      // Something is a name with a digit for the report, a series where the run reads them.
      found.digits = true;
      if (run_.answers.readsSeries()) found.series = true;
    }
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
      const RootFindings& found = findings_[i];
      if (!found.read) {
        continue;  // named already
      } else if (!found.files) {
        writeMessage(run_, "No files found in ", shownRoot, "");
      } else if (!found.digits) {
        writeMessage(run_, "Files do not belong to any sequence in ", shownRoot, "");
      } else if ((series || run_.answers.check) && !found.series) {
        writeMessage(run_, "Files do not belong to any series in ", shownRoot, "");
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
    // The answers free the names: whether they hold a digit is asked first, until a folder of
    // the root has one (its first name, mostly).
    if (!found.digits) found.digits = anyNameHoldsADigit(names);
    if (run_.answers.form != Answers::Form::report || run_.answers.seriesView) {
      const FolderOutcome outcome = reportNames(run_, names, folder.path, emptyNames);
      if (outcome.exitCode == EXIT_NOTHING_TO_REPORT) return {};  // no series here
      found.series = true;
      return outcome;
    }
    if (names.size() > mostNames) return reportNameSet(run_, names, -1, folder.path);
    // The series are read before the name set pads the numbers; a folder without a series
    // to check says nothing, as one without a sequence.
    if (checkSeries(run_, names, emptyNames).empty()) found.series = true;
    const int maxDepth = prepareNameSet(names, run_.host);
    if (maxDepth == 0) return {};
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

// Notes whether the names of a folder that another shard answers give something, and lets
// them go.
int noteOtherShardsNames(NameList& names, const Answers& answers) {
  int prepared = otherShardsFiles;
  for (std::size_t n = 0; n < names.size(); ++n) {
    if (givesSomething(names[n], answers)) {
      prepared = otherShardsSomething;
      break;
    }
  }
  names = NameList();
  return prepared;
}

// What the writer needs of a folder's names, made ready on any thread: the name set built,
// or for the answers (and the check) the names left as they were listed.
void prepareFolder(WalkedFolder& folder, const HostStyle& host, bool asListed, const Shard& shard,
                   const Answers& answers) {
  NameList& names = folder.listed.names;
  if (names.empty()) {
    folder.prepared = noFiles;
  } else if (!shard.holds(folder.path)) {
    folder.prepared = noteOtherShardsNames(names, answers);
  } else {
    folder.prepared = asListed ? namesAsListed : prepareNameSet(names, host);
  }
}

}  // namespace

unsigned defaultTreeThreads() {
  return std::clamp(usableCpus(), 1u, mostDefaultThreads);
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
      if (outcome.stopsRun) return outcome;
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
  setup.lister = [listings, watch](const std::string& folder, const FolderHandle& parent,
                                   std::size_t root, ListedFolder& listed) {
    listTreeFolder(folder, parent, listings[root], listed);
  };
  // The host is one of the run-wide styles, which outlive every thread.
  const HostStyle& host = run.host;
  // The threads build the name sets, so that the writer only scans and writes.
  const bool asListed = run.answers.readsSeries();
  setup.prepare = [&host, asListed, shard = run.shard,
                   answers = run.answers](WalkedFolder& folder) {
    prepareFolder(folder, host, asListed, shard, answers);
  };
  setup.threads = tree.threads != 0 ? tree.threads : defaultTreeThreads();
  setup.mostThreads = tree.threads != 0 ? 0 : mostPacedThreads;
  setup.cpus = usableCpus();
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

namespace {

// Reports folders handed over from elsewhere than a walk, in the order they come. Where
// `ownRoots` is false every folder comes as a root of its own (none was walked into from
// another) and the first of `shownRoots` names them all.
FolderOutcome reportHandedOver(Run& run, const std::function<bool(WalkedFolder&)>& nextFolder,
                               const std::vector<std::string>& shownRoots, bool ownRoots,
                               FoundElsewhere elsewhere) {
  run.options.linesOnly = true;
  TreeReport report(run, ownRoots ? shownRoots.size() : 1);
  if (elsewhere.files) {
    report.noteElsewhere(0, 0, elsewhere.something ? otherShardsSomething : otherShardsFiles);
  }
  startLines(run);
  int exitCode = EXIT_DONE;
  const bool asListed = run.answers.readsSeries();
  WalkedFolder folder;
  while (nextFolder(folder)) {
    if (pollKey()) return {std::max(exitCode, outcomeOfKey(run).exitCode), true};
    if (!ownRoots) {
      folder.level = 0;
      folder.root = 0;
    }
    prepareFolder(folder, run.host, asListed, run.shard, run.answers);
    const FolderOutcome outcome = report.report(folder);
    exitCode = std::max(exitCode, outcome.exitCode);
    if (outcome.stopsRun) return {exitCode, true};
    folder = WalkedFolder{};
  }
  exitCode = std::max(exitCode, report.finish(shownRoots));
  return {exitCode, false};
}

}  // namespace

FolderOutcome reportFoldersAsTree(Run& run, const std::function<bool(WalkedFolder&)>& nextFolder,
                                  const std::string& shownOrigin, FoundElsewhere elsewhere) {
  return reportHandedOver(run, nextFolder, {shownOrigin}, false, elsewhere);
}

FolderOutcome reportHeldTrees(Run& run, const std::function<bool(WalkedFolder&)>& nextFolder,
                              const std::vector<std::string>& shownRoots) {
  return reportHandedOver(run, nextFolder, shownRoots, true, {});
}
