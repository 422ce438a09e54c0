#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "listing/folder_entries.h"

struct FolderEntries::Reader {
  DIR* directory = nullptr;
};

FolderEntries::FolderEntries(int at, const char* path, bool followLink)
    : reader_(std::make_unique<Reader>()) {
  const int fd = openat(at, path,
                        O_RDONLY | O_NONBLOCK | O_DIRECTORY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW));
  if (fd >= 0) reader_->directory = fdopendir(fd);
  if (reader_->directory == nullptr) {
    error_ = errno;
    if (fd >= 0) close(fd);
    return;
  }
  fd_ = dirfd(reader_->directory);
}

FolderEntries::~FolderEntries() {
  if (reader_->directory != nullptr) closedir(reader_->directory);
}

// readdir sizes its reads itself.
void FolderEntries::expectBytes(long long) {}

// readdir reads ahead in buffers of its own, and doesn't say when.
bool FolderEntries::nextReads() const { return true; }

bool FolderEntries::next(FolderEntry& entry) {
  // readdir tells the end of the folder from a failed read only by errno. A read that a
  // signal interrupted is made again.
  const dirent* record = nullptr;
  do {
    errno = 0;
    record = readdir(reader_->directory);
  } while (record == nullptr && errno == EINTR);
  if (record == nullptr) {
    error_ = errno;
    return false;
  }
  entry = {record->d_name, record->d_type};
  return true;
}
