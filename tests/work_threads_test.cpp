// Work shared over the kept threads: every item once, and a failure on any thread carried
// back to the caller.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <new>
#include <thread>
#include <vector>

#include "analysis/work_threads.h"

namespace {

using namespace std::chrono_literals;

// Each item once, whatever threads take them.
void expectEachItemOnce(unsigned threads, std::size_t count) {
  std::vector<std::atomic<int>> runs(count);
  runOnThreads(threads, count, [&runs](std::size_t i) { ++runs[i]; });
  for (std::size_t i = 0; i < count; ++i) ASSERT_EQ(runs[i].load(), 1) << "item " << i;
}

}  // namespace

TEST(WorkThreads, CarryAFailureOnAnyThreadToTheCallerAndGoOn) {
  const std::thread::id caller = std::this_thread::get_id();
  struct Case {
    const char* what;
    bool failsOnCaller;  // the caller's own items fail, else the kept threads' items
  };
  for (const Case c : {Case{"the caller's share", true}, Case{"a kept thread's share", false}}) {
    SCOPED_TRACE(c.what);
    constexpr std::size_t count = 400;
    std::atomic<std::size_t> started{0};
    std::atomic<bool> left{false};
    std::atomic<bool> ranAfterLeaving{false};
    bool thrown = false;
    try {
      // Slow items, so that the kept threads join long before the caller runs out of them.
      runOnThreads(4, count, [&](std::size_t) {
        if (left) ranAfterLeaving = true;
        ++started;
        if ((std::this_thread::get_id() == caller) == c.failsOnCaller) throw std::bad_alloc();
        std::this_thread::sleep_for(1ms);
      });
    } catch (const std::bad_alloc&) {
      thrown = true;
    }
    left = true;
    EXPECT_TRUE(thrown);
    // The failure ended the work: not every item was started, and none after the call.
    EXPECT_LT(started.load(), count);
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(ranAfterLeaving.load());
    // The kept threads take the next work as before.
    expectEachItemOnce(4, 1000);
  }
}
