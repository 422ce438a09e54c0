// The folders of a tree on Windows: one directory search for the whole folder, through
// FindFirstFileExW with the basic information (no short names) and a large fetch, and a second
// one for its files where a pattern narrows them, so that the pattern means what it means to
// the single folder's listing.
#include <windows.h>

#include <string>
#include <string_view>

#include "listing/listing.h"

namespace {

// Fail critical errors and show no open-file error box: a drive without media must not bring
// up a system dialog during the listing.
constexpr UINT quietErrorMode = SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX;

std::wstring fromAnsiCodePage(std::string_view text) {
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  const int units = MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, text.data(), length, nullptr, 0);
  if (units <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(units), L'\0');
  MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, text.data(), length, wide.data(), units);
  return wide;
}

// No flags: a character the code page lacks becomes its best-fit look-alike or "?".
std::string inAnsiCodePage(const wchar_t* name) {
  const int size = WideCharToMultiByte(CP_ACP, 0, name, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return {};  // the size counts the terminating zero
  std::string converted(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, 0, name, -1, converted.data(), size, nullptr, nullptr);
  converted.pop_back();
  return converted;
}

std::string systemReason(DWORD error) {
  char text[512];
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                nullptr, error, 0, text, sizeof text, nullptr);
  while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n' ||
                        text[length - 1] == ' ' || text[length - 1] == '.')) {
    --length;
  }
  if (length == 0) return "system error " + std::to_string(error);
  return std::string(text, length);
}

// A directory search; `failure` is 0 when it ended with its last entry, else why it ended.
class Search {
 public:
  explicit Search(const std::wstring& pattern) {
    const UINT previous = SetErrorMode(quietErrorMode);
    handle_ = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry_, FindExSearchNameMatch,
                               nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (handle_ == INVALID_HANDLE_VALUE && GetLastError() == ERROR_INVALID_PARAMETER) {
      handle_ = FindFirstFileW(pattern.c_str(), &entry_);  // a system without either
    }
    if (handle_ == INVALID_HANDLE_VALUE) failure_ = GetLastError();
    SetErrorMode(previous);
  }
  ~Search() {
    if (handle_ == INVALID_HANDLE_VALUE) return;
    const UINT previous = SetErrorMode(quietErrorMode);
    FindClose(handle_);
    SetErrorMode(previous);
  }
  Search(const Search&) = delete;
  Search& operator=(const Search&) = delete;

  // The next entry, or nullptr at the end.
  const WIN32_FIND_DATAW* next() {
    if (handle_ == INVALID_HANDLE_VALUE) return nullptr;
    if (!started_) {
      started_ = true;
      return &entry_;
    }
    const UINT previous = SetErrorMode(quietErrorMode);
    const BOOL found = FindNextFileW(handle_, &entry_);
    if (!found && GetLastError() != ERROR_NO_MORE_FILES) failure_ = GetLastError();
    SetErrorMode(previous);
    return found ? &entry_ : nullptr;
  }

  // Nothing that matches (a drive's empty root, a pattern no file has) is no failure.
  DWORD failure() const { return failure_ == ERROR_FILE_NOT_FOUND ? 0 : failure_; }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
  WIN32_FIND_DATAW entry_{};
  bool started_ = false;
  DWORD failure_ = 0;
};

// Hidden and system entries are not listed, nor "." and "..".
bool isSkipped(const WIN32_FIND_DATAW& entry) {
  if ((entry.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0) return true;
  const std::wstring_view name = entry.cFileName;
  return name == L"." || name == L"..";
}

bool isFolder(const WIN32_FIND_DATAW& entry) {
  return (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The folder's volume and file index: asked only where links are followed, the one case in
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

}  // namespace

void listTreeFolder(const std::string& folder, const TreeListing& how, ListedFolder& listed) {
  const std::wstring wideFolder = fromAnsiCodePage(folder);
  const bool everyFile = how.pattern == "*" || how.pattern == "*.*";
  DWORD failure = 0;
  {
    Search search(wideFolder + L"*");
    for (const WIN32_FIND_DATAW* entry = search.next(); entry != nullptr; entry = search.next()) {
      if (isSkipped(*entry)) continue;
      if (!isFolder(*entry)) {
        if (everyFile) {
          const std::string name = inAnsiCodePage(entry->cFileName);
          if (!name.empty()) listed.names.add(name);
        }
      } else if (how.followLinks || (entry->dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        const std::string name = inAnsiCodePage(entry->cFileName);
        if (!name.empty()) listed.subfolders.push_back(name);
      }
    }
    failure = search.failure();
  }
  if (failure == 0 && !everyFile) {
    Search search(wideFolder + fromAnsiCodePage(how.pattern));
    for (const WIN32_FIND_DATAW* entry = search.next(); entry != nullptr; entry = search.next()) {
      if (isSkipped(*entry) || isFolder(*entry)) continue;
      const std::string name = inAnsiCodePage(entry->cFileName);
      if (!name.empty()) listed.names.add(name);
    }
    failure = search.failure();
  }
  if (failure != 0) {
    listed.names = NameList();
    listed.subfolders.clear();
    listed.status = {false, systemReason(failure)};
    return;
  }
  if (how.followLinks) setIdentity(wideFolder, listed);
}
