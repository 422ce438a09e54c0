// The folder test and listing on POSIX file systems.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <vector>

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
// and entries of unknown type cost a stat, and only when they could be kept.
Entry entryKind(int folderFd, const dirent& entry, bool matches, const FolderRule& rule) {
  bool mayBeFolder = rule.subfolders;
  switch (entry.d_type) {
    case DT_REG:
      return matches ? Entry::file : Entry::skipped;
    case DT_DIR:
      return rule.subfolders ? Entry::folder : Entry::skipped;
    case DT_LNK:
      mayBeFolder = rule.subfolders && rule.followLinks;
      break;
    case DT_UNKNOWN:
      if (rule.subfolders && !rule.followLinks) {
        // A link to a folder is not walked into: tell links apart first.
        struct stat info {};
        if (fstatat(folderFd, entry.d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) return Entry::skipped;
        if (S_ISDIR(info.st_mode)) return Entry::folder;
        if (!S_ISLNK(info.st_mode)) {
          return matches && S_ISREG(info.st_mode) ? Entry::file : Entry::skipped;
        }
        mayBeFolder = false;
      }
      break;
    default:
      return Entry::skipped;
  }
  if (!matches && !mayBeFolder) return Entry::skipped;
  struct stat info {};
  if (fstatat(folderFd, entry.d_name, &info, 0) != 0) return Entry::skipped;
  if (S_ISREG(info.st_mode)) return matches ? Entry::file : Entry::skipped;
  return mayBeFolder && S_ISDIR(info.st_mode) ? Entry::folder : Entry::skipped;
}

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

// Reads the folder: the files that match the pattern into `names`, and the folders into
// `subfolders` when the rule keeps them.
ListingStatus readFolder(const std::string& folder, std::string_view pattern,
                         const FolderRule& rule, NameList& names,
                         std::vector<std::string>* subfolders, FolderIdentity& identity) {
  DIR* directory = opendir(folder.c_str());
  if (directory == nullptr) return failedWith(errno);
  const int folderFd = dirfd(directory);
  struct stat folderInfo {};
  if (fstat(folderFd, &folderInfo) == 0) {
    reserveForFolder(names, folderInfo.st_size);
    identity = {static_cast<std::uint64_t>(folderInfo.st_dev),
                static_cast<std::uint64_t>(folderInfo.st_ino)};
  }
  for (;;) {
    // readdir tells the end of the folder from a failed read only by errno.
    errno = 0;
    const dirent* entry = readdir(directory);
    if (entry == nullptr) break;
    const std::string_view name = entry->d_name;
    if (name.front() == '.') continue;  // hidden, and "." and ".."
    switch (entryKind(folderFd, *entry, matchesWildcard(name, pattern), rule)) {
      case Entry::skipped:
        break;
      case Entry::file:
        if (hasControlBytes(name)) {
          names.add(maskControlBytes(name));
        } else {
          names.add(name);
        }
        break;
      case Entry::folder:
        subfolders->emplace_back(name);
        break;
    }
  }
  int error = errno;
  if (error == 0 && wasRemoved(folderFd)) error = ENOENT;
  closedir(directory);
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

ListingStatus listFolder(std::string_view searchPath, NameList& names) {
  const std::size_t separator = searchPath.rfind('/');
  const std::string folder =
      separator == std::string_view::npos ? "." : std::string(searchPath.substr(0, separator + 1));
  const std::string_view pattern =
      separator == std::string_view::npos ? searchPath : searchPath.substr(separator + 1);
  FolderIdentity identity;
  return readFolder(folder, pattern, {}, names, nullptr, identity);
}

void listTreeFolder(const std::string& folder, const TreeListing& how, ListedFolder& listed) {
  FolderIdentity identity;
  listed.status = readFolder(folder, how.pattern, {true, how.followLinks}, listed.names,
                             &listed.subfolders, identity);
  listed.device = identity.device;
  listed.inode = identity.inode;
  if (!listed.status.complete) {
    listed.names = NameList();
    listed.subfolders.clear();
  }
}

PathKind pathKind(std::string_view path) {
  struct stat info {};
  if (stat(std::string(path).c_str(), &info) != 0) return PathKind::missing;
  if (S_ISDIR(info.st_mode)) return PathKind::folder;
  return S_ISREG(info.st_mode) ? PathKind::file : PathKind::other;
}
