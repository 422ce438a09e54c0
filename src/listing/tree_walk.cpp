#include "listing/tree_walk.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>

#include "analysis/analysis.h"
#include "analysis/report_order.h"
#include "analysis/thread_time.h"
#include "listing/reader_pacing.h"

// A folder of the walk. Its place in path order is the list of child indices from the top:
// the children of every folder are made in name order, so comparing those lists compares
// paths, and the earliest folder known is the one to list first.
struct TreeWalk::Node {
  enum class State { waiting, listing, listed, handedOver };

  std::string path;
  int level = 0;
  std::size_t root = 0;
  Node* parent = nullptr;
  std::vector<std::uint32_t> position;
  State state = State::waiting;
  std::uint64_t device = 0;  // kept apart from `folder`, which is handed over
  std::uint64_t inode = 0;
  // What listing it found, from its listing to its hand-over; only a folder listed and not
  // handed over holds one. Empty after a listing that had no memory for it.
  std::unique_ptr<WalkedFolder> folder;
  std::size_t heldByListing = 0;  // what its listing adds to the budget, until handed over
  std::size_t heldByNode = 0;     // what the node itself adds, until its parent gives it back
  std::vector<std::unique_ptr<Node>> children;
  std::size_t nextChild = 0;  // the first child not handed over yet
  FolderHandle parentOpened;  // until it is listed: the folder it was found in, held open
};

namespace {

// What a listed folder holds for the budget: its names and their ends.
std::size_t heldBy(const WalkedFolder& folder) {
  const NameList& names = folder.listed.names;
  return names.heldBytes();
}

}  // namespace

struct TreeWalk::Walk : std::enable_shared_from_this<TreeWalk::Walk> {
  struct LaterInOrder {
    bool operator()(const Node* a, const Node* b) const {
      return a->position > b->position;  // a max-heap of "later" keeps the earliest on top
    }
  };

  Walk(TreeWalkSetup setup, const std::vector<std::string>& roots);

  Next next(WalkedFolder& folder, std::chrono::milliseconds wait);
  void cancel();
  Progress progress() const;

  void startReaders();
  void work(unsigned reader);
  void list(Node& node, std::unique_lock<std::mutex>& lock);
  void paceReaders(std::chrono::nanoseconds now, ReaderPacing::Listing listing);
  bool mayList(const Node& node) const;
  void hold(std::size_t bytes);
  void giveBack(std::size_t bytes);
  Node* nextInOrder();
  void addChildren(Node& node, std::vector<std::string> names, const FolderHandle& opened);
  void release(Node* node);

  TreeWalkSetup setup_;
  std::unique_ptr<Node> top_;  // the roots are its children; it is never listed
  mutable std::mutex mutex_;
  std::condition_variable listed_;  // a folder was listed, or the walk was cancelled
  std::condition_variable room_;    // work was added, room was made, or the walk was cancelled
  std::vector<Node*> waiting_;      // a heap of the folders known and not listed, earliest first
  std::vector<Node*> trail_;        // the consumer's way down: the folders handed over above it
  Node* wanted_ = nullptr;          // the folder the consumer waits for
  std::size_t held_ = 0;            // what the budget counts now
  bool full_ = false;               // the budget was reached and held_ hasn't fallen to half
  std::size_t listing_ = 0;         // folders being listed now
  bool cancelled_ = false;
  bool listsInline_ = false;  // the consumer lists each folder itself: no threads
  std::vector<std::thread> threads_;  // the readers started; reader i works while i < allowed_
  unsigned allowed_ = 0;
  std::unique_ptr<ReaderPacing> pacing_;  // where the number of readers isn't fixed
  std::size_t foldersListed_ = 0;
  std::size_t namesListed_ = 0;
};

TreeWalk::TreeWalk(TreeWalkSetup setup, const std::vector<std::string>& roots)
    : walk_(std::make_shared<Walk>(std::move(setup), roots)) {
  if (walk_->listsInline_) return;
  const std::lock_guard<std::mutex> lock(walk_->mutex_);
  walk_->allowed_ = walk_->setup_.threads;
  if (walk_->setup_.mostThreads > walk_->setup_.threads) {
    walk_->pacing_ = std::make_unique<ReaderPacing>(
        walk_->setup_.threads, walk_->setup_.mostThreads, walk_->setup_.cpus,
        std::chrono::steady_clock::now().time_since_epoch(), processCpuTime());
  }
  walk_->startReaders();
  if (walk_->threads_.empty()) {
    walk_->listsInline_ = true;  // no thread reads it: none was started
    walk_->waiting_.clear();
  }
}

TreeWalk::~TreeWalk() {
  walk_->cancel();
  // No reader is started once the walk is cancelled.
  std::vector<std::thread> threads;
  {
    const std::lock_guard<std::mutex> lock(walk_->mutex_);
    threads = std::move(walk_->threads_);
  }
  for (std::thread& thread : threads) {
    if (left_) {
      thread.detach();
    } else {
      thread.join();
    }
  }
}

