// Windows: a file of the user's temporary folder opened with FILE_FLAG_DELETE_ON_CLOSE, read
// and written at explicit offsets.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <string>

#include "console/system_reason_windows.h"
#include "console/wide_text.h"
#include "listing/spill_file.h"

namespace {

HANDLE handleOf(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// The offset goes in as two 32-bit halves: 0x100000005 gives OffsetHigh 1 and Offset 5.
OVERLAPPED at(std::uint64_t offset) {
  OVERLAPPED overlapped{};
  overlapped.Offset = static_cast<DWORD>(offset);
  overlapped.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return overlapped;
}

// The most one call moves.
constexpr std::size_t mostAtOnce = DWORD{1} << 30;

}  // namespace

SpillFile::~SpillFile() {
  if (handle_ != -1) CloseHandle(handleOf(handle_));
}

bool SpillFile::open(std::string& reason) {
  wchar_t folder[MAX_PATH + 2];
  // On success the length leaves out the terminating zero, and the path ends with a backslash, so
  // the file name can follow it directly.
  const DWORD length = GetTempPathW(MAX_PATH + 2, folder);
  if (length == 0 || length > MAX_PATH + 1) {
    reason = systemReason(GetLastError());
    return false;
  }
  folder_ = utf8FromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(folder), length));
  // Shared by all the spill files of the process, and atomic, so that two threads opening one at
  // once get different numbers; the process ID in the name keeps processes apart.
  static std::atomic<unsigned> made{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::wstring name = std::wstring(folder, length) + L"gapwarden-" +
                              std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(made++) + L".tmp";
    // CREATE_NEW fails on a name that exists instead of opening that file, and the share mode of 0
    // keeps others from opening this one.
    const HANDLE file =
        CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      handle_ = reinterpret_cast<std::intptr_t>(file);
      return true;
    }
    // Only a taken name is tried again, with the next number; after another error the loop ends
    // and the reason below is CreateFileW's.
    if (GetLastError() != ERROR_FILE_EXISTS) break;
  }
  reason = systemReason(GetLastError());
  return false;
}

bool SpillFile::append(std::span<const char> bytes, std::string& reason) {
  while (!bytes.empty()) {
    // The handle isn't opened for overlapped work, so the call waits until it is done and the
    // structure only says where to write: at the end, wherever a read left the file position.
    OVERLAPPED overlapped = at(size_);
    DWORD written = 0;
    // Keeps the count within a DWORD: 2.5 GiB goes in calls of 1, 1 and 0.5 GiB.
    const auto count = static_cast<DWORD>(std::min(bytes.size(), mostAtOnce));
    if (!WriteFile(handleOf(handle_), bytes.data(), count, &written, &overlapped)) {
      reason = systemReason(GetLastError());
      return false;
    }
    bytes = bytes.subspan(written);
    size_ += written;
  }
  return true;
}

bool SpillFile::read(std::uint64_t offset, std::span<char> bytes, std::string& reason) {
  while (!bytes.empty()) {
    OVERLAPPED overlapped = at(offset);
    DWORD got = 0;
    const auto count = static_cast<DWORD>(std::min(bytes.size(), mostAtOnce));
    if (!ReadFile(handleOf(handle_), bytes.data(), count, &got, &overlapped)) {
      reason = systemReason(GetLastError());
      return false;
    }
    if (got == 0) {
      reason = "the file ended early";
      return false;
    }
    bytes = bytes.subspan(got);
    // After a short read the next call goes on where this one stopped.
    offset += got;
  }
  return true;
}
