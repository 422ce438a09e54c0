// The console channel of the benchmarks: it writes nothing and only counts.
#pragma once

#include <cstddef>

// Bytes handed to writeText and writeLineEnd since the start.
std::size_t discardedBytes();
