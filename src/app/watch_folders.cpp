#include "app/watch_folders.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <deque>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/name_sort.h"
#include "analysis/name_store.h"
#include "analysis/report_order.h"
#include "analysis/series_progress.h"
#include "app/progress_line.h"
#include "app/report_tree.h"
#include "app/run_tool.h"
#include "console/console.h"
#include "listing/folder_changes.h"
#include "listing/listing.h"
#include "listing/listing_thread.h"

namespace {

using Clock = std::chrono::steady_clock;

// The longest wait between two looks at the keyboard.
constexpr std::chrono::milliseconds keyPollWait{100};
// The live view is drawn again at most this often, and its status line at least this often.
constexpr std::chrono::milliseconds redrawPause{250};
constexpr std::chrono::milliseconds statusPause{1000};
// Whether each folder given is still there is asked this often, events or none: a folder
// removed while it is watched may send no event of its own (Windows keeps it until its last
// handle is closed).
constexpr std::chrono::milliseconds presencePause{1000};

struct WatchedFolder {
  std::string folderPart;  // ending with a separator
  std::string searchPath;  // the folder part and the pattern
  std::string shownFolder;
  std::string pattern;    // the last part of the search path
  bool followed = false;  // its change events come
  // In a tree: the root it lies below (the index of its job), how far below, the folder it
  // lies in, the names of its subfolders that are watched too, and its identity (for a loop
  // of links). A folder of a tree that is gone is no longer watched.
  std::size_t root = 0;
  int level = 0;
  std::size_t parent = 0;
  std::set<std::string> subfolders;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool removed = false;
  NameStore names;  // a name is empty where it is a file of zero bytes the answers ask for
  SeriesProgress progress;
  FolderStamp stamp;             // as the last listing found the folder
  bool eventsSinceLook = false;  // events told of its files since its stamp was last looked at

  WatchedFolder(std::string part, std::string filePattern, const HostStyle& host,
                const Answers& answers)
      : folderPart(std::move(part)),
        searchPath(folderPart + filePattern),
        shownFolder(shownPath(host, folderPart)),
        pattern(std::move(filePattern)),
        progress(answers.expect, host.folding) {}
};

// How a step of the watch ended.
enum class Step { going, key, failed };

class Watch {
 public:
  Watch(Run& run, const WatchRequest& request, const TreeRequest& tree)
      : run_(run), request_(request), tree_(tree) {
    interval_ = request.interval.value_or(WatchRequest::defaultInterval);
  }

  FolderOutcome run(const std::vector<FolderJob>& jobs);

 private:
  FolderOutcome follow();
  bool draw();
  std::string statusText() const;
  std::vector<std::size_t> inPathOrder() const;
  FolderOutcome reportHeld(Run& run);
  FolderOutcome stopByKey();
  Step start(std::size_t index);
  Step takeSubfolders(std::size_t index, const std::vector<std::string>& listed);
  void removeFolder(std::size_t index);
  Step gone(std::size_t index, Step failed);
  Step stillThere(WatchedFolder& folder);
  Step readAgain(std::size_t index);
  Step readIfChanged(std::size_t index);
  Step take(const FolderChange& change);
  void hold(WatchedFolder& folder, std::string_view name, bool empty);
  void drop(WatchedFolder& folder, std::string_view name);
  bool complete() const;
  FolderOutcome answer(Run& run, bool last);
  FolderOutcome failure();
  Step fail(const WatchedFolder& folder, std::string reason);

