// The change events of watched folders: which of their entries were added, removed, renamed
// or written, so that a run that follows folders as they fill updates the names it holds
// instead of listing the folders again. Linux asks inotify (folder_changes_linux.cpp); the
// portable fallback (folder_changes_portable.cpp, also where GAPWARDEN_PORTABLE_WATCH asks for
// it) delivers no events, and its caller reads the folders again instead.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

// What became of an entry of a watched folder, or of the folder.
struct FolderChange {
  enum class Kind {
    file,       // `name` is a file the folder's listing would list now
    emptyFile,  // ... of zero bytes (told only where sizes were asked for)
    absent,     // `name` is not, or no longer, such a file
    lost,       // events of the folder were lost: its listing must be read again
    gone,       // the folder itself was removed, renamed or unmounted
  };
  std::size_t folder = 0;  // as given to follow()
  Kind kind = Kind::absent;
  std::string name;  // for file, emptyFile and absent
};

class FolderChanges {
 public:
  FolderChanges();
  ~FolderChanges();
  FolderChanges(const FolderChanges&) = delete;
  FolderChanges& operator=(const FolderChanges&) = delete;

  // Follows the folder `folderPart` (ending with a separator; empty: the current folder) for
  // the names that match `pattern` as its listing matches them, telling files of zero bytes
  // apart where `sizes`; where `subfolders`, a folder created, removed or renamed in it is
  // told as `lost` (its listing, with its subfolders, must be read again). Following a folder
  // again replaces what was followed under its index.
  // False when no events will come for it: the platform or the file system gives none (a
  // network or FUSE file system is not told of other machines' writes), or the system
  // refused; the caller then reads the folder again from time to time.
  bool follow(std::size_t folder, const std::string& folderPart, const std::string& pattern,
              bool sizes, bool subfolders = false);

  // Stops following the folder of that index.
  void unfollow(std::size_t folder);

  // Waits at most `wait` for changes of the followed folders and appends them: each name
  // once, as the entry is when they are taken. A burst of changes is taken whole: once one
  // has come, the wait goes on while more follow closely.
  void wait(std::chrono::milliseconds wait, std::vector<FolderChange>& changes);

 private:
  struct State;
  std::unique_ptr<State> state_;
};
