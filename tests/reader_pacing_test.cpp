#include "listing/reader_pacing.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "analysis/usable_cpus.h"

namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;

nanoseconds processCpu{0};  // what the fake clock of the process's CPU time tells
nanoseconds fakeProcessCpu() { return processCpu; }

// Storage that answers `atOnce` reads at a time, each after `latency`; a read beyond those
// waits for its turn. Each listing computes `computing` of its time.
struct Storage {
  unsigned atOnce;
  nanoseconds latency;
  double computing = 0.02;
};

// Runs `windows` windows' worth of listings with the readers the pacing allows and answers the
// readers allowed at the end, and the most allowed on the way.
struct Paced {
  unsigned last;
  unsigned most;
};
Paced pace(ReaderPacing& pacing, const Storage& storage, int windows, nanoseconds& now,
           std::size_t queued = 100) {
  Paced paced{pacing.allowed(), pacing.allowed()};
  for (int w = 0; w < windows; ++w) {
    const unsigned readers = pacing.allowed();
    const unsigned served = std::min(readers, storage.atOnce);
    // A listing takes the latency, and longer where readers queue for the storage.
    const nanoseconds wall = storage.latency * readers / served;
    const auto cpu = nanoseconds(static_cast<long long>(static_cast<double>(wall.count()) * storage.computing));
    const nanoseconds length = std::max(ReaderPacing::shortestWindow, 4 * wall);
    const auto listings = static_cast<std::size_t>(length / storage.latency) * served;
    for (std::size_t i = 1; i <= listings; ++i) {
      processCpu += cpu;
      pacing.listed(now + length * static_cast<long long>(i) / static_cast<long long>(listings),
                    {wall, cpu}, queued, fakeProcessCpu);
    }
    now += length;
    paced.last = pacing.allowed();
    paced.most = std::max(paced.most, paced.last);
  }
  return paced;
}

}  // namespace

TEST(ReaderPacing, AddsReadersUpToWhatTheStorageAnswersAtOnce) {
  const struct {
    Storage storage;
    unsigned least;  // the last number allowed may be this or up to twice it
  } cases[] = {
      {{1000, milliseconds(5)}, 256},  // a file server: as many as the walk may start
      {{64, milliseconds(1)}, 64},     // one that answers 64 at once
      {{64, milliseconds(20)}, 64},
      {{24, microseconds(300)}, 16},   // within twice the CPUs of the start
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.storage.atOnce << " at once, "
                                    << c.storage.latency.count() << " ns");
    nanoseconds now{0};
    ReaderPacing pacing(16, 256, 16, now, processCpu);
    const Paced paced = pace(pacing, c.storage, 200, now);
    EXPECT_GE(paced.last, c.least);
    EXPECT_LE(paced.last, 2 * c.least);
    EXPECT_LE(paced.most, std::min(256u, 4 * c.least));
  }
}

TEST(ReaderPacing, KeepsToTheCpusWhileListingsCompute) {
  nanoseconds now{0};
  // A local disk's cache: listings compute most of their time.
  ReaderPacing pacing(8, 256, 8, now, processCpu);
  EXPECT_EQ(pace(pacing, {1000, microseconds(50), 0.8}, 100, now).most, 8u);
  // Waiting listings with nothing queued: more readers would find nothing to read.
  EXPECT_EQ(pace(pacing, {1000, milliseconds(5)}, 20, now, 0).most, 8u);
  // Grown while waiting on the storage, then computing again: back down to the CPUs' number.
  EXPECT_GT(pace(pacing, {1000, milliseconds(5)}, 20, now).last, 8u);
  EXPECT_EQ(pace(pacing, {1000, microseconds(50), 0.8}, 20, now).last, 8u);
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
