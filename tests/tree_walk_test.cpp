/*
 * Tests the ordering, limits and ending of a threaded folder walk without touching a disk: the
 * walk lists folders through a function held in its setup, and the tests supply that function.
 * Most build a tree in memory, take its lister, start a walk with a given thread count and poll it
 * until it reports that it has finished. What is handed over is copied into plain records and
 * compared with an expected list, or counted against the listings begun so far. A tree must be
 * filled before its walk starts and must outlive it, because the worker threads read it without a
 * lock.
 */
#include "listing/tree_walk.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <thread>

namespace {

struct FakeFolder {
  std::vector<std::string> files;
  std::vector<std::string> subfolders;
  // Stands for the folder's identity: giving two paths the same number makes them one folder,
  // which is how a link back up is faked.
  std::uint64_t inode = 0;
  bool unreadable = false;
};

// A tree in memory, listed with a little delay of random length, so that folders finish in
// another order than they are asked for.
class FakeTree {
 public:
  void add(const std::string& path, FakeFolder folder) { folders_[path] = std::move(folder); }

  // The returned function keeps a bare pointer to this tree and runs on several threads at once.
  // It only looks folders up, so no lock is needed as long as nothing is added during a walk.
  FolderLister lister() {
    return [this](const std::string& path, const FolderHandle&, std::size_t,
                  ListedFolder& listed) {
      // Counted before the delay, so listings() includes those still running.
      ++listings_;
      const auto found = folders_.find(path);
      // A path that was never added fails the test, so a walk that strays beyond the expected
      // folders is noticed.
      ASSERT_NE(found, folders_.end()) << path;
      const FakeFolder& folder = found->second;
      // One generator per thread, seeded from the thread's id, so the delays of 0 to 299
      // microseconds need no shared state.
      thread_local std::mt19937 random(
          static_cast<std::uint32_t>(std::hash<std::thread::id>{}(std::this_thread::get_id())));
      std::this_thread::sleep_for(std::chrono::microseconds(random() % 300));
      // The device is the same throughout, which leaves the inode alone to tell folders apart.
      // Both are set before the unreadable case returns, so such a folder still has an identity.
      listed.device = 1;
      listed.inode = folder.inode;
      if (folder.unreadable) {
        listed.status = {false, "Permission denied"};
        return;
      }
      for (const std::string& name : folder.files) listed.names.add(name);
      listed.subfolders = folder.subfolders;
    };
  }

  int listings() const { return listings_; }

 private:
  std::map<std::string, FakeFolder> folders_;
  std::atomic<int> listings_{0};
};

struct Seen {
  std::string path;
  int level;
  std::vector<std::string> names;
  std::string loopsTo;
  bool complete;
  bool operator==(const Seen&) const = default;
};

// Polls with a short timeout: notYet only means that nothing was ready in time, so the loop asks
// again and ends on finished alone. The same WalkedFolder is passed to each call, hence the copies
// into Seen.
std::vector<Seen> walkAll(TreeWalkSetup setup, const std::vector<std::string>& roots) {
  TreeWalk walk(std::move(setup), roots);
  std::vector<Seen> seen;
  WalkedFolder folder;
  for (;;) {
    const TreeWalk::Next next = walk.next(folder, std::chrono::milliseconds(10));
    if (next == TreeWalk::Next::finished) break;
    if (next == TreeWalk::Next::notYet) continue;
    Seen one{folder.path, folder.level, {}, folder.loopsTo, folder.listed.status.complete};
    EXPECT_EQ(folder.isLoop, !folder.loopsTo.empty());
    // Relies on the callers passing "r/" first and "s/", if at all, second, so that the root's
    // index follows from the path.
    EXPECT_EQ(folder.root, folder.path.starts_with("s/") ? 1u : 0u);
    for (std::size_t i = 0; i < folder.listed.names.size(); ++i) {
      one.names.emplace_back(folder.listed.names[i]);
    }
    seen.push_back(std::move(one));
  }
  return seen;
}

}  // namespace

