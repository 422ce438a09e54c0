// The folder test and listing on POSIX file systems.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "analysis/usable_cpus.h"
#include "listing/folder_entries.h"
#include "listing/listing.h"
#include "listing/wildcard.h"

// A tree's folder, open for listing its subfolders in it.
struct OpenFolder {
  int fd;
  explicit OpenFolder(int openFd) : fd(openFd) {}
  ~OpenFolder() { close(fd); }
  OpenFolder(const OpenFolder&) = delete;
  OpenFolder& operator=(const OpenFolder&) = delete;
};

namespace {

// What a folder's entry is to a listing; `failed` where the system couldn't tell.
enum class Entry { skipped, file, folder, failed };

// Whether a stat's failure means that the entry leads nowhere: it vanished since it was read,
// or it is a link to nothing (its target missing, or a loop of links). Any other failure
// (a link the user may not follow, an I/O error) leaves the entry unknown, and a listing that
// left it out would report a file that is there as missing.
bool leadsNowhere(int error) { return error == ENOENT || error == ENOTDIR || error == ELOOP; }

// The entry's kind after a failed stat: skipped, or failed with the error in `error`.
Entry afterFailedStat(int& error) {
  if (leadsNowhere(errno)) return Entry::skipped;
  error = errno;
  return Entry::failed;
}

// What the reading of a folder keeps besides the files that match.
struct FolderRule {
  bool subfolders = false;   // folders are kept too
  bool followLinks = false;  // links to folders are folders
};

// Only ordinary files are listed: directories, devices, sockets, fifos and broken links are
// not; a link to a file is a file. The entry type the directory reports decides; only links
// and entries of unknown type cost a stat, only when they could be kept, and it also tells a
// file's `size`. A stat that fails for another reason than leadsNowhere's is `failed`, with
// its `error`.
Entry entryKind(int folderFd, const FolderEntry& entry, bool matches, const FolderRule& rule,
                off_t& size, int& error) {
  // The common cases first, before a stat structure is made (and cleared): clearing it
  // for every entry took a fiftieth of a million-file listing.
  if (entry.type == DT_REG) return matches ? Entry::file : Entry::skipped;
  if (entry.type == DT_DIR) return rule.subfolders ? Entry::folder : Entry::skipped;
  bool mayBeFolder = rule.subfolders;
  struct stat info {};
  switch (entry.type) {
    case DT_LNK:
      mayBeFolder = rule.subfolders && rule.followLinks;
      break;
    case DT_UNKNOWN:
      if (rule.subfolders && !rule.followLinks) {
        // A link to a folder is not walked into: tell links apart first.
        if (fstatat(folderFd, entry.name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
          return afterFailedStat(error);
        }
        if (S_ISDIR(info.st_mode)) return Entry::folder;
        if (!S_ISLNK(info.st_mode)) {
          if (!matches || !S_ISREG(info.st_mode)) return Entry::skipped;
          size = info.st_size;
          return Entry::file;
        }
        mayBeFolder = false;
      }
      break;
    default:
      return Entry::skipped;
  }
  if (!matches && !mayBeFolder) return Entry::skipped;
  if (fstatat(folderFd, entry.name, &info, 0) != 0) return afterFailedStat(error);
  if (S_ISREG(info.st_mode) && matches) {
    size = info.st_size;
    return Entry::file;
  }
  return mayBeFolder && S_ISDIR(info.st_mode) ? Entry::folder : Entry::skipped;
}

enum class FileSize { empty, notEmpty, failed };

// The entry a failed listing names: of the entries that failed, the least by its bytes.
struct Failure {
  std::string name;
  int error = 0;  // 0: none
};

void noteFailure(Failure& failure, std::string_view name, int error) {
  if (failure.error != 0 && failure.name <= name) return;
  failure.name = name;
  failure.error = error;
}

// Whether the listed file is of zero bytes; a file that vanished since it was listed isn't.
// `failed` where the stat failed for another reason, with the error in `error`.
FileSize sizeAt(int folderFd, const char* name, int& error) {
  struct stat info {};
  if (fstatat(folderFd, name, &info, 0) == 0) {
    return info.st_size == 0 ? FileSize::empty : FileSize::notEmpty;
  }
  if (leadsNowhere(errno)) return FileSize::notEmpty;
  error = errno;
  return FileSize::failed;
}

// A listing that failed at one of its entries: the message names it.
ListingStatus failedAt(std::string_view name, int error) {
  std::string reason(1, '"');
  reason += maskControlBytes(name);
  reason += "\": ";
  reason += std::strerror(error);
  return {false, reason};
}

// Finds the files of zero bytes among the listed ones, on helper threads while the listing
// goes on: a stat waits on the file system, and a million of them one after the other take
// seconds, several times the listing's own time. Names are handed over in batches; a folder
// of fewer names than a batch starts no thread.
class EmptyFileFinder {
 public:
  explicit EmptyFileFinder(int folderFd) : folderFd_(folderFd) {}
  ~EmptyFileFinder() { stopHelpers(); }
  EmptyFileFinder(const EmptyFileFinder&) = delete;
  EmptyFileFinder& operator=(const EmptyFileFinder&) = delete;

  void ask(std::size_t index, std::string_view name) {
    filling_.names.append(name);
    filling_.names.push_back('\0');
    filling_.indices.push_back(index);
    if (filling_.indices.size() == batchSize) handOver();
  }

  // Waits for every answer and adds the indices of the files of zero bytes, rising. A file
  // that couldn't be asked fails the listing, named (the least name of them by its bytes, so
  // that the message doesn't depend on the order of the entries or the threads).
  ListingStatus finish(std::vector<std::size_t>& emptyNames) {
    askBatch(filling_);
    stopHelpers();
    for (Batch& batch : queue_) askBatch(batch);  // what no helper took
    if (failure_.error != 0) return failedAt(failure_.name, failure_.error);
    emptyNames.insert(emptyNames.end(), found_.begin(), found_.end());
    std::sort(emptyNames.begin(), emptyNames.end());
    return {};
  }

 private:
  static constexpr std::size_t batchSize = 1024;
  static constexpr unsigned mostHelpers = 8;

  struct Batch {
    std::string names;  // each followed by a zero byte
    std::vector<std::size_t> indices;
  };

  void handOver() {
    if (helpers_.empty()) startHelpers();
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      queue_.push_back(std::move(filling_));
    }
    ready_.notify_one();
    filling_ = Batch{};
  }

  void startHelpers() {
    const unsigned count = std::clamp(usableCpus(), 1u, mostHelpers);
    try {
      for (unsigned t = 0; t < count; ++t) helpers_.emplace_back([this] { help(); });
    } catch (const std::system_error&) {
      // Where the system gives no thread, finish() asks for the batches itself.
    }
  }

  void help() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      ready_.wait(lock, [this] { return !queue_.empty() || stopping_; });
      if (queue_.empty()) return;
      Batch batch = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      askBatch(batch);
      lock.lock();
    }
  }

  void stopHelpers() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    ready_.notify_all();
    for (std::thread& helper : helpers_) helper.join();
    helpers_.clear();
  }

  void askBatch(const Batch& batch) {
    std::vector<std::size_t> empty;
    Failure failure;
    const char* name = batch.names.data();
    for (const std::size_t index : batch.indices) {
      int error = 0;
      const FileSize size = sizeAt(folderFd_, name, error);
      if (size == FileSize::empty) empty.push_back(index);
      if (size == FileSize::failed) noteFailure(failure, name, error);
      name += std::strlen(name) + 1;
    }
    const std::lock_guard<std::mutex> lock(mutex_);
    found_.insert(found_.end(), empty.begin(), empty.end());
    if (failure.error != 0) noteFailure(failure_, failure.name, failure.error);
  }

  const int folderFd_;
  Batch filling_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Batch> queue_;
  bool stopping_ = false;
  std::vector<std::size_t> found_;
  Failure failure_;
  std::vector<std::thread> helpers_;
};

