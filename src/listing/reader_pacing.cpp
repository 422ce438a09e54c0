#include "listing/reader_pacing.h"

#include <algorithm>

ReaderPacing::ReaderPacing(unsigned least, unsigned most, unsigned cpus, Nanoseconds start,
                           Nanoseconds processCpu)
    : least_(std::max(least, 1u)),
      most_(std::max(most, least_)),
      cpus_(std::max(cpus, 1u)),
      allowed_(least_),
      windowStart_(start),
      processCpuAtStart_(processCpu) {}

bool ReaderPacing::listed(Nanoseconds now, Listing listing, std::size_t queued,
                          Nanoseconds (*processCpu)()) {
  listingsCpu_ += listing.cpu;
  listingsWall_ += listing.wall;
  ++listings_;
  queuedInWindow_ = queuedInWindow_ || queued != 0;
  const Nanoseconds length = now - windowStart_;
  const Nanoseconds averageListing = listingsWall_ / listings_;
  if (length < std::max(shortestWindow, 4 * averageListing)) return false;

  const Nanoseconds processCpuNow = processCpu();
  // The share of the CPUs the process used over the window, and the share of their own time
  // that the listings computed. A directory read from a local disk's cache computed from about
  // half of its time (with a dozen readers, which wait for each other in the kernel) to all of
  // it, here; one from a file server a tenth or less: its answer takes a millisecond or more.
  const double machine = static_cast<double>((processCpuNow - processCpuAtStart_).count()) /
                         (static_cast<double>(length.count()) * cpus_);
  const double computing =
      static_cast<double>(listingsCpu_.count()) / static_cast<double>(listingsWall_.count() + 1);
  const double rate = static_cast<double>(listings_) / static_cast<double>(length.count());
  const unsigned before = allowed_;
  if (ceiling_ != 0 && ++windowsUnderCeiling_ >= windowsBeforeRetry) ceiling_ = 0;
  if (queuedInWindow_ && computing < 0.2 && machine < 0.5) {
    waitingOnStorage(rate);
  } else {
    justStepped_ = false;
    if (computing > 0.5 || machine > 0.9) allowed_ = std::max(least_, allowed_ / 2);
  }
  windowStart_ = now;
  processCpuAtStart_ = processCpuNow;
  listingsCpu_ = Nanoseconds{0};
  listingsWall_ = Nanoseconds{0};
  listings_ = 0;
  queuedInWindow_ = false;
  return allowed_ != before;
}

void ReaderPacing::waitingOnStorage(double rate) {
  if (justStepped_) {
    justStepped_ = false;
    if (rate < rateBeforeStep_ * 0.9) {
      // More readers made the storage slower (they queue there): back to where it was, and not
      // so many again soon.
      ceiling_ = allowed_;
      windowsUnderCeiling_ = 0;
      allowed_ = std::max(least_, allowed_ / 2);
      return;
    }
  }
  const unsigned doubled = std::min(most_, allowed_ * 2);
  if (doubled == allowed_ || (ceiling_ != 0 && doubled >= ceiling_)) return;
  rateBeforeStep_ = rate;
  allowed_ = doubled;
  justStepped_ = true;
}
