// A hook before each directory read of the Windows listing. The tool's does nothing; the tests
// build a copy of the tool with one that waits, which makes a slow folder (a network share, a
// disk that retries) of any folder.
#pragma once

void beforeDirectoryRead();
