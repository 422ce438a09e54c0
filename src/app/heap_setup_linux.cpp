/*
 * Fixes glibc's mmap threshold at one mebibyte, which also switches off its dynamic adjustment.
 */
#include <malloc.h>

#include "app/heap_setup.h"

void setUpHeap() {
  constexpr int ownBlockBytes = 1 << 20;
  mallopt(M_MMAP_THRESHOLD, ownBlockBytes);
}
