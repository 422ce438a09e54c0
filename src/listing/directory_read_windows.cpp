/*
 * Both hooks return 0 at once, adding neither error nor delay.
 */
#include "listing/directory_read_windows.h"

DWORD beforeDirectoryRead() { return 0; }

DWORD beforeFolderTest() { return 0; }
