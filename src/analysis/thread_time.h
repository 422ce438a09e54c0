// CPU time used, user and system together: how a tree walk tells readers that compute from
// readers that wait on the storage.
#pragma once

#include <chrono>

// The calling thread's.
std::chrono::nanoseconds threadCpuTime();
// The whole process's, all its threads together.
std::chrono::nanoseconds processCpuTime();
