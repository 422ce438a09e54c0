// Counts the bytes the program holds on the heap, so that a benchmark can report the most
// that one run of the measured code had in use at once.
#pragma once

#include <cstddef>

std::size_t heapInUse();

// Starts a new peak from what is in use now.
void resetHeapPeak();
std::size_t heapPeak();
