// The folder test and listing on Windows file systems, through the UTF-16 file API. Names
// travel in the ANSI code page inside the tool and are converted at this border.
#include <windows.h>

#include <string>
#include <string_view>

#include "listing/listing.h"

namespace {

constexpr std::size_t folderUnits = 255;
constexpr std::size_t searchPathUnits = 256;
// Fail critical errors and show no open-file error box: a drive without media must not bring
// up a system dialog during the listing.
constexpr UINT quietErrorMode = SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX;

// At most the first maxUnits UTF-16 units of the ANSI text.
std::wstring fromAnsiCodePage(std::string_view text, std::size_t maxUnits) {
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  const int units = MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, text.data(), length, nullptr, 0);
  if (units <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(units), L'\0');
  MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, text.data(), length, wide.data(), units);
  if (wide.size() > maxUnits) wide.resize(maxUnits);
  return wide;
}

// The name in the ANSI code page; false when the conversion gives no text.
// No flags: a character the code page lacks becomes its best-fit look-alike or "?".
bool nameInAnsiCodePage(const wchar_t* name, std::string& converted) {
  const int size = WideCharToMultiByte(CP_ACP, 0, name, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return false;  // the size counts the terminating zero
  converted.resize(static_cast<std::size_t>(size));
  WideCharToMultiByte(CP_ACP, 0, name, -1, converted.data(), size, nullptr, nullptr);
  converted.pop_back();
  return true;
}

bool isListedFile(const WIN32_FIND_DATAW& entry) {
  constexpr DWORD skipped =
      FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY;
  if ((entry.dwFileAttributes & skipped) != 0) return false;
  const std::wstring_view name = entry.cFileName;
  return name != L"." && name != L"..";
}

HANDLE findFirst(const std::wstring& pattern, WIN32_FIND_DATAW& entry) {
  const UINT previous = SetErrorMode(quietErrorMode);
  const HANDLE search = FindFirstFileW(pattern.c_str(), &entry);
  SetErrorMode(previous);
  return search;
}

bool findNext(HANDLE search, WIN32_FIND_DATAW& entry) {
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

}  // namespace

FolderCheck checkFolder(std::string_view folderPart) {
  const std::wstring folder = fromAnsiCodePage(folderPart, folderUnits);
  if (folder.empty() || folder.find_first_of(L"*?") != std::wstring::npos) return {};
  // Any entry answers yes; a file named with a trailing backslash is refused by the system.
  if (GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES) return {};
  return {FolderCheck::Kind::exists, {}};
}

ListingStatus listFolder(std::string_view searchPath, NameList& names, ListingDetail* detail) {
  const std::wstring pattern = fromAnsiCodePage(searchPath, searchPathUnits);
  if (pattern.empty()) return {};
  WIN32_FIND_DATAW entry{};
  const HANDLE search = findFirst(pattern, entry);
  if (search == INVALID_HANDLE_VALUE) {
    // No folder or no match lists nothing; a folder the system won't show is a failure.
    const DWORD error = GetLastError();
    if (error == ERROR_ACCESS_DENIED) return {false, systemReason(error)};
    return {};
  }
  std::string name;
  ListingStatus status;
  for (;;) {
    if (isListedFile(entry)) {
      // A name that converts to no text ends the listing; the names before it stay.
      if (!nameInAnsiCodePage(entry.cFileName, name)) break;
      names.add(name);
      // The find data holds the size: a file of zero bytes costs nothing more.
      if (detail != nullptr && detail->sizes && entry.nFileSizeHigh == 0 && entry.nFileSizeLow == 0) {
        detail->emptyNames.push_back(names.size() - 1);
      }
    }
    if (!findNext(search, entry)) {
      const DWORD error = GetLastError();
      if (error != ERROR_NO_MORE_FILES) status = {false, systemReason(error)};
      break;
    }
  }
  findClose(search);
  return status;
}

PathKind pathKind(std::string_view path) {
  const std::wstring wide = fromAnsiCodePage(path, folderUnits);
  if (wide.empty()) return PathKind::missing;
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return PathKind::missing;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? PathKind::folder : PathKind::file;
}

bool isEmptyFile(std::string_view path) {
  const std::wstring wide = fromAnsiCodePage(path, folderUnits);
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (wide.empty() || GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data) == 0) return false;
  return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && data.nFileSizeHigh == 0 &&
         data.nFileSizeLow == 0;
}