TEST(TreeWalk, HandsFoldersOverInPathOrderWithAnyNumberOfThreads) {
  FakeTree tree;
  // Subfolders listed in another order than the name order, one of them a link back up.
  tree.add("r/", {{"a1"}, {"b", "A", "c"}, 1});
  tree.add("r/A/", {{"x1"}, {"deep"}, 2});
  tree.add("r/A/deep/", {{"y1", "y2"}, {}, 3});
  tree.add("r/b/", {{}, {"up"}, 4});
  // Its subfolder "b" has no entry as "r/b/up/b/", so walking past the loop would fail in the
  // lister. The looping folder itself is still handed over, with its names and the path it leads
  // back to.
  tree.add("r/b/up/", {{"z9"}, {"b"}, 1});  // the root again: a loop
  tree.add("r/c/", {{}, {}, 5, true});
  tree.add("s/", {{"s1"}, {}, 6});
  const std::vector<Seen> expected = {
      {"r/", 0, {"a1"}, "", true},       {"r/A/", 1, {"x1"}, "", true},
      {"r/A/deep/", 2, {"y1", "y2"}, "", true}, {"r/b/", 1, {}, "", true},
      {"r/b/up/", 2, {"z9"}, "r/", true},  {"r/c/", 1, {}, "", false},
      {"s/", 0, {"s1"}, "", true},
  };
  // The random delays differ between rounds, so repeating each thread count tries several
  // finishing orders against the same expected list.
  for (unsigned threads : {1u, 2u, 8u}) {
    SCOPED_TRACE(threads);
    for (int round = 0; round < 5; ++round) {
      TreeWalkSetup setup;
      setup.lister = tree.lister();
      setup.threads = threads;
      EXPECT_EQ(walkAll(setup, {"r/", "s/"}), expected);
    }
  }
}

TEST(TreeWalk, StopsAtTheDeepestLevelAsked) {
  FakeTree tree;
  tree.add("r/", {{"a1"}, {"b"}, 1});
  tree.add("r/b/", {{"b1"}, {"c"}, 2});
  tree.add("r/b/c/", {{"c1"}, {}, 3});
  for (int maxLevel : {0, 1}) {
    SCOPED_TRACE(maxLevel);
    TreeWalkSetup setup;
    setup.lister = tree.lister();
    setup.threads = 4;
    setup.maxLevel = maxLevel;
    const std::vector<Seen> seen = walkAll(setup, {"r/"});
    // The tree is a chain with one folder per level, counted from 0 at the root: a deepest level
    // of 1 gives "r/" and "r/b/", two folders. The assertion also keeps back() from being called
    // on an empty list.
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(maxLevel + 1));
    EXPECT_EQ(seen.back().level, maxLevel);
  }
}

namespace {

struct Lookahead {
  int handedOver = 0;
  int farthestAhead = 0;  // the most folders listed and not handed over at once
};

// Walks the tree with a slow consumer.
Lookahead walkSlowly(FakeTree& tree, unsigned threads, std::size_t heldBytes) {
  TreeWalkSetup setup;
  setup.lister = tree.lister();
  setup.threads = threads;
  setup.heldBytes = heldBytes;
  TreeWalk walk(setup, {"r/"});
  WalkedFolder folder;
  Lookahead seen;
  for (;;) {
    const TreeWalk::Next next = walk.next(folder, std::chrono::milliseconds(10));
    if (next == TreeWalk::Next::finished) break;
    if (next == TreeWalk::Next::notYet) continue;
    ++seen.handedOver;
    // The pause gives the threads time to run ahead before the gap is measured. With 15 listings
    // begun and 10 folders handed over, the gap is 5.
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    seen.farthestAhead = std::max(seen.farthestAhead, tree.listings() - seen.handedOver);
  }
  return seen;
}

std::string folderOf(const std::string& name) {
  std::string path = "r/";
  path += name;
  path += '/';
  return path;
}

std::vector<std::string> numbered(const char* stem, int count) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    std::string name = stem;  // not stem + ...: GCC 12 warns wrongly of overlapping copies
    // Starting at 1000 keeps the numbers at four digits, so name order is also number order for
    // counts up to 9000.
    name += std::to_string(1000 + i);
    names.push_back(name);
  }
  return names;
}

}  // namespace

