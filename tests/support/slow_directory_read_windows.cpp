// The directory reads and folder tests of the slowed copy of Gapwarden.exe: each read waits as
// many milliseconds as GAPWARDEN_TEST_READ_DELAY_MS says (none when it is not set), and fails
// with the system error GAPWARDEN_TEST_READ_ERROR names; a folder test fails with the one
// GAPWARDEN_TEST_FOLDER_TEST_ERROR names.
#include <windows.h>

#include <cwchar>

#include "listing/directory_read_windows.h"

namespace {

// The variable's number; 0 when it is not set.
DWORD numberIn(const wchar_t* variable) {
  wchar_t text[16] = {};
  if (GetEnvironmentVariableW(variable, text, 16) == 0) return 0;
  return static_cast<DWORD>(std::wcstoul(text, nullptr, 10));
}

}  // namespace

DWORD beforeDirectoryRead() {
  if (const DWORD delay = numberIn(L"GAPWARDEN_TEST_READ_DELAY_MS")) Sleep(delay);
  return numberIn(L"GAPWARDEN_TEST_READ_ERROR");
}

DWORD beforeFolderTest() { return numberIn(L"GAPWARDEN_TEST_FOLDER_TEST_ERROR"); }
