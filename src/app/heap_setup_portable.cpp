/*
 * Leaves the heap untouched, so the caller needs no platform test.
 */
#include "app/heap_setup.h"

void setUpHeap() {}