TEST(TreeWalk, ListsAheadOnlyAsFarAsItsBudget) {
  // A budget of one folder's names, or less than the folders known: the threads may run
  // ahead by the folders they hold at once, never by the tree.
  constexpr unsigned threads = 6;
  {
    SCOPED_TRACE("200 folders of 1000 name bytes");
    FakeTree tree;
    const std::vector<std::string> sub = numbered("f", 200);
    tree.add("r/", {{}, sub, 1});
    // Names such as "name_1000" have 9 characters, so a folder holds 900, or 1000 with one more
    // byte counted per name: about the whole budget passed below.
    const std::vector<std::string> files = numbered("name_", 100);
    for (std::size_t i = 0; i < sub.size(); ++i) tree.add(folderOf(sub[i]), {files, {}, 2 + i});
    const Lookahead seen = walkSlowly(tree, threads, 1000);
    EXPECT_EQ(seen.handedOver, 201);
    // A listing counts as soon as it starts, so six busy threads account for six; the bound allows
    // one more, 7 in a tree of 201 folders.
    EXPECT_LE(seen.farthestAhead, static_cast<int>(threads) + 1);
  }
  {
    SCOPED_TRACE("100 folders of 20 empty folders each");
    FakeTree tree;
    const std::vector<std::string> sub = numbered("d", 100);
    const std::vector<std::string> inner = numbered("e", 20);
    // No folder here holds files, so name bytes of files can't be what stops the threads; the
    // subfolders waiting to be walked have to count.
    tree.add("r/", {{}, sub, 1});
    std::uint64_t inode = 2;
    for (const std::string& name : sub) {
      tree.add(folderOf(name), {{}, inner, inode++});
      for (const std::string& innerName : inner) {
        std::string path = folderOf(name);
        path += innerName;
        path += '/';
        tree.add(path, {{}, {}, inode++});
      }
    }
    const Lookahead seen = walkSlowly(tree, threads, 1000);
    // The root, then 100 folders that each bring themselves and 20 inside: 2101.
    EXPECT_EQ(seen.handedOver, 1 + 100 * 21);
    EXPECT_LE(seen.farthestAhead, static_cast<int>(threads) + 1);
  }
}

TEST(TreeWalk, EndsWhenCancelled) {
  FakeTree tree;
  std::vector<std::string> sub;
  for (int i = 0; i < 500; ++i) sub.push_back(std::to_string(i).insert(0, 1, 'f'));
  tree.add("r/", {{}, sub, 1});
  for (const std::string& name : sub) {
    std::string path = "r/";
    path += name;
    path += '/';
    tree.add(path, {{"a1"}, {}, 2});
  }
  TreeWalkSetup setup;
  setup.lister = tree.lister();
  setup.threads = 8;
  // Declared after the tree, so it is destroyed first, while the tree its lister points to still
  // exists.
  TreeWalk walk(setup, {"r/"});
  WalkedFolder folder;
  int handedOver = 0;
  // Cancelling after three folders catches the walk midway, with 498 of 501 not yet handed over;
  // the next call must still answer finished.
  while (handedOver < 3) {
    if (walk.next(folder, std::chrono::milliseconds(10)) == TreeWalk::Next::folder) ++handedOver;
  }
  walk.cancel();
  EXPECT_EQ(walk.next(folder, std::chrono::milliseconds(10)), TreeWalk::Next::finished);
}

