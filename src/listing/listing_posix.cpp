// The folder test and listing on POSIX file systems.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <string>

#include "listing/listing.h"
#include "listing/wildcard.h"

namespace {

// Only ordinary files are listed: directories, devices, sockets, fifos and broken links are
// not. The entry type the directory reports decides; only links and entries of unknown type
// cost a stat.
bool isListedFile(int folderFd, const dirent& entry) {
  switch (entry.d_type) {
    case DT_REG:
      return true;
    case DT_LNK:
    case DT_UNKNOWN: {
      struct stat info {};
      return fstatat(folderFd, entry.d_name, &info, 0) == 0 && S_ISREG(info.st_mode);
    }
    default:
      return false;
  }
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

  DIR* directory = opendir(folder.c_str());
  if (directory == nullptr) return failedWith(errno);
  const int folderFd = dirfd(directory);
  struct stat folderInfo {};
  if (fstat(folderFd, &folderInfo) == 0) reserveForFolder(names, folderInfo.st_size);
  for (;;) {
    // readdir tells the end of the folder from a failed read only by errno.
    errno = 0;
    const dirent* entry = readdir(directory);
    if (entry == nullptr) break;
    const std::string_view name = entry->d_name;
    if (name.front() == '.') continue;  // hidden, and "." and ".."
    if (!matchesWildcard(name, pattern) || !isListedFile(folderFd, *entry)) continue;
    if (hasControlBytes(name)) {
      names.add(maskControlBytes(name));
    } else {
      names.add(name);
    }
  }
  int error = errno;
  if (error == 0 && wasRemoved(folderFd)) error = ENOENT;
  closedir(directory);
  return error == 0 ? ListingStatus{} : failedWith(error);
}

PathKind pathKind(std::string_view path) {
  struct stat info {};
  if (stat(std::string(path).c_str(), &info) != 0) return PathKind::missing;
  if (S_ISDIR(info.st_mode)) return PathKind::folder;
  return S_ISREG(info.st_mode) ? PathKind::file : PathKind::other;
}