// Room for the names of a folder whose directory data takes `folderBytes`. Most file
// systems report a size that grows with the entries and is larger than their names'
// bytes (ext4 keeps at least eight bytes per entry besides its name). Growing by doubling
// instead would copy the names several times and touch twice the memory; room that is never
// used costs address space only, since its pages are never touched. A directory that once
// held millions of entries keeps its size on ext4 when they are gone, so the room is capped,
// and where the system refuses it the list grows as it goes.
void reserveForFolder(NameList& names, off_t folderBytes) {
  constexpr off_t largestHint = off_t{256} << 20;
  if (folderBytes <= 0) return;
  const auto bytes = static_cast<std::size_t>(std::min(folderBytes, largestHint));
  try {
    names.reserve(names.size() + bytes / 16, names.byteCount() + bytes);
  } catch (const std::bad_alloc&) {
  }
}

// Whether the open folder has been removed. A folder removed while it is read may still
// deliver the entries read ahead of its removal: its report would show files that are gone,
// and the ones removed before they were read as gaps.
bool wasRemoved(int folderFd) {
  struct stat info {};
  return fstat(folderFd, &info) == 0 && info.st_nlink == 0;
}

ListingStatus failedWith(int error) { return {false, std::strerror(error)}; }

struct FolderIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
};

