/*
 * Returns at once, so it holds up no directory read.
 */
#include "listing/directory_read_windows.h"

void beforeDirectoryRead() {}