  Run& run_;
  const WatchRequest& request_;
  const TreeRequest& tree_;
  std::chrono::milliseconds interval_{};
  // Kept in place as folders are added: a folder's index is its index for the change events.
  std::deque<WatchedFolder> folders_;
  std::size_t roots_ = 0;
  FolderChanges changes_;
  std::string failedFolder_;
  std::string failedReason_;
  // The live view on a terminal: the report drawn again after each change.
  bool live_ = false;
  std::uint64_t changeCount_ = 0;  // changes of the names held
  std::uint64_t drawnChanges_ = 0;
  Clock::time_point lastChange_{};
  Clock::time_point lastDraw_{};
  Clock::time_point lastStatus_{};
};

// The last part of a search path, the pattern its listing matches.
std::string patternOf(const FolderJob& job) { return job.searchPath.substr(job.folderPart.size()); }

Step Watch::start(std::size_t index) {
  WatchedFolder& folder = folders_[index];
  // Followed before it is read, so that no change between the two is lost.
  folder.followed = changes_.follow(index, folder.folderPart, folder.pattern,
                                    run_.answers.emptyMissing, tree_.recursive);
  return readAgain(index);
}

// A tree's folder as listed: its subfolders that are new are watched (and walked), those it
// no longer has are not.
Step Watch::takeSubfolders(std::size_t index, const std::vector<std::string>& listed) {
  const std::set<std::string> now(listed.begin(), listed.end());
  for (auto watched = folders_[index].subfolders.begin();
       watched != folders_[index].subfolders.end();) {
    if (now.contains(*watched)) {
      ++watched;
      continue;
    }
    const std::string path = folders_[index].folderPart + *watched + run_.host.separator;
    for (std::size_t f = 0; f < folders_.size(); ++f) {
      if (!folders_[f].removed && folders_[f].folderPart == path) removeFolder(f);
    }
    watched = folders_[index].subfolders.erase(watched);
  }
  if (tree_.maxDepth >= 0 && folders_[index].level >= tree_.maxDepth) return Step::going;
  for (const std::string& name : now) {
    if (folders_[index].subfolders.contains(name)) continue;
    folders_[index].subfolders.insert(name);
    const WatchedFolder& parent = folders_[index];
    folders_.emplace_back(parent.folderPart + name + run_.host.separator, parent.pattern, run_.host,
                          run_.answers);
    WatchedFolder& child = folders_.back();
    child.root = parent.root;
    child.level = parent.level + 1;
    child.parent = index;
    const Step step = start(folders_.size() - 1);
    if (step != Step::going) return step;
    if (pollKeyNow()) return Step::key;
  }
  return Step::going;
}

// A folder of a tree and the folders below it are no longer watched, their names no longer
// held.
void Watch::removeFolder(std::size_t index) {
  WatchedFolder& folder = folders_[index];
  if (folder.removed) return;
  folder.removed = true;
  changes_.unfollow(index);
  if (!folder.names.empty()) ++changeCount_;
  folder.names = NameStore();
  folder.progress = SeriesProgress(run_.answers.expect, run_.host.folding);
  for (std::size_t f = 0; f < folders_.size(); ++f) {
    if (!folders_[f].removed && folders_[f].parent == index && folders_[f].level > 0) {
      removeFolder(f);
    }
  }
}

// A folder that went: in a tree, one below a root is let go; else the run fails with `failed`.
Step Watch::gone(std::size_t index, Step failed) {
  if (folders_[index].level == 0) return failed;
  removeFolder(index);
  return Step::going;
}

// Whether the folder is still there, as a folder: a listing of a folder that is gone could
// look like one of an empty folder, and where a folder can be removed while it is watched
// (Windows) its removal may come as the removal of its files alone.
Step Watch::stillThere(WatchedFolder& folder) {
  const FolderCheck check = checkFolder(folder.folderPart);
  switch (check.kind) {
    case FolderCheck::Kind::exists:
      return Step::going;
    case FolderCheck::Kind::missing:
      return fail(folder, "it no longer exists");
    case FolderCheck::Kind::notAFolder:
      return fail(folder, "it is no longer a folder");
    case FolderCheck::Kind::unreadable:
      return fail(folder, check.reason);
  }
  return Step::going;
}

// Lists the folder and takes what the listing found in place of the names held: names that
// are new are added, names it didn't find are dropped; in a tree, its subfolders too.
Step Watch::readAgain(std::size_t index) {
  WatchedFolder& folder = folders_[index];
  if (folder.removed) return Step::going;
  if (stillThere(folder) == Step::failed) return gone(index, Step::failed);
  const FolderStamp stamp = folderStamp(folder.folderPart);
  ListingDetail detail;
  detail.exactNames = true;
  detail.sizes = run_.answers.emptyMissing;
  NameList names;
  std::vector<std::string> subfolders;
  if (tree_.recursive) {
    // A tree's folders are many and small: each is listed here, between looks at the keyboard.
    TreeListing how{folder.pattern, tree_.followLinks, true, run_.answers.emptyMissing, nullptr};
    ListedFolder listed;
    listTreeFolder(folder.folderPart, {}, how, listed);  // by its path: it is watched on its own
    if (!listed.status.complete) return gone(index, fail(folder, listed.status.reason));
    names.swap(listed.names);
    detail.emptyNames = std::move(listed.emptyNames);
    subfolders = std::move(listed.subfolders);
    folder.device = listed.device;
    folder.inode = listed.inode;
  } else {
    ListingThread reading(folder.searchPath, detail);
    while (!reading.wait(keyPollWait)) {
      if (pollKeyNow()) return Step::key;
    }
    const ListingStatus listing = reading.take(names, detail);
    if (!listing.complete) return fail(folder, listing.reason);
  }
  // A folder that changed while it was read is read again at the next look.
  folder.stamp = folderStamp(folder.folderPart).sameAs(stamp) ? stamp : FolderStamp{};
  std::vector<bool> empty(names.size(), false);
  for (const std::size_t n : detail.emptyNames) empty[n] = true;
  if (folder.names.empty()) {
    // Taken in the name order, a series' numbers come in rising order: its chunks of numbers
    // then grow at their end, in memory the last insertion touched.
    for (const std::uint32_t n : nameOrder(names, run_.host.folding)) {
      folder.progress.add(names[n], empty[n]);
    }
    changeCount_ += names.size();
    // A first listing's names become those held as they are, without a copy.
    folder.names.adopt(std::move(names), detail.emptyNames);
  } else {
    // Read again, nearly all its names are held already: the few new ones are taken as found.
    folder.names.forgetSeen();
    for (std::size_t n = 0; n < names.size(); ++n) hold(folder, names[n], empty[n]);
    folder.names.forEach([&](std::size_t held) {
      if (folder.names.seen(held)) return;
      folder.progress.remove(folder.names.name(held), folder.names.isEmpty(held));
      folder.names.remove(held);
      ++changeCount_;
    });
  }
  if (!tree_.recursive) return Step::going;
  // A followed link back to a folder above is not walked round.
  if (tree_.followLinks && folder.inode != 0) {
    for (std::size_t above = folder.parent; folder.level > 0;) {
      const WatchedFolder& up = folders_[above];
      if (up.device == folder.device && up.inode == folder.inode) return Step::going;
      if (up.level == 0) break;
      above = up.parent;
    }
  }
  return takeSubfolders(index, subfolders);
}

// Reads the folder again where its stamp says that it changed, or where a file of zero bytes
// may have been written since (writing a file leaves its folder's stamp as it was). A folder
// whose events told of its changes meanwhile is taken at its events' word: while a render
// writes into it, its stamp changes with every frame, and reading it again each time would
// cost a listing where a frame costs a name.
Step Watch::readIfChanged(std::size_t index) {
  WatchedFolder& folder = folders_[index];
  if (folder.removed) return Step::going;
  const FolderStamp stamp = folderStamp(folder.folderPart);
  if (folder.followed && folder.eventsSinceLook && stamp.read) {
    folder.eventsSinceLook = false;
    folder.stamp = stamp;
    return Step::going;
  }
  bool changed = !stamp.sameAs(folder.stamp) || !folder.stamp.settled;
  if (!changed && run_.answers.emptyMissing) {
    folder.names.forEach([&](std::size_t held) {
      if (!changed && folder.names.isEmpty(held)) {
        changed = !askEmptyFile(folder.folderPart + std::string(folder.names.name(held))).empty;
      }
    });
  }
  return changed ? readAgain(index) : Step::going;
}

void Watch::hold(WatchedFolder& folder, std::string_view name, bool empty) {
  const std::size_t held = folder.names.find(name);
  if (held == NameStore::none) {
    folder.names.add(name, empty);
    folder.progress.add(name, empty);
    ++changeCount_;
    return;
  }
  folder.names.markSeen(held);
  if (folder.names.isEmpty(held) == empty) return;
  ++changeCount_;
  folder.progress.remove(name, !empty);
  folder.progress.add(name, empty);
  folder.names.setEmpty(held, empty);
}

void Watch::drop(WatchedFolder& folder, std::string_view name) {
  const std::size_t held = folder.names.find(name);
  if (held == NameStore::none) return;
  folder.progress.remove(name, folder.names.isEmpty(held));
  folder.names.remove(held);
  ++changeCount_;
}

Step Watch::take(const FolderChange& change) {
  WatchedFolder& folder = folders_[change.folder];
  if (folder.removed) return Step::going;
  switch (change.kind) {
    case FolderChange::Kind::file:
    case FolderChange::Kind::emptyFile:
      folder.eventsSinceLook = true;
      hold(folder, change.name, change.kind == FolderChange::Kind::emptyFile);
      return Step::going;
    case FolderChange::Kind::absent:
      folder.eventsSinceLook = true;
      drop(folder, change.name);
      return Step::going;
    case FolderChange::Kind::lost:
      return readAgain(change.folder);
    case FolderChange::Kind::gone: {
      // A folder put back at its path is followed and read again; one that is gone fails,
      // and so does one that can't be followed again (Windows: its deletion is pending).
      if (stillThere(folder) == Step::failed) return gone(change.folder, Step::failed);
      const bool wasFollowed = folder.followed;
      const Step step = start(change.folder);
      if (step == Step::going && wasFollowed && !folder.followed) {
        return gone(change.folder, fail(folder, "it no longer exists"));
      }
      return step;
    }
  }
  return Step::going;
}

// Every folder given, or with -r every tree, holds a series, and none misses a number.
bool Watch::complete() const {
  std::vector<std::size_t> series(roots_, 0);
  for (const WatchedFolder& folder : folders_) {
    if (folder.removed) continue;
    if (folder.progress.incomplete() > 0) return false;
    series[folder.root] += folder.progress.series();
  }
  return std::find(series.begin(), series.end(), 0) == series.end();
}

// Masks the control bytes of the names that hold any (rare: the names are copied only then).
void maskNames(NameList& names) {
  std::size_t n = 0;
  while (n < names.size() && !hasControlBytes(names[n])) ++n;
  if (n == names.size()) return;
  NameList masked;
  masked.reserve(names.size(), names.byteCount());
  for (n = 0; n < names.size(); ++n) masked.add(maskControlBytes(names[n]));
  masked.swap(names);
}

// Whether the report of the run shows the names with their control bytes masked, as a
// listing for it does.
bool masksNames(const Run& run) {
  return run.answers.form == Answers::Form::report && run.host.masksControlBytes;
}

// A copy of the names a folder holds as a listing of it gives them: exactly as they are for an
// answer, masked where the report masks them. In the order they were found: the report and the
// answers put the names in their own order, which tells every two names apart, so that they
// don't depend on it.
NameList heldNames(const WatchedFolder& folder, const Run& run,
                   std::vector<std::size_t>& emptyNames) {
  const bool masks = masksNames(run);
  NameList names;
  names.reserve(folder.names.size(), folder.names.byteCount());
  folder.names.forEach([&](std::size_t held) {
    if (folder.names.isEmpty(held)) emptyNames.push_back(names.size());
    const std::string_view name = folder.names.name(held);
    if (masks && hasControlBytes(name)) {
      names.add(maskControlBytes(name));
    } else {
      names.add(name);
    }
  });
  return names;
}

// Reports or answers each folder's names as a single run would, in the order of the jobs. The
// `last` answer takes the names held away.
FolderOutcome Watch::answer(Run& run, bool last) {
  FolderOutcome result;
  for (WatchedFolder& folder : folders_) {
    if (folder.names.empty()) {
      writeMessage(run, "No files found in ", quoted(folder.shownFolder), "");
      result.exitCode = std::max(result.exitCode, EXIT_NOTHING_TO_REPORT);
      continue;
    }
    NameList names;
    std::vector<std::size_t> emptyNames;
    if (last) {
      folder.progress = SeriesProgress(run.answers.expect, run.host.folding);
      folder.names.moveTo(names, emptyNames);
      if (masksNames(run)) maskNames(names);
    } else {
      names = heldNames(folder, run, emptyNames);
    }
    const FolderOutcome outcome = reportNames(run, names, folder.folderPart, emptyNames);
    result.exitCode = std::max(result.exitCode, outcome.exitCode);
    if (outcome.stopsRun) {
      result.stopsRun = true;
      return result;
    }
  }
  return result;
}

Step Watch::fail(const WatchedFolder& folder, std::string reason) {
  failedFolder_ = folder.shownFolder;
  failedReason_ = std::move(reason);
  return Step::failed;
}

FolderOutcome Watch::failure() {
  writeFailure(run_.host, "Error: can't read folder ", quoted(failedFolder_), ": " + failedReason_);
  return {EXIT_FAILED, true};
}

std::string Watch::statusText() const {
  Number present;
  Number spanned;
  std::size_t series = 0;
  std::size_t watched = 0;
  for (const WatchedFolder& folder : folders_) {
    if (folder.removed) continue;
    ++watched;
    present += folder.progress.present();
    spanned += folder.progress.spanned();
    series += folder.progress.series();
  }
  std::string text =
      "watching " + std::to_string(watched) + (watched == 1 ? " folder: " : " folders: ");
  if (series == 0) {
    text += "no series yet";
  } else {
    text += withSeparators(numberText(present)) + " of " + withSeparators(numberText(spanned)) +
            " frames";
  }
  if (changeCount_ == 0) return text + ", no change yet";
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - lastChange_).count();
  return text + ", last change " +
         (seconds < 120 ? std::to_string(seconds) + " s" : std::to_string(seconds / 60) + " min") +
         " ago";
}

