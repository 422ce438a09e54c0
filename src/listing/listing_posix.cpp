// The folder test and listing on POSIX file systems.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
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
// used costs address space only, since its pages are never touched.
void reserveForFolder(NameList& names, off_t folderBytes) {
  constexpr off_t largestHint = off_t{1} << 30;
  if (folderBytes <= 0) return;
  const auto bytes = static_cast<std::size_t>(std::min(folderBytes, largestHint));
  names.reserve(names.size() + bytes / 16, names.byteCount() + bytes);
}

}  // namespace

bool folderExists(std::string_view folderPart) {
  if (folderPart.empty() || folderPart.find_first_of("*?") != std::string_view::npos) {
    return false;
  }
  struct stat info {};
  return stat(std::string(folderPart).c_str(), &info) == 0;
}

void listFolder(std::string_view searchPath, NameList& names) {
  const std::size_t separator = searchPath.rfind('/');
  const std::string folder =
      separator == std::string_view::npos ? "." : std::string(searchPath.substr(0, separator + 1));
  const std::string_view pattern =
      separator == std::string_view::npos ? searchPath : searchPath.substr(separator + 1);

  DIR* directory = opendir(folder.c_str());
  if (directory == nullptr) return;
  const int folderFd = dirfd(directory);
  struct stat folderInfo {};
  if (fstat(folderFd, &folderInfo) == 0) reserveForFolder(names, folderInfo.st_size);
  while (const dirent* entry = readdir(directory)) {
    const std::string_view name = entry->d_name;
    if (name.front() == '.') continue;  // hidden, and "." and ".."
    if (!matchesWildcard(name, pattern) || !isListedFile(folderFd, *entry)) continue;
    if (hasControlBytes(name)) {
      names.add(maskControlBytes(name));
    } else {
      names.add(name);
    }
  }
  closedir(directory);
}
