/*
 * Reads the CPU time from the system's per-thread and per-process clocks; a clock that can't be
 * read gives zero, not an error.
 */
#include <time.h>

#include "analysis/thread_time.h"

namespace {

std::chrono::nanoseconds cpuTimeOf(clockid_t clock) {
  timespec now{};
  if (clock_gettime(clock, &now) != 0) return {};
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

}  // namespace

std::chrono::nanoseconds threadCpuTime() { return cpuTimeOf(CLOCK_THREAD_CPUTIME_ID); }

std::chrono::nanoseconds processCpuTime() { return cpuTimeOf(CLOCK_PROCESS_CPUTIME_ID); }
