// A folder's listing on a thread of its own, so that the thread that started it can look at
// the keyboard and show progress while it waits, and can leave it: a directory read may block
// for long (a network share, a disk that retries), and a key must end the run at once, not
// when the read returns. Platform-free: the platform's listFolder runs on the thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "analysis/name_list.h"
#include "listing/listing.h"

class ListingThread {
 public:
  // Starts listing the search path as listFolder does, with what `detail` asks for (its watch
  // is the thread's own). Where the system gives no thread, lists here and now.
  ListingThread(std::string searchPath, const ListingDetail& detail);
  // Leaves a listing that hasn't ended: it stops at its next directory read, on its own.
  ~ListingThread();
  ListingThread(const ListingThread&) = delete;
  ListingThread& operator=(const ListingThread&) = delete;

  // Waits at most `wait` for the listing to end; true once it has.
  bool wait(std::chrono::milliseconds wait);

  // The directory entries read so far.
  std::uint64_t entriesRead() const;

  // Once wait() answered true: the names and the detail the listing gathered, and how it
  // ended. A listing that ran out of memory throws std::bad_alloc here.
  ListingStatus take(NameList& names, ListingDetail& detail);

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
};