// The folders of the trees watched, as a walk of them hands them over: a folder before the
// folders in it, those in one folder in the report order, the trees in the order of the roots.
std::vector<std::size_t> Watch::inPathOrder() const {
  std::vector<std::vector<std::size_t>> inside(folders_.size());
  for (std::size_t f = roots_; f < folders_.size(); ++f) {
    if (!folders_[f].removed) inside[folders_[f].parent].push_back(f);
  }
  const auto nameOf = [this](std::size_t f) {
    const std::string& path = folders_[f].folderPart;
    const std::size_t start = folders_[folders_[f].parent].folderPart.size();
    return std::string_view(path).substr(start, path.size() - start - 1);
  };
  std::vector<std::size_t> order;
  std::vector<std::size_t> toVisit;
  for (std::size_t r = roots_; r-- > 0;) toVisit.push_back(r);
  while (!toVisit.empty()) {
    const std::size_t f = toVisit.back();
    toVisit.pop_back();
    order.push_back(f);
    std::vector<std::size_t>& below = inside[f];
    std::sort(below.begin(), below.end(), [&](std::size_t a, std::size_t b) {
      return reportOrderLess(nameOf(a), nameOf(b), run_.host.folding);
    });
    toVisit.insert(toVisit.end(), below.rbegin(), below.rend());
  }
  return order;
}

