// A temporary file for what a run can't hold in memory (the sorted runs of a long list). It
// is made in the temporary folder ($TMPDIR, else /tmp, on POSIX; the user's temporary folder
// on Windows) and is gone however the process ends: removed as soon as it is made on POSIX,
// deleted by the system when its handle closes on Windows, so that a signal, a key or a
// failure leaves nothing behind.
#pragma once

#include <cstdint>
#include <span>
#include <string>

class SpillFile {
 public:
  SpillFile() = default;
  ~SpillFile();
  SpillFile(const SpillFile&) = delete;
  SpillFile& operator=(const SpillFile&) = delete;

  // Makes the file; false with the system's reason.
  bool open(std::string& reason);
  // Appends the bytes; false with the system's reason (a full disk, say).
  bool append(std::span<const char> bytes, std::string& reason);
  // Reads exactly `bytes.size()` bytes from `offset`; false with the reason.
  bool read(std::uint64_t offset, std::span<char> bytes, std::string& reason);

  std::uint64_t size() const { return size_; }
  // The folder the file is made in, as messages show it.
  const std::string& folder() const { return folder_; }

 private:
  std::intptr_t handle_ = -1;
  std::uint64_t size_ = 0;
  std::string folder_;
};