TreeWalk::Next TreeWalk::next(WalkedFolder& folder, std::chrono::milliseconds wait) {
  return walk_->next(folder, wait);
}

void TreeWalk::cancel() { walk_->cancel(); }

void TreeWalk::leave() {
  walk_->cancel();
  left_ = true;
}

TreeWalk::Progress TreeWalk::progress() const { return walk_->progress(); }

TreeWalk::Walk::Walk(TreeWalkSetup setup, const std::vector<std::string>& roots)
    : setup_(std::move(setup)), top_(std::make_unique<Node>()) {
  top_->state = Node::State::handedOver;
  top_->level = -1;
  for (std::uint32_t i = 0; i < roots.size(); ++i) {
    auto root = std::make_unique<Node>();
    root->path = roots[i];
    root->root = i;
    root->parent = top_.get();
    root->position = {i};
    waiting_.push_back(root.get());
    top_->children.push_back(std::move(root));
  }
  std::make_heap(waiting_.begin(), waiting_.end(), LaterInOrder{});
  trail_.push_back(top_.get());
  listsInline_ = setup_.threads == 0;
  if (listsInline_) waiting_.clear();
}

void TreeWalk::Walk::cancel() {
  const std::lock_guard<std::mutex> lock(mutex_);
  cancelled_ = true;
  listed_.notify_all();
  room_.notify_all();
}

TreeWalk::Progress TreeWalk::Walk::progress() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return {foldersListed_, namesListed_, waiting_.size() + listing_,
          static_cast<unsigned>(threads_.size())};
}

bool TreeWalk::Walk::mayList(const Node& node) const { return !full_ || &node == wanted_; }

void TreeWalk::Walk::hold(std::size_t bytes) {
  held_ += bytes;
  if (held_ >= setup_.heldBytes) full_ = true;
}

// Once the budget is full the threads list only the folder the consumer waits for, until what
// is held falls to half of it: they are woken then, all at once, and not at every folder
// handed over, which would wake them all for each folder of a large tree.
void TreeWalk::Walk::giveBack(std::size_t bytes) {
  held_ -= bytes;
  if (full_ && held_ <= setup_.heldBytes / 2) {
    full_ = false;
    room_.notify_all();
  }
}

// Starts readers up to the number allowed; called with the lock held.
void TreeWalk::Walk::startReaders() {
  if (cancelled_) return;
  try {
    while (threads_.size() < allowed_) {
      const auto reader = static_cast<unsigned>(threads_.size());
      threads_.emplace_back([walk = shared_from_this(), reader] { walk->work(reader); });
    }
  } catch (const std::system_error&) {
    // Where the system gives fewer threads than asked for, the ones there are do the work;
    // with none the consumer lists each folder itself.
    allowed_ = static_cast<unsigned>(threads_.size());
  }
}

void TreeWalk::Walk::work(unsigned reader) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    // A reader beyond the number allowed waits until more are allowed again.
    room_.wait(lock, [this, reader] {
      return cancelled_ || (waiting_.empty() && listing_ == 0) ||
             (reader < allowed_ && !waiting_.empty() && mayList(*waiting_.front()));
    });
    if (cancelled_ || waiting_.empty()) return;  // nothing left that could make more work
    std::pop_heap(waiting_.begin(), waiting_.end(), LaterInOrder{});
    Node* node = waiting_.back();
    waiting_.pop_back();
    list(*node, lock);
  }
}

// Called with the lock held, after a listing.
void TreeWalk::Walk::paceReaders(std::chrono::nanoseconds now, ReaderPacing::Listing listing) {
  if (!pacing_->listed(now, listing, waiting_.size(), processCpuTime)) return;
  const unsigned before = allowed_;
  allowed_ = pacing_->allowed();
  if (allowed_ > before) {
    startReaders();
    room_.notify_all();
  }
}