// The report of the names held, as a single run over the folders, or the trees, would write
// it.
FolderOutcome Watch::reportHeld(Run& run) {
  if (!tree_.recursive) return answer(run, false);
  const std::vector<std::size_t> order = inPathOrder();
  std::size_t next = 0;
  const auto nextFolder = [&](WalkedFolder& walked) {
    if (next == order.size()) return false;
    const WatchedFolder& folder = folders_[order[next++]];
    walked.path = folder.folderPart;
    walked.level = folder.level;
    walked.root = folder.root;
    walked.listed.names = heldNames(folder, run, walked.listed.emptyNames);
    return true;
  };
  std::vector<std::string> shownRoots;
  for (std::size_t r = 0; r < roots_; ++r) shownRoots.push_back(quoted(folders_[r].shownFolder));
  return reportHeldTrees(run, nextFolder, shownRoots);
}

// Draws the report of the names held, and the status line under it; false where a key came
// while the report was made, the frame then left undrawn. The frame's report runs on a copy of
// the run: what it finds (a gap for --check, a tree's counts) is not the end's.
bool Watch::draw() {
  startFrame();
  Run frameRun = run_;
  const FolderOutcome outcome = reportHeld(frameRun);
  if (outcome.stopsRun && frameRun.stopped) {
    dropFrame();
    return false;
  }
  showFrame(statusText());
  drawnChanges_ = changeCount_;
  lastDraw_ = lastStatus_ = Clock::now();
  return true;
}

