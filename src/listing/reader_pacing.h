// How many readers a tree walk keeps busy when the command line doesn't fix the number. A
// directory read on a local disk is CPU work (the kernel's), and readers beyond the CPUs only
// take turns; on a file server or a slow disk the same read waits for an answer, and only many
// reads in flight at once hide the wait. So the walk starts with one reader per CPU (up to
// `least`) and looks at the CPU time its readers used over each short window of wall time:
// while folders wait to be read and the readers leave most of the CPUs idle, it doubles the
// readers, up to `most`; when they keep the CPUs busy it halves them, down to `least`.
// Platform-free: the walk passes in the clocks.
#pragma once

#include <chrono>
#include <cstddef>

class ReaderPacing {
 public:
  using Nanoseconds = std::chrono::nanoseconds;

  // How long a window is: long enough to hold a few reads of a slow server, short enough that
  // a tree on one is read at its pace after a few dozen milliseconds.
  static constexpr Nanoseconds window = std::chrono::milliseconds(10);

  ReaderPacing(unsigned least, unsigned most, unsigned cpus, Nanoseconds start);

  unsigned allowed() const { return allowed_; }

  // A reader finished a listing that took `cpu` of its thread's CPU time; `now` is the wall
  // clock, `queued` the folders known and waiting for a reader. Answers whether allowed()
  // changed.
  bool listed(Nanoseconds now, Nanoseconds cpu, std::size_t queued);

 private:
  unsigned least_;
  unsigned most_;
  unsigned cpus_;
  unsigned allowed_;
  Nanoseconds windowStart_;
  Nanoseconds cpuInWindow_{0};
  bool queuedInWindow_ = false;
};
