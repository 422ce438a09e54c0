// The CPU time the calling thread has used, user and system together: how a tree walk tells a
// reader that computes from one that waits on the storage.
#pragma once

#include <chrono>

std::chrono::nanoseconds threadCpuTime();
