// The memory a run may count on: what sizes its buffers by default (a list's --memory).
#pragma once

#include <cstdint>

// The machine's physical memory in bytes, or the limit of the process's control group where
// that is lower (a container's, on Linux); 0 when the system doesn't say.
std::uint64_t usableMemory();
