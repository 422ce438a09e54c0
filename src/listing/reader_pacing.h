// How many readers a tree walk keeps busy when the command line doesn't fix the number. A
// directory read on a local disk is CPU work (the kernel's), and readers beyond the CPUs only
// take turns; on a file server or a slow disk the same read waits for an answer, and only many
// reads in flight at once hide the wait, as many as the server answers at once.
//
// So the walk starts with one reader per CPU (up to `least`) and looks, over each window of
// wall time, at how its listings spent their time and how many finished:
// - While folders wait to be read, the listings spend most of their own time waiting (over
//   four fifths: not on the CPU) and the process leaves most of the CPUs idle, the readers are
//   doubled, up to `most`. A listing's own time alone would mislead where threads outnumber the
//   CPUs and wait for their turn; the CPUs' share alone where readers wait for each other or
//   for the consumer between listings.
// - A doubling after which the listings finished per second fell by a tenth is taken back, and
//   the walk doesn't try that many again for a while: past the number of reads the storage
//   answers at once, more readers only queue there (a FUSE file system at 1 ms took longer with
//   256 readers than with 64). A rate that merely doesn't rise is left alone, since the rate of
//   one window is noisy on a busy machine.
// - When the listings compute, or the process keeps the CPUs busy, the readers are halved, down
//   to `least`.
// A window lasts 10 ms, or four listings' time where listings take longer, so that the readers
// a doubling starts have finished a few listings within the next window.
// Platform-free: the walk passes in the clocks.
#pragma once

#include <chrono>
#include <cstddef>

class ReaderPacing {
 public:
  using Nanoseconds = std::chrono::nanoseconds;

  static constexpr Nanoseconds shortestWindow = std::chrono::milliseconds(10);
  // How many windows a number of readers that made the reads slower is not tried again.
  static constexpr int windowsBeforeRetry = 50;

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
  void waitingOnStorage(double rate);

  unsigned least_;
  unsigned most_;
  unsigned cpus_;
  unsigned allowed_;
  Nanoseconds windowStart_;
  Nanoseconds processCpuAtStart_;
  // In the window so far:
  Nanoseconds listingsCpu_{0};
  Nanoseconds listingsWall_{0};
  std::size_t listings_ = 0;
  bool queuedInWindow_ = false;
  // The doubling made at the end of the window before, and the rate of listings before it.
  bool justStepped_ = false;
  double rateBeforeStep_ = 0;
  unsigned ceiling_ = 0;       // readers not to reach again yet; 0: none
  int windowsUnderCeiling_ = 0;
};
