// The folder test and listing on POSIX file systems.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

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

#include "listing/folder_entries.h"
#include "listing/listing.h"
#include "listing/wildcard.h"

namespace {

// What a folder's entry is to a listing.
enum class Entry { skipped, file, folder };

// What the reading of a folder keeps besides the files that match.
struct FolderRule {
  bool subfolders = false;   // folders are kept too
  bool followLinks = false;  // links to folders are folders
};

// Only ordinary files are listed: directories, devices, sockets, fifos and broken links are
// not; a link to a file is a file. The entry type the directory reports decides; only links
// and entries of unknown type cost a stat, only when they could be kept, and it also tells a
// file's `size`.
Entry entryKind(int folderFd, const FolderEntry& entry, bool matches, const FolderRule& rule,
                off_t& size) {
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
        if (fstatat(folderFd, entry.name, &info, AT_SYMLINK_NOFOLLOW) != 0) return Entry::skipped;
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
  if (fstatat(folderFd, entry.name, &info, 0) != 0) return Entry::skipped;
  if (S_ISREG(info.st_mode) && matches) {
    size = info.st_size;
    return Entry::file;
  }
  return mayBeFolder && S_ISDIR(info.st_mode) ? Entry::folder : Entry::skipped;
}

// Whether the file is of zero bytes; a file that vanished since it was listed isn't.
bool isEmptyAt(int folderFd, const char* name) {
  struct stat info {};
  return fstatat(folderFd, name, &info, 0) == 0 && info.st_size == 0;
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

  // Waits for every answer and adds the indices of the files of zero bytes, rising.
  void finish(std::vector<std::size_t>& emptyNames) {
    askBatch(filling_);
    stopHelpers();
    for (Batch& batch : queue_) askBatch(batch);  // what no helper took
    emptyNames.insert(emptyNames.end(), found_.begin(), found_.end());
    std::sort(emptyNames.begin(), emptyNames.end());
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
    const unsigned count = std::clamp(std::thread::hardware_concurrency(), 1u, mostHelpers);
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
    const char* name = batch.names.data();
    for (const std::size_t index : batch.indices) {
      if (isEmptyAt(folderFd_, name)) empty.push_back(index);
      name += std::strlen(name) + 1;
    }
    const std::lock_guard<std::mutex> lock(mutex_);
    found_.insert(found_.end(), empty.begin(), empty.end());
  }

  const int folderFd_;
  Batch filling_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Batch> queue_;
  bool stopping_ = false;
  std::vector<std::size_t> found_;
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

// Reads the folder: the files that match the pattern into `names`, with what `detail` asks
// for, and the folders into `subfolders` when the rule keeps them.
ListingStatus readFolder(const std::string& folder, std::string_view pattern,
                         const FolderRule& rule, NameList& names, ListingDetail* detail,
                         std::vector<std::string>* subfolders, FolderIdentity& identity) {
  FolderEntries entries(folder.c_str());
  if (!entries.isOpen()) return failedWith(entries.error());
  const int folderFd = entries.fd();
  struct stat folderInfo {};
  if (fstat(folderFd, &folderInfo) == 0) {
    reserveForFolder(names, folderInfo.st_size);
    identity = {static_cast<std::uint64_t>(folderInfo.st_dev),
                static_cast<std::uint64_t>(folderInfo.st_ino)};
  }
  const bool exactNames = detail != nullptr && detail->exactNames;
  const bool sizes = detail != nullptr && detail->sizes;
  WatchedReading reading(detail != nullptr ? detail->watch : nullptr);
  EmptyFileFinder emptyFiles(folderFd);  // for the ordinary files, which the entry doesn't tell
  FolderEntry entry{};
  for (;;) {
    if (reading.stopAsked()) return {false, {}};
    if (!entries.next(entry)) break;
    reading.entriesRead(1);
    const std::string_view name = entry.name;
    if (name.front() == '.') continue;  // hidden, and "." and ".."
    off_t size = -1;
    const Entry kind = entryKind(folderFd, entry, matchesWildcard(name, pattern), rule, size);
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
    if (size < 0 && masked) size = isEmptyAt(folderFd, entry.name) ? 0 : 1;
    if (size == 0) detail->emptyNames.push_back(names.size() - 1);
    if (size < 0) emptyFiles.ask(names.size() - 1, name);
  }
  int error = entries.error();
  if (error == 0 && wasRemoved(folderFd)) error = ENOENT;
  if (error == 0 && sizes) emptyFiles.finish(detail->emptyNames);
  return error == 0 ? ListingStatus{} : failedWith(error);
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
  return readFolder(folder, pattern, {}, names, detail, nullptr, identity);
}

void listTreeFolder(const std::string& folder, const TreeListing& how, ListedFolder& listed) {
  ListingDetail detail;
  detail.exactNames = how.exactNames;
  detail.sizes = how.sizes;
  detail.watch = how.watch;
  FolderIdentity identity;
  listed.status = readFolder(folder, how.pattern, {true, how.followLinks}, listed.names, &detail,
                             &listed.subfolders, identity);
  listed.device = identity.device;
  listed.inode = identity.inode;
  listed.emptyNames = std::move(detail.emptyNames);
  if (!listed.status.complete) {
    listed.names = NameList();
    listed.subfolders.clear();
    listed.emptyNames.clear();
  }
}

PathKind pathKind(std::string_view path) {
  struct stat info {};
  if (stat(std::string(path).c_str(), &info) != 0) return PathKind::missing;
  if (S_ISDIR(info.st_mode)) return PathKind::folder;
  return S_ISREG(info.st_mode) ? PathKind::file : PathKind::other;
}

bool isEmptyFile(std::string_view path) {
  struct stat info {};
  return stat(std::string(path).c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0;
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
