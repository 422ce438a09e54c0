#include "listing/reader_pacing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "analysis/usable_cpus.h"

namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;

nanoseconds processCpu{0};  // what the fake clock of the process's CPU time tells
nanoseconds fakeProcessCpu() { return processCpu; }

// Storage that answers `atOnce` reads at a time, each after `latency`; a read beyond those
// waits for its turn, and the queue slows the storage down (by the square root of how far it is
// overrun). Each listing computes `computing` of its time.
struct Storage {
  unsigned atOnce;
  nanoseconds latency;
  double computing = 0.02;
};

// How long one listing takes with `readers` at once: the latency, and longer where readers
// queue for the storage.
nanoseconds listingTime(const Storage& storage, unsigned readers) {
  const unsigned served = std::min(readers, storage.atOnce);
  const double overrun = static_cast<double>(readers) / served;
  return nanoseconds(static_cast<long long>(static_cast<double>(storage.latency.count()) *
                                            overrun * std::sqrt(overrun)));
}

// Listings finished per second with `readers` at once.
double rateOf(const Storage& storage, unsigned readers) {
  return readers / (static_cast<double>(listingTime(storage, readers).count()) / 1e9);
}

// Runs `windows` windows' worth of listings with the readers the pacing allows and answers the
// readers allowed at the end.
unsigned pace(ReaderPacing& pacing, const Storage& storage, int windows, nanoseconds& now,
              std::size_t queued = 100) {
  for (int w = 0; w < windows; ++w) {
    const unsigned readers = pacing.allowed();
    const nanoseconds wall = listingTime(storage, readers);
    const auto cpu = nanoseconds(
        static_cast<long long>(static_cast<double>(wall.count()) * storage.computing));
    const nanoseconds length = std::max(ReaderPacing::shortestWindow, 4 * wall);
    const auto listings = static_cast<std::size_t>(
        static_cast<double>(length.count()) / static_cast<double>(wall.count()) * readers);
    for (std::size_t i = 1; i <= listings; ++i) {
      processCpu += cpu;
      pacing.listed(now + length * static_cast<long long>(i) / static_cast<long long>(listings),
                    {wall, cpu}, queued, fakeProcessCpu);
    }
    now += length;
  }
  return pacing.allowed();
}

}  // namespace

TEST(ReaderPacing, SettlesWhereTheStorageAnswersNearlyItsFastest) {
  const Storage storages[] = {
      {1000, milliseconds(5)},    // a file server that answers as many as the walk may start
      {64, milliseconds(1)},      // one that answers 64 at once
      {64, milliseconds(20)},
      {24, microseconds(300)},
      {100, microseconds(200)},
  };
  for (const Storage& storage : storages) {
    SCOPED_TRACE(testing::Message() << storage.atOnce << " at once, "
                                    << storage.latency.count() << " ns");
    nanoseconds now{0};
    ReaderPacing pacing(16, 256, 16, now, processCpu);
    const unsigned settled = pace(pacing, storage, 200, now);
    double best = 0;
    for (unsigned fixed : {16u, 32u, 64u, 128u, 256u}) best = std::max(best, rateOf(storage, fixed));
    EXPECT_GE(rateOf(storage, settled), 0.85 * best) << settled << " readers";
  }
}

TEST(ReaderPacing, KeepsToTheCpusWhileListingsCompute) {
  nanoseconds now{0};
  // A local disk's cache: listings compute most of their time.
  ReaderPacing pacing(8, 256, 8, now, processCpu);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(pace(pacing, {1000, microseconds(50), 0.8}, 1, now), 8u);
  // Waiting listings with nothing queued: more readers would find nothing to read.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(pace(pacing, {1000, milliseconds(5)}, 1, now, 0), 8u);
  // Grown while waiting on the storage, then computing again: back down to the CPUs' number.
  EXPECT_GT(pace(pacing, {1000, milliseconds(5)}, 20, now), 8u);
  EXPECT_EQ(pace(pacing, {1000, microseconds(50), 0.8}, 20, now), 8u);
}

TEST(UsableCpus, CountsTheCgroupQuota) {
  const struct {
    const char* cpuMax;
    unsigned cpus;
  } cases[] = {
      {"max 100000\n", 0}, {"200000 100000\n", 2}, {"150000 100000", 2}, {"50000 100000\n", 1},
      {"", 0},             {"garbage", 0},         {"100000 0\n", 0},    {"100000\n", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cpuMax);
    EXPECT_EQ(cpusOfQuota(c.cpuMax), c.cpus);
  }
  EXPECT_GE(usableCpus(), 1u);
}

TEST(UsableCpus, CountsTheMasksOfEveryProcessorGroup) {
  const struct {
    const char* what;
    std::vector<std::uint64_t> masks;
    unsigned cpus;
  } cases[] = {
      {"no group", {}, 0},
      {"one group, some CPUs", {0b1011}, 3},
      {"one full group", {~std::uint64_t{0}}, 64},
      {"CPUs above the 32nd", {0xF000'0000'0000'0001}, 5},
      {"a full group and part of another", {~std::uint64_t{0}, 0xFF}, 72},
      {"four full groups", std::vector<std::uint64_t>(4, ~std::uint64_t{0}), 256},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(cpusOfGroupMasks(c.masks), c.cpus);
  }
}
