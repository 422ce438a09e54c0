// The entries of a folder, read one after the other (POSIX). On Linux they come straight from
// getdents64 into a buffer of the reader's own (folder_entries_linux.cpp): readdir takes a
// lock and copies its state for every entry, a tenth of the listing's own work on a folder of
// a million files; a large folder's next reads are made on a thread while the entries of the
// last one are taken (folder_read_ahead_linux.h). Elsewhere, and with
// GAPWARDEN_PORTABLE_FOLDER_READ, through readdir (folder_entries_posix.cpp).
#pragma once

#include <memory>

struct FolderEntry {
  const char* name;    // NUL-terminated
  unsigned char type;  // DT_REG, DT_DIR, DT_LNK, DT_UNKNOWN, ...
};

class FolderEntries {
 public:
  // Opens the folder at `path`, relative to the open folder `at` (AT_FDCWD: the working
  // folder), following a link in its last part only where `followLink`; where it can't,
  // isOpen() is false and error() tells why.
  FolderEntries(int at, const char* path, bool followLink);
  ~FolderEntries();
  FolderEntries(const FolderEntries&) = delete;
  FolderEntries& operator=(const FolderEntries&) = delete;

  bool isOpen() const { return fd_ >= 0; }
  // The open folder's descriptor, for fstat and fstatat.
  int fd() const { return fd_; }

  // The size the system tells for the folder's directory data (st_size), before the first
  // entry is taken: a reader that reads in buffers sizes its first one by it.
  void expectBytes(long long folderBytes);

  // Takes the next entry; false at the end of the folder or when a read fails, which error()
  // then tells (0 at the end).
  bool next(FolderEntry& entry);
  int error() const { return error_; }

  // Whether the next call of next() reads the folder again, as far as the reader knows (where
  // it can't tell, every call may).
  bool nextReads() const;

 private:
  struct Reader;
  std::unique_ptr<Reader> reader_;
  int fd_ = -1;
  int error_ = 0;
};
