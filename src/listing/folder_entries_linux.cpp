#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "listing/folder_entries.h"

struct FolderEntries::Reader {
  // Large enough that the calls cost next to nothing beside the system's work per entry.
  static constexpr std::size_t firstBytes = 64 * 1024;
  // For a folder that fills the first buffer: a file server (NFS, SMB, FUSE) answers each
  // read with as many entries as fit, in as many round trips as that takes, so each read costs
  // a wait; a million-file folder over a slow FUSE file system took 0.22 s with 64 KiB reads
  // and 0.12 s with 1 MiB ones.
  static constexpr std::size_t largeBytes = 1024 * 1024;
  std::unique_ptr<char[]> buffer{new char[firstBytes]};
  std::size_t bytes = firstBytes;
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

bool FolderEntries::nextReads() const { return reader_->at == reader_->end; }

bool FolderEntries::next(FolderEntry& entry) {
  Reader& reader = *reader_;
  if (reader.at == reader.end) {
    // A read that filled more than half of the small buffer tells of a large folder.
    if (reader.end > Reader::firstBytes / 2 && reader.bytes == Reader::firstBytes) {
      reader.buffer.reset(new char[Reader::largeBytes]);
      reader.bytes = Reader::largeBytes;
    }
    ssize_t got = 0;
    // A signal that interrupts the read (one the tool handles, such as a resize) is no
    // failure of the folder: the read is made again.
    do {
      got = getdents64(fd_, reader.buffer.get(), reader.bytes);
    } while (got < 0 && errno == EINTR);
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