// A listing that blocks (a read of a network share that doesn't return) doesn't hold up the
// end of a walk that is left: its thread finishes the listing later, on its own, with what its
// lister shares with it.
TEST(TreeWalk, EndsWithoutWaitingForAListingWhenLeft) {
  // The flags are set in turn under the mutex: the lister sets listing, the test sets released,
  // the lister sets returned.
  struct Blocked {
    std::mutex mutex;
    std::condition_variable changed;
    bool listing = false;
    bool released = false;
    bool returned = false;
  };
  // Shared ownership, copied into the lister, keeps this state alive for a thread that may outlast
  // the walk.
  const auto blocked = std::make_shared<Blocked>();
  TreeWalkSetup setup;
  setup.lister = [blocked](const std::string&, const FolderHandle&, std::size_t,
                           ListedFolder& listed) {
    std::unique_lock<std::mutex> lock(blocked->mutex);
    blocked->listing = true;
    blocked->changed.notify_all();
    blocked->changed.wait(lock, [&] { return blocked->released; });
    listed.names.add("a1");
    blocked->returned = true;
    blocked->changed.notify_all();
  };
  setup.threads = 2;
  {
    TreeWalk walk(setup, {"r/"});
    WalkedFolder folder;
    EXPECT_EQ(walk.next(folder, std::chrono::milliseconds(10)), TreeWalk::Next::notYet);
    std::unique_lock<std::mutex> lock(blocked->mutex);
    // Makes sure a thread is inside the lister before the walk is left. Otherwise the listing
    // might never start, and the last wait of this test would have nothing to wake it.
    blocked->changed.wait(lock, [&] { return blocked->listing; });
    lock.unlock();
    // The listing is released only after this block, so a destructor that waited for it would hang
    // here.
    walk.leave();
    EXPECT_EQ(walk.next(folder, std::chrono::milliseconds(10)), TreeWalk::Next::finished);
  }
  std::unique_lock<std::mutex> lock(blocked->mutex);
  EXPECT_FALSE(blocked->returned);
  blocked->released = true;
  blocked->changed.notify_all();
  // Waits for the abandoned listing to write its name and return, which shows that it can still
  // finish after the walk is destroyed.
  blocked->changed.wait(lock, [&] { return blocked->returned; });
}

TEST(TreeWalk, StartsMoreReadersWhileListingsWaitAndKeepsThePathOrder) {
  // Every listing sleeps, as a read from a file server waits for its answer: the readers leave
  // the CPUs idle, so the walk adds readers while folders wait, and the order stays the same.
  FakeTree tree;
  const std::vector<std::string> sub = numbered("f", 300);
  tree.add("r/", {{}, sub, 1});
  const std::vector<std::string> files = numbered("n_", 3);
  for (std::size_t i = 0; i < sub.size(); ++i) tree.add(folderOf(sub[i]), {files, {}, 2 + i});
  TreeWalkSetup fixed;
  fixed.lister = tree.lister();
  fixed.threads = 2;
  const std::vector<Seen> expected = walkAll(fixed, {"r/"});
  // The walk with two fixed threads serves as the reference, so its size is checked first: the
  // root and 300 subfolders.
  ASSERT_EQ(expected.size(), 301u);

  TreeWalkSetup paced;
  paced.threads = 2;
  paced.mostThreads = 64;
  paced.cpus = 2;
  paced.lister = [inner = tree.lister()](const std::string& path,
                                         const std::shared_ptr<const OpenFolder>& parent,
                                         std::size_t root, ListedFolder& listed) {
    // At 2 ms a listing, two readers would need at least 300 ms for 300 folders, which leaves the
    // walk time to add more.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    inner(path, parent, root, listed);
  };
  // The loop of walkAll is repeated here because the walk itself is needed afterwards for its
  // progress.
  TreeWalk walk(paced, {"r/"});
  std::vector<Seen> seen;
  WalkedFolder folder;
  for (;;) {
    const TreeWalk::Next next = walk.next(folder, std::chrono::milliseconds(10));
    if (next == TreeWalk::Next::finished) break;
    if (next == TreeWalk::Next::notYet) continue;
    Seen one{folder.path, folder.level, {}, folder.loopsTo, folder.listed.status.complete};
    for (std::size_t i = 0; i < folder.listed.names.size(); ++i) {
      one.names.emplace_back(folder.listed.names[i]);
    }
    seen.push_back(std::move(one));
  }
  EXPECT_EQ(seen, expected);
  EXPECT_GT(walk.progress().readers, 2u);
  EXPECT_LE(walk.progress().readers, 64u);
}
