#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "listing/folder_entries.h"

struct FolderEntries::Reader {
  // Large enough that the calls cost next to nothing beside the system's work per entry.
  static constexpr std::size_t bufferBytes = 64 * 1024;
  std::unique_ptr<char[]> buffer{new char[bufferBytes]};
  std::size_t at = 0;   // the next record in the buffer
  std::size_t end = 0;  // the bytes the last read filled
};

FolderEntries::FolderEntries(int at, const char* path, bool followLink)
    : reader_(std::make_unique<Reader>()) {
  fd_ = openat(at, path,
               O_RDONLY | O_NONBLOCK | O_DIRECTORY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW));
  if (fd_ < 0) error_ = errno;
}

FolderEntries::~FolderEntries() {
  if (fd_ >= 0) close(fd_);
}

bool FolderEntries::next(FolderEntry& entry) {
  Reader& reader = *reader_;
  if (reader.at == reader.end) {
    const ssize_t got = getdents64(fd_, reader.buffer.get(), Reader::bufferBytes);
    if (got <= 0) {
      error_ = got < 0 ? errno : 0;
      return false;
    }
    reader.at = 0;
    reader.end = static_cast<std::size_t>(got);
  }
  // The records the system writes: dirent64, each d_reclen bytes long.
  const auto* record = reinterpret_cast<const dirent64*>(reader.buffer.get() + reader.at);
  reader.at += record->d_reclen;
  entry = {record->d_name, record->d_type};
  return true;
}