// Where a folder is: a path, relative to an open folder or the working folder.
struct FolderPlace {
  int at = AT_FDCWD;
  const char* path = nullptr;
  bool followLink = true;  // a link in its last part is followed
};

// Reads the folder: the files that match the pattern into `names`, with what `detail` asks
// for, and the folders into `subfolders` when the rule keeps them; where it keeps some,
// `opened` holds the folder open for them.
ListingStatus readFolder(const FolderPlace& place, std::string_view pattern,
                         const FolderRule& rule, NameList& names, ListingDetail* detail,
                         std::vector<std::string>* subfolders, FolderIdentity& identity,
                         FolderHandle* opened = nullptr) {
  FolderEntries entries(place.at, place.path, place.followLink);
  if (!entries.isOpen()) return failedWith(entries.error());
  const int folderFd = entries.fd();
  struct stat folderInfo {};
  if (fstat(folderFd, &folderInfo) == 0) {
    reserveForFolder(names, folderInfo.st_size);
    entries.expectBytes(folderInfo.st_size);
    identity = {static_cast<std::uint64_t>(folderInfo.st_dev),
                static_cast<std::uint64_t>(folderInfo.st_ino)};
  }
  const bool exactNames = detail != nullptr && detail->exactNames;
  const bool sizes = detail != nullptr && detail->sizes;
  WatchedReading reading(detail != nullptr ? detail->watch : nullptr);
  EmptyFileFinder emptyFiles(folderFd);  // for the ordinary files, which the entry doesn't tell
  FolderEntry entry{};
  Failure failed;  // an entry whose stat failed
  for (;;) {
    if (reading.stopAsked()) return {false, {}};
    if (entries.nextReads()) reading.beforeDirectoryRead();
    if (!entries.next(entry)) break;
    reading.entriesRead(1);
    const std::string_view name = entry.name;
    if (name.front() == '.') continue;  // hidden, and "." and ".."
    off_t size = -1;
    int statError = 0;
    const Entry kind =
        entryKind(folderFd, entry, matchesWildcard(name, pattern), rule, size, statError);
    // The listing goes on, so that the entry named is the same whatever the folder's order.
    if (kind == Entry::failed) noteFailure(failed, name, statError);
    if (kind == Entry::folder) subfolders->emplace_back(name);
    if (kind != Entry::file) continue;
    const bool masked = !exactNames && hasControlBytes(name);
    if (masked) {
      names.add(maskControlBytes(name));
    } else {
      names.add(name);
    }
    if (!sizes) continue;
    // A masked name is asked now, by the name the folder has.
    if (size < 0 && masked) {
      const FileSize known = sizeAt(folderFd, entry.name, statError);
      if (known == FileSize::failed) noteFailure(failed, name, statError);
      size = known == FileSize::empty ? 0 : 1;
    }
    if (size == 0) detail->emptyNames.push_back(names.size() - 1);
    if (size < 0) emptyFiles.ask(names.size() - 1, name);
  }
  int error = entries.error();
  if (error == 0 && wasRemoved(folderFd)) error = ENOENT;
  if (error != 0) return failedWith(error);
  if (failed.error != 0) return failedAt(failed.name, failed.error);
  if (sizes) {
    const ListingStatus sized = emptyFiles.finish(detail->emptyNames);
    if (!sized.complete) return sized;
  }
  if (opened != nullptr && subfolders != nullptr && !subfolders->empty()) {
    // Where no descriptor is left for it, the subfolders are opened by their paths, as roots.
    const int kept = fcntl(folderFd, F_DUPFD_CLOEXEC, 0);
    if (kept >= 0) {
      try {
        *opened = std::make_shared<const OpenFolder>(kept);
      } catch (const std::bad_alloc&) {
        close(kept);
        throw;
      }
    }
  }
  return {};
}

}  // namespace

