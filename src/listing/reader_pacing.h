// How many readers a tree walk keeps busy when the command line doesn't fix the number. A
// directory read on a local disk is CPU work (the kernel's), and readers beyond the CPUs only
// take turns; on a file server or a slow disk the same read waits for an answer, and only many
// reads in flight at once hide the wait. So the walk starts with one reader per CPU (up to
// `least`) and looks, over each short window of wall time, at how its listings spent their
// time: while folders wait to be read, the listings spend most of their own time waiting (not
// on the CPU: over four fifths) and the process leaves most of the CPUs idle, it doubles the readers, up to
// `most`; when the listings compute, or the process keeps the CPUs busy, it halves them, down
// to `least`. A listing's own time alone would mislead where threads outnumber the CPUs and
// wait for their turn; the CPUs' share alone where readers wait for each other or for the
// consumer between listings.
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

  // `start` is the wall clock, `processCpu` the process's CPU time then.
  ReaderPacing(unsigned least, unsigned most, unsigned cpus, Nanoseconds start,
               Nanoseconds processCpu);

  unsigned allowed() const { return allowed_; }

  // What a finished listing took.
  struct Listing {
    Nanoseconds wall;  // of wall time
    Nanoseconds cpu;   // of its reader's CPU time
  };
  // A reader finished `listing`; `now` is the wall clock, `queued` the folders known and
  // waiting for a reader. `processCpu` tells the process's CPU time, asked only at the end of a
  // window (it costs a system call). Answers whether allowed() changed.
  bool listed(Nanoseconds now, Listing listing, std::size_t queued, Nanoseconds (*processCpu)());

 private:
  unsigned least_;
  unsigned most_;
  unsigned cpus_;
  unsigned allowed_;
  Nanoseconds windowStart_;
  Nanoseconds processCpuAtStart_;
  Nanoseconds listingsCpu_{0};  // in the window
  Nanoseconds listingsWall_{0};
  bool queuedInWindow_ = false;
};
