/*
 * Runs listFolder on a detached thread and hands back its results through shared state. They are
 * written and taken without the lock: setting `done` under the mutex publishes them, so take()
 * must follow a wait() that returned true.
 */
#include "listing/listing_thread.h"

#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

// What the listing thread and its starter share. The thread holds it too, so that a listing
// that was left can finish with everything it writes still there.
struct ListingThread::Shared {
  std::string searchPath;
  NameList names;
  ListingDetail detail;
  ListingWatch watch;
  ListingStatus status;
  bool outOfMemory = false;
  std::mutex mutex;
  std::condition_variable ended;
  bool done = false;

  void list() {
    try {
      status = listFolder(searchPath, names, &detail);
    } catch (const std::bad_alloc&) {
      names = NameList();
      outOfMemory = true;
    }
    const std::lock_guard<std::mutex> lock(mutex);
    done = true;
    ended.notify_all();
  }
};

ListingThread::ListingThread(std::string searchPath, const ListingDetail& detail)
    : shared_(std::make_shared<Shared>()) {
  shared_->searchPath = std::move(searchPath);
  shared_->detail = detail;
  // Replaces the caller's watch before the thread starts, with one that lives as long as the
  // listing.
  shared_->detail.watch = &shared_->watch;
  try {
    std::thread([shared = shared_] { shared->list(); }).detach();
  } catch (const std::system_error&) {
    // Lists inside the constructor, so the first wait() finds `done` set.
    shared_->list();
  }
}

ListingThread::~ListingThread() { shared_->watch.stopAsked = true; }

bool ListingThread::wait(std::chrono::milliseconds wait) {
  std::unique_lock<std::mutex> lock(shared_->mutex);
  // The predicate also catches a listing that ended, and notified, before this call.
  return shared_->ended.wait_for(lock, wait, [this] { return shared_->done; });
}

std::uint64_t ListingThread::entriesRead() const {
  return shared_->watch.entriesRead.load(std::memory_order_relaxed);
}

ListingStatus ListingThread::take(NameList& names, ListingDetail& detail) {
  if (shared_->outOfMemory) throw std::bad_alloc();
  names.swap(shared_->names);
  // Only emptyNames goes back: the shared detail's watch points into the shared state.
  detail.emptyNames = std::move(shared_->detail.emptyNames);
  return shared_->status;
}
