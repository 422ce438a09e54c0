// Hooks before each directory read of the Windows listing and before the folder test. The
// tool's do nothing; the tests build a copy of the tool with ones that wait, which makes a slow
// folder (a network share, a disk that retries) of any folder, or that fail as a drive that is
// not ready or a network that went away fails.
#pragma once

#include <windows.h>

// A system error code the read fails with in place of the system's answer; 0 lets it go on.
DWORD beforeDirectoryRead();
// The same for the folder test.
DWORD beforeFolderTest();