FolderCheck checkFolder(std::string_view folderPart) {
  if (folderPart.empty() || folderPart.find_first_of("*?") != std::string_view::npos) {
    return {};
  }
  struct stat info {};
  if (stat(std::string(folderPart).c_str(), &info) == 0) return {FolderCheck::Kind::exists, {}};
  const int error = errno;
  if (error == ENOENT) return {};
  if (error == ENOTDIR) {
    // Either the folder itself is a file, or a folder on the way to it is one.
    std::string withoutSeparator(folderPart);
    while (withoutSeparator.size() > 1 && withoutSeparator.back() == '/') withoutSeparator.pop_back();
    if (stat(withoutSeparator.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) {
      return {FolderCheck::Kind::notAFolder, {}};
    }
    return {};
  }
  return {FolderCheck::Kind::unreadable, std::strerror(error)};
}

ListingStatus listFolder(std::string_view searchPath, NameList& names, ListingDetail* detail) {
  const std::size_t separator = searchPath.rfind('/');
  const std::string folder =
      separator == std::string_view::npos ? "." : std::string(searchPath.substr(0, separator + 1));
  const std::string_view pattern =
      separator == std::string_view::npos ? searchPath : searchPath.substr(separator + 1);

  FolderIdentity identity;
  return readFolder({AT_FDCWD, folder.c_str(), true}, pattern, {}, names, detail, nullptr,
                    identity);
}

namespace {

// The last name of a folder's path, which ends with a separator.
std::string lastName(const std::string& folder) {
  std::string_view path = folder;
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  const std::size_t separator = path.rfind('/');
  return std::string(separator == std::string_view::npos ? path : path.substr(separator + 1));
}

}  // namespace

void listTreeFolder(const std::string& folder, const FolderHandle& parent, const TreeListing& how,
                    ListedFolder& listed) {
  ListingDetail detail;
  detail.exactNames = how.exactNames;
  detail.sizes = how.sizes;
  detail.watch = how.watch;
  FolderIdentity identity;
  // A root is opened by its path, as given; a folder below it by its name in its parent, as
  // it was listed there.
  const std::string name = parent ? lastName(folder) : std::string();
  FolderPlace place{AT_FDCWD, folder.c_str(), true};
  if (parent) place = {parent->fd, name.c_str(), how.followLinks};
  listed.status = readFolder(place, how.pattern, {true, how.followLinks}, listed.names, &detail,
                             &listed.subfolders, identity, &listed.opened);
  listed.device = identity.device;
  listed.inode = identity.inode;
  listed.emptyNames = std::move(detail.emptyNames);
  if (!listed.status.complete) {
    listed.names = NameList();
    listed.subfolders.clear();
    listed.emptyNames.clear();
    listed.opened.reset();
  }
}

PathKind pathKind(std::string_view path, std::string* failure) {
  struct stat info {};
  if (stat(std::string(path).c_str(), &info) != 0) {
    if (leadsNowhere(errno)) return PathKind::missing;
    if (failure != nullptr) *failure = std::strerror(errno);
    return PathKind::unreadable;
  }
  if (S_ISDIR(info.st_mode)) return PathKind::folder;
  return S_ISREG(info.st_mode) ? PathKind::file : PathKind::other;
}

EmptyFileAnswer askEmptyFile(std::string_view path) {
  struct stat info {};
  if (stat(std::string(path).c_str(), &info) == 0) {
    return {S_ISREG(info.st_mode) && info.st_size == 0, {}};
  }
  if (leadsNowhere(errno)) return {};
  return {false, std::strerror(errno)};
}

FolderStamp folderStamp(std::string_view folderPart) {
  const std::string folder = folderPart.empty() ? "." : std::string(folderPart);
  struct stat info {};
  FolderStamp stamp;
  if (stat(folder.c_str(), &info) != 0) return stamp;
  stamp.read = true;
  stamp.parts[0] = static_cast<std::uint64_t>(info.st_ino);
  stamp.parts[1] = static_cast<std::uint64_t>(info.st_mtim.tv_sec) * 1'000'000'000u +
                   static_cast<std::uint64_t>(info.st_mtim.tv_nsec);
  stamp.parts[2] = static_cast<std::uint64_t>(info.st_ctim.tv_sec) * 1'000'000'000u +
                   static_cast<std::uint64_t>(info.st_ctim.tv_nsec);
  stamp.parts[3] = static_cast<std::uint64_t>(info.st_size);
  // Some file systems keep times to the second or two (FAT, older NFS servers).
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  stamp.settled = now.tv_sec - std::max(info.st_mtim.tv_sec, info.st_ctim.tv_sec) > 2;
  return stamp;
}
