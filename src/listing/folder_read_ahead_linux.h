// The next directory reads of a large folder, made on a thread of their own while the entries
// of the read before are taken. On a file server each read waits a round trip (a million-file
// folder takes some forty of 1 MiB), and the reader's own work on the entries of one read
// would otherwise wait for the next to start. Linux, with getdents64.
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>

class FolderReadAhead {
 public:
  // The bytes of one read: `got` as getdents64 returned it (0 at the end), and where it
  // failed, its error.
  struct Read {
    const char* data = nullptr;
    ssize_t got = 0;
    int error = 0;
  };

  // Buffers of `bytes` for the open folder `fd`, which the caller keeps open until this is
  // gone; reads nothing until start(). Throws std::bad_alloc where the buffers can't be had.
  FolderReadAhead(int fd, std::size_t bytes);
  // Stops after the read under way, if any, and waits for it.
  ~FolderReadAhead();
  FolderReadAhead(const FolderReadAhead&) = delete;
  FolderReadAhead& operator=(const FolderReadAhead&) = delete;

  // Starts the reading thread; false where the system gives none (nothing was read then).
  bool start();

  // The next read, waiting for it while it isn't done. Gives the buffer of the one taken
  // before back for a read after it: its bytes are no longer to be used. Not to be called
  // again once a read returned 0 or failed.
  Read next();

 private:
  struct Slot {
    std::unique_ptr<char[]> data;
    Read read;
    bool full = false;  // read into, and not given back yet
  };

  // Reads a few ahead, so that a pause in the taking of the entries (the first touch of a
  // fresh page of the names they go to costs a millisecond or more) doesn't stop the reads.
  static constexpr std::size_t slotCount = 4;

  void readAll();

  const int fd_;
  const std::size_t bytes_;
  Slot slots_[slotCount];
  std::size_t taken_ = slotCount;  // the slot handed out last; slotCount: none yet
  std::size_t toTake_ = 0;
  std::mutex mutex_;
  std::condition_variable filled_;
  std::condition_variable emptied_;
  bool stopping_ = false;
  std::thread thread_;
};
