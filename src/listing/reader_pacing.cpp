#include "listing/reader_pacing.h"

#include <algorithm>

ReaderPacing::ReaderPacing(unsigned least, unsigned most, unsigned cpus, Nanoseconds start)
    : least_(std::max(least, 1u)),
      most_(std::max(most, least_)),
      cpus_(std::max(cpus, 1u)),
      allowed_(least_),
      windowStart_(start) {}

bool ReaderPacing::listed(Nanoseconds now, Nanoseconds cpu, std::size_t queued) {
  cpuInWindow_ += cpu;
  queuedInWindow_ = queuedInWindow_ || queued != 0;
  const Nanoseconds length = now - windowStart_;
  if (length < window) return false;
  // The share of the CPUs the readers used over the window.
  const double used = static_cast<double>(cpuInWindow_.count()) /
                      (static_cast<double>(length.count()) * cpus_);
  const unsigned before = allowed_;
  if (used < 0.5 && queuedInWindow_) {
    allowed_ = std::min(most_, allowed_ * 2);
  } else if (used > 0.9) {
    allowed_ = std::max(least_, allowed_ / 2);
  }
  windowStart_ = now;
  cpuInWindow_ = Nanoseconds{0};
  queuedInWindow_ = false;
  return allowed_ != before;
}
