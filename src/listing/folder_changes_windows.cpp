// The change events of watched folders on Windows, from ReadDirectoryChangesW: one overlapped
// read per folder, waited for together. A changed name is looked at once its events are read,
// so that the entry's state is the one it has then, whatever order its events came in.
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "console/wide_text.h"
#include "listing/folder_changes.h"
#include "listing/system_path_windows.h"
#include "listing/wildcard.h"

namespace {

// How long a burst is gathered: more events within the pause are taken with it, up to the
// longest wait.
constexpr DWORD burstPauseMilliseconds = 20;
constexpr DWORD longestBurstMilliseconds = 200;

std::string utf8FromWide(const wchar_t* text, std::size_t length) {
  return utf8FromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(text), length));
}

}  // namespace

struct FolderChanges::State {
  struct Followed {
    std::string path;  // ending with a separator
    std::string pattern;
    bool sizes = false;
    bool subfolders = false;
    HANDLE folder = INVALID_HANDLE_VALUE;
    OVERLAPPED overlapped{};
    std::vector<DWORD> buffer = std::vector<DWORD>(16 * 1024);  // 64 KiB, DWORD-aligned
    bool reading = false;
  };
  std::map<std::size_t, Followed> followed;
  std::chrono::steady_clock::time_point lastOpenCheck{};

  ~State() {
    for (auto& [index, entry] : followed) stop(entry);
  }

  static void stop(Followed& entry) {
    if (entry.folder != INVALID_HANDLE_VALUE) {
      CancelIoEx(entry.folder, &entry.overlapped);
      if (entry.reading) {
        DWORD ignored = 0;
        GetOverlappedResult(entry.folder, &entry.overlapped, &ignored, TRUE);
      }
      CloseHandle(entry.folder);
      entry.folder = INVALID_HANDLE_VALUE;
    }
    if (entry.overlapped.hEvent != nullptr) CloseHandle(entry.overlapped.hEvent);
    entry.overlapped.hEvent = nullptr;
    entry.reading = false;
  }

  static bool startReading(Followed& entry) {
    DWORD filter = FILE_NOTIFY_CHANGE_FILE_NAME;
    if (entry.subfolders) filter |= FILE_NOTIFY_CHANGE_DIR_NAME;
    // A file of zero bytes counts as missing until it is written.
    if (entry.sizes) filter |= FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE;
    ResetEvent(entry.overlapped.hEvent);
    entry.reading = ReadDirectoryChangesW(entry.folder, entry.buffer.data(),
                                          static_cast<DWORD>(entry.buffer.size() * sizeof(DWORD)),
                                          FALSE, filter, nullptr, &entry.overlapped, nullptr) != 0;
    return entry.reading;
  }

  // Takes the events of a folder whose read has ended and starts the next read; false when
  // the folder is gone (or its events can't be read any more).
  bool takeEvents(std::size_t index, Followed& entry,
                  std::set<std::pair<std::size_t, std::string>>& names,
                  std::vector<FolderChange>& changes) {
    DWORD bytes = 0;
    entry.reading = false;
    if (GetOverlappedResult(entry.folder, &entry.overlapped, &bytes, FALSE) == 0) {
      changes.push_back({index, FolderChange::Kind::gone, {}});
      return false;
    }
    if (bytes == 0) {
      // More changes than the buffer held: they were lost.
      changes.push_back({index, FolderChange::Kind::lost, {}});
    } else {
      const char* at = reinterpret_cast<const char*>(entry.buffer.data());
      for (;;) {
        FILE_NOTIFY_INFORMATION information;
        std::memcpy(&information, at, sizeof information);
        const auto* name =
            reinterpret_cast<const wchar_t*>(at + offsetof(FILE_NOTIFY_INFORMATION, FileName));
        const std::string entryName =
            utf8FromWide(name, information.FileNameLength / sizeof(wchar_t));
        // In a tree any name may be a subfolder's: each is looked at.
        if (entry.subfolders || matchesWindowsWildcard(entryName, entry.pattern)) {
          names.emplace(index, entryName);
        }
        if (information.NextEntryOffset == 0) break;
        at += information.NextEntryOffset;
      }
    }
    if (!startReading(entry)) {
      changes.push_back({index, FolderChange::Kind::gone, {}});
      return false;
    }
    return true;
  }

  // The entry as the folder's listing would take it now: a file that is neither hidden nor a
  // system file.
  FolderChange lookAt(std::size_t index, const std::string& name) const {
    FolderChange change{index, FolderChange::Kind::absent, name};
    const auto found = followed.find(index);
    if (found == followed.end()) return change;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (GetFileAttributesExW(systemPath(found->second.path + name).c_str(), GetFileExInfoStandard,
                             &data) == 0) {
      return change;
    }
    constexpr DWORD notListed = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    if ((data.dwFileAttributes & notListed) != 0) return change;
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      if (found->second.subfolders) change.kind = FolderChange::Kind::lost;
      return change;
    }
    if (!matchesWindowsWildcard(name, found->second.pattern)) return change;
    const bool empty = data.nFileSizeHigh == 0 && data.nFileSizeLow == 0;
    change.kind =
        found->second.sizes && empty ? FolderChange::Kind::emptyFile : FolderChange::Kind::file;
    return change;
  }
};

