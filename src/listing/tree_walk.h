// Walks trees of folders on several threads and hands the folders to one consumer in path
// order: a folder before the folders in it, the folders in one folder in the report order
// (report_order.h: runs of digits by value), the trees in the order of their roots. Listing runs
// ahead of the consumer only as far as a budget of held memory allows (the names listed and not yet
// handed over, and the folders known and not yet walked past), so that a tree of any size needs the
// memory of what is held at once, not of the tree; the folder the consumer waits for is always
// listed, whatever the budget. Platform-free: the platform's listing is passed in.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "analysis/name_list.h"
#include "analysis/prefix_fold.h"
#include "listing/listing.h"

// Lists the files of `folder` (a path that ends with a separator) that match the pattern, and
// its subfolders; `parent` is the `opened` of the folder it was found in (empty for a root),
// `root` the index of the root it lies below. Runs on the walk's threads, several at a time.
using FolderLister = std::function<void(const std::string& folder, const FolderHandle& parent,
                                        std::size_t root, ListedFolder& listed)>;

// One folder as the walk hands it over.
struct WalkedFolder {
  std::string path;  // the root as given with a separator, or the path of a folder below it
  int level = 0;     // 0 for a root
  std::size_t root = 0;  // the index of its root among the roots of the walk
  ListedFolder listed;
  int prepared = 0;  // what the prepare hook found, for the consumer (the name set's depths, say)
  bool isLoop = false;   // reached again by a followed link from below itself: not walked into
  std::string loopsTo;   // where isLoop: the path of the folder above it that it is again
  bool outOfMemory = false;  // the listing or its preparation ran out of memory
};

struct TreeWalkSetup {
  FolderLister lister;
  // Runs on the walk's threads after a folder is listed (to prepare its names for the
  // consumer, say); may be empty.
  std::function<void(WalkedFolder&)> prepare;
  unsigned threads = 1;          // 0: the consumer lists each folder itself, when it needs it
  // More than `threads`: the walk starts more readers, up to this many, while its readers leave
  // the CPUs idle and folders wait to be read (they wait on the storage), and keeps no more than
  // `threads` busy while they compute (listing/reader_pacing.h). At most `threads`: the number
  // is fixed.
  unsigned mostThreads = 0;
  unsigned cpus = 1;  // the CPUs the readers may use, for that rule
  int maxLevel = -1;             // the deepest level walked into; -1: no limit
  std::size_t heldBytes = std::size_t{64} << 20;  // the budget of listed, unconsumed names and
                                                  // of known folders not yet walked past
  char separator = '/';
  PrefixFolding folding = PrefixFolding::utf8;  // for the name order of subfolders
};

class TreeWalk {
 public:
  // `roots` are folders, each ending with a separator.
  TreeWalk(TreeWalkSetup setup, const std::vector<std::string>& roots);
  ~TreeWalk();
  TreeWalk(const TreeWalk&) = delete;
  TreeWalk& operator=(const TreeWalk&) = delete;

  enum class Next { folder, notYet, finished };

  // The next folder in path order, waiting for it at most `wait`: folder (filled in), notYet
  // (the wait ran out; ask again), or finished.
  Next next(WalkedFolder& folder, std::chrono::milliseconds wait);

  // Stops the threads at the next folder; next() answers finished from then on.
  void cancel();

  // cancel(), and the walk's end doesn't wait for a thread that is still listing a folder: it
  // finishes that listing on its own, and ends. Where a listing may block for long, this lets the
  // run end at once; the setup's lister and prepare must then own (or share) what they use.
  void leave();

  struct Progress {
    std::size_t foldersListed = 0;
    std::size_t namesListed = 0;
    std::size_t foldersWaiting = 0;  // known and not listed yet
    unsigned readers = 0;            // the readers started so far
  };
  Progress progress() const;

 private:
  struct Node;
  // What the walk's threads share with it; they hold it too, so that a thread left in a
  // listing finishes with everything it touches still there.
  struct Walk;

  std::shared_ptr<Walk> walk_;
  bool left_ = false;
};
