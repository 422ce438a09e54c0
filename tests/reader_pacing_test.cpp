#include "listing/reader_pacing.h"

#include <gtest/gtest.h>

#include "analysis/usable_cpus.h"

namespace {

using std::chrono::nanoseconds;

nanoseconds processCpu{0};  // what the fake clock of the process's CPU time tells
nanoseconds fakeProcessCpu() { return processCpu; }

// One window in which the process used `used` of CPU time and its listings, `wall` long in
// all, `listingsCpu` of it; `queued` folders wait. The readers allowed after it.
unsigned afterWindow(ReaderPacing& pacing, nanoseconds& now, nanoseconds used, nanoseconds wall,
                     nanoseconds listingsCpu, std::size_t queued) {
  now += ReaderPacing::window;
  processCpu += used;
  pacing.listed(now, {wall, listingsCpu}, queued, fakeProcessCpu);
  return pacing.allowed();
}

}  // namespace

TEST(ReaderPacing, DoublesReadersWhileTheyWaitAndHalvesThemWhileTheyCompute) {
  nanoseconds now{0};
  ReaderPacing pacing(4, 256, 4, now, processCpu);
  EXPECT_EQ(pacing.allowed(), 4u);
  const nanoseconds window = ReaderPacing::window;
  // Listings that wait on the storage for 90 % of their time, the CPUs mostly idle, folders
  // queued: twice as many readers each window, up to 256.
  for (unsigned expected : {8u, 16u, 32u, 64u, 128u, 256u, 256u}) {
    EXPECT_EQ(afterWindow(pacing, now, window / 2, window * 4, window * 4 / 10, 10), expected);
  }
  // Nothing queued: more readers would find nothing to read, and fewer would do too.
  EXPECT_EQ(afterWindow(pacing, now, window / 2, window * 4, window * 4 / 10, 0), 256u);
  // Threads that outnumber the CPUs wait for their turn, so the listings look slow, but the
  // CPUs are busy: halved, down to the CPUs' number.
  for (unsigned expected : {128u, 64u, 32u, 16u, 8u, 4u, 4u}) {
    EXPECT_EQ(afterWindow(pacing, now, window * 4, window * 40, window * 3, 10), expected);
  }
  // Listings that compute from a third of their time up (a local disk, its cache warm), the
  // CPUs idle between them (the readers wait for the consumer): no more readers.
  EXPECT_EQ(afterWindow(pacing, now, window, window, window, 10), 4u);
  EXPECT_EQ(afterWindow(pacing, now, window, window * 3, window, 10), 4u);
}

TEST(ReaderPacing, DecidesOnlyOnceAWindowHasPassed) {
  nanoseconds now{0};
  ReaderPacing pacing(2, 16, 2, now, processCpu);
  // Many quick listings within one window add up before the decision.
  const ReaderPacing::Listing waiting{ReaderPacing::window / 10, nanoseconds{0}};
  for (int i = 0; i < 9; ++i) {
    now += ReaderPacing::window / 10;
    EXPECT_FALSE(pacing.listed(now, waiting, 5, fakeProcessCpu));
  }
  now += ReaderPacing::window / 10;
  // Folders were queued earlier in the window.
  EXPECT_TRUE(pacing.listed(now, waiting, 0, fakeProcessCpu));
  EXPECT_EQ(pacing.allowed(), 4u);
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
