// What a listing running on one thread shares with a thread that waits for it: how far it has
// got, and whether it is to stop.
#pragma once

#include <atomic>
#include <cstdint>

struct ListingWatch {
  std::atomic<std::uint64_t> entriesRead{0};  // directory entries read so far
  std::atomic<bool> stopAsked{false};         // the listing stops at its next directory read
};

// The listing's side of a watch, which may be absent: the entries are told in batches, since
// the threads of a tree walk share one watch and would contend for it at every entry, and
// before every directory read, so that the count moves while a slow folder is read.
class WatchedReading {
 public:
  explicit WatchedReading(ListingWatch* watch) : watch_(watch) {}
  ~WatchedReading() { tell(); }
  WatchedReading(const WatchedReading&) = delete;
  WatchedReading& operator=(const WatchedReading&) = delete;

  void entriesRead(std::uint64_t count) {
    untold_ += count;
    if (untold_ >= batch) tell();
  }

  // The entries read so far are told: the next entry needs a directory read, which may wait.
  void beforeDirectoryRead() { tell(); }

  bool stopAsked() const {
    return watch_ != nullptr && watch_->stopAsked.load(std::memory_order_relaxed);
  }

 private:
  static constexpr std::uint64_t batch = 256;

  void tell() {
    if (watch_ != nullptr && untold_ > 0) {
      watch_->entriesRead.fetch_add(untold_, std::memory_order_relaxed);
    }
    untold_ = 0;
  }

  ListingWatch* const watch_;
  std::uint64_t untold_ = 0;
};
