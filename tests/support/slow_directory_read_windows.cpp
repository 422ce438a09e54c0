// The directory reads of the slowed copy of Gapwarden.exe: each waits as many milliseconds as
// GAPWARDEN_TEST_READ_DELAY_MS says (none when it is not set).
#include <windows.h>

#include <cwchar>

#include "listing/directory_read_windows.h"

void beforeDirectoryRead() {
  wchar_t text[16] = {};
  if (GetEnvironmentVariableW(L"GAPWARDEN_TEST_READ_DELAY_MS", text, 16) == 0) return;
  Sleep(static_cast<DWORD>(std::wcstoul(text, nullptr, 10)));
}
