/*
 * Turns UTF-8 paths into UTF-16 and has GetFullPathNameW resolve them before adding a prefix,
 * since the system no longer resolves "." or "/" behind \\?\.
 */
#include "listing/system_path_windows.h"

#include <windows.h>

#include "console/wide_text.h"

namespace {

bool startsWith(std::wstring_view text, std::wstring_view start) {
  return text.substr(0, start.size()) == start;
}

}  // namespace

std::wstring wideFromUtf8(std::string_view text) {
  const std::u16string wide = utf16FromUtf8(text);
  // wchar_t is 16 bits on Windows, so units copy one to one and surrogate pairs survive.
  return std::wstring(wide.begin(), wide.end());
}

std::wstring systemPath(std::string_view path) {
  std::wstring wide = wideFromUtf8(path);
  if (wide.empty() || startsWith(wide, L"\\\\?\\") || startsWith(wide, L"\\\\.\\")) return wide;
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0) return wide;
    // On success the length excludes the terminating zero, so a result equal to the size means too
    // small.
    if (length < full.size()) {
      full.resize(length);
      break;
    }
    full.resize(length);  // the room it needs, its terminating zero included
  }
  // A device ("NUL", "COM1") comes back as \\.\NUL.
  if (startsWith(full, L"\\\\.\\") || startsWith(full, L"\\\\?\\")) return full;
  if (startsWith(full, L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  if (full.size() >= 3 && full[1] == L':' && full[2] == L'\\') return L"\\\\?\\" + full;
  return full;
}

