// The folder test and listing on Windows file systems, and the listing of a tree's folders,
// through the UTF-16 file API. Names travel in UTF-8 inside the tool and are converted at this
// border, both ways, exactly.
#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "listing/listing.h"
#include "console/system_reason_windows.h"
#include "console/wide_text.h"
#include "listing/directory_read_windows.h"
#include "listing/system_path_windows.h"

namespace {

// Fail critical errors and show no open-file error box: a drive without media must not bring
// up a system dialog during the listing.
constexpr UINT quietErrorMode = SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX;

std::string utf8FromWide(std::wstring_view text) {
  return utf8FromUtf16(
      std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()));
}

// Hidden and system entries are not listed, nor "." and "..".
bool isShown(const WIN32_FIND_DATAW& entry) {
  if ((entry.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0) return false;
  const std::wstring_view name = entry.cFileName;
  return name != L"." && name != L"..";
}

bool isFolder(const WIN32_FIND_DATAW& entry) {
  return (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool isListedFile(const WIN32_FIND_DATAW& entry) { return isShown(entry) && !isFolder(entry); }

// Adds a listed file. The find data holds its size: a file of zero bytes costs nothing more.
void addFile(const WIN32_FIND_DATAW& entry, NameList& names, std::vector<std::size_t>* emptyNames) {
  names.add(utf8FromWide(entry.cFileName));
  if (emptyNames != nullptr && entry.nFileSizeHigh == 0 && entry.nFileSizeLow == 0) {
    emptyNames->push_back(names.size() - 1);
  }
}

// A folder of a tree: a reparse point (a link, a junction) only where links are followed.
bool isListedFolder(const WIN32_FIND_DATAW& entry, bool followLinks) {
  if (!isShown(entry) || !isFolder(entry)) return false;
  return followLinks || (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

// The short 8.3 names are not asked for, and entries come in large batches. A system that
// knows neither request (before Windows 7) gets the plain one.
HANDLE findFirst(const std::wstring& pattern, WIN32_FIND_DATAW& entry) {
  if (const DWORD fault = beforeDirectoryRead()) {
    SetLastError(fault);
    return INVALID_HANDLE_VALUE;
  }
  const UINT previous = SetErrorMode(quietErrorMode);
  HANDLE search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry,
                                   FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (search == INVALID_HANDLE_VALUE && GetLastError() == ERROR_INVALID_PARAMETER) {
    search = FindFirstFileExW(pattern.c_str(), FindExInfoStandard, &entry, FindExSearchNameMatch,
                              nullptr, 0);
  }
  SetErrorMode(previous);
  return search;
}

bool findNext(HANDLE search, WIN32_FIND_DATAW& entry) {
  if (const DWORD fault = beforeDirectoryRead()) {
    SetLastError(fault);
    return false;
  }
  const UINT previous = SetErrorMode(quietErrorMode);
  const BOOL found = FindNextFileW(search, &entry);
  SetErrorMode(previous);
  return found != 0;
}

void findClose(HANDLE search) {
  const UINT previous = SetErrorMode(quietErrorMode);
  FindClose(search);
  SetErrorMode(previous);
}

// How a directory search ended: every entry read (error 0), or not started, or cut short (by
// an error, or stopped by its watch).
struct SearchEnd {
  bool started = true;
  DWORD error = 0;
  bool stopped = false;
};

// Runs one directory search to its end, each entry to `take`, unless the watch stops it first.
template <class Take>
SearchEnd searchAll(const std::wstring& pattern, ListingWatch* watch, Take take) {
  WatchedReading reading(watch);
  WIN32_FIND_DATAW entry{};
  const HANDLE search = findFirst(pattern, entry);
  if (search == INVALID_HANDLE_VALUE) return {false, GetLastError()};
  SearchEnd end;
  for (;;) {
    take(entry);
    reading.entriesRead(1);
    if (reading.stopAsked()) {
      end.stopped = true;
      break;
    }
    reading.beforeDirectoryRead();  // each FindNextFileW may wait on a slow folder
    if (!findNext(search, entry)) {
      const DWORD error = GetLastError();
      if (error != ERROR_NO_MORE_FILES) end.error = error;
      break;
    }
  }
  findClose(search);
  return end;
}

// The folder's volume and file index. Asked only where links are followed, the one case in
// which a folder can be reached again from below itself, since it costs an open.
void setIdentity(const std::wstring& folder, ListedFolder& listed) {
  const HANDLE handle =
      CreateFileW(folder.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return;
  BY_HANDLE_FILE_INFORMATION information{};
  if (GetFileInformationByHandle(handle, &information)) {
    listed.device = information.dwVolumeSerialNumber + std::uint64_t{1};  // never 0 and 0
    listed.inode = (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow;
  }
  CloseHandle(handle);
}

// Whether a failed search or test says that there is no such entry, or no such path to it
// (a name the system refuses, a drive that doesn't exist): any other failure (a drive not
// ready, a network gone, access denied) is a folder that can't be read.
bool meansMissing(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_NO_MORE_FILES:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
    case ERROR_INVALID_DRIVE:
      return true;
    default:
      return false;
  }
}

}  // namespace

FolderCheck checkFolder(std::string_view folderPart) {
  if (folderPart.empty() || folderPart.find_first_of("*?") != std::string_view::npos) return {};
  // Any entry answers yes; a file named with a trailing backslash is refused by the system.
  DWORD error = beforeFolderTest();
  if (error == 0) {
    if (GetFileAttributesW(systemPath(folderPart).c_str()) != INVALID_FILE_ATTRIBUTES) {
      return {FolderCheck::Kind::exists, {}};
    }
    error = GetLastError();
  }
  if (meansMissing(error)) return {};
  return {FolderCheck::Kind::unreadable, systemReason(error)};
}

ListingStatus listFolder(std::string_view searchPath, NameList& names, ListingDetail* detail) {
  if (searchPath.empty()) return {};
  // The folder takes the long form; the pattern after it stays as it was typed, so that the
  // system's wildcards keep their meaning ("*.*" also matches names without a dot).
  const std::size_t lastSeparator = searchPath.find_last_of("\\/");
  const std::wstring pattern = lastSeparator == std::string_view::npos
                                   ? wideFromUtf8(searchPath)
                                   : systemPath(searchPath.substr(0, lastSeparator + 1)) +
                                         wideFromUtf8(searchPath.substr(lastSeparator + 1));
  std::vector<std::size_t>* emptyNames =
      detail != nullptr && detail->sizes ? &detail->emptyNames : nullptr;
  ListingWatch* watch = detail != nullptr ? detail->watch : nullptr;
  const SearchEnd end = searchAll(pattern, watch, [&](const WIN32_FIND_DATAW& entry) {
    if (isListedFile(entry)) addFile(entry, names, emptyNames);
  });
  if (end.stopped) return {false, {}};
  // No folder or no match lists nothing; a folder the system won't show is a failure.
  if (!end.started && meansMissing(end.error)) return {};
  if (end.error != 0) return {false, systemReason(end.error)};
  return {};
}

// The folders of a tree are searched by their paths; the parent is not used.
void listTreeFolder(const std::string& folder, const FolderHandle&, const TreeListing& how,
                    ListedFolder& listed) {
  const std::wstring wideFolder = systemPath(folder);
  // One search finds the folders, and the files where every file is listed; a pattern that
  // narrows them has its own search, so that it means what it means to a single folder.
  const bool everyFile = how.pattern == "*" || how.pattern == "*.*";
  std::vector<std::size_t>* emptyNames = how.sizes ? &listed.emptyNames : nullptr;
  SearchEnd end = searchAll(wideFolder + L"*", how.watch, [&](const WIN32_FIND_DATAW& entry) {
    if (isListedFolder(entry, how.followLinks)) {
      listed.subfolders.push_back(utf8FromWide(entry.cFileName));
    } else if (everyFile && isListedFile(entry)) {
      addFile(entry, listed.names, emptyNames);
    }
  });
  if (end.error == 0 && !end.stopped && !everyFile) {
    end = searchAll(wideFolder + wideFromUtf8(how.pattern), how.watch,
                    [&](const WIN32_FIND_DATAW& entry) {
                      if (isListedFile(entry)) addFile(entry, listed.names, emptyNames);
                    });
  }
  // Nothing that matches (a pattern no file has, the empty root of a drive) is no failure.
  if (!end.started && end.error == ERROR_FILE_NOT_FOUND) end.error = 0;
  if (end.error != 0 || end.stopped) {
    listed.names = NameList();
    listed.subfolders.clear();
    listed.emptyNames.clear();
    listed.status = {false, end.stopped ? std::string() : systemReason(end.error)};
    return;
  }
  if (how.followLinks) setIdentity(wideFolder, listed);
}

PathKind pathKind(std::string_view path, std::string* failure) {
  if (path.empty()) return PathKind::missing;
  const DWORD attributes = GetFileAttributesW(systemPath(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    if (meansMissing(error)) return PathKind::missing;
    if (failure != nullptr) *failure = systemReason(error);
    return PathKind::unreadable;
  }
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? PathKind::folder : PathKind::file;
}

EmptyFileAnswer askEmptyFile(std::string_view path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (path.empty()) return {};
  if (GetFileAttributesExW(systemPath(path).c_str(), GetFileExInfoStandard, &data) == 0) {
    const DWORD error = GetLastError();
    if (meansMissing(error)) return {};
    return {false, systemReason(error)};
  }
  return {(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && data.nFileSizeHigh == 0 &&
              data.nFileSizeLow == 0,
          {}};
}

FolderStamp folderStamp(std::string_view folderPart) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  FolderStamp stamp;
  const std::string_view folder = folderPart.empty() ? std::string_view(".\\") : folderPart;
  if (GetFileAttributesExW(systemPath(folder).c_str(), GetFileExInfoStandard, &data) == 0) {
    return stamp;
  }
  const auto ticks = [](const FILETIME& time) {
    return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  };
  stamp.read = true;
  stamp.parts[0] = ticks(data.ftCreationTime);
  stamp.parts[1] = ticks(data.ftLastWriteTime);
  stamp.parts[2] = data.dwFileAttributes;
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  // FAT keeps write times to two seconds; the ticks are of 100 ns.
  constexpr std::uint64_t settledAfter = 3 * 10'000'000ull;
  stamp.settled = ticks(now) > ticks(data.ftLastWriteTime) + settledAfter;
  return stamp;
}