FolderChanges::FolderChanges() : state_(std::make_unique<State>()) {}
FolderChanges::~FolderChanges() = default;

void FolderChanges::unfollow(std::size_t folder) {
  if (const auto earlier = state_->followed.find(folder); earlier != state_->followed.end()) {
    State::stop(earlier->second);
    state_->followed.erase(earlier);
  }
}

bool FolderChanges::follow(std::size_t folder, const std::string& folderPart,
                           const std::string& pattern, bool sizes, bool subfolders) {
  unfollow(folder);
  const std::string path = folderPart.empty() ? ".\\" : folderPart;
  const std::wstring systemFolder = systemPath(path);
  // A network drive is not told of other machines' writes: it is read again instead.
  std::wstring root = systemFolder;
  if (root.starts_with(L"\\\\?\\UNC\\")) return false;
  if (root.starts_with(L"\\\\?\\") && root.size() >= 7) {
    const std::wstring drive = root.substr(4, 3);  // "C:\"
    if (GetDriveTypeW(drive.c_str()) == DRIVE_REMOTE) return false;
  }
  State::Followed entry;
  entry.path = path;
  entry.pattern = pattern;
  entry.sizes = sizes;
  entry.subfolders = subfolders;
  entry.folder =
      CreateFileW(systemFolder.c_str(), FILE_LIST_DIRECTORY,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
  if (entry.folder == INVALID_HANDLE_VALUE) return false;
  entry.overlapped.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  auto& kept = state_->followed[folder] = std::move(entry);
  if (kept.overlapped.hEvent == nullptr || !State::startReading(kept)) {
    State::stop(kept);
    state_->followed.erase(folder);
    return false;
  }
  return true;
}

void FolderChanges::wait(std::chrono::milliseconds wait, std::vector<FolderChange>& changes) {
  // A folder removed while its handle is open stays, pending its deletion, until the handle
  // is closed, and its read of changes doesn't end: such a folder can't be opened any more.
  const auto now = std::chrono::steady_clock::now();
  if (now - state_->lastOpenCheck >= std::chrono::seconds(1)) {
    state_->lastOpenCheck = now;
    bool anyGone = false;
    for (auto& [index, entry] : state_->followed) {
      FILE_STANDARD_INFO information{};
      if (GetFileInformationByHandleEx(entry.folder, FileStandardInfo, &information,
                                       sizeof information) != 0 &&
          !information.DeletePending) {
        continue;
      }
      changes.push_back({index, FolderChange::Kind::gone, {}});
      anyGone = true;
    }
    if (anyGone) return;
  }
  std::vector<HANDLE> events;
  std::vector<std::size_t> indices;
  for (const auto& [index, entry] : state_->followed) {
    if (!entry.reading) continue;
    events.push_back(entry.overlapped.hEvent);
    indices.push_back(index);
  }
  const auto milliseconds = static_cast<DWORD>(std::max<std::int64_t>(wait.count(), 0));
  if (events.empty() || events.size() > MAXIMUM_WAIT_OBJECTS) {
    Sleep(milliseconds);
    return;
  }
  const DWORD count = static_cast<DWORD>(events.size());
  DWORD result = WaitForMultipleObjects(count, events.data(), FALSE, milliseconds);
  if (result >= WAIT_OBJECT_0 + count) return;
  std::set<std::pair<std::size_t, std::string>> names;
  const std::size_t before = changes.size();
  // A burst (a copy, a render of many small frames) is taken in one piece.
  for (DWORD waited = 0;; waited += burstPauseMilliseconds) {
    for (std::size_t e = 0; e < events.size(); ++e) {
      if (events[e] == nullptr || WaitForSingleObject(events[e], 0) != WAIT_OBJECT_0) continue;
      State::Followed& entry = state_->followed.at(indices[e]);
      if (!state_->takeEvents(indices[e], entry, names, changes)) events[e] = nullptr;
    }
    if (waited >= longestBurstMilliseconds) break;
    std::vector<HANDLE> live;
    for (HANDLE event : events) {
      if (event != nullptr) live.push_back(event);
    }
    if (live.empty()) break;
    result = WaitForMultipleObjects(static_cast<DWORD>(live.size()), live.data(), FALSE,
                                    burstPauseMilliseconds);
    if (result >= WAIT_OBJECT_0 + live.size()) break;
  }
  // A folder that is gone or lost is read again whole: its names' own changes don't count.
  std::set<std::size_t> readAgain;
  for (std::size_t c = before; c < changes.size(); ++c) readAgain.insert(changes[c].folder);
  for (const auto& [folder, name] : names) {
    if (readAgain.contains(folder)) continue;
    changes.push_back(state_->lookAt(folder, name));
  }
}
