/*
 * Adds the kernel and user times that Windows keeps for the current thread or process; a failed
 * call gives zero.
 */
#include <windows.h>

#include "analysis/thread_time.h"

namespace {

std::chrono::nanoseconds fromFileTime(const FILETIME& time) {
  // The halves join as one unsigned 64-bit count: high 1 and low 0 make 4,294,967,296 ticks, about
  // 429.5 seconds.
  const auto ticks = (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  return std::chrono::nanoseconds(static_cast<long long>(ticks) * 100);  // 100 ns ticks
}

}  // namespace

std::chrono::nanoseconds threadCpuTime() {
  FILETIME created{};
  FILETIME ended{};
  FILETIME kernel{};
  FILETIME user{};
  if (!GetThreadTimes(GetCurrentThread(), &created, &ended, &kernel, &user)) return {};
  return fromFileTime(kernel) + fromFileTime(user);
}

std::chrono::nanoseconds processCpuTime() {
  FILETIME created{};
  FILETIME ended{};
  FILETIME kernel{};
  FILETIME user{};
  if (!GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user)) return {};
  return fromFileTime(kernel) + fromFileTime(user);
}