FolderOutcome Watch::stopByKey() {
  if (live_) showStatusLine("");
  return outcomeOfKey(run_);
}

FolderOutcome Watch::run(const std::vector<FolderJob>& jobs) {
  for (const FolderJob& job : jobs) {
    if (job.namedFiles) {
      writeFailure(run_.host, "--watch follows folders: name the folder, or quote a pattern (",
                   quoted(job.folderPart + "*"), "), not its files");
      return {EXIT_USAGE, true};
    }
    FolderOutcome outcome;
    if (!testFolder(run_, job.folderPart, outcome)) return {outcome.exitCode, true};
    folders_.emplace_back(job.folderPart, patternOf(job), run_.host, run_.answers);
    folders_.back().root = folders_.size() - 1;
  }
  roots_ = folders_.size();
  // The report (with --check too) is drawn live; an answer is for a script, HTML for a file.
  live_ = run_.answers.form == Answers::Form::report && !run_.options.htmlOutput &&
          liveViewWindow().columns > 0;
  const FolderOutcome outcome = follow();
  if (outcome.exitCode == EXIT_FAILED && live_) showStatusLine("");
  if (outcome.stopsRun) {
    if (outcome.exitCode == EXIT_FAILED) return failure();
    return outcome;
  }
  // A tree is walked and reported as a single run walks it, now that it is complete.
  const auto report = [&] {
    return tree_.recursive ? reportTrees(run_, jobs, tree_) : answer(run_, true);
  };
  if (!live_) return report();
  // The last frame is the report as a single run writes it, without a status line.
  startFrame();
  const FolderOutcome last = report();
  showFrame("");
  return last;
}

