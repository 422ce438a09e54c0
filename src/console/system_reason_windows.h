// The system's words for a Windows error code, for messages: in UTF-8, as all the tool's text
// on Windows, without the full stop and line end the system puts after them. Windows only.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "console/wide_text.h"

inline std::string systemReason(DWORD error) {
  wchar_t text[512];
  DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                nullptr, error, 0, text, sizeof text / sizeof text[0], nullptr);
  while (length > 0 && (text[length - 1] == L'\r' || text[length - 1] == L'\n' ||
                        text[length - 1] == L' ' || text[length - 1] == L'.')) {
    --length;
  }
  if (length == 0) return "system error " + std::to_string(error);
  return utf8FromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(text), length));
}
