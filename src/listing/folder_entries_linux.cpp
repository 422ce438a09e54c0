#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <new>

#include "listing/folder_entries.h"
#include "listing/folder_read_ahead_linux.h"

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
  const char* entries = nullptr;  // the bytes of the last read
  std::size_t at = 0;             // the next record in them
  std::size_t end = 0;            // the bytes the last read filled
  bool ended = false;             // the folder's end was read, or a read failed
  bool large = false;             // the folder's size tells of more than a large read
  // Once the folder proves large (see read()): the reads after the last one taken.
  std::unique_ptr<FolderReadAhead> ahead;

  // The next read's bytes into `entries` and `end`; false at the end or where it failed.
  bool read(int fd, int& error);
  void startReadingAhead(int fd);
};

FolderEntries::FolderEntries(int at, const char* path, bool followLink)
    : reader_(std::make_unique<Reader>()) {
  fd_ = openat(at, path,
               O_RDONLY | O_NONBLOCK | O_DIRECTORY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW));
  if (fd_ < 0) error_ = errno;
}

FolderEntries::~FolderEntries() {
  reader_->ahead.reset();  // its thread may be in a read of the folder
  if (fd_ >= 0) close(fd_);
}

void FolderEntries::expectBytes(long long folderBytes) {
  // Directory data of more than half the first buffer would fill it: the first read of the
  // large buffer saves the round trips of the small one, which a file server's first answer
  // fills only in part.
  Reader& reader = *reader_;
  if (reader.bytes == Reader::firstBytes && reader.end == 0 &&
      folderBytes > static_cast<long long>(Reader::firstBytes / 2)) {
    reader.buffer.reset(new char[Reader::largeBytes]);
    reader.bytes = Reader::largeBytes;
  }
  reader.large = folderBytes > static_cast<long long>(Reader::largeBytes);
}

bool FolderEntries::nextReads() const { return reader_->at == reader_->end; }

void FolderEntries::Reader::startReadingAhead(int fd) {
  try {
    auto started = std::make_unique<FolderReadAhead>(fd, largeBytes);
    if (started->start()) ahead = std::move(started);
  } catch (const std::bad_alloc&) {
    // Without the room for its buffers the folder is read on, one read after the other.
  }
}

bool FolderEntries::Reader::read(int fd, int& error) {
  if (ended) return false;
  ssize_t got = 0;
  if (ahead) {
    const FolderReadAhead::Read next = ahead->next();
    if (buffer) buffer.reset();  // the entries of the read before the reading ahead are taken
    entries = next.data;
    got = next.got;
    errno = next.error;
  } else {
    // A read that filled more than half of the small buffer tells of a large folder.
    if (end > firstBytes / 2 && bytes == firstBytes) {
      buffer.reset(new char[largeBytes]);
      bytes = largeBytes;
    }
    // A signal that interrupts the read (one the tool handles, such as a resize) is no
    // failure of the folder: the read is made again.
    do {
      got = getdents64(fd, buffer.get(), bytes);
    } while (got < 0 && errno == EINTR);
    entries = buffer.get();
  }
  if (got <= 0) {
    error = got < 0 ? errno : 0;
    ended = true;
    return false;
  }
  at = 0;
  end = static_cast<std::size_t>(got);
  // A folder that fills most of a large read, or whose size tells of more, goes on for
  // several more reads: they are made while this one's entries are taken. (A file server's
  // first answer may hold a quarter of what was asked for.)
  if (!ahead && bytes == largeBytes && (large || end > largeBytes / 2)) startReadingAhead(fd);
  return true;
}

bool FolderEntries::next(FolderEntry& entry) {
  Reader& reader = *reader_;
  if (reader.at == reader.end && !reader.read(fd_, error_)) return false;
  // The records the system writes: dirent64, each d_reclen bytes long.
  const auto* record = reinterpret_cast<const dirent64*>(reader.entries + reader.at);
  reader.at += record->d_reclen;
  entry = {record->d_name, record->d_type};
  return true;
}
