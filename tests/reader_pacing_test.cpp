#include "listing/reader_pacing.h"

#include <gtest/gtest.h>

#include "analysis/usable_cpus.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;

// One window of `length` in which the readers used `cpu` of CPU time, with `queued` folders
// waiting; the number of readers allowed after it.
unsigned afterWindow(ReaderPacing& pacing, nanoseconds& now, nanoseconds cpu, std::size_t queued) {
  now += ReaderPacing::window;
  pacing.listed(now, cpu, queued);
  return pacing.allowed();
}

}  // namespace

TEST(ReaderPacing, DoublesReadersWhileTheyWaitAndHalvesThemWhileTheyCompute) {
  nanoseconds now{0};
  ReaderPacing pacing(4, 256, 4, now);
  EXPECT_EQ(pacing.allowed(), 4u);
  const nanoseconds idle = ReaderPacing::window / 10;    // 10 % of one CPU of four
  const nanoseconds busy = ReaderPacing::window * 4;     // all four CPUs
  // Waiting on the storage, with folders queued: twice as many readers each window, up to 256.
  for (unsigned expected : {8u, 16u, 32u, 64u, 128u, 256u, 256u}) {
    EXPECT_EQ(afterWindow(pacing, now, idle, 10), expected);
  }
  // Nothing queued: more readers would find nothing to read.
  EXPECT_EQ(afterWindow(pacing, now, busy / 2, 0), 256u);
  // Computing: halved, down to the CPUs' number.
  for (unsigned expected : {128u, 64u, 32u, 16u, 8u, 4u, 4u}) {
    EXPECT_EQ(afterWindow(pacing, now, busy, 10), expected);
  }
}

TEST(ReaderPacing, DecidesOnlyOnceAWindowHasPassed) {
  nanoseconds now{0};
  ReaderPacing pacing(2, 16, 2, now);
  // Many quick listings within one window add up before the decision.
  for (int i = 0; i < 9; ++i) {
    now += ReaderPacing::window / 10;
    EXPECT_FALSE(pacing.listed(now, nanoseconds{0}, 5));
  }
  now += ReaderPacing::window / 10;
  EXPECT_TRUE(pacing.listed(now, nanoseconds{0}, 0));  // queued earlier in the window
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