// Follows the folders until the watch ends: a stop (a key, a failure) is an outcome that
// stops the run; else the names held are to be reported.
FolderOutcome Watch::follow() {
  const Clock::time_point started = Clock::now();
  for (std::size_t f = 0; f < roots_; ++f) {
    const Step step = start(f);
    if (step == Step::key) return stopByKey();
    if (step == Step::failed) return {EXIT_FAILED, true};
  }
  changeCount_ = 0;  // what the first listings found is no change
  if (live_ && !draw()) return stopByKey();

  // Folders without events are read again at every interval; --interval 0 leaves them to
  // the default, since they would never change otherwise.
  const auto intervalOf = [&](const WatchedFolder& folder) {
    if (interval_.count() > 0) return interval_;
    return folder.followed ? std::chrono::milliseconds::zero() : WatchRequest::defaultInterval;
  };
  // The first reading again is an interval after the first listing. (A tree's folders found
  // later may be without events where the first were not.)
  const auto nextReadAfter = [&] {
    std::chrono::milliseconds shortest = std::chrono::milliseconds::max();
    for (const WatchedFolder& folder : folders_) {
      if (!folder.removed && intervalOf(folder).count() > 0) {
        shortest = std::min(shortest, intervalOf(folder));
      }
    }
    return shortest == std::chrono::milliseconds::max() ? Clock::time_point::max()
                                                        : Clock::now() + shortest;
  };
  Clock::time_point nextRead = nextReadAfter();
  std::size_t foldersAtRead = folders_.size();
  Clock::time_point nextPresenceCheck = Clock::now() + presencePause;
  std::vector<FolderChange> changes;
  for (;;) {
    if (complete()) return {};
    const Clock::time_point now = Clock::now();
    if (request_.timeout && now - started >= *request_.timeout) return {};
    if (pollKeyNow()) return stopByKey();
    if (live_) {
      if (windowResized()) drawnChanges_ = changeCount_ - 1;
      if (drawnChanges_ != changeCount_ && now - lastDraw_ >= redrawPause) {
        if (!draw()) return stopByKey();
      } else if (now - lastStatus_ >= statusPause) {
        showStatusLine(statusText());
        lastStatus_ = now;
      }
    }

    if (now >= nextPresenceCheck) {
      // The roots alone: a tree's other folders tell of their going through the folders
      // they lie in, and a stat for each folder of a large tree every second would cost.
      for (std::size_t f = 0; f < roots_; ++f) {
        if (stillThere(folders_[f]) == Step::failed) return {EXIT_FAILED, true};
      }
      nextPresenceCheck = now + presencePause;
    }

    if (now >= nextRead) {
      // A tree's folders found on the way are read as they are added.
      for (std::size_t f = 0, known = folders_.size(); f < known; ++f) {
        if (intervalOf(folders_[f]).count() == 0) continue;
        const std::uint64_t before = changeCount_;
        const Step step = readIfChanged(f);
        if (changeCount_ != before) lastChange_ = Clock::now();
        if (step == Step::key) return stopByKey();
        if (step == Step::failed) return {EXIT_FAILED, true};
      }
      nextRead = nextReadAfter();
      continue;
    }

    Clock::time_point until = std::min({nextRead, nextPresenceCheck, Clock::now() + keyPollWait});
    if (request_.timeout) until = std::min(until, started + *request_.timeout);
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
    changes.clear();
    changes_.wait(std::max(wait, std::chrono::milliseconds(1)), changes);
    const std::uint64_t before = changeCount_;
    std::size_t lastChecked = folders_.size();
    for (const FolderChange& change : changes) {
      Step step = take(change);
      // Once for each folder of the changes (they come folder by folder).
      if (step == Step::going && change.folder != lastChecked && !folders_[change.folder].removed) {
        step = stillThere(folders_[change.folder]);
        if (step == Step::failed) step = gone(change.folder, step);
        lastChecked = change.folder;
      }
      if (step == Step::key) return stopByKey();
      if (step == Step::failed) return {EXIT_FAILED, true};
    }
    if (changeCount_ != before) lastChange_ = Clock::now();
    if (nextRead == Clock::time_point::max() && folders_.size() != foldersAtRead) {
      nextRead = nextReadAfter();
    }
    foldersAtRead = folders_.size();
  }
}

}  // namespace

FolderOutcome watchFolders(Run& run, const std::vector<FolderJob>& jobs, const WatchRequest& watch,
                           const TreeRequest& tree) {
  Watch state(run, watch, tree);
  return state.run(jobs);
}