void TreeWalk::Walk::list(Node& node, std::unique_lock<std::mutex>& lock) {
  node.state = Node::State::listing;
  ++listing_;
  // The last child listed closes the folder it was found in.
  const FolderHandle parent = std::move(node.parentOpened);
  lock.unlock();
  // Only the pacing of the readers looks at the clocks.
  const std::chrono::nanoseconds cpuBefore = pacing_ ? threadCpuTime() : std::chrono::nanoseconds{};
  const auto wallBefore =
      pacing_ ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};

  std::unique_ptr<WalkedFolder> listed;
  std::vector<std::string> subfolders;
  FolderHandle opened;
  try {
    listed = std::make_unique<WalkedFolder>();
    WalkedFolder& folder = *listed;
    folder.path = node.path;
    folder.level = node.level;
    folder.root = node.root;
    setup_.lister(node.path, parent, node.root, folder.listed);
    opened = std::move(folder.listed.opened);
    // The folders above this one are listed already, and their identities are set.
    if (folder.listed.device != 0 || folder.listed.inode != 0) {
      for (const Node* above = node.parent; above != nullptr; above = above->parent) {
        if (above->device == folder.listed.device && above->inode == folder.listed.inode) {
          folder.isLoop = true;
          folder.loopsTo = above->path;
          break;
        }
      }
    }
    if (!folder.isLoop && folder.listed.status.complete &&
        (setup_.maxLevel < 0 || node.level < setup_.maxLevel)) {
      subfolders = std::move(folder.listed.subfolders);
      std::sort(subfolders.begin(), subfolders.end(),
                [this](const std::string& a, const std::string& b) {
                  return reportOrderLess(a, b, setup_.folding);
                });
    }
    folder.listed.subfolders.clear();
    if (setup_.prepare) setup_.prepare(folder);
  } catch (const std::bad_alloc&) {
    if (listed) {
      listed->listed = ListedFolder{};
      listed->outOfMemory = true;
    }
    subfolders.clear();
  }

  if (pacing_) {
    const std::chrono::nanoseconds cpu = threadCpuTime() - cpuBefore;
    const auto now = std::chrono::steady_clock::now();
    lock.lock();
    paceReaders(now.time_since_epoch(), {now - wallBefore, cpu});
  } else {
    lock.lock();
  }
  if (listed) {
    node.device = listed->listed.device;
    node.inode = listed->listed.inode;
  }
  try {
    addChildren(node, std::move(subfolders), opened);
  } catch (const std::bad_alloc&) {
    if (listed) listed->outOfMemory = true;
  }
  node.state = Node::State::listed;
  if (listed) {
    node.heldByListing = heldBy(*listed);
    hold(node.heldByListing);
    namesListed_ += listed->listed.names.size();
  }
  node.folder = std::move(listed);
  --listing_;
  ++foldersListed_;
  listed_.notify_all();
  // New folders to list, or the end of the work; with the budget full, only the consumer's
  // wait makes work, and it wakes a thread itself.
  if (!full_ || waiting_.empty()) room_.notify_all();
}

void TreeWalk::Walk::addChildren(Node& node, std::vector<std::string> names,
                                 const FolderHandle& opened) {
  node.children.reserve(names.size());
  for (std::uint32_t i = 0; i < names.size(); ++i) {
    auto child = std::make_unique<Node>();
    child->path = node.path + names[i] + setup_.separator;
    child->level = node.level + 1;
    child->root = node.root;
    child->parent = &node;
    child->parentOpened = opened;
    child->position = node.position;
    child->position.push_back(i);
    // Folders known and not yet walked past count too: a tree of a million small folders
    // must not make a million of them at once.
    child->heldByNode = sizeof(Node) + child->path.size() + child->position.size() * sizeof(i);
    hold(child->heldByNode);
    if (!listsInline_) {
      waiting_.push_back(child.get());
      std::push_heap(waiting_.begin(), waiting_.end(), LaterInOrder{});
    }
    node.children.push_back(std::move(child));
  }
}

// The folder after the last one handed over, in path order; nullptr at the end of the walk.
// Folders whose subfolders are all handed over leave the trail and give back their memory.
TreeWalk::Node* TreeWalk::Walk::nextInOrder() {
  while (!trail_.empty()) {
    Node* last = trail_.back();
    if (last->nextChild < last->children.size()) return last->children[last->nextChild].get();
    trail_.pop_back();
    release(last);
  }
  return nullptr;
}

void TreeWalk::Walk::release(Node* node) {
  for (const std::unique_ptr<Node>& child : node->children) giveBack(child->heldByNode);
  node->children.clear();
  node->children.shrink_to_fit();
}

TreeWalk::Next TreeWalk::Walk::next(WalkedFolder& folder, std::chrono::milliseconds wait) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    if (cancelled_) return Next::finished;
    Node* node = nextInOrder();
    if (node == nullptr) return Next::finished;
    if (node->state == Node::State::listed) {
      if (node->folder) {
        folder = std::move(*node->folder);
        node->folder.reset();
      } else {
        folder = WalkedFolder{};
        folder.outOfMemory = true;
      }
      node->state = Node::State::handedOver;
      giveBack(node->heldByListing);
      ++node->parent->nextChild;
      trail_.push_back(node);
      wanted_ = nullptr;
      return Next::folder;
    }
    if (listsInline_) {
      list(*node, lock);
      continue;
    }
    if (wanted_ != node) {
      wanted_ = node;
      if (full_ && node->state == Node::State::waiting) room_.notify_one();
    }
    const bool ready = listed_.wait_for(lock, wait, [this, node] {
      return cancelled_ || node->state == Node::State::listed;
    });
    if (!ready) return Next::notYet;
  }
}
