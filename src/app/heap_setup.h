// How the C library's heap is set up for the tool, before anything is allocated (POSIX).
#pragma once

// With glibc (heap_setup_linux.cpp), blocks of a mebibyte and more always come from the system
// of their own and go back to it when freed. glibc otherwise raises that size as such blocks
// are freed, and a depth's reports in pieces, freed as they were joined, stayed in the heap:
// a report of a million gaps held 54 MB at its peak on two cores against 46 MB on fifteen.
// Growing such a block then moves its pages instead of copying them. Elsewhere
// (heap_setup_portable.cpp) the heap stays as it is.
void setUpHeap();
