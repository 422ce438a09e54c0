#include "listing/folder_read_ahead_linux.h"

#include <dirent.h>

#include <cerrno>
#include <system_error>

FolderReadAhead::FolderReadAhead(int fd, std::size_t bytes) : fd_(fd), bytes_(bytes) {
  for (Slot& slot : slots_) slot.data.reset(new char[bytes_]);
}

FolderReadAhead::~FolderReadAhead() {
  if (!thread_.joinable()) return;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  emptied_.notify_one();
  thread_.join();
}

bool FolderReadAhead::start() {
  try {
    thread_ = std::thread([this] { readAll(); });
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

FolderReadAhead::Read FolderReadAhead::next() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (taken_ < slotCount) {
    slots_[taken_].full = false;
    emptied_.notify_one();
  }
  Slot& slot = slots_[toTake_];
  filled_.wait(lock, [&slot] { return slot.full; });
  taken_ = toTake_;
  toTake_ = (toTake_ + 1) % slotCount;
  return slot.read;
}

void FolderReadAhead::readAll() {
  // The reads go into the slots in turn, each once it has been given back; the thread
  // allocates nothing, so that it can't fail where memory runs out.
  for (std::size_t next = 0;; next = (next + 1) % slotCount) {
    Slot& slot = slots_[next];
    {
      std::unique_lock<std::mutex> lock(mutex_);
      emptied_.wait(lock, [this, &slot] { return stopping_ || !slot.full; });
      if (stopping_) return;
    }
    Read read{slot.data.get(), 0, 0};
    // A signal that interrupts the read (one the tool handles, such as a resize) is no
    // failure of the folder: the read is made again.
    do {
      read.got = getdents64(fd_, slot.data.get(), bytes_);
    } while (read.got < 0 && errno == EINTR);
    if (read.got < 0) read.error = errno;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      slot.read = read;
      slot.full = true;
    }
    filled_.notify_one();
    if (read.got <= 0) return;
  }
}
