// The folders of a list too long to hold, in sorted runs on a temporary file: each run holds
// what memory held when it was full, its folders in path order, and the runs are merged back
// folder by folder, each folder's names in the order the list gave them. Platform-free: the
// file is the platform's SpillFile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/prefix_fold.h"
#include "listing/spill_file.h"

struct PathListFolder;

class FolderRuns {
 public:
  FolderRuns(std::string_view separators, PrefixFolding folding)
      : separators_(separators), folding_(folding) {}

  // Writes the folders, in path order, as the next run. False with the reason; the temporary
  // folder is in folder().
  bool write(const std::vector<PathListFolder*>& ordered, std::string& reason);

  // Begins the merge of the runs with the folders still in memory (in path order), which come
  // last: they were read last. `memory` is what the runs' read buffers may take.
  void startMerge(std::vector<PathListFolder*> rest, std::size_t memory);

  enum class Next { folder, end, failed };
  // The next folder in path order, its names from every run that holds some, filled into
  // `folder`; failed with the reason when the file can't be read.
  Next next(PathListFolder& folder, std::string& reason);

  std::size_t runCount() const { return runs_.size(); }
  const std::string& folder() const { return file_.folder(); }

 private:
  struct Run {
    std::uint64_t begin;
    std::uint64_t end;
  };
  // A run as the merge reads it: its next folder's header, and its bytes through a buffer.
  struct Cursor {
    std::uint64_t at = 0;  // in the file, of the bytes after the buffer's
    std::uint64_t end = 0;
    std::vector<char> buffer;
    std::size_t read = 0;    // of the buffer
    std::size_t filled = 0;  // of the buffer
    bool done = false;
    std::string path;  // the next folder's
    std::uint64_t names = 0;
    std::uint64_t bytes = 0;
    std::uint64_t empties = 0;
  };

  bool flush(std::string& reason);
  // Makes the cursor's next `count` bytes lie in its buffer from `read` on.
  bool need(Cursor& cursor, std::size_t count, std::string& reason);
  bool readHead(Cursor& cursor, std::string& reason);
  bool readNames(Cursor& cursor, PathListFolder& folder, std::string& reason);

  std::string_view separators_;
  PrefixFolding folding_;
  SpillFile file_;
  bool opened_ = false;
  bool started_ = false;  // the merge has read the first folder of every run
  std::string pending_;   // bytes on their way to the file
  std::vector<Run> runs_;
  std::vector<Cursor> cursors_;
  std::vector<PathListFolder*> rest_;
  std::size_t nextRest_ = 0;
  std::size_t bufferBytes_ = 0;
};
