// POSIX: mkstemp in $TMPDIR, unlinked at once; pread and write.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "listing/spill_file.h"

SpillFile::~SpillFile() {
  // A file never opened, or whose open failed, still holds -1 and has nothing to close.
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

bool SpillFile::open(std::string& reason) {
  const char* temporary = std::getenv("TMPDIR");
  folder_ = temporary != nullptr && *temporary != '\0' ? temporary : "/tmp";
  // With "/tmp" the template is "/tmp/gapwarden-XXXXXX"; mkstemp writes the name it chose over the
  // X's, so unlink below gets the real one.
  std::string name = folder_ + (folder_.ends_with('/') ? "" : "/") + "gapwarden-XXXXXX";
  const int fd = ::mkstemp(name.data());
  if (fd < 0) {
    reason = std::strerror(errno);
    return false;
  }
  // Gone from the folder already: the open descriptor keeps it until the process ends.
  ::unlink(name.c_str());
  ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  handle_ = fd;
  return true;
}

bool SpillFile::append(std::span<const char> bytes, std::string& reason) {
  const int fd = static_cast<int>(handle_);
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      // A signal came before any byte was written: the same bytes are tried again.
      if (errno == EINTR) continue;
      reason = std::strerror(errno);
      return false;
    }
    // write may take only part of the bytes; the rest goes in the next round, and size_ counts
    // just what was written, even when a later round fails.
    bytes = bytes.subspan(static_cast<std::size_t>(written));
    size_ += static_cast<std::uint64_t>(written);
  }
  return true;
}

bool SpillFile::read(std::uint64_t offset, std::span<char> bytes, std::string& reason) {
  const int fd = static_cast<int>(handle_);
  while (!bytes.empty()) {
    // pread leaves the descriptor's position alone, so a later append still goes on at the end.
    const ssize_t got = ::pread(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
    if (got < 0) {
      if (errno == EINTR) continue;
      reason = std::strerror(errno);
      return false;
    }
    if (got == 0) {
      reason = "the file ended early";
      return false;
    }
    bytes = bytes.subspan(static_cast<std::size_t>(got));
    offset += static_cast<std::uint64_t>(got);
  }
  return true;
}
